/*
 * Simulates a fleet of controllers answering datagrams without sockets: handle parses the header,
 * finds the addressed controllers, drops switched-off ones, answers polls itself and passes other
 * controller opcodes to handleFor, which runs the matching applier and records, logs and reports
 * the outcome. Destinations are found through byAddress_, an index keyed by current address, so
 * any change of a controller's address must be followed by reindex. finishTransfer checks a
 * firmware stream and takes the controller out of its bootloader. Everything the caller must act
 * on comes back as Effects.
 */
#include "sim/Fleet.h"

#include <QCryptographicHash>
#include <QString>
#include <algorithm>

#include "model/ControllerRules.h"
#include "protocol/Header.h"
#include "sim/IntelHex.h"
#include "sim/MessageAppliers.h"
#include "sim/ReplyWriters.h"

namespace glintra::sim {

namespace {

// The port diagnostics go to while no poll request has named a reply port.
constexpr uint16_t kProgramPort = kPort;

uint32_t key(const Ipv4& ip) {
    return static_cast<uint32_t>(ip[0]) << 24 | ip[1] << 16 | ip[2] << 8 | ip[3];
}

Ipv4 subnetBroadcast(const TGlintraCtrl& r) {
    Ipv4 b{};
    for (std::size_t i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(r.CurrentIP[i] | ~r.CurrentSM[i]);
    return b;
}

// Names the opcodes a controller takes; nullptr marks any other opcode, which handle ignores, and
// the name keys the received map and the log lines.
const char* kindOf(uint16_t opcode) {
    switch (opcode) {
        case Opcode::Config:
            return "config";
        case Opcode::NetworkConfig:
            return "network";
        case Opcode::TestSet:
            return "test";
        case Opcode::IdentifyOrDiagnostic:
            return "identify";
        case Opcode::Bootloader:
            return "bootloader";
        default:
            return nullptr;
    }
}

}  // namespace

std::string addressOf(const Ipv4& ip) {
    return addressText(ip);
}

Fleet::Fleet(std::vector<SimController> controllers, Log log)
    : controllers_(std::move(controllers)), log_(std::move(log)) {
    reindex();
}

// Each address maps to a list, so controllers that share an address are all reached.
void Fleet::reindex() {
    byAddress_.clear();
    for (std::size_t i = 0; i < controllers_.size(); ++i)
        byAddress_[key(controllers_[i].rec.CurrentIP)].push_back(i);
}

void Fleet::log(const std::string& line) const {
    if (log_) log_(line);
}

// Limited broadcast reaches every controller; otherwise an exact current address wins, and only
// when no controller has it is the destination compared with each subnet broadcast.
std::vector<std::size_t> Fleet::addressedTo(const Ipv4& destination) const {
    std::vector<std::size_t> targets;
    if (destination == kLimitedBroadcast) {
        targets.resize(controllers_.size());
        for (std::size_t i = 0; i < targets.size(); ++i) targets[i] = i;
        return targets;
    }
    if (auto it = byAddress_.find(key(destination)); it != byAddress_.end()) return it->second;
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        if (subnetBroadcast(controllers_[i].rec) == destination) targets.push_back(i);
    }
    return targets;
}

Effects Fleet::handle(const Incoming& in) {
    Effects effects;
    const std::string from = addressOf(in.sender) + ":" + std::to_string(in.senderPort);
    // Our own broadcasts (diagnostics) come back to us; a controller ignores its own voice.
    if (byAddress_.contains(key(in.sender))) return effects;

    auto ignore = [&](const std::string& why) {
        log("ignored " + std::to_string(in.bytes.size()) + "-byte datagram from " + from + ": " +
            why);
        ++ignored_;
        effects.changed = true;
    };
    const auto header = parseHeader(in.bytes);
    if (!header) {
        ignore("no Vornetix header");
        return effects;
    }
    auto targets = addressedTo(in.destination);
    if (targets.empty()) {
        ignore("no controller at " + addressOf(in.destination));
        return effects;
    }
    // Nobody hears a datagram for controllers without power; it is not theirs to count.
    std::erase_if(targets, [this](std::size_t i) { return controllers_[i].switchedOff; });
    if (targets.empty()) {
        log("datagram from " + from + " to " + addressOf(in.destination) +
            " reached no switched-on controller");
        return effects;
    }
    // True only when one controller is named by its own address; a subnet broadcast that reaches a
    // single controller still counts as a broadcast, so its refusals stay silent.
    const bool unicast = in.destination != kLimitedBroadcast && targets.size() == 1 &&
                         controllers_[targets[0]].rec.CurrentIP == in.destination;

    // Polls need no applier: every addressed controller replies to the sender's port, and the
    // sender becomes the destination of later diagnostics.
    if (header->opcode == Opcode::PollRequest) {
        lastPoller_ = {in.sender, in.senderPort};
        for (std::size_t i : targets) {
            effects.send.push_back({controllers_[i].rec.CurrentIP, in.sender, in.senderPort,
                                    pollReply(controllers_[i])});
        }
        return effects;
    }
    if (!kindOf(header->opcode)) {
        ignore("opcode " + std::to_string(header->opcode) + " is not for controllers");
        return effects;
    }
    bool taken = false;
    // |= is used rather than || so that every target handles the datagram even after one has taken
    // it.
    for (std::size_t i : targets) taken |= handleFor(i, header->opcode, in, unicast, effects);
    if (!taken) {
        ++ignored_;
        effects.changed = true;
    }
    return effects;
}

bool Fleet::handleFor(std::size_t index, uint16_t opcode, const Incoming& in, bool unicast,
                      Effects& effects) {
    SimController& stored = controllers_[index];
    // A controller that ignores its settings still reads them, to know whether they name it,
    // but into a copy that is then thrown away.
    const bool dropsIt =
        (stored.ignoresSettings && (opcode == Opcode::Config || opcode == Opcode::NetworkConfig)) ||
        (stored.ignoresBootloader && opcode == Opcode::Bootloader);
    SimController scratch;
    if (dropsIt) scratch = stored;
    SimController& c = dropsIt ? scratch : stored;
    // Both values are taken before applying, so a new address or an entry into the bootloader can
    // be noticed afterwards.
    const Ipv4 addressBefore = c.rec.CurrentIP;
    const bool wasInBootloader = isInBootloader(c.rec.Firmware);
    Applied applied;
    switch (opcode) {
        case Opcode::Config:
            applied =
                c.isLegacy() ? applyLegacyConfig(c, in.bytes) : applyCurrentConfig(c, in.bytes);
            break;
        case Opcode::NetworkConfig:
            applied = applyNetworkSettings(c, in.bytes);
            break;
        case Opcode::TestSet:
            applied = applyTestSet(c, in.bytes);
            break;
        case Opcode::IdentifyOrDiagnostic:
            applied = applyIdentify(c, in.bytes);
            break;
        case Opcode::Bootloader:
            applied = applyBootloaderRequest(c, in.bytes);
            break;
    }
    // Broadcasts reach everyone; only what names this controller is its business.
    if (!applied.ok && !unicast) return false;

    const std::string kind = kindOf(opcode);
    // Recorded on the stored controller even when the settings are dropped or a unicast is
    // refused, and it replaces any earlier bytes of the same kind.
    stored.received[kind].assign(in.bytes.begin(), in.bytes.end());
    effects.changed = true;
    // A dropped message that was valid for this controller becomes a refusal kept on the stored
    // record; it returns true so that handle does not count it as ignored.
    if (dropsIt && applied.ok) {
        applied = Applied::no(opcode == Opcode::Bootloader
                                  ? "the bootloader does not start (--ignore-bootloader)"
                                  : "settings are ignored (--ignore-config)");
        stored.lastRejected = kind + ": " + applied.why;
        log(addressOf(stored.rec.CurrentIP) + " ignored " + kind + " from " + addressOf(in.sender) +
            ": " + applied.why);
        return true;
    }
    const std::string who = addressOf(c.rec.CurrentIP);
    if (!applied.ok) {
        c.lastRejected = kind + ": " + applied.why;
        log(who + " ignored " + kind + " from " + addressOf(in.sender) + ": " + applied.why);
        // A refused unicast returns false, so handle counts it as ignored.
        return false;
    }
    log(who + " took " + kind + " from " + addressOf(in.sender));
    if (opcode == Opcode::TestSet)
        effects.send.push_back({c.rec.CurrentIP, in.sender, in.senderPort, testAnnounce(c)});
    if (c.rec.CurrentIP != addressBefore) {
        log(addressOf(addressBefore) + " now answers at " + who);
        // byAddress_ is keyed by current address; without this step the old address would still
        // reach the controller and the new one would not.
        reindex();
    }
    // Only an entry into the bootloader is reported, which tells the caller to expect a firmware
    // transfer.
    if (!wasInBootloader && isInBootloader(c.rec.Firmware)) effects.intoBootloader.push_back(index);
    return true;
}

Effects Fleet::finishTransfer(std::size_t index, std::span<const uint8_t> stream, bool cutOff,
                              double fileSeconds) {
    Effects effects;
    if (index >= controllers_.size()) return effects;
    SimController& c = controllers_[index];
    effects.changed = true;
    c.hasTransfer = true;
    TransferReport& report = c.lastTransfer;
    report = {};
    const auto line = std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(kFirmwareLine.data()), kFirmwareLine.size());
    // The stream must start with the 21-byte line and the file is the rest, so 21 + 1000 bytes
    // give fileBytes 1000, while a missing line gives 0.
    const bool lineOk =
        stream.size() >= line.size() && std::equal(line.begin(), line.end(), stream.begin());
    const auto file = lineOk ? stream.subspan(line.size()) : std::span<const uint8_t>{};
    report.fileBytes = file.size();
    report.fileSeconds = fileSeconds;
    // A cut-off is reported first, even when the line or the file is also wrong.
    if (cutOff) {
        report.error = "connection cut off after " + std::to_string(file.size()) + " file bytes";
    } else if (!lineOk) {
        report.error = "stream does not start with the line \"Firmware Glintra 16\" CR LF";
    } else if (const auto hex = checkIntelHex(file); !hex.ok) {
        report.error = "not a valid Intel HEX file: " + hex.error;
    }
    const std::string who = addressOf(c.rec.CurrentIP);
    if (!report.error.empty()) {
        log(who + " firmware transfer failed: " + report.error);
        return effects;
    }
    report.complete = true;
    c.firmwareSize = file.size();
    c.firmwareSha256 =
        QCryptographicHash::hash(QByteArrayView(file.data(), static_cast<qsizetype>(file.size())),
                                 QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    ++c.firmwareUpdates;
    leaveBootloaderUpdated(c);
    effects.outOfBootloader.push_back(index);
    log(who + " took " + std::to_string(file.size()) + " bytes of firmware, now runs " +
        QString::fromStdU16String(c.rec.Firmware).toStdString());
    return effects;
}

// Only controllers whose power state flips appear in the result; listed addresses that match no
// controller have no effect.
Fleet::PowerChange Fleet::setSwitchedOff(std::span<const Ipv4> addresses) {
    PowerChange change;
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        SimController& c = controllers_[i];
        const bool off =
            std::find(addresses.begin(), addresses.end(), c.rec.CurrentIP) != addresses.end();
        if (off == c.switchedOff) continue;
        c.switchedOff = off;
        (off ? change.off : change.on).push_back(i);
        log(addressOf(c.rec.CurrentIP) + (off ? " switched off" : " switched on"));
    }
    return change;
}

// Each switched-on controller sends an error, a warning and an information message, in controller
// order, so round 3 from two controllers gives six messages ending in "3".
std::vector<Outbound> Fleet::diagnostics(unsigned round) const {
    const Ipv4 to = lastPoller_ ? lastPoller_->first : kLimitedBroadcast;
    const uint16_t port = lastPoller_ ? lastPoller_->second : kProgramPort;
    const std::string n = std::to_string(round);
    std::vector<Outbound> out;
    for (const auto& c : controllers_) {
        if (c.switchedOff) continue;
        out.push_back({c.rec.CurrentIP, to, port,
                       diagnosticMessage(c, kSeverityError, "Simulated error " + n)});
        out.push_back({c.rec.CurrentIP, to, port,
                       diagnosticMessage(c, kSeverityWarning, "Simulated warning " + n)});
        out.push_back({c.rec.CurrentIP, to, port,
                       diagnosticMessage(c, kSeverityInfo, "Simulated information " + n)});
    }
    return out;
}

}  // namespace glintra::sim
