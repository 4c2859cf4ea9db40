/*
 * Turns controller records into a backup JSON document and reads such a document back with every
 * value checked. Writing runs makeBackup, then backupJson, which builds each controller through
 * controllerJson, settingsJson and jsonValue. Reading runs readBackupFile, then readBackupJson,
 * then readController, which uses readIdentity and fieldValue and leaves the final judgement to
 * config::checkSaved. Each reading step stops at the first problem and returns one sentence naming
 * the controller and field. writeBackupFile runs the reader on its own output before touching the
 * disk, so a document is saved only if it would read back.
 */
#include "link/backup/BackupFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <cmath>
#include <set>

#include "link/BoundedFile.h"
#include "model/BuildConstants.h"
#include "model/ControllerRules.h"
#include "model/NetworkAddress.h"

namespace glintra::backup {

namespace {

using config::FieldInfo;
using config::FieldKind;
using config::FieldValue;
using config::SavedController;

// Far above a backup of a large fleet (a controller takes a few kilobytes), far below what
// would strain memory.
constexpr qint64 kLargestFile = 64 * 1024 * 1024;
// Whole numbers that a JSON number (a double) holds exactly.
constexpr double kLargestExactInteger = 9007199254740992.0;

// Texts are stored in the file as UTF-8.
QString qText(const Text& text) {
    return QString::fromStdString(config::utf8FromText(text));
}

// Integers, and each list entry, become JSON doubles; wholeNumber refuses anything beyond 2^53 on
// reading, so values up to that size survive the round trip.
QJsonValue jsonValue(const FieldValue& value) {
    return std::visit(
        [](const auto& v) -> QJsonValue {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, int64_t>) {
                return static_cast<double>(v);
            } else if constexpr (std::is_same_v<V, bool>) {
                return v;
            } else if constexpr (std::is_same_v<V, Text>) {
                return qText(v);
            } else if constexpr (std::is_same_v<V, Ipv4>) {
                return QString::fromStdString(addressText(v));
            } else {
                QJsonArray list;
                for (int64_t entry : v) list.append(static_cast<double>(entry));
                return list;
            }
        },
        value);
}

QJsonObject controllerJson(const SavedController& saved) {
    // protocolVersion is the one number in the identity; readIdentity accepts it only from 0 to
    // 255.
    QJsonObject identity{
        {"mac", QString::fromStdString(macText(saved.identity.mac))},
        {"model", qText(saved.identity.model)},
        {"protocolVersion", saved.identity.protocolVersion},
        {"firmware", qText(saved.identity.firmware)},
    };
    return {{"identity", identity}, {"settings", settingsJson(saved.values)}};
}

// A JSON number counts as whole only when it is finite, has no fraction and is at most 2^53 in
// size: 3.0 gives 3, while 3.5, 1e300 and the string "3" give nothing.
std::optional<int64_t> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number ||
        std::fabs(number) > kLargestExactInteger) {
        return std::nullopt;
    }
    return static_cast<int64_t>(number);
}

std::optional<Text> textOf(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    // Nothing when the value is not a string or when textFromUtf8Strict refuses its characters.
    return config::textFromUtf8Strict(value.toString().toStdString());
}

// A JSON value as the field's kind; nothing when its type does not fit. Ranges and lengths are
// checkSaved's.
std::optional<FieldValue> fieldValue(const FieldInfo& field, const QJsonValue& json) {
    switch (field.kind) {
        case FieldKind::Integer:
            if (auto number = wholeNumber(json)) return *number;
            return std::nullopt;
        case FieldKind::Flag:
            if (json.isBool()) return json.toBool();
            return std::nullopt;
        case FieldKind::Text:
            if (auto text = textOf(json)) return *text;
            return std::nullopt;
        case FieldKind::Address:
            if (!json.isString()) return std::nullopt;
            // An address must be text that parseIpv4 accepts; a JSON number is refused.
            if (auto ip = parseIpv4(json.toString().toStdString())) return *ip;
            return std::nullopt;
        case FieldKind::List:
        case FieldKind::ColourOrders: {
            if (!json.isArray()) return std::nullopt;
            std::vector<int64_t> list;
            for (const QJsonValue& entry : json.toArray()) {
                auto number = wholeNumber(entry);
                // One entry that is not a whole number refuses the whole list.
                if (!number) return std::nullopt;
                list.push_back(*number);
            }
            return list;
        }
    }
    // Reached only with a kind outside the switch.
    return std::nullopt;
}

// Words for error messages, matching what fieldValue accepts for each kind.
QString expectedType(FieldKind kind) {
    switch (kind) {
        case FieldKind::Integer:
            return "a whole number";
        case FieldKind::Flag:
            return "true or false";
        case FieldKind::Text:
            return "a text of characters below U+0100";
        case FieldKind::Address:
            return "an IPv4 address such as \"192.168.0.50\"";
        case FieldKind::List:
        case FieldKind::ColourOrders:
            return "a list of whole numbers";
    }
    return "a value";
}

