/*
 * Builds backups of controller records and checks backups read back. A backup is the record's
 * identity plus every field its protocol version's configuration message carries, read through the
 * field table. Validation takes the expected list lengths from the saved lists themselves. It then
 * checks each saved value once against its generation, and finally requires every field of that
 * generation to be present.
 */
#include "model/config/SavedController.h"

#include <set>

#include "model/ControllerRules.h"

namespace glintra::config {

namespace {

using Numbers = std::vector<int64_t>;

// Legacy controllers take a fixed table of 16 outputs and 4 DMX512 outputs whatever they drive.
constexpr std::size_t kLegacyOutputs = 16;
constexpr std::size_t kLegacyDmxOutputs = kMaxDmxOutputs;

bool legacyVersion(uint8_t protocolVersion) {
    return protocolVersion <= kLastLegacyVersion;
}

}  // namespace

ControllerIdentity identityOf(const TGlintraCtrl& record) {
    // Legacy records name their model in Model and current ones in ModelName; both are trimmed.
    return {record.MAC, trimmedText(isLegacy(record) ? record.Model : record.ModelName),
            record.QuorvaneProtVer, trimmedText(record.Firmware)};
}

SavedController saveController(const TGlintraCtrl& record) {
    SavedController saved{identityOf(record), {}};
    for (const FieldInfo* field : fieldsFor(record.QuorvaneProtVer)) {
        saved.values.push_back({field, readField(record, *field)});
    }
    return saved;
}

std::string backupProblem(const TGlintraCtrl& record) {
    // The bootloader case is tested before the version.
    if (isInBootloader(record)) return "the controller runs its bootloader";
    if (record.QuorvaneProtVer > kHighestKnownVersion) {
        return "the controller speaks protocol version " + std::to_string(record.QuorvaneProtVer) +
               ", newer than this program knows";
    }
    return {};
}

namespace {

// The first list field of this kind that holds a vector sets the count. checkSaved then holds
// every other list of the kind to it.
std::size_t savedListLength(const SavedController& saved, ListLength kind) {
    for (const auto& value : saved.values) {
        if (value.field && value.field->entries == kind) {
            if (const auto* list = std::get_if<Numbers>(&value.value)) return list->size();
        }
    }
    return 0;
}

}  // namespace

std::size_t savedOutputs(const SavedController& saved) {
    return savedListLength(saved, ListLength::Outputs);
}

std::size_t savedDmxOutputs(const SavedController& saved) {
    return savedListLength(saved, ListLength::DmxOutputs);
}

std::string checkSaved(const SavedController& saved) {
    const uint8_t version = saved.identity.protocolVersion;
    const bool legacy = legacyVersion(version);
    const std::size_t outputs = savedOutputs(saved);
    const std::size_t dmxOutputs = savedDmxOutputs(saved);
    // A legacy backup needs exactly 16 outputs, while a current one may have any number up to the
    // maximum; 40 pixel entries on a current backup are refused here.
    if (legacy ? outputs != kLegacyOutputs : outputs > kMaxOutputs) {
        return "pixels: " + std::to_string(outputs) + " outputs, a controller has " +
               (legacy ? "16" : "at most 32");
    }
    if (legacy ? dmxOutputs != kLegacyDmxOutputs : dmxOutputs > kMaxDmxOutputs) {
        return "dmxOn: " + std::to_string(dmxOutputs) + " DMX512 outputs, a controller has " +
               (legacy ? "4" : "at most 4");
    }

    std::set<std::string_view> seen;
    for (const auto& value : saved.values) {
        if (!value.field) return "a field without a name";
        const FieldInfo& field = *value.field;
        // A name seen before fails insertion and marks a duplicate.
        if (!seen.insert(field.name).second) return std::string(field.name) + ": given twice";
        if (!carries(version, field)) {
            return std::string(field.name) +
                   ": not a setting of a controller of protocol version " + std::to_string(version);
        }
        // Fields that are not lists get 0, which checkValue only uses for lists.
        const std::size_t expected = field.entries == ListLength::Outputs      ? outputs
                                     : field.entries == ListLength::DmxOutputs ? dmxOutputs
                                     : field.entries == ListLength::Three      ? 3
                                                                               : 0;
        auto error = checkValue(field, value.value, expected);
        if (!error.empty()) return error;
    }
    // Runs only after every present value passed, to report the first field that is absent.
    for (const FieldInfo* field : fieldsFor(version)) {
        if (!seen.contains(field->name)) return std::string(field->name) + ": missing";
    }
    return {};
}

}  // namespace glintra::config
