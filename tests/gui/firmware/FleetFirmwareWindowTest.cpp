// The window for several controllers refuses a file as the firmware window does, before any
// controller is touched: controllers waiting in their bootloaders on the loopback interface
// would see a connection if anything were sent.
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <deque>
#include <memory>

#include "FirmwareTestSupport.h"
#include "GuiTestSupport.h"
#include "LoopbackBootloader.h"
#include "firmware/TFleetFirmware.h"
#include "link/ControllerLink.h"
#include "ui/MessageBoxes.h"

namespace glintra {
namespace {

using test::control;
using test::LoopbackBootloader;

// Builds a controller record in its bootloader at 127.0.0.<last>, the same address a
// LoopbackBootloader listens on, so any transfer to it would be counted there; the MAC's last byte
// also takes `last`, so the two records differ.
TGlintraCtrl inBootloader(uint8_t last, const char16_t* model) {
    TGlintraCtrl c;
    c.QuorvaneProtVer = 8;
    c.CurrentIP = {127, 0, 0, last};
    c.CurrentSM = {255, 0, 0, 0};
    c.MAC = {0x02, 0x47, 0x4C, 0, 0, last};
    c.ModelName = model;
    c.Firmware = u"Bootloader";
    return c;
}

TEST(FleetFirmwareWindow, RefusedFilesAreSentToNoController) {
    test::ScriptedMessageBoxes messages;
    test::FirmwareFiles files;
    ControllerLink link;
    TFleetFirmware window(FleetFirmwareContext{.channel = &link});
    window.show();
    // Both bootloaders listen through every case; their connection counts, checked after the loop,
    // show that nothing reached either.
    LoopbackBootloader first("127.0.0.5"), second("127.0.0.6");

    const std::vector<TGlintraCtrl> mk2{inBootloader(5, u"Glintra 16 MkII"),
                                        inBootloader(6, u"Glintra 16 MkII")};
    // Differs from mk2 only in the second controller's model.
    const std::vector<TGlintraCtrl> mixed{inBootloader(5, u"Glintra 16 MkII"),
                                          inBootloader(6, u"Glintra 16")};
    using Shown = test::ScriptedMessageBoxes::Shown;
    const QByteArray good = test::hexFile(300);
    QByteArray damaged = good;
    const qsizetype firstLineEnd = damaged.indexOf("\r\n");
    damaged[firstLineEnd - 1] = damaged[firstLineEnd - 1] == '0' ? '1' : '0';
    const QString missing = files.path(QStringLiteral("Glintra16_MkII_missing.hex"));
    QFile absent(missing);
    // The file is never written, so the open fails and the reason is whatever text the platform
    // gives, which the expected message then carries.
    const QString missingReason =
        absent.open(QIODevice::ReadOnly) ? QString() : absent.errorString();
    const QString damagedPath = files.write(QStringLiteral("Glintra16_MkII_bad.hex"), damaged);
    // The same damaged bytes under a first-generation name, to show the content is refused before
    // any generation question.
    const QString damagedFirstGeneration =
        files.write(QStringLiteral("Glintra16_v1_bad.hex"), damaged);
    // The detail is compared only as a prefix, since the rest of the checksum sentence is left to
    // the parser.
    const auto notIntelHex = [](const QString& path) {
        return Shown{MessageKind::Error,
                     QStringLiteral("The firmware file is not a valid Intel HEX file, so nothing "
                                    "was sent.\n\n%1")
                         .arg(path),
                     QStringLiteral("line 1: the checksum is ")};
    };
    const QString firstGeneration = files.write(QStringLiteral("Glintra16_v1.hex"), good);
    const QString mk2File = files.write(QStringLiteral("Glintra16_MkII.hex"), good);

    // Each case gives the targets, the path typed in, the scripted answers to any question, and
    // the one message expected.
    const struct {
        const char* what;
        std::vector<TGlintraCtrl> targets;
        QString path;
        std::deque<MessageAnswer> answers;
        Shown expected;
    } cases[] = {
        {"not named .hex",
         mk2,
         files.write(QStringLiteral("Glintra16_MkII.bin"), good),
         {},
         {MessageKind::Plain, QStringLiteral("Please select a valid firmware file.")}},
        {"missing",
         mk2,
         missing,
         {},
         {MessageKind::Error, QStringLiteral("Cannot read the firmware file.\n\n%1\n\n%2")
                                  .arg(missing, missingReason)}},
        {"damaged", mk2, damagedPath, {}, notIntelHex(damagedPath)},
        // The content is judged before the generation: no question about a damaged file.
        {"damaged, of the other generation",
         mk2,
         damagedFirstGeneration,
         {},
         notIntelHex(damagedFirstGeneration)},
        {"the other generation, aborted",
         mk2,
         firstGeneration,
         {MessageAnswer::Abort},
         {MessageKind::WarningAbortIgnore,
          QStringLiteral(
              "Possible incompatibility between the firmware file and the Glintra 16 MkII "
              "controllers has been detected.\n\nThis can happen if you try and load the wrong "
              "generation firmware, for example MkII firmware onto a 1st generation "
              "device.\n\nIf you are sure, press ignore to send the firmware file anyway.")}},
        {"two models",
         mixed,
         mk2File,
         {},
         {MessageKind::Plain,
          QStringLiteral("The controllers are of several models (Glintra 16 MkII, Glintra 16): "
                         "a firmware file goes to controllers of one model at a time.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One window serves every case, so targets and path are set afresh each time.
        window.setTargets(c.targets);
        control<QLineEdit>(&window, "FileDisplay")->setText(c.path);
        // Clearing what was shown and loading this case's answers keeps one case's messages and
        // answers from leaking into the next.
        messages.shown.clear();
        messages.answers = c.answers;
        QTest::mouseClick(control<QPushButton>(&window, "Update"), Qt::LeftButton);

        // Exactly one message: a refused file must not lead to a second dialog.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].kind, c.expected.kind);
        EXPECT_EQ(messages.shown[0].text, c.expected.text);
        EXPECT_TRUE(messages.shown[0].detail.startsWith(c.expected.detail))
            << messages.shown[0].detail.toStdString();
        // startsWith passes for any detail when the expected one is empty, so this checks that an
        // empty expected detail means none was shown.
        EXPECT_EQ(messages.shown[0].detail.isEmpty(), c.expected.detail.isEmpty());
        auto* grid = control<QTableWidget>(&window, "gridTargets");
        for (int row = 0; row < grid->rowCount(); ++row) {
            // Column 1 holds each controller's status; "Waiting" means no transfer started.
            EXPECT_EQ(grid->item(row, 1)->text(), "Waiting") << row;
        }
    }
    EXPECT_EQ(first.connections, 0);
    EXPECT_EQ(second.connections, 0);
}

}  // namespace
}  // namespace glintra
