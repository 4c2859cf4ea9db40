// The installation window's Live page against glintra-sim --receive-lighting (fleets/
// lighting.json, where 10.77.0.34 listens to BNM): with no controller selected "Start sending"
// lights every other controller found and names the BNM one in the window's words, the level
// preview shows what arrives; with the BNM controller among those selected nothing is sent.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <memory>

#include "GuiTestSupport.h"
#include "LightingState.h"
#include "SimClient.h"
#include "app/ProgramWindows.h"
#include "app/installation/FleetModel.h"
#include "app/installation/FleetTab.h"
#include "app/installation/InstallationWindow.h"
#include "app/installation/LevelPreview.h"
#include "app/installation/LiveView.h"

namespace glintra {
namespace {

using e2e::Bytes;
using test::control;

const char* const kBnm = "10.77.0.34";
const char* const kLit[] = {"10.77.0.31", "10.77.0.32", "10.77.0.33",
                            "10.77.0.35", "10.77.0.36", "10.77.0.37"};

bool waitLong(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, static_cast<int>(e2e::kPatience.count()));
}

// True when every output the controller lists drove every pixel in `colour` (its W dropped
// on a three-colour controller).
bool litIn(const std::string& ip, const Bytes& colour) {
    const QJsonObject state = e2e::stateOf(ip);
    const QJsonObject lighting = state["lighting"].toObject();
    const std::size_t perPixel = lighting["fourColour"].toBool() ? 4 : 3;
    const QJsonArray outputs = lighting["outputs"].toArray();
    if (outputs.isEmpty()) return false;
    for (const auto& entry : outputs) {
        const Bytes channels = e2e::receivedSlots(state, entry.toObject()["output"].toInt());
        if (channels.empty() || channels.size() % perPixel != 0) return false;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            if (channels[i] != colour[i % perPixel]) return false;
        }
    }
    return true;
}

class LivePageOnSim : public ::testing::Test {
  protected:
    void SetUp() override {
        MainWindowSettings settings;
        settings.rememberedFile = qEnvironmentVariable("GLINTRA_WORK_DIR") + "/remembered.json";
        windows = std::make_unique<ProgramWindows>(settings);
        windows->Form1.show();
        control<QPushButton>(&windows->Form1, "Net_Search")->click();
        auto* list = control<QTableView>(&windows->Form1, "Network_Grid");
        ASSERT_TRUE(waitLong([&] { return list->model()->rowCount() == 7; }));
        control<QPushButton>(&windows->Form1, "btnInstallation")->click();
        installation = &windows->Form1.installationWindow();
        installation->fleetTab().refresh();
        live = control<installation::LiveView>(installation, "LiveView");
    }
    // Shows the Live page, which takes the controllers found and selected as it is shown.
    void showLivePage() {
        auto* pages = control<QTabWidget>(installation, "tabInstallation");
        pages->setCurrentIndex(0);
        pages->setCurrentWidget(live);
    }
    QString text(const char* label) { return control<QLabel>(live, label)->text(); }

    test::ScriptedMessageBoxes messages;
    std::unique_ptr<ProgramWindows> windows;
    installation::InstallationWindow* installation = nullptr;
    installation::LiveView* live = nullptr;
};

TEST_F(LivePageOnSim, NothingSelectedLightsEveryControllerThatCanBeLitAndNamesTheBnmOne) {
    ASSERT_TRUE(installation->fleetTab().selectedRecords().empty());
    showLivePage();
    auto* pattern = control<QComboBox>(live, "comboPattern");
    pattern->setCurrentIndex(pattern->findText("solid"));
    control<QLineEdit>(live, "txtColour")->setText("10,20,30,40");
    control<QPushButton>(live, "btnLiveListen")->click();
    ASSERT_TRUE(live->isListening()) << text("lblLiveMonitor");
    control<QPushButton>(live, "btnLiveSend")->click();
    ASSERT_TRUE(live->isSending()) << text("lblLiveState");
    EXPECT_TRUE(text("lblLiveState").startsWith("Sending to 6 of 7 controller(s) found: "))
        << text("lblLiveState");

    // The BNM controller, and only it, is named with the reason in the window's words.
    auto* leftOut = control<QLabel>(live, "lblLiveLeftOut");
    EXPECT_TRUE(leftOut->isVisible());
    const QStringList lines = leftOut->text().split('\n');
    ASSERT_EQ(lines.size(), 2) << leftOut->text();
    EXPECT_EQ(lines[0], "Left out, 1 controller(s):");
    EXPECT_EQ(lines[1],
              "Glintra 16 MkII \"BNM\" at 10.77.0.34 (02:47:4c:00:00:34) listens to BNM, neither "
              "sACN nor Art-Net; choose sACN or Art-Net in the Protocol box to send one anyway");

    // Every output of the others shows the colour; the BNM controller, which would take
    // universe 1 with the first of them, took nothing meanwhile.
    const Bytes colour{10, 20, 30, 40};
    for (const char* ip : kLit) {
        SCOPED_TRACE(ip);
        EXPECT_TRUE(waitLong([&] { return litIn(ip, colour); }));
    }
    EXPECT_TRUE(e2e::receivedSlots(kBnm, 1).empty());

    // The preview of a universe the page sends to shows the slots as they arrive.
    auto* table = control<QTableWidget>(live, "tableLiveSources");
    const auto previewOf = [&](const QString& universe) {
        for (int r = 0; r < table->rowCount(); ++r) {
            const auto* u = table->item(r, 0);
            const auto* levels = table->item(r, 1);
            if (u && levels && u->text() == universe) {
                return levels->data(installation::LevelPreview::kLevelsRole).toByteArray();
            }
        }
        return QByteArray();
    };
    // 10.77.0.36 takes universe 30 for 170 RGB pixels: 510 slots of 10, 20, 30.
    EXPECT_TRUE(waitLong([&] { return previewOf("sACN 30").size() == 510; }))
        << previewOf("sACN 30").size();
    EXPECT_TRUE(previewOf("sACN 30").startsWith(QByteArray("\x0a\x14\x1e\x0a\x14\x1e")));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LivePageOnSim, ASelectionWithTheBnmControllerSendsNothingAndNamesIt) {
    auto* grid = control<QTableView>(installation, "gridFleet");
    QAbstractItemModel* rows = grid->model();
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QString address =
            rows->index(r, installation::FleetModel::AddressColumn).data().toString();
        if (address == kBnm || address == "10.77.0.36") {
            grid->selectionModel()->select(rows->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    ASSERT_EQ(installation->fleetTab().selectedRecords().size(), 2u);
    showLivePage();
    control<QPushButton>(live, "btnLiveSend")->click();
    EXPECT_FALSE(live->isSending());
    EXPECT_EQ(text("lblLiveState"),
              "Nothing sent: Glintra 16 MkII \"BNM\" at 10.77.0.34 (02:47:4c:00:00:34) listens "
              "to BNM, neither sACN nor Art-Net; choose sACN or Art-Net in the Protocol box to "
              "send one anyway");

    // With sACN chosen in the Protocol box, as the reason says, both are sent it.
    auto* protocol = control<QComboBox>(live, "comboProtocol");
    protocol->setCurrentIndex(protocol->findText("sACN"));
    control<QPushButton>(live, "btnLiveSend")->click();
    ASSERT_TRUE(live->isSending()) << text("lblLiveState");
    EXPECT_TRUE(text("lblLiveState").startsWith("Sending to 2 selected controller(s): "))
        << text("lblLiveState");
    EXPECT_FALSE(control<QLabel>(live, "lblLiveLeftOut")->isVisible());
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace glintra
