/*
 * Reads each simulated controller's lighting state by scanning its JSON arrays for an output or
 * universe number; the wait helpers hand these lookups to waitForState as predicates, then look
 * again in the state it returns.
 */
#include "LightingState.h"

#include <QByteArray>

namespace e2e {

Bytes receivedSlots(const QJsonObject& controllerState, int output) {
    for (const auto& entry : controllerState["lighting"].toObject()["outputs"].toArray()) {
        const QJsonObject o = entry.toObject();
        if (o["output"].toInt() != output) continue;
        // Slots are stored as a hex string, and fromHex turns each pair of digits into one byte.
        const QByteArray bytes = QByteArray::fromHex(o["slots"].toString().toLatin1());
        return Bytes(bytes.begin(), bytes.end());
    }
    return {};
}

Bytes receivedSlots(const std::string& ip, int output) {
    return receivedSlots(stateOf(ip), output);
}

QJsonObject universeState(const QJsonObject& controllerState, int universe) {
    for (const auto& entry : controllerState["lighting"].toObject()["universes"].toArray()) {
        // The first entry with a matching universe wins; with none, the empty object makes every
        // later field lookup read as absent.
        if (entry.toObject()["universe"].toInt() == universe) return entry.toObject();
    }
    return {};
}

QJsonArray sourcesOf(const std::string& ip, int universe) {
    return universeState(stateOf(ip), universe)["sources"].toArray();
}

Bytes waitForSlots(const std::string& ip, int output, const Bytes& expected) {
    const QJsonObject state = waitForState(
        ip, [&](const QJsonObject& s) { return receivedSlots(s, output) == expected; });
    return receivedSlots(state, output);
}

QJsonObject waitForUniverse(const std::string& ip, int universe,
                            const std::function<bool(const QJsonObject&)>& ready) {
    const QJsonObject state = waitForState(
        ip, [&](const QJsonObject& s) { return ready(universeState(s, universe)); });
    return universeState(state, universe);
}

}  // namespace e2e
