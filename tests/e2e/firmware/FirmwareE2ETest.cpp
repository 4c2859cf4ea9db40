// The firmware window against a simulated controller in its bootloader on a private virtual
// network: run through netns-run, which starts glintra-sim in a neighbouring namespace.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "GuiTestSupport.h"
#include "SimClient.h"
#include "app/ProgramWindows.h"
#include "firmware/TTCPFirmware.h"

namespace glintra {
namespace {

using test::control;
using test::waitFor;

// The default fleet's controller that waits in its bootloader.
const char* const kInBootloader = "10.77.0.15";

class FirmwareOnFleet : public ::testing::Test {
  protected:
    void SetUp() override {
        mainWindow = std::make_unique<TForm1>();
        mainWindow->show();
    }

    // Searches, then clicks the row of the controller at `ip` and selects it.
    void searchAndSelect(const char* ip) {
        control<QPushButton>(mainWindow.get(), "Net_Search")->click();
        auto* grid = control<QTableView>(mainWindow.get(), "Network_Grid");
        const int fleetSize = static_cast<int>(e2e::fleet().size());
        ASSERT_TRUE(waitFor([&] { return grid->model()->rowCount() == fleetSize; }));
        for (int row = 0; row < fleetSize; ++row) {
            const QModelIndex cell = grid->model()->index(row, 2);
            if (cell.data().toString() != QLatin1String(ip)) continue;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(cell).center());
            mainWindow->SetSelectedController();
            return;
        }
        FAIL() << "no row for " << ip;
    }

    QString writeFile(const QString& name, const std::string& content) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), static_cast<qint64>(content.size()));
        return path;
    }

    // Types the path into the window and clicks "Update".
    void update(TTCPFirmware& window, const QString& path) {
        auto* display = control<QLineEdit>(&window, "FileDisplay");
        display->clear();
        QTest::keyClicks(display, path);
        QTest::mouseClick(control<QPushButton>(&window, "Update"), Qt::LeftButton);
    }

    test::ScriptedMessageBoxes messages;
    std::unique_ptr<TForm1> mainWindow;
    QTemporaryDir folder;
};

TEST_F(FirmwareOnFleet, UpdateReachesTheControllerInItsBootloader) {
    ASSERT_NO_FATAL_FAILURE(searchAndSelect(kInBootloader));
    ASSERT_EQ(mainWindow->SelectedControllerModel(), "Glintra 8 MkII");
    const std::string file = e2e::intelHexFile(2000);
    const QString path = writeFile(QStringLiteral("Glintra8_MkII_v3.1.1.hex"), file);

    TTCPFirmware window(firmwareContextOf(*mainWindow));
    window.show();
    update(window, path);

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown[0].text, "Update Sent");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);

    const QJsonObject state = e2e::waitForState(
        kInBootloader, [](const QJsonObject& s) { return s["firmwareUpdates"].toInt() == 1; });
    const QJsonObject received = state["firmwareReceived"].toObject();
    EXPECT_EQ(received["size"].toInteger(), static_cast<qint64>(file.size()));
    EXPECT_EQ(received["sha256"].toString(),
              QCryptographicHash::hash(QByteArray::fromStdString(file), QCryptographicHash::Sha256)
                  .toHex());
    EXPECT_TRUE(state["lastTransfer"].toObject()["complete"].toBool());
    EXPECT_EQ(state["Firmware"].toString(), "V3.1.1");

    // Out of its bootloader the controller refuses the connection; the list still shows it
    // as it was, so the window tries and says so.
    messages.shown.clear();
    TTCPFirmware again(firmwareContextOf(*mainWindow));
    again.show();
    update(again, path);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Plain);
    EXPECT_EQ(messages.shown[0].text,
              "Cannot connect to the device, maybe it is offline?\n\n"
              "Check network cable is still connected and device LEDs indicate bootload mode.");
    EXPECT_TRUE(again.isVisible());
    EXPECT_FALSE(again.lblStatus->isVisible());
}

// A damaged file is refused with the line and the fault before any connection: the
// controller, waiting in its bootloader, sees nothing.
TEST_F(FirmwareOnFleet, DamagedFileIsRefusedBeforeAnyConnection) {
    ASSERT_NO_FATAL_FAILURE(searchAndSelect(kInBootloader));
    std::string file = e2e::intelHexFile(20);
    // The third line's checksum, one off.
    const std::size_t thirdLineEnd =
        file.find("\r\n", file.find("\r\n", file.find("\r\n") + 2) + 2);
    file[thirdLineEnd - 1] = file[thirdLineEnd - 1] == '0' ? '1' : '0';
    const QString path = writeFile(QStringLiteral("Glintra8_MkII_damaged.hex"), file);
    const QJsonObject before = e2e::stateOf(kInBootloader);

    TTCPFirmware window(firmwareContextOf(*mainWindow));
    window.show();
    update(window, path);

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("The firmware file is not a valid Intel HEX file, so nothing was "
                             "sent.\n\n%1")
                  .arg(path));
    EXPECT_TRUE(messages.shown[0].detail.startsWith("line 3: the checksum is "))
        << messages.shown[0].detail.toStdString();
    EXPECT_TRUE(window.isVisible());

    // The simulator writes its state before it answers a poll: once the search is answered,
    // the state shows any connection made before.
    ASSERT_NO_FATAL_FAILURE(searchAndSelect(kInBootloader));
    const QJsonObject after = e2e::stateOf(kInBootloader);
    EXPECT_EQ(after["lastTransfer"], before["lastTransfer"]);
    EXPECT_EQ(after["firmwareUpdates"], before["firmwareUpdates"]);
}

// netns-run --sim-args "--cut-transfer-after 1000": the controller resets every transfer after
// 1000 bytes of the file, whether the file is still being written (large) or already all
// written (small).
using FirmwareCutOff = FirmwareOnFleet;

TEST_F(FirmwareCutOff, TransferCutOffIsAnErrorAndTheWindowStaysOpen) {
    ASSERT_NO_FATAL_FAILURE(searchAndSelect(kInBootloader));
    TTCPFirmware window(firmwareContextOf(*mainWindow));
    window.show();
    for (const int records : {30, 2000}) {
        SCOPED_TRACE(records);
        const std::string file = e2e::intelHexFile(records);
        ASSERT_GT(file.size(), 1000u);
        messages.shown.clear();
        update(window, writeFile(QStringLiteral("Glintra8_MkII_%1.hex").arg(records), file));

        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
        EXPECT_EQ(messages.shown[0].text, "Error Sending File");
        EXPECT_TRUE(
            messages.shown[0].detail.startsWith("The controller reset the connection after"))
            << messages.shown[0].detail.toStdString();
        EXPECT_TRUE(
            messages.shown[0].detail.contains(QStringLiteral(" of %1 bytes").arg(file.size())))
            << messages.shown[0].detail.toStdString();
        EXPECT_TRUE(window.isVisible());

        const QJsonObject state = e2e::waitForState(kInBootloader, [&](const QJsonObject& s) {
            return s["lastTransfer"].toObject()["fileBytes"].toInt() == 1000;
        });
        EXPECT_FALSE(state["lastTransfer"].toObject()["complete"].toBool());
        EXPECT_EQ(state["firmwareUpdates"].toInt(), 0);
        EXPECT_EQ(state["Firmware"].toString(), "Bootloader");
    }
}

}  // namespace
}  // namespace glintra

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    glintra::test::useScratchConfigHome();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
