// The installation window's xLights buttons on the real main window: each asks for its file,
// "Import from xLights..." refuses a file it cannot use before anything is sent and shows the
// preview of one it can.
#include <QFileDialog>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

#include "FlowGuiTest.h"
#include "app/installation/InstallationWindow.h"
#include "app/installation/XLightsImportDialog.h"

namespace glintra::test {
namespace {

// Stage A, found at 127.0.0.2, moved to universes 11-14; Gone at an address nobody answers from.
constexpr char kNetworks[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Networks computer="show-pc">
  <Controller Id="1" Name="Stage A" Type="Ethernet" IP="127.0.0.2" Protocol="E131" ActiveState="Active">
    <network ComPort="127.0.0.2" BaudRate="11" NetworkType="E131" MaxChannels="510"/>
    <network ComPort="127.0.0.2" BaudRate="12" NetworkType="E131" MaxChannels="510"/>
    <network ComPort="127.0.0.2" BaudRate="13" NetworkType="E131" MaxChannels="510"/>
    <network ComPort="127.0.0.2" BaudRate="14" NetworkType="E131" MaxChannels="510"/>
  </Controller>
  <Controller Id="2" Name="Gone" Type="Ethernet" IP="127.0.0.9" Protocol="E131">
    <network ComPort="127.0.0.9" BaudRate="1" NetworkType="E131" MaxChannels="510"/>
  </Controller>
</Networks>
)";

// Closes a modal window with a rejected result, as its Cancel button would; the scripts below use
// it where the test needs the window gone without any choice made.
void cancel(QDialog* dialog) {
    dialog->reject();
}

// Each test gets the program started on the loopback adapter with the installation window already
// open, and a fresh temporary folder for its files that QTemporaryDir deletes with the fixture.
class InstallationXLightsTest : public FlowTest {
  protected:
    // The order matters: form() dereferences the windows that start() creates, so opening the
    // installation window before start() would have no main window to work on.
    void SetUp() override {
        start();
        form().openInstallationWindow();
    }

    // The installation window the main form owns, so the buttons clicked are the program's real
    // ones, wired to its real link.
    installation::InstallationWindow& installation() { return form().installationWindow(); }

    // The QFile closes when it goes out of scope at return, so the text is on disk before any
    // dialog reads the path. If the open fails, that is recorded as a test failure but the path is
    // still returned.
    QString writeFile(const char* name, const QByteArray& text) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // click() runs the handler synchronously and the file dialog's loop runs inside it, so
    // ModalUser scripts must be queued before this call.
    void clickImport() { control<QPushButton>(&installation(), "btnXLightsImport")->click(); }

    // The configuration messages the controller was sent since the last look.
    std::vector<Bytes> configurationsSent(ControllerSocket& controller,
                                          const TGlintraCtrl& record) {
        // takeSent empties the socket's received list, so a second call sees only what was sent
        // after the first.
        std::vector<Bytes> sent = takeSent(controller, record.CurrentIP);
        // A datagram shorter than the header reads as opcode 0xFFFF and is dropped here with
        // everything else that is not Config.
        std::erase_if(sent, [](const Bytes& d) { return opcodeOf(d) != Opcode::Config; });
        return sent;
    }

    QTemporaryDir folder;
};

// Both signals are counted even though each file dialog is cancelled, so a listener hears of a
// request before any file is chosen.
TEST_F(InstallationXLightsTest, ButtonsAskForTheirFileAndTellTheirListeners) {
    int exports = 0;
    int imports = 0;
    QObject::connect(&installation(), &installation::InstallationWindow::xLightsExportRequested,
                     [&] { ++exports; });
    QObject::connect(&installation(), &installation::InstallationWindow::xLightsImportRequested,
                     [&] { ++imports; });
    EXPECT_EQ(control<QPushButton>(&installation(), "btnXLightsExport")->text(),
              "Export to xLights...");
    EXPECT_EQ(control<QPushButton>(&installation(), "btnXLightsImport")->text(),
              "Import from xLights...");

    // Queued before the click: the dialog opens and blocks inside click(), and ModalUser takes
    // scripts strictly in queue order.
    user.expectNamed(QStringLiteral("xlightsExportFileDialog"),
                     [](QDialog* dialog) { cancel(dialog); });
    control<QPushButton>(&installation(), "btnXLightsExport")->click();
    user.expectNamed(QStringLiteral("xlightsImportFileDialog"), [](QDialog* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(fileDialog, nullptr);
        // value(0) gives an empty string when there are no filters, so a missing filter fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(fileDialog->nameFilters().value(0),
                  "xLights show (xlights_networks.xml xlights_rgbeffects.xml)");
        // Without this option there would be no Qt widget named fileNameEdit for chooseFile to
        // type into, and ModalUser would not find the window as the active modal widget.
        EXPECT_TRUE(fileDialog->testOption(QFileDialog::DontUseNativeDialog));
        cancel(dialog);
    });
    clickImport();

