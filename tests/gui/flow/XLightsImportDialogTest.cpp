// "Import from xLights...": the preview dialog on a real offscreen window, its Send button
// sending real configuration messages to controllers played by loopback sockets, and the
// result of each controller's check in its row.
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>

#include "FlowGuiTest.h"
#include "app/WindowRestoreChannel.h"
#include "app/installation/XLightsExport.h"
#include "app/installation/XLightsImportDialog.h"
#include "link/ControllerLink.h"

namespace glintra::test {
namespace {

// A networks file as xLights saves it: "Stage A" and "Stage B" on two found controllers with
// new universes, "Gone" at an address nobody answers from, and a serial dongle.
constexpr char kNetworks[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Networks computer="show-pc" GlobalFPPProxy="">
  <Controller Id="1" Name="Stage A" Type="Ethernet" IP="127.0.0.2" Protocol="E131" ActiveState="Active">
    <network ComPort="127.0.0.2" BaudRate="11" NetworkType="E131" MaxChannels="510"/>
    <network ComPort="127.0.0.2" BaudRate="12" NetworkType="E131" MaxChannels="510"/>
    <network ComPort="127.0.0.2" BaudRate="13" NetworkType="E131" MaxChannels="510"/>
    <network ComPort="127.0.0.2" BaudRate="14" NetworkType="E131" MaxChannels="510"/>
  </Controller>
  <Controller Id="2" Name="Stage B" Type="Ethernet" IP="127.0.0.3" Protocol="E131" ActiveState="Active">
    <network ComPort="127.0.0.3" BaudRate="21" NetworkType="E131" MaxChannels="510"/>
    <network ComPort="127.0.0.3" BaudRate="22" NetworkType="E131" MaxChannels="510"/>
    <network ComPort="127.0.0.3" BaudRate="23" NetworkType="E131" MaxChannels="510"/>
    <network ComPort="127.0.0.3" BaudRate="24" NetworkType="E131" MaxChannels="510"/>
  </Controller>
  <Controller Id="3" Name="Gone" Type="Ethernet" IP="127.0.0.9" Protocol="E131">
    <network ComPort="127.0.0.9" BaudRate="1" NetworkType="E131" MaxChannels="510"/>
  </Controller>
  <Controller Id="4" Name="Dongle" Type="Serial"/>
</Networks>
)";

class XLightsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(link.bindTo(QHostAddress(QStringLiteral("127.0.0.1"))));
        const QString path = folder.filePath(QStringLiteral("xlights_networks.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kNetworks);
        file.close();
        preview = ops::readXLightsImport(path);
        ops::planXLightsImport(preview, found);
        // Checked after planning, so that a read or plan error fails SetUp with its own message.
        ASSERT_TRUE(preview.ok()) << preview.error;
    }

    QString cell(QTableWidget* grid, int row, int column) {
        // The cell has to hold an item; only its text is read.
        return grid->item(row, column)->text();
    }

    QTemporaryDir folder;
    ControllerLink link;
    // The found records sit at the same addresses as Stage A and Stage B in the networks text;
    // nothing is found at 127.0.0.9.
    std::vector<TGlintraCtrl> found{controllerAt(2), controllerAt(3)};
    ops::XLightsImportPreview preview;
    ControllerSocket stageA{"127.0.0.2"};
    ControllerSocket stageB{"127.0.0.3"};
};

TEST_F(XLightsDialogTest, ThePreviewShowsEachControllerAndSendTakesTheChangedOnes) {
    // Stage A answers the poll after its settings with what it was sent; Stage B stays
    // silent.
    PeerSocket peer("127.0.0.2");
    // Stage A replies with the planned record, so the check after sending finds exactly the
    // settings it was sent.
    const TGlintraCtrl plannedA = preview.plan.entries[0].plan.record;
    // Which controller heard what, in order.
    std::vector<std::pair<char, uint16_t>> heard;
    stageB.onDatagram = [&](const Bytes& datagram) { heard.emplace_back('B', opcodeOf(datagram)); };
    // Every datagram is logged first. Stage A answers a poll only once a Config message has
    // arrived, so any earlier poll goes unanswered.
    stageA.onDatagram = [&](const Bytes& datagram) {
        heard.emplace_back('A', opcodeOf(datagram));
        if (opcodeOf(datagram) != Opcode::PollRequest) return;
        if (stageA.withOpcode(Opcode::Config).empty()) return;
        sim::SimController c;
        c.rec = plannedA;
        peer.sendTo("127.0.0.1", sim::pollReply(c));
    };
    // The callback given to the channel makes the link search.
    WindowRestoreChannel channel(link, [this] { link.search(); });
    installation::XLightsImportDialog dialog(preview, found, channel);
    dialog.show();

    auto* grid = control<QTableWidget>(&dialog, "gridXLightsPreview");
    ASSERT_EQ(grid->rowCount(), 4);
    // The rows follow the order of the file, and each row's plan state is stored under
    // Qt::UserRole of its first column.
    const QStringList states = {"Changes", "Changes", "NotFound", "LeftAlone"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(
            grid->item(row, installation::XLightsImportDialog::XLightsColumn)->data(Qt::UserRole),
            states[row])
            << row;
    }
    EXPECT_EQ(cell(grid, 0, installation::XLightsImportDialog::XLightsColumn), "Stage A");
    // Universes 1 to 4 become 11 to 14, the BaudRate values of Stage A's four networks.
    EXPECT_TRUE(cell(grid, 0, installation::XLightsImportDialog::PlanColumn)
                    .contains(QStringLiteral("startUniverse: 1,2,3,4 \u2192 11,12,13,14")))
        << cell(grid, 0, installation::XLightsImportDialog::PlanColumn);
    EXPECT_TRUE(cell(grid, 0, installation::XLightsImportDialog::ControllerColumn)
                    .contains("02:47:4c:00:00:02"));
    EXPECT_EQ(cell(grid, 2, installation::XLightsImportDialog::PlanColumn),
              "Not found: no controller answers from 127.0.0.9");
    EXPECT_TRUE(
        cell(grid, 3, installation::XLightsImportDialog::PlanColumn).startsWith("Left alone: "));
    // Showing the preview sends nothing.
    EXPECT_TRUE(stageA.withOpcode(Opcode::Config).empty());

    auto* apply = control<QPushButton>(&dialog, "btnXLightsApply");
    ASSERT_TRUE(apply->isEnabled());
    // Only the two found controllers that have changes are counted; Gone and the serial controller
    // are not sent to.
    EXPECT_EQ(apply->text(), "Send to 2 controller(s)");
    // One controller at a time: Stage B hears nothing before Stage A is done.
    auto* atATime = control<QSpinBox>(&dialog, "numParallel");
    // The default of 8 is lowered to 1 by select-all followed by typing.
    EXPECT_EQ(atATime->value(), 8);
    atATime->setFocus();
    QTest::keyClick(atATime, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(atATime, QStringLiteral("1"));
    EXPECT_EQ(atATime->value(), 1);
    // The checks right after this click assume that it returns only once both controllers have
    // been handled.
    QTest::mouseClick(apply, Qt::LeftButton);
    const auto firstOfB =
        std::find_if(heard.begin(), heard.end(), [](const auto& h) { return h.first == 'B'; });
    ASSERT_NE(firstOfB, heard.end());
    // Stage B's first message is its Config, and Stage A hears nothing after it.
    EXPECT_EQ(*firstOfB, std::make_pair('B', Opcode::Config));
    EXPECT_TRUE(std::none_of(firstOfB, heard.end(), [](const auto& h) { return h.first == 'A'; }));
    EXPECT_FALSE(atATime->isEnabled());

    // One message each (Stage B never answers, so nothing tells that a repeat would help), and
    // each row says what became of it.
    EXPECT_EQ(stageA.withOpcode(Opcode::Config).size(), 1u);
    EXPECT_EQ(stageB.withOpcode(Opcode::Config).size(), 1u);
    // Stage B never answers, so it is polled 8 times before its row reports that it did not
    // answer.
    EXPECT_EQ(stageB.withOpcode(Opcode::PollRequest).size(), 8u);
    EXPECT_EQ(cell(grid, 0, installation::XLightsImportDialog::ResultColumn), "Taken and verified");
    EXPECT_TRUE(
        cell(grid, 1, installation::XLightsImportDialog::ResultColumn).contains("did not answer"))
        << cell(grid, 1, installation::XLightsImportDialog::ResultColumn);
    // The row of the controller that was not found gets no result.
    EXPECT_EQ(cell(grid, 2, installation::XLightsImportDialog::ResultColumn), "");
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(control<QPushButton>(&dialog, "btnXLightsCancel")->text(), "Close");
}

// After Cancel, qWait lets any queued event run, and then no datagram may have reached either
// controller.
TEST_F(XLightsDialogTest, CancelSendsNothing) {
    WindowRestoreChannel channel(link, [this] { link.search(); });
    installation::XLightsImportDialog dialog(preview, found, channel);
    dialog.show();
    QTest::mouseClick(control<QPushButton>(&dialog, "btnXLightsCancel"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    QTest::qWait(100);
    EXPECT_TRUE(stageA.received.empty());
    EXPECT_TRUE(stageB.received.empty());
}

TEST(XLightsExportWindow, TheChosenFileIsWrittenOrMergedAndTheUserToldWhat) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("show.xml"));
    TGlintraCtrl bnm = controllerAt(4);
    bnm.Protocol = 2;
    const std::vector<TGlintraCtrl> found{controllerAt(2), bnm};
    ScriptedMessageBoxes messages;
    ModalUser user;

    // A new file: written without a question.
    user.expectNamed(QStringLiteral("xlightsExportFileDialog"), chooseFile(path));
    // No parent window is given. The expected name of the file dialog lets the scripted user
    // choose the path.
    installation::xlightsExportClick(nullptr, found);
    EXPECT_TRUE(user.allScriptsRan());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Exported 1 controller(s) to " + path))
        << messages.shown[0].text;
    EXPECT_TRUE(messages.shown[0].text.contains("127.0.0.4 (02:47:4c:00:00:04): runs BNM"))
        << messages.shown[0].text;
    EXPECT_TRUE(QFile::exists(path));

    // The same file again: the question, answered Yes, merges and keeps a backup.
    messages.shown.clear();
    // The file now exists, so a Yes/No warning is asked first. Yes merges, and the second message
    // reports the backup kept at path plus ".bak".
    messages.answers = {MessageAnswer::Yes};
    user.expectNamed(QStringLiteral("xlightsExportFileDialog"), chooseFile(path));
    installation::xlightsExportClick(nullptr, found);
    EXPECT_TRUE(user.allScriptsRan());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::WarningYesNo);
    EXPECT_TRUE(messages.shown[1].text.contains("kept as " + path + ".bak"))
        << messages.shown[1].text;
    EXPECT_TRUE(QFile::exists(path + ".bak"));
}

}  // namespace
}  // namespace glintra::test
