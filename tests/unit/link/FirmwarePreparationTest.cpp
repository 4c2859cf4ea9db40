// The one preparation of a firmware file, on real files: each outcome, what it carries, and
// the order of the checks, which decides the outcome when a file fails more than one.
#include "link/ops/FirmwarePreparation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>
#include <vector>

namespace glintra {

std::ostream& operator<<(std::ostream& os, ops::PreparedFirmware::Outcome outcome) {
    using enum ops::PreparedFirmware::Outcome;
    switch (outcome) {
        case Ready:
            return os << "Ready";
        case AskFirst:
            return os << "AskFirst";
        case NotFirmware:
            return os << "NotFirmware";
        case CannotRead:
            return os << "CannotRead";
        case NotIntelHex:
            return os << "NotIntelHex";
        case MixedModels:
            return os << "MixedModels";
    }
    return os << "?";
}

namespace {

using enum ops::PreparedFirmware::Outcome;

// A data record and the end-of-file record.
const QByteArray kGoodHex = ":0300300002337A1E\r\n:00000001FF\r\n";
// The data record's checksum one off.
const QByteArray kBadChecksum = ":0300300002337A1F\r\n:00000001FF\r\n";

const QString kCannotRead = QStringLiteral("Cannot read the firmware file.");
const QString kNotIntelHex =
    QStringLiteral("The firmware file is not a valid Intel HEX file, so nothing was sent.");

TGlintraCtrl current(const char16_t* modelName) {
    TGlintraCtrl c;
    c.QuorvaneProtVer = 8;
    c.ModelName = modelName;
    return c;
}

TGlintraCtrl legacy(const char16_t* model) {
    TGlintraCtrl c;
    c.QuorvaneProtVer = 4;
    c.Model = model;
    c.ModelName = u"Glintra 16 MkII";  // not what a legacy controller is judged by
    return c;
}

class FirmwarePreparationTest : public ::testing::Test {
  protected:
    QString write(const QString& name, const QByteArray& content) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(content), content.size());
        return path;
    }

    QTemporaryDir folder;
};