    EXPECT_EQ(exports, 1);
    EXPECT_EQ(imports, 1);
    EXPECT_TRUE(user.allScriptsRan());
    EXPECT_TRUE(user.unexpected.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(InstallationXLightsTest, ExportWritesTheFoundControllers) {
    // One controller is listed, which is where the "1 controller(s)" in the message comes from.
    list(controllerAt(2));
    const QString path = folder.filePath(QStringLiteral("xlights_networks.xml"));
    user.expectNamed(QStringLiteral("xlightsExportFileDialog"), chooseFile(path));
    control<QPushButton>(&installation(), "btnXLightsExport")->click();
    EXPECT_TRUE(user.allScriptsRan());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Exported 1 controller(s) to " + path))
        << messages.shown[0].text;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("IP=\"127.0.0.2\""));
}

TEST_F(InstallationXLightsTest, AFileThatCannotBeUsedIsToldAndNothingIsSent) {
    ControllerSocket stageA("127.0.0.2");
    const TGlintraCtrl listed = list(controllerAt(2));
    // The first text is not XML at all; the second is kNetworks cut at 300 bytes, which stops
    // inside the first network element.
    const struct {
        const char* name;
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"notes.xml", "these are not the networks", "it is not an XML file"},
        {"cut.xml", QByteArray(kNetworks).left(300), "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // shown keeps growing across cases, so it is cleared to make the size check count only
        // this case's message.
        messages.shown.clear();
        const QString path = writeFile(c.name, c.text);
        // Each case queues its own script, because a script is consumed when the file dialog it
        // matched opens.
        user.expectNamed(QStringLiteral("xlightsImportFileDialog"), chooseFile(path));
        clickImport();
        EXPECT_TRUE(user.allScriptsRan());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
        EXPECT_TRUE(messages.shown[0].text.contains(path)) << messages.shown[0].text;
        EXPECT_TRUE(messages.shown[0].text.contains(c.reason)) << messages.shown[0].text;
        EXPECT_TRUE(messages.shown[0].text.endsWith("Nothing was sent.")) << messages.shown[0].text;
        EXPECT_TRUE(configurationsSent(stageA, listed).empty());
    }
    EXPECT_TRUE(user.unexpected.empty());
}

TEST_F(InstallationXLightsTest, AGoodFileShowsThePreviewAndCancelSendsNothing) {
    ControllerSocket stageA("127.0.0.2");
    const TGlintraCtrl listed = list(controllerAt(2));
    const QString path = writeFile("xlights_networks.xml", kNetworks);
    user.expectNamed(QStringLiteral("xlightsImportFileDialog"), chooseFile(path));
    user.expectNamed(QStringLiteral("XLightsImportDialog"), [](QDialog* dialog) {
        auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("gridXLightsPreview"));
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(0, 0)->text(), "Stage A");
        EXPECT_EQ(grid->item(0, 0)->data(Qt::UserRole), "Changes");
        EXPECT_EQ(grid->item(1, 0)->data(Qt::UserRole), "NotFound");
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("btnXLightsApply"))->text(),
                  "Send to 1 controller(s)");
        // The click happens inside the preview's own loop, where ModalUser runs its scripts, and
        // closes the preview without applying anything.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnXLightsCancel")),
                          Qt::LeftButton);
    });
    clickImport();
    EXPECT_TRUE(user.allScriptsRan());
    EXPECT_TRUE(user.unexpected.empty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(configurationsSent(stageA, listed).empty());
}

