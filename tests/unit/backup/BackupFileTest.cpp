/*
 * Checks the backup file format by turning golden controller records into JSON and reading the
 * result back. makeBackup builds a document, and backupJson and writeBackupFile turn it into text.
 * readBackupJson and readBackupFile return either a document or an error text. The tests cover
 * exact round trips and stable, readable text. They also cover refusal, with a precise message, of
 * malformed, cut-short, duplicate and non-file input, and a writer that will not write what the
 * reader would refuse.
 */
#include "link/backup/BackupFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <ostream>

#include <sys/stat.h>

#include "GoldenRecords.h"

// Failures show the texts, not their code units.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace glintra::backup {
namespace {

using golden::goldenRecords;

// A fixed UTC time, so the written text, including its "time" field, is the same on every run.
const QDateTime kTime = QDateTime(QDate(2026, 12, 13), QTime(12, 1, 29), QTimeZone::utc());

// Copies the golden records in their own order, so index i matches goldenRecords()[i].name in the
// failure messages.
std::vector<TGlintraCtrl> goldenFleet() {
    std::vector<TGlintraCtrl> fleet;
    for (const auto& golden : goldenRecords()) fleet.push_back(golden.record);
    return fleet;
}

TEST(BackupFile, EveryGenerationComesBackAsSaved) {
    const auto fleet = goldenFleet();
    // One round trip through the JSON text, which must come back with no error.
    const BackupDocument written = makeBackup(fleet, kTime);
    const auto read = readBackupJson(backupJson(written));
    ASSERT_EQ(read.error, QString());
    ASSERT_TRUE(read.document);
    EXPECT_EQ(read.document->formatVersion, kFormatVersion);
    EXPECT_EQ(read.document->programVersion, written.programVersion);
    EXPECT_EQ(read.document->time, kTime);
    ASSERT_EQ(read.document->controllers.size(), fleet.size());
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        // Each controller read back must equal what saveController makes of the original record,
        // in the fleet's order.
        EXPECT_EQ(read.document->controllers[i], config::saveController(fleet[i]))
            << goldenRecords()[i].name;
    }
}

TEST(BackupFile, IsReadableAndStable) {
    const auto fleet = goldenFleet();
    const QByteArray json = backupJson(makeBackup(fleet, kTime));
    // Two writes of the same fleet at the same time must give identical bytes.
    EXPECT_EQ(json, backupJson(makeBackup(fleet, kTime)));
    const QString text = QString::fromUtf8(json);
    // Top-level keys are indented by four spaces, one per line.
    EXPECT_TRUE(text.contains("\n    \"formatVersion\": 1,\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"time\": \"2026-12-13T12:01:29Z\""));
    EXPECT_TRUE(text.contains("\"mac\": \"0a-1b-2c-3d-4e-08\""));
    EXPECT_TRUE(text.contains("\"staticIp\": \"192.168.0.51\""));
    EXPECT_TRUE(text.contains("\"nickname\": \"Caf\u00e9 xxx"));  // UTF-8 in the file
    EXPECT_TRUE(text.contains("\"dhcp\": true"));
    // Keys in a fixed (alphabetical) order, so that two backups compare line by line.
    EXPECT_LT(text.indexOf("\"brightness\""), text.indexOf("\"colourOrder\""));
    EXPECT_LT(text.indexOf("\"controllers\""), text.indexOf("\"format\""));
}

// A valid one-controller file, changed by `edit` before it is read.
using Edit = std::function<void(QJsonObject& root, QJsonObject& identity, QJsonObject& settings)>;

// Order matters. The identity and settings edits are written into the controller and the list
// before root takes that list back, and the root edit runs last, on the rebuilt list, which the
// "twice" case needs in order to copy the edited controller.
QByteArray editedBackup(const Edit& edit) {
    const auto fleet = goldenFleet();
    // Selects the single record at index 3, so that a one-controller file is produced.
    QJsonObject root =
        QJsonDocument::fromJson(backupJson(makeBackup({&fleet[3], 1}, kTime))).object();
    QJsonArray controllers = root["controllers"].toArray();
    QJsonObject controller = controllers[0].toObject();
    QJsonObject identity = controller["identity"].toObject();
    QJsonObject settings = controller["settings"].toObject();
    // Each edit touches one of the three; it runs on throwaway copies of the other two.
    QJsonObject unusedRoot = root, unusedIdentity = identity, unusedSettings = settings;
    edit(unusedRoot, identity, settings);
    controller["identity"] = identity;
    controller["settings"] = settings;
    controllers[0] = controller;
    root["controllers"] = controllers;
    edit(root, unusedIdentity, unusedSettings);
    return QJsonDocument(root).toJson();
}