// Either saved holds the controller, or error says why not.
struct ControllerRead {
    std::optional<SavedController> saved;
    QString error;
};

// Fills in saved's version, model and firmware in that order. Nothing means all three were read;
// otherwise the ControllerRead carries the first failure.
std::optional<ControllerRead> readIdentity(const QJsonObject& identity, SavedController& saved,
                                           const QString& where) {
    auto fail = [&where](const QString& why) {
        return ControllerRead{std::nullopt, where + ": " + why};
    };
    const auto version = wholeNumber(identity.value("protocolVersion"));
    // The version must fit a uint8_t, so 256 or -1 is refused before the cast.
    if (!version || *version < 0 || *version > 255) {
        return fail("identity \"protocolVersion\" must be a whole number from 0 to 255");
    }
    saved.identity.protocolVersion = static_cast<uint8_t>(*version);
    auto model = textOf(identity.value("model"));
    if (!model) return fail("identity \"model\" must be " + expectedType(FieldKind::Text));
    saved.identity.model = *model;
    auto firmware = textOf(identity.value("firmware"));
    if (!firmware) return fail("identity \"firmware\" must be " + expectedType(FieldKind::Text));
    saved.identity.firmware = *firmware;
    return std::nullopt;
}

// index counts from 0 and messages count from 1, so the first entry is reported as "controller 1
// in the file".
ControllerRead readController(const QJsonValue& json, qsizetype index) {
    QString where = QString("controller %1 in the file").arg(index + 1);
    auto fail = [&where](const QString& why) {
        return ControllerRead{std::nullopt, where + ": " + why};
    };
    if (!json.isObject()) return fail("is not an object");
    const QJsonObject entry = json.toObject();
    if (!entry.value("identity").isObject()) return fail("has no \"identity\" object");
    const QJsonObject identity = entry.value("identity").toObject();

    SavedController saved;
    const QJsonValue macJson = identity.value("mac");
    // A missing or non-string mac fails the same way as one that parseMac rejects.
    const auto mac = macJson.isString() ? parseMac(macJson.toString().toStdString()) : std::nullopt;
    if (!mac) return fail("identity \"mac\" must be a MAC address such as \"0a-1b-2c-3d-4e-5f\"");
    saved.identity.mac = *mac;
    where = QString("controller %1 (%2 in the file)")
                .arg(QString::fromStdString(macText(*mac)))
                .arg(index + 1);
    // From here on, where also names the MAC, e.g. "controller 0a-1b-2c-3d-4e-5f (3 in the file)".
    // fail captures where by reference, so it reports the new text too.
    if (auto failed = readIdentity(identity, saved, where)) return *failed;

    if (!entry.value("settings").isObject()) return fail("has no \"settings\" object");
    const QJsonObject settings = entry.value("settings").toObject();
    // Each key must name a known field and carry a value of that field's kind; the first key that
    // does not ends the read.
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const FieldInfo* field = config::findField(it.key().toStdString());
        if (!field) return fail("unknown field \"" + it.key() + "\"");
        auto value = fieldValue(*field, it.value());
        if (!value) return fail("field \"" + it.key() + "\" must be " + expectedType(field->kind));
        saved.values.push_back({field, *value});
    }
    // The file's key order is alphabetical; keep the values in field order, as saved.
    std::vector<config::NamedValue> ordered;
    // Rebuilds the values by walking allFields in order and picking each field's value. A field
    // the file lacks stays absent, for checkSaved to judge.
    for (const auto& field : config::allFields()) {
        for (const auto& value : saved.values) {
            if (value.field == &field) ordered.push_back(value);
        }
    }
    saved.values = std::move(ordered);
    // checkSaved judges the ordered values as a whole; a non-empty result names the field and its
    // problem.
    const std::string error = config::checkSaved(saved);
    if (!error.empty()) return fail("field " + QString::fromStdString(error));
    return {saved, {}};
}

// A parse error at the very end of the text means the text stops before the document does.
bool endsEarly(const QByteArray& json, const QJsonParseError& error) {
    // Compares the error offset with the length of the trimmed text. An error at offset 7 in the
    // seven bytes {"a": 1 counts as cut short; an error inside {x} does not.
    return error.offset >= json.trimmed().size();
}

}  // namespace

// QJsonObject keeps its keys sorted, so the written order is alphabetical whatever order values
// has.
QJsonObject settingsJson(const std::vector<config::NamedValue>& values) {
    QJsonObject settings;
    for (const auto& value : values) {
        settings.insert(QString::fromUtf8(value.field->name.data(),
                                          static_cast<qsizetype>(value.field->name.size())),
                        jsonValue(value.value));
    }
    return settings;
}