// Either file of a show folder stands for the show: chosen by its models file, the preview plans
// the output the show puts a model on, and says without one that only universes are planned.
TEST_F(InstallationXLightsTest, AShowFolderPlansTheOutputsFromItsModels) {
    list(controllerAt(2));
    writeFile("xlights_networks.xml", kNetworks);
    const QString models = writeFile("xlights_rgbeffects.xml", R"(<xrgb><models>
  <model name="Rail" DisplayAs="Single Line" parm1="1" parm2="10" StartChannel="!Stage A:1"
         Controller="Stage A"><ControllerConnection Port="1" Protocol="ws2811"/></model>
</models></xrgb>)");
    // Captured inside the script, because the preview has been destroyed by the time clickImport()
    // returns.
    QString plan, summary;
    user.expectNamed(QStringLiteral("xlightsImportFileDialog"), chooseFile(models));
    user.expectNamed(QStringLiteral("XLightsImportDialog"), [&](QDialog* dialog) {
        auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("gridXLightsPreview"));
        // Row 0 is Stage A, the controller the Rail model names with Port 1.
        plan = grid->item(0, installation::XLightsImportDialog::PlanColumn)->text();
        summary = dialog->findChild<QLabel*>(QStringLiteral("lblXLightsSummary"))->text();
        cancel(dialog);
    });
    clickImport();
    EXPECT_TRUE(user.allScriptsRan());
    EXPECT_TRUE(plan.contains("Layout: per output, from the show's models on output 1")) << plan;
    EXPECT_FALSE(summary.contains("no models file")) << summary;

    // With the models file gone, the networks file is chosen instead. The second preview must then
    // say the layout is planned by universe only.
    QFile::remove(models);
    user.expectNamed(QStringLiteral("xlightsImportFileDialog"),
                     chooseFile(folder.filePath(QStringLiteral("xlights_networks.xml"))));
    user.expectNamed(QStringLiteral("XLightsImportDialog"), [&](QDialog* dialog) {
        summary = dialog->findChild<QLabel*>(QStringLiteral("lblXLightsSummary"))->text();
        cancel(dialog);
    });
    clickImport();
    EXPECT_TRUE(user.allScriptsRan());
    EXPECT_TRUE(summary.contains("Note: no models file beside it (xlights_rgbeffects.xml)"))
        << summary;
    EXPECT_TRUE(messages.shown.empty());
}

// Send goes out through the main window's link, one message to the controller, and the check
// searches quietly: a controller that stays silent is told in its row, not in a message box.
TEST_F(InstallationXLightsTest, SendGoesToTheControllerAndItsRowTellsWhatBecameOfIt) {
    ControllerSocket stageA("127.0.0.2");
    const TGlintraCtrl listed = list(controllerAt(2));
    const QString path = writeFile("xlights_networks.xml", kNetworks);
    QString result;
    user.expectNamed(QStringLiteral("xlightsImportFileDialog"), chooseFile(path));
    user.expectNamed(QStringLiteral("XLightsImportDialog"), [&](QDialog* dialog) {
        // The send and its check have finished by the time mouseClick returns, since the result
        // column is read straight after it.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnXLightsApply")),
                          Qt::LeftButton);
        auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("gridXLightsPreview"));
        result = grid->item(0, installation::XLightsImportDialog::ResultColumn)->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnXLightsCancel")),
                          Qt::LeftButton);
    });
    clickImport();
    EXPECT_TRUE(user.allScriptsRan());
    EXPECT_TRUE(user.unexpected.empty());
    EXPECT_TRUE(result.contains("did not answer")) << result;
    // Exactly one configuration message, even though the silent controller got no reply to give.
    EXPECT_EQ(configurationsSent(stageA, listed).size(), 1u);
    // A controller that stays silent leaves no message box behind; its only trace is the row's
    // text.
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace glintra::test