TEST(BackupFile, RefusesMalformedFilesNamingControllerAndField) {
    // Errors about one controller begin with its MAC and its 1-based place in the file.
    const QString controller = "controller 0a-1b-2c-3d-4e-08 (1 in the file): ";
    const auto valid = editedBackup([](auto&, auto&, auto&) {});
    const struct {
        const char* name;
        QByteArray json;
        QString error;
    } cases[] = {
        {"empty", " \n", "The backup file is empty."},
        {"cut short", valid.left(valid.size() / 2), "The backup file is cut short."},
        {"not JSON", "Glintra backup\n",
         "The backup file is not valid JSON (illegal value at byte 1)."},
        {"array", "[1, 2]", "The file is not a backup of controller configurations."},
        {"unknown format version",
         editedBackup([](QJsonObject& root, auto&, auto&) { root["formatVersion"] = 2; }),
         "The backup file has format version 2; this program reads version 1."},
        {"no format version",
         editedBackup([](QJsonObject& root, auto&, auto&) { root.remove("formatVersion"); }),
         "The backup file does not say its format version."},
        {"bad time", editedBackup([](QJsonObject& root, auto&, auto&) { root["time"] = "noon"; }),
         "The backup file's \"time\" is not a valid time."},
        {"no controllers",
         editedBackup([](QJsonObject& root, auto&, auto&) { root["controllers"] = 3; }),
         "The backup file has no list of \"controllers\"."},
        {"wrong type", editedBackup([](auto&, auto&, QJsonObject& s) { s["pixels"] = "lots"; }),
         controller + "field \"pixels\" must be a list of whole numbers"},
        {"fraction", editedBackup([](auto&, auto&, QJsonObject& s) { s["fanTemp"] = 40.5; }),
         controller + "field \"fanTemp\" must be a whole number"},
        {"out of range", editedBackup([](auto&, auto&, QJsonObject& s) { s["protocol"] = 7; }),
         controller + "field protocol: 7 is above 2"},
        {"entry out of range", editedBackup([](auto&, auto&, QJsonObject& s) {
             // Index 3 is reported as entry 4, and 65536 is one above the 16-bit maximum of 65535.
             QJsonArray pixels = s["pixels"].toArray();
             pixels[3] = 65536;
             s["pixels"] = pixels;
         }),
         controller + "field pixels: entry 4: 65536 is above 65535"},
        {"address",
         editedBackup([](auto&, auto&, QJsonObject& s) { s["subnetMask"] = "255.255.0"; }),
         controller + "field \"subnetMask\" must be an IPv4 address such as \"192.168.0.50\""},
        {"text", editedBackup([](auto&, auto&, QJsonObject& s) { s["nickname"] = "\u821e"; }),
         controller + "field \"nickname\" must be a text of characters below U+0100"},
        {"unknown field", editedBackup([](auto&, auto&, QJsonObject& s) { s["brightnes"] = 1; }),
         controller + "unknown field \"brightnes\""},
        {"missing field",
         editedBackup([](auto&, auto&, QJsonObject& s) { s.remove("gammaWhite"); }),
         controller + "field gammaWhite: missing"},
        {"field of the other generation",
         editedBackup([](auto&, auto&, QJsonObject& s) { s["dmxStart"] = 1; }),
         controller + "field dmxStart: not a setting of a controller of protocol version 8"},
        {"bad MAC",
         editedBackup([](auto&, QJsonObject& id, auto&) { id["mac"] = "0a-1b-2c-3d-4e"; }),
         "controller 1 in the file: identity \"mac\" must be a MAC address such as "
         "\"0a-1b-2c-3d-4e-5f\""},
        {"bad version",
         editedBackup([](auto&, QJsonObject& id, auto&) { id["protocolVersion"] = 300; }),
         controller + "identity \"protocolVersion\" must be a whole number from 0 to 255"},
        {"twice", editedBackup([](QJsonObject& root, auto&, auto&) {
             // Appending the first controller again puts the same MAC at place 2, and the
             // duplicate is reported with that place.
             QJsonArray list = root["controllers"].toArray();
             list.append(list[0]);
             root["controllers"] = list;
         }),
         "controller 0a-1b-2c-3d-4e-08 (2 in the file): appears twice in the file"},
    };
    // Every bad input must give no document and exactly the expected error text.
    for (const auto& c : cases) {
        const auto read = readBackupJson(c.json);
        EXPECT_FALSE(read.document) << c.name;
        EXPECT_EQ(read.error, c.error) << c.name;
    }
}