BackupDocument makeBackup(std::span<const TGlintraCtrl> records, const QDateTime& time) {
    BackupDocument backup;
    // Built from the build constants, e.g. "2.3.22".
    backup.programVersion =
        QString("%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionBuild);
    // Kept in UTC so that backupJson writes the same time text wherever it runs.
    backup.time = time.toUTC();
    for (const auto& record : records) backup.controllers.push_back(config::saveController(record));
    return backup;
}

QByteArray backupJson(const BackupDocument& backup) {
    QJsonArray controllers;
    for (const auto& saved : backup.controllers) controllers.append(controllerJson(saved));
    // The root keys are sorted in the output too, as in every QJsonObject.
    const QJsonObject root{
        {"format", kFormatName},
        {"formatVersion", backup.formatVersion},
        {"programVersion", backup.programVersion},
        {"time", backup.time.toUTC().toString(Qt::ISODate)},
        {"controllers", controllers},
    };
    // Indentation puts each value on its own line, which is what lets two backups compare line by
    // line.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

BackupReadResult readBackupJson(const QByteArray& json) {
    auto fail = [](const QString& why) { return BackupReadResult{std::nullopt, why}; };
    // Blank or whitespace-only input gets its own message before any parsing.
    if (json.trimmed().isEmpty()) return fail("The backup file is empty.");
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (endsEarly(json, parseError)) return fail("The backup file is cut short.");
        return fail(QString("The backup file is not valid JSON (%1 at byte %2).")
                        .arg(parseError.errorString())
                        .arg(parseError.offset));
    }
    // The format is checked before the version, so a JSON file of another kind is reported as not
    // a backup rather than as a wrong version.
    if (!document.isObject() || document.object().value("format").toString() != kFormatName) {
        return fail("The file is not a backup of controller configurations.");
    }
    const QJsonObject root = document.object();
    // A missing, string or fractional version gets the "does not say" message; a whole number
    // other than kFormatVersion, e.g. 2, gets the mismatch message below.
    const auto version = wholeNumber(root.value("formatVersion"));
    if (!version) return fail("The backup file does not say its format version.");
    if (*version != kFormatVersion) {
        return fail(QString("The backup file has format version %1; this program reads version %2.")
                        .arg(root.value("formatVersion").toDouble())
                        .arg(kFormatVersion));
    }

    BackupDocument backup;
    backup.formatVersion = kFormatVersion;
    if (!root.value("programVersion").isString()) {
        return fail("The backup file does not say which program version wrote it.");
    }
    backup.programVersion = root.value("programVersion").toString();
    // A missing or non-string time reads as an empty string, which gives an invalid QDateTime and
    // the refusal below.
    backup.time = QDateTime::fromString(root.value("time").toString(), Qt::ISODate);
    if (!backup.time.isValid()) return fail("The backup file's \"time\" is not a valid time.");
    // A time written with an offset is normalised to UTC, matching what makeBackup stores.
    backup.time = backup.time.toUTC();
    if (!root.value("controllers").isArray()) {
        return fail("The backup file has no list of \"controllers\".");
    }

    const QJsonArray controllers = root.value("controllers").toArray();
    // MACs read so far: the second entry with the same MAC is refused, naming its own place in the
    // file.
    std::set<MacAddress> seen;
    for (qsizetype i = 0; i < controllers.size(); ++i) {
        auto read = readController(controllers.at(i), i);
        // The first bad controller ends the read; the controllers read before it are discarded as
        // well.
        if (!read.saved) return fail(read.error);
        if (!seen.insert(read.saved->identity.mac).second) {
            return fail(QString("controller %1 (%2 in the file): appears twice in the file")
                            .arg(QString::fromStdString(macText(read.saved->identity.mac)))
                            .arg(i + 1));
        }
        backup.controllers.push_back(std::move(*read.saved));
    }
    return {std::move(backup), {}};
}

BackupReadResult readBackupFile(const QString& path) {
    // readBoundedFile refuses non-regular files, and anything above kLargestFile (64 MiB), before
    // any bytes are parsed.
    const BoundedRead file = readBoundedFile(path, kLargestFile);
    if (!file.read()) {
        return {std::nullopt, QString("Cannot read %1: %2").arg(path, file.reason)};
    }
    return readBackupJson(file.bytes);
}

QString writeBackupFile(const QString& path, const BackupDocument& backup) {
    const QByteArray json = backupJson(backup);
    // A backup that its own restore would refuse is no backup: it is not written at all.
    if (const BackupReadResult check = readBackupJson(json); !check.document) {
        return QString("Nothing was written to %1: the backup would not read back (%2)")
            .arg(path, check.error);
    }
    // Until commit, QSaveFile writes only to a temporary file, so returning after a failed open or
    // write leaves path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString("Cannot write %1: %2").arg(path, file.errorString());
    }
    // A short write skips commit, so partial data never replaces the file.
    if (file.write(json) != json.size() || !file.commit()) {
        return QString("Cannot write %1: %2").arg(path, file.errorString());
    }
    // An empty string means the file was written.
    return {};
}

}  // namespace glintra::backup
