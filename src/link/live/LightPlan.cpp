#include "link/live/LightPlan.h"

#include <memory>

#include "link/ControllerName.h"
#include "model/ControllerRules.h"
#include "rules/fleet/PatchRows.h"

namespace glintra::live {

namespace {

QString protocolText(uint8_t protocol) {
    return QString::fromStdString(fleet::protocolName(protocol));
}

// The protocol a controller is sent, or an empty optional with `problem` set.
std::optional<uint8_t> protocolFor(const TGlintraCtrl& record, const LightRequest& request,
                                   LightPlan& plan, QString& problem) {
    const bool sendable = record.Protocol == kProtocolSacn || record.Protocol == kProtocolArtNet;
    if (!request.protocol) {
        if (sendable) return record.Protocol;
        problem = QStringLiteral(
                      "%1 listens to %2, neither sACN nor Art-Net; --protocol sends "
                      "one anyway")
                      .arg(nameOf(record), protocolText(record.Protocol));
        return std::nullopt;
    }
    if (*request.protocol != record.Protocol) {
        plan.warnings.push_back(QStringLiteral("%1 is set to %2; sending %3 as asked")
                                    .arg(nameOf(record), protocolText(record.Protocol),
                                         protocolText(*request.protocol)));
    }
    return *request.protocol;
}

}  // namespace

LightPlan planLight(const std::vector<TGlintraCtrl>& targets, const LightRequest& request,
                    QString& problem) {
    LightPlan plan;
    std::vector<fleet::PatchRow> rows;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const TGlintraCtrl& record = targets[i];
        if (isInBootloader(record)) {
            problem =
                QStringLiteral("%1 runs its bootloader and takes no show data").arg(nameOf(record));
            return {};
        }
        const auto protocol = protocolFor(record, request, plan, problem);
        if (!protocol) return {};
        auto own = fleet::patchRowsOf(record, i);
        const auto& wanted = request.pattern.output;
        const bool oneOutput = request.pattern.pattern == live::Pattern::Outputs ||
                               request.pattern.pattern == live::Pattern::Walk;
        if (oneOutput && wanted && *wanted > static_cast<int>(own.size())) {
            problem = QStringLiteral("%1 has %2 output(s), not %3")
                          .arg(nameOf(record))
                          .arg(own.size())
                          .arg(*wanted);
            return {};
        }
        const int64_t lowest = *protocol == kProtocolSacn ? 1 : 0;
        const int64_t highest =
            *protocol == kProtocolSacn ? live::kHighestSacnUniverse : live::kHighestArtNetUniverse;
        for (fleet::PatchRow& row : own) {
            row.protocol = *protocol;
            if (row.channels <= 0) continue;
            // Data the protocol cannot carry would be left out without a word: refuse instead.
            if (row.startUniverse < lowest || row.endUniverse > highest) {
                problem =
                    QStringLiteral("output %1 of %2 takes universes %3 to %4; %5 carries %6 to %7")
                        .arg(row.output)
                        .arg(nameOf(record))
                        .arg(row.startUniverse)
                        .arg(row.endUniverse)
                        .arg(protocolText(*protocol))
                        .arg(lowest)
                        .arg(highest);
                return {};
            }
            rows.push_back(row);
        }
    }

    const live::Frames dark = live::darkFrames(rows);
    if (dark.empty()) {
        problem = QStringLiteral("the targets have no output with pixels: nothing to light");
        return {};
    }
    const auto listeners = live::listenersOf(rows);
    for (const auto& [key, frame] : dark) {
        LiveStream stream;
        stream.protocol = key.protocol;
        stream.universe = key.universe;
        // Multicast sACN reaches every controller of the universe at once; Art-Net goes to each.
        if (key.protocol == kProtocolArtNet || request.unicast) {
            for (std::size_t controller : listeners.at(key)) {
                stream.unicastTo.emplace_back(
                    QString::fromStdString(addressText(targets[controller].CurrentIP)));
            }
        }
        stream.levels.assign(std::max<std::size_t>(frame.used, 1), 0);
        plan.streams.push_back(std::move(stream));
        ++plan.universesPerProtocol[key.protocol];
        if (key.protocol == kProtocolSacn) ++plan.sacnUniverses;
    }
    auto shared = std::make_shared<const std::vector<fleet::PatchRow>>(std::move(rows));
    plan.maker = [shared, settings = request.pattern](std::chrono::nanoseconds sinceStart,
                                                      std::vector<LiveStream>& streams) {
        const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
        const live::Frames frames = live::patternFrames(*shared, settings, ms);
        for (LiveStream& stream : streams) {
            const auto found = frames.find({stream.protocol, stream.universe});
            if (found == frames.end()) continue;
            const auto& levels = found->second.levels;
            std::copy(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(stream.levels.size()),
                      stream.levels.begin());
        }
    };
    return plan;
}

std::set<live::UniverseKey> patchUniverses(const std::vector<TGlintraCtrl>& controllers) {
    return live::universesOf(fleet::patchRows(controllers));
}

}  // namespace glintra::live
