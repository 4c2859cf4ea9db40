#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <string>
#include <vector>

#include "sim/SimController.h"

namespace glintra::sim {

// A fleet read from JSON, or why it could not be read.
struct FleetLoad {
    std::vector<SimController> controllers;
    std::string error;
};

// A fleet file is {"controllers": [ {...}, ... ]} (a bare array is accepted too). Each
// controller is an object whose keys are the record's field names ("NumStrings",
// "DriverNames", "QuorvaneProtVer"...) plus "ip", "mask" and "mac" for its current address,
// subnet mask and MAC; addresses are dotted decimal, the MAC "aa:bb:cc:dd:ee:ff", the minimum
// program version "2.3.0". Legacy controllers (QuorvaneProtVer 0 to 4) name their model in
// "Model" (the text their reply carries, e.g. "Glintra 16 LR") and may set "ReplyLength"
// (383, 384 or 388). A controller in its bootloader ("Firmware": "Bootloader") may name the
// firmware it returns to after an update in "AppFirmware". Omitted fields take defaults; an
// unknown key or a value out of range is an error. Keys written only in the state file
// (lower-case: "identify", "received"...) are ignored.
FleetLoad fleetFromJson(const QByteArray& json);

// The fleet file that reproduces these controllers.
QByteArray fleetToJson(const std::vector<SimController>& controllers);
QJsonObject controllerToJson(const SimController& c);

// Seven controllers covering both generations on 10.77.0.0/24.
std::vector<SimController> defaultFleet();

// `count` current controllers of version 8 on consecutive addresses from `base`.
std::vector<SimController> generatedFleet(int count, const Ipv4& base, const Ipv4& mask);

}  // namespace glintra::sim
