#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <string>

#include "SimClient.h"

// What the simulated controllers took over sACN and Art-Net (glintra-sim --receive-lighting),
// read from the simulator's state file: each controller's "lighting" object.
namespace e2e {

// The channels output `output` (counted from 1) of a controller last drove, from its state
// (stateOf(ip)); empty before any data reached it or when it has no such output.
Bytes receivedSlots(const QJsonObject& controllerState, int output);
Bytes receivedSlots(const std::string& ip, int output);

// The controller's entry for a universe it listens to: {"universe", "conflict",
// "terminated", "expired", "sources": [...]}; empty when it does not listen to it.
QJsonObject universeState(const QJsonObject& controllerState, int universe);
// The sources the controller at `ip` lists for a universe.
QJsonArray sourcesOf(const std::string& ip, int universe);

// Waits until output `output` of the controller at `ip` shows exactly `expected`; the slots
// it showed last either way.
Bytes waitForSlots(const std::string& ip, int output, const Bytes& expected);
// Waits until the universe entry satisfies `ready`; the entry read last either way.
QJsonObject waitForUniverse(const std::string& ip, int universe,
                            const std::function<bool(const QJsonObject&)>& ready);

}  // namespace e2e