// Whatever the bytes, the reader answers with a document or a reason, and a file cut anywhere
// is never taken for a backup.
TEST(BackupFile, EveryCutOfAFileIsRefused) {
    const auto fleet = goldenFleet();
    // Trailing whitespace is trimmed first. Otherwise the prefix missing only the final newline
    // would still be a complete file and would be read.
    const QByteArray json = backupJson(makeBackup({&fleet[7], 1}, kTime)).trimmed();
    for (qsizetype length = 0; length < json.size(); ++length) {
        const auto read = readBackupJson(json.left(length));
        EXPECT_FALSE(read.document) << length;
        EXPECT_FALSE(read.error.isEmpty()) << length;
    }
    // The whole text, by contrast, is accepted.
    EXPECT_TRUE(readBackupJson(json).document);
}

TEST(BackupFile, FilesAreWrittenAndReadByName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("fleet.json");
    const auto fleet = goldenFleet();
    const BackupDocument backup = makeBackup(fleet, kTime);
    // An empty error text means the file was written.
    EXPECT_EQ(writeBackupFile(path, backup), QString());
    const auto read = readBackupFile(path);
    ASSERT_TRUE(read.document) << read.error.toStdString();
    EXPECT_EQ(read.document->controllers, backup.controllers);

    const QString missing = dir.filePath("missing.json");
    const auto refused = readBackupFile(missing);
    EXPECT_FALSE(refused.document);
    EXPECT_TRUE(refused.error.startsWith("Cannot read " + missing)) << refused.error.toStdString();
    // A path inside a folder that does not exist gives an error text.
    EXPECT_FALSE(writeBackupFile(dir.filePath("no/such/dir/x.json"), backup).isEmpty());
}

// Whatever is written reads back: a document that names a controller twice is not written.
TEST(BackupFile, ADocumentItsReaderWouldRefuseIsNotWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("twice.json");
    const auto fleet = goldenFleet();
    // Two copies of one record carry the same MAC.
    const std::vector<TGlintraCtrl> twice{fleet[7], fleet[7]};
    const QString error = writeBackupFile(path, makeBackup(twice, kTime));
    EXPECT_TRUE(error.contains("appears twice")) << error.toStdString();
    // Not even a partial file is left behind.
    EXPECT_FALSE(QFile::exists(path));
}

// A device or a pipe named as the backup is refused at once with the reason, never read.
TEST(BackupFile, PathsThatAreNotFilesAreRefusedAtOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe");
    // Creates a named pipe. Opening one for reading blocks until a writer appears, so reading it
    // must be refused beforehand.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // /dev/zero yields zeros without end, and a folder cannot be read as a file; each reason must
    // name its kind of path.
    const std::pair<QString, const char*> cases[] = {
        {QStringLiteral("/dev/zero"), "device"},
        {fifo, "pipe"},
        {dir.path(), "folder"},
    };
    for (const auto& [path, what] : cases) {
        SCOPED_TRACE(path.toStdString());
        const auto refused = readBackupFile(path);
        EXPECT_FALSE(refused.document);
        EXPECT_TRUE(refused.error.startsWith("Cannot read " + path)) << refused.error.toStdString();
        EXPECT_TRUE(refused.error.contains(QLatin1String(what))) << refused.error.toStdString();
    }
}

}  // namespace
}  // namespace glintra::backup
