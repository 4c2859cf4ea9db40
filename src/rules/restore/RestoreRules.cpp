/*
 * Decides whether a saved controller can be restored onto a target and builds the record to send.
 * planRestore copies the target's record, checks the saved file, bootloader state, identity and
 * output counts, writes each saved value into the copy, checks the pixel limits on the result, and
 * lists every field whose value changes. Any failing check returns a plan holding only the
 * refusal, with the record reset and both lists cleared. A clone, whose backup names another MAC,
 * keeps the target's network and name fields unless the options include them.
 */
#include "rules/restore/RestoreRules.h"

#include <algorithm>
#include <span>

#include "rules/config/ChipOptions.h"
#include "rules/config/PixelLimits.h"
#include "model/ControllerRules.h"

namespace glintra::restore {

namespace {

using config::FieldGroup;
using config::FieldInfo;
using config::SavedController;

std::string versionText(uint8_t version) {
    // Every version up to kLastLegacyVersion shares one label.
    return version <= kLastLegacyVersion ? "the legacy protocol"
                                         : "protocol version " + std::to_string(version);
}

std::string quotedText(const Text& text) {
    return "\"" + config::utf8FromText(text) + "\"";
}

// What keeps the saved controller and the target from being the same kind of controller.
std::string identityMismatch(const SavedController& saved, const TGlintraCtrl& target) {
    const auto targetIdentity = config::identityOf(target);
    const uint8_t savedVersion = saved.identity.protocolVersion;
    // The legacy split is checked first, so it is reported even when the models also differ.
    if ((savedVersion <= kLastLegacyVersion) != isLegacy(target)) {
        return "the backup is of a controller speaking " + versionText(savedVersion) +
               ", this controller speaks " + versionText(target.QuorvaneProtVer);
    }
    if (target.QuorvaneProtVer > kHighestKnownVersion) {
        return "this controller speaks " + versionText(target.QuorvaneProtVer) +
               ", newer than this program knows";
    }
    if (saved.identity.model != targetIdentity.model) {
        return "the backup is of a " + quotedText(saved.identity.model) +
               ", this controller is a " + quotedText(targetIdentity.model);
    }
    return {};
}

std::string countMismatch(const SavedController& saved, const TGlintraCtrl& target) {
    const std::size_t outputs = config::savedOutputs(saved);
    // Output counts are compared through the list lengths of the "pixels" and "dmxOn" fields,
    // pixel outputs first.
    const std::size_t targetOutputs = config::listLength(target, *config::findField("pixels"));
    if (outputs != targetOutputs) {
        return "pixels: the backup has " + std::to_string(outputs) + " outputs, this controller " +
               std::to_string(targetOutputs);
    }
    const std::size_t dmx = config::savedDmxOutputs(saved);
    const std::size_t targetDmx = config::listLength(target, *config::findField("dmxOn"));
    if (dmx != targetDmx) {
        return "dmxOn: the backup has " + std::to_string(dmx) +
               " DMX512 outputs, this controller " + std::to_string(targetDmx);
    }
    return {};
}

bool keptByClone(const FieldInfo& field, const RestoreOptions& options) {
    // Only Network and Name fields can be held back, each only when its option is off.
    return (field.group == FieldGroup::Network && !options.withNetwork) ||
           (field.group == FieldGroup::Name && !options.withName);
}

std::span<const uint8_t> driverTable(const TGlintraCtrl& r, const std::vector<uint8_t>& table) {
    // Clamped to both NumDrivers and the table's size: NumDrivers 8 with a table of 5 gives 5
    // entries.
    return {table.data(), std::min<std::size_t>(r.NumDrivers, table.size())};
}

// The dialogs' limits, for the record as it would be sent.
std::string limitProblem(const TGlintraCtrl& r) {
    if (!isLegacy(r)) {
        // Legacy records skip the chip range check.
        const std::size_t chips = driverTable(r, r.DriverType).size();
        if (r.DriverChip >= chips) {
            return "pixelIc: chip " + std::to_string(r.DriverChip) +
                   " is not in this controller's list of " + std::to_string(chips) + " chips";
        }
    }
    const auto expandable = driverTable(r, r.DriverExpandable);
    // Expanded mode needs condensed mode 1 and a selected chip the expandable table marks
    // Expanded; a chip past the table counts as not expandable.
    const bool alternativeMode = r.CondensedMode == 1;
    const bool expandableChip =
        r.DriverChip < expandable.size() && config::chipAlternativeMode(expandable[r.DriverChip]) ==
                                                config::ChipAlternativeMode::Expanded;
    const int32_t limit = config::maxPixelsPerOutput({
        .legacy = isLegacy(r),
        .maxPixels = r.MaxPixels,
        .fourColour = isLegacy(r) ? r.LedType != 0 : r.LedType == 1,
        .expandedMode = alternativeMode && expandableChip,
        .sixteenOutputs = r.NumStrings == 16,
    });
    // The output count is capped at kMaxOutputs before usableOutputs reduces it further.
    const int outputs = config::usableOutputs(std::min<int>(r.NumStrings, kMaxOutputs),
                                              alternativeMode, expandable);
    for (int i = 0; i < outputs; ++i) {
        // A negative limit is compared as 0, so any output with pixels fails, though the message
        // shows the limit itself.
        if (r.NumNodes[i] > static_cast<uint32_t>(std::max(limit, 0))) {
            return "pixels: output " + std::to_string(i + 1) + " asks for " +
                   std::to_string(r.NumNodes[i]) + " pixels, this controller allows " +
                   std::to_string(limit);
        }
    }
    return {};
}

}  // namespace

RestorePlan planRestore(const SavedController& saved, const TGlintraCtrl& target,
                        const RestoreOptions& options) {
    RestorePlan plan;
    // Starting from the target keeps its values for every field the backup does not write.
    plan.record = target;
    plan.clone = saved.identity.mac != target.MAC;
    // Each refusal clears what earlier steps filled in and returns a copy of the plan.
    auto refuse = [&plan](std::string why) {
        plan.refusal = std::move(why);
        plan.record = {};
        plan.changes.clear();
        plan.keptFields.clear();
        return plan;
    };

    if (auto error = config::checkSaved(saved); !error.empty()) return refuse(error);
    if (isInBootloader(saved.identity.firmware)) {
        return refuse("the backup was taken while the controller ran its bootloader");
    }
    if (isInBootloader(target)) return refuse("this controller runs its bootloader");
    if (auto error = identityMismatch(saved, target); !error.empty()) return refuse(error);
    if (auto error = countMismatch(saved, target); !error.empty()) return refuse(error);

    // A saved field the target's protocol version does not carry refuses the whole restore rather
    // than being skipped.
    for (const auto& value : saved.values) {
        const FieldInfo& field = *value.field;
        if (!config::carries(target.QuorvaneProtVer, field)) {
            return refuse(std::string(field.name) + ": not a setting of a controller speaking " +
                          versionText(target.QuorvaneProtVer));
        }
        // Held-back fields are recorded by name and left at the target's values.
        if (plan.clone && keptByClone(field, options)) {
            plan.keptFields.emplace_back(field.name);
            continue;
        }
        if (auto error = config::writeField(plan.record, field, value.value); !error.empty()) {
            return refuse(error);
        }
    }
    // Limits are checked only after every write, on the record as it would be sent.
    if (auto error = limitProblem(plan.record); !error.empty()) return refuse(error);

    // Changes are listed in fieldsFor order; held-back fields never differ, so they never appear
    // here.
    for (const FieldInfo* field : config::fieldsFor(target.QuorvaneProtVer)) {
        const auto from = config::readField(target, *field);
        const auto to = config::readField(plan.record, *field);
        if (from != to) {
            plan.changes.push_back({std::string(field->name), config::formatValue(*field, from),
                                    config::formatValue(*field, to)});
        }
    }
    return plan;
}

}  // namespace glintra::restore