// The file on its own, before any controller is known: each way it can be refused, with the
// words every front end shows and the particulars that go with them.
TEST_F(FirmwarePreparationTest, FileIsRefusedByNameThenByContent) {
    const QString fifo = folder.filePath(QStringLiteral("Glintra16_fifo.hex"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString subfolder = folder.filePath(QStringLiteral("Glintra16_folder.hex"));
    ASSERT_TRUE(QDir().mkdir(subfolder));
    const struct {
        const char* what;
        QString path;
        ops::PreparedFirmware::Outcome outcome;
        QString problem;
        QString reasonStart;
    } cases[] = {
        {"upper-case extension",
         write(QStringLiteral("Glintra16.HEX"), kGoodHex),
         NotFirmware,
         {},
         {}},
        {"no name at all", QString(), NotFirmware, {}, {}},
        {"a folder's path", folder.path() + QStringLiteral("/"), NotFirmware, {}, {}},
        // The name is judged before the file is opened.
        {"missing, and not named .hex",
         folder.filePath(QStringLiteral("absent.bin")),
         NotFirmware,
         {},
         {}},
        {"missing", folder.filePath(QStringLiteral("absent.hex")), CannotRead, kCannotRead,
         QStringLiteral("No such file")},
        {"a folder named .hex", subfolder, CannotRead, kCannotRead, QStringLiteral("Is a dir")},
        {"a FIFO, never waited on", fifo, CannotRead, kCannotRead,
         QStringLiteral("It is not a regular file.")},
        {"empty", write(QStringLiteral("Glintra16_empty.hex"), {}), NotIntelHex, kNotIntelHex,
         QStringLiteral("the file is empty")},
        {"a bad checksum", write(QStringLiteral("Glintra16_bad.hex"), kBadChecksum), NotIntelHex,
         kNotIntelHex, QStringLiteral("line 1: the checksum is 1F, the record needs 1E")},
        {"no end record", write(QStringLiteral("Glintra16_cut.hex"), kGoodHex.left(19)),
         NotIntelHex, kNotIntelHex, QStringLiteral("the end-of-file record is missing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ops::PreparedFirmware file = ops::prepareFirmwareFile(c.path);
        EXPECT_EQ(file.outcome, c.outcome);
        EXPECT_FALSE(file.sendable());
        EXPECT_TRUE(file.bytes.isEmpty());
        EXPECT_EQ(file.path, c.path);
        EXPECT_EQ(file.problem, c.problem);
        EXPECT_TRUE(file.reason.startsWith(c.reasonStart)) << file.reason.toStdString();
        EXPECT_EQ(file.reason.isEmpty(), c.reasonStart.isEmpty()) << file.reason.toStdString();
    }
}

// A good file for controllers: one model, whose generation the name either marks or not.
// Whatever follows, a sendable outcome carries the bytes exactly as they are in the file.
TEST_F(FirmwarePreparationTest, GoodFileIsJudgedAgainstTheControllersModel) {
    const struct {
        const char* what;
        const char* fileName;
        std::vector<TGlintraCtrl> targets;
        ops::PreparedFirmware::Outcome outcome;
        const char16_t* model;
    } cases[] = {
        {"no controllers yet", "Glintra16_v1.hex", {}, Ready, u""},
        {"its own generation",
         "Glintra16_MkII_v2.hex",
         {current(u"Glintra 16 MkII")},
         Ready,
         u"Glintra 16 MkII"},
        {"several of one model",
         "Glintra16_Mk2_v2.hex",
         {current(u"Glintra 16 MkII"), current(u"Glintra 16 MkII")},
         Ready,
         u"Glintra 16 MkII"},
        {"first generation's file for MkII",
         "Glintra16_v1.hex",
         {current(u"Glintra 16 MkII")},
         AskFirst,
         u"Glintra 16 MkII"},
        {"MkII file for the first generation",
         "Glintra16_MkII_v2.hex",
         {current(u"Glintra 16")},
         AskFirst,
         u"Glintra 16"},
        {"a legacy controller by its own model text",
         "Glintra4_MkII.hex",
         {legacy(u"Glintra 4")},
         AskFirst,
         u"Glintra 4"},
        {"another brand is not judged by generation",
         "Glintra16_MkII.hex",
         {current(u"Tavrel 16")},
         Ready,
         u"Tavrel 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(QString::fromLatin1(c.fileName), kGoodHex);
        const ops::PreparedFirmware firmware = ops::prepareFirmware(path, c.targets);
        EXPECT_EQ(firmware.outcome, c.outcome);
        EXPECT_TRUE(firmware.sendable());
        EXPECT_EQ(firmware.bytes, kGoodHex);
        EXPECT_EQ(firmware.model, QString::fromUtf16(c.model));
        EXPECT_EQ(firmware.fileName, QString::fromLatin1(c.fileName));
        EXPECT_TRUE(firmware.problem.isEmpty()) << firmware.problem.toStdString();
    }
}

// Name, then content, then one model, then the generation: the first check a file fails is
// the one reported, and a damaged file never gets as far as a question about sending it.
TEST_F(FirmwarePreparationTest, ChecksRunInOneOrder) {
    const std::vector<TGlintraCtrl> mixed{current(u"Glintra 16 MkII"), legacy(u"Glintra 16"),
                                          current(u"Glintra 16 MkII")};
    const std::vector<TGlintraCtrl> mk2{current(u"Glintra 16 MkII")};
    const QString mixedProblem = QStringLiteral(
        "The controllers are of several models (Glintra 16 MkII, Glintra 16): a firmware file "
        "goes to controllers of one model at a time.");
    const struct {
        const char* what;
        QString path;
        std::vector<TGlintraCtrl> targets;
        ops::PreparedFirmware::Outcome outcome;
    } cases[] = {
        {"a bad name for mixed models", write(QStringLiteral("Glintra16.bin"), kGoodHex), mixed,
         NotFirmware},
        {"a damaged file for mixed models",
         write(QStringLiteral("Glintra16_MkII_bad.hex"), kBadChecksum), mixed, NotIntelHex},
        {"a damaged file of the other generation",
         write(QStringLiteral("Glintra16_v1_bad.hex"), kBadChecksum), mk2, NotIntelHex},
        {"mixed models, whatever the generation",
         write(QStringLiteral("Glintra16_v1.hex"), kGoodHex), mixed, MixedModels},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ops::PreparedFirmware firmware = ops::prepareFirmware(c.path, c.targets);
        EXPECT_EQ(firmware.outcome, c.outcome);
        EXPECT_TRUE(firmware.bytes.isEmpty());
        if (c.outcome == MixedModels) {
            EXPECT_EQ(firmware.problem, mixedProblem);
            EXPECT_TRUE(firmware.reason.isEmpty());
        }
    }
    // The same refusal, in the same words, when the controllers are chosen before any file.
    EXPECT_EQ(ops::firmwareTargetModel(mixed).refusal, mixedProblem);
    EXPECT_EQ(ops::firmwareTargetModel(mk2).model, QStringLiteral("Glintra 16 MkII"));
    EXPECT_TRUE(ops::firmwareTargetModel(mk2).refusal.isEmpty());
}

// A file checked once goes to a second set of controllers without being read again, and a
// refused file stays refused.
TEST_F(FirmwarePreparationTest, FilePreparedOnceIsJudgedForEachSetOfControllers) {
    const QString path = write(QStringLiteral("Glintra16_MkII.hex"), kGoodHex);
    const ops::PreparedFirmware file = ops::prepareFirmwareFile(path);
    ASSERT_EQ(file.outcome, Ready);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(ops::prepareFirmwareFor(file, std::vector{current(u"Glintra 16 MkII")}).outcome,
              Ready);
    const ops::PreparedFirmware other =
        ops::prepareFirmwareFor(file, std::vector{current(u"Glintra 16")});
    EXPECT_EQ(other.outcome, AskFirst);
    EXPECT_EQ(other.bytes, kGoodHex);

    const ops::PreparedFirmware missing = ops::prepareFirmwareFile(path);
    const ops::PreparedFirmware stillMissing =
        ops::prepareFirmwareFor(missing, std::vector{current(u"Glintra 16 MkII")});
    EXPECT_EQ(stillMissing.outcome, CannotRead);
    EXPECT_EQ(stillMissing.problem, kCannotRead);
}

}  // namespace
}  // namespace glintra
