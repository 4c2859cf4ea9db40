// Configuring simulated controllers through the program's windows on a private virtual network
// (netns-run starts glintra-sim in a neighbouring namespace): search, double-click, edit, OK,
// and what the simulator's state file then says the controller took.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "FlowGuiTest.h"
#include "SimClient.h"
#include "editor/DecimalSlider.h"
#include "editor/OnOffSwitch.h"

#include "GuiTestSupport.h"
#include "app/installation/FleetTab.h"
#include "app/installation/FleetTracker.h"
#include "app/installation/InstallationWindow.h"

// Lets failing expectations print JSON values as JSON.
inline void PrintTo(const QJsonValue& value, std::ostream* os) {
    *os << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

namespace glintra::test {
namespace {

// The default fleet's version-8 controller: 16 outputs, 2 DMX512 outputs, five chips.
const char* const kCurrent8 = "10.77.0.11";

QJsonArray numbers(std::initializer_list<int> values) {
    QJsonArray array;
    for (int v : values) array.append(v);
    return array;
}

QJsonArray repeated(int value, int count) {
    QJsonArray array;
    for (int i = 0; i < count; ++i) array.append(value);
    return array;
}

class FlowOnFleet : public ::testing::Test {
  protected:
    void SetUp() override {
        windows = std::make_unique<ProgramWindows>();
        windows->Form1.show();
    }

    TForm1& form() { return windows->Form1; }
    TGlintraConfig& config() { return windows->GlintraConfig; }

    QStringList column(int c) {
        auto* model = control<QTableView>(&form(), "Network_Grid")->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row) {
            texts << model->index(row, c).data().toString();
        }
        return texts;
    }

    // Presses "Search" and waits for the whole fleet.
    void search() {
        control<QPushButton>(&form(), "Net_Search")->click();
        const auto fleetSize = static_cast<qsizetype>(e2e::fleet().size());
        ASSERT_TRUE(waitFor([&] { return column(2).size() == fleetSize; }));
    }

    // Double-clicks the row of the controller at `ip`; returns when the flow is over.
    void doubleClick(const char* ip) {
        auto* grid = control<QTableView>(&form(), "Network_Grid");
        const int row = static_cast<int>(column(2).indexOf(QLatin1String(ip)));
        ASSERT_GE(row, 0) << "no row for " << ip;
        const QRect rect = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Runs `edit` in the configuration dialog of the controller at `ip`, then OK.
    void configure(const char* ip, std::function<void()> edit) {
        user.expect(&config(), [this, edit] {
            edit();
            click(config().btnOK);
        });
        doubleClick(ip);
        EXPECT_TRUE(user.allScriptsRan());
        EXPECT_TRUE(user.unexpected.empty());
    }

    void showTabOf(QWidget* widget) {
        QTabWidget* tabs = config().TabControl1;
        for (int t = 0; t < tabs->count(); ++t) {
            if (tabs->widget(t)->isAncestorOf(widget)) tabs->setCurrentIndex(t);
        }
    }

    // The controller's state once `ready` holds, read while the windows keep running.
    QJsonObject stateWhen(const char* ip, const std::function<bool(const QJsonObject&)>& ready) {
        QJsonObject state;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                state = e2e::stateOf(ip);
                return ready(state);
            },
            10000))
            << "the simulator's state never showed it";
        return state;
    }

    // Switches the controller at `ip` to the per-output table, sets universes 40 and 41 for the
    // first two outputs and 10 pixels for the first, OK; the controller's state once it took it,
    // after checking what every generation stores the same way.
    QJsonObject configurePerOutputTable(const char* ip) {
        TGlintraConfig& d = config();
        TGlintraAdv& a = windows->GlintraAdv;
        configure(ip, [&] {
            showTabOf(d.checkAdv);
            click(d.checkAdv);
            user.expect(&a, [&] {
                typeAndLeave(a.universes[0], QStringLiteral("40"));
                typeAndLeave(a.universes[1], QStringLiteral("41"));
                typeAndLeave(a.nodes[0], QStringLiteral("10"));
                click(a.btnOK);
            });
            click(d.btnAdvanced);
        });
        const QJsonObject state =
            stateWhen(ip, [](const QJsonObject& s) { return s["AdvUniv"].toArray().at(1) == 41; });
        EXPECT_EQ(state["AdvUniv"].toArray().at(0), 40);
        EXPECT_EQ(state["AdvUniv"].toArray().at(2), 21);
        EXPECT_EQ(state["NumNodes"].toArray().at(0), 10);
        EXPECT_EQ(state["NumNodes"].toArray().at(1), 100);
        return state;
    }

    // Every field of the fleet entry at `ip` as the simulator started with it, `changed` apart,
    // compared with the state the controller is in now.
    void expectOnlyChanged(const char* ip, const QJsonObject& changed) {
        const QJsonObject before = e2e::controllerAt(ip);
        const QJsonObject now = e2e::stateOf(ip);
        for (auto it = before.begin(); it != before.end(); ++it) {
            const QJsonValue expected = changed.contains(it.key()) ? changed[it.key()] : it.value();
            EXPECT_EQ(now[it.key()], expected) << it.key().toStdString();
        }
    }

    ScriptedMessageBoxes messages;
    ModalUser user;
    std::unique_ptr<ProgramWindows> windows;
};

TEST_F(FlowOnFleet, OkConfiguresTheControllerAndTheNewSearchShowsIt) {
    ASSERT_NO_FATAL_FAILURE(search());
    TGlintraConfig& d = config();
    configure(kCurrent8, [&] {
        showTabOf(d.txtStartUniv);
        typeAndLeave(d.txtStartUniv, QStringLiteral("20"));
        typeAndLeave(d.txtNodes, QStringLiteral("100"));
        typeAndLeave(d.txtOut[0], QStringLiteral("250"));
        click(d.switchOut[1]);
        typeAndLeave(d.txtOut[1], QStringLiteral("300"));
        showTabOf(d.comboChip);
        choose(d.comboChip, 3);  // LPD8806: adjustable clock
        slideTo(d.trackClockSpeed, 5);
        // Equal red, green and blue: the lock is on and moves every colour.
        ASSERT_TRUE(d.switchLockSliders->isChecked());
        typeAndLeave(d.txtGamma[TGlintraConfig::Red], dec("2.6"));
        showTabOf(d.txtNickname);
        typeAndLeave(d.txtNickname, QStringLiteral("Front truss"));
    });

    QJsonObject changed;
    changed["Nickname"] = "Front truss";
    changed["NumNodes"] = repeated(100, 16);
    changed["AdvUniv"] = numbers({20, 20, 21, 21, 22, 22, 23, 24, 24, 25, 25, 26, 27, 27, 28, 28});
    changed["AdvChan"] =
        numbers({1, 301, 91, 391, 181, 481, 271, 61, 361, 151, 451, 241, 31, 331, 121, 421});
    changed["DmxOutOn"] = numbers({1, 1, 0, 0});
    changed["DmxOutUniv"] = numbers({250, 300, 3, 4});
    changed["DriverChip"] = 3;
    changed["ProtocolSpeed"] = 5;
    changed["Gamma"] = numbers({26, 26, 26, 26});
    stateWhen(kCurrent8, [](const QJsonObject& s) { return s["Nickname"] == "Front truss"; });
    expectOnlyChanged(kCurrent8, changed);

    // The flow searched again: the list shows the controller as it reports itself now.
    ASSERT_TRUE(waitFor([&] { return column(1).contains("Front truss"); }));
    EXPECT_EQ(column(2).size(), e2e::fleet().size());
    EXPECT_TRUE(messages.shown.empty());

    // The per-output table instead of the simple settings.
    const QJsonObject state = configurePerOutputTable(kCurrent8);
    EXPECT_EQ(state["SimpleConfig"], 0);
    EXPECT_EQ(state["Nickname"], "Front truss");
}

TEST_F(FlowOnFleet, TestPatternsColoursAndIdentifyReachTheController) {
    ASSERT_NO_FATAL_FAILURE(search());
    TGlintraConfig& d = config();
    user.expect(&d, [&] {
        showTabOf(d.comboTestModes);
        // The controller answers every test message with its announcement, which re-displays
        // the panel: the current test becomes the one chosen.
        choose(d.comboTestModes, 2);
        stateWhen(kCurrent8, [](const QJsonObject& s) { return s["TestMode"] == 2; });
        EXPECT_TRUE(waitFor([&] { return d.lblCurrentTest->text() == "Red"; }));

        choose(d.comboTestModes, 6);
        EXPECT_TRUE(waitFor([&] { return d.lblCurrentTest->text() == "Set Color"; }));
        activate(&d);  // back from the list's popup
        typeAndLeave(d.editTest[TGlintraConfig::Green], QStringLiteral("200"));
        const QJsonObject colour = stateWhen(kCurrent8, [](const QJsonObject& s) {
            return s["TestModeCols"] == numbers({255, 200, 255, 0});
        });
        EXPECT_EQ(colour["TestMode"], 6);

        showTabOf(d.btnIdentifyStart);
        click(d.btnIdentifyStart);
        stateWhen(kCurrent8,
                  [](const QJsonObject& s) { return s["identify"].toObject()["on"] == true; });
        click(d.btnIdentifyStop);
        stateWhen(kCurrent8,
                  [](const QJsonObject& s) { return s["identify"].toObject()["on"] == false; });
        click(d.btnCancel);
    });
    doubleClick(kCurrent8);
    EXPECT_TRUE(user.allScriptsRan());
    EXPECT_TRUE(user.unexpected.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FlowOnFleet, UpdateFirmwareSendsTheFileToTheController) {
    ASSERT_NO_FATAL_FAILURE(search());
    QTemporaryDir folder;
    const std::string file = e2e::intelHexFile(500);
    const QString path = folder.filePath(QStringLiteral("Glintra16_MkII_v3.2.2.hex"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.data(), static_cast<qint64>(file.size()));
    }

    TTCPFirmware& firmware = windows->TCPFirmware;
    user.expect(&config(), [&] {
        showTabOf(config().btnFirmware);
        user.expect(&firmware, [&] {
            // The window opens once the controller has switched to its bootloader.
            EXPECT_EQ(e2e::stateOf(kCurrent8)["Firmware"], "Bootloader");
            auto* display = control<QLineEdit>(&firmware, "FileDisplay");
            display->clear();
            QTest::keyClicks(display, path);
            QTest::mouseClick(control<QPushButton>(&firmware, "Update"), Qt::LeftButton);
        });
        click(config().btnFirmware);
    });
    doubleClick(kCurrent8);
    EXPECT_TRUE(user.allScriptsRan());
    EXPECT_TRUE(user.unexpected.empty());
    EXPECT_FALSE(firmware.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Update Sent");

    const QJsonObject state = stateWhen(
        kCurrent8, [](const QJsonObject& s) { return s["firmwareUpdates"].toInt() == 1; });
    const QJsonObject received = state["firmwareReceived"].toObject();
    EXPECT_EQ(received["size"].toInteger(), static_cast<qint64>(file.size()));
    EXPECT_EQ(received["sha256"].toString(),
              QCryptographicHash::hash(QByteArray::fromStdString(file), QCryptographicHash::Sha256)
                  .toHex());
    EXPECT_EQ(state["Firmware"], "V3.2.2");
}

// netns-run --sim-args "--ignore-bootloader 10.77.0.11": that controller reads the bootloader
// request but keeps running its firmware.
using FlowOnStuckFleet = FlowOnFleet;

TEST_F(FlowOnStuckFleet, UpdateFirmwareOfAControllerThatDoesNotSwitchSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(search());
    user.expect(&config(), [&] {
        showTabOf(config().btnFirmware);
        click(config().btnFirmware);
    });
    doubleClick(kCurrent8);
    EXPECT_TRUE(user.allScriptsRan());
    // The firmware window never opens.
    EXPECT_TRUE(user.unexpected.empty());
    EXPECT_FALSE(windows->TCPFirmware.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages.shown[0].text.startsWith(
        "The device did not start its bootloader, so no firmware was sent."))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(messages.shown[0].detail.contains("did not start its bootloader"))
        << messages.shown[0].detail.toStdString();

    // The request arrived; no connection was made and nothing was sent.
    const QJsonObject state = e2e::stateOf(kCurrent8);
    EXPECT_TRUE(state["received"].toObject().contains("bootloader"));
    EXPECT_EQ(state["Firmware"], "V3.2.1");
    EXPECT_FALSE(state.contains("lastTransfer"));
    EXPECT_EQ(state["firmwareUpdates"].toInt(), 0);
}

// The MAC address of a fleet entry as the windows write it: "02-47-4c-00-00-11".
QString dashedMac(const char* ip) {
    return e2e::controllerAt(ip)["mac"].toString().replace(QLatin1Char(':'), QLatin1Char('-'));
}

TEST_F(FlowOnFleet, BackUpAndRestoreBringBackWhatTheFlowChanged) {
    ASSERT_NO_FATAL_FAILURE(search());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fleet.json"));
    auto* status = control<QLabel>(&form(), "lblStatus");

    user.expectNamed(QStringLiteral("backupFileDialog"), chooseFile(path));
    click(control<QPushButton>(&form(), "btnBackup"));
    EXPECT_TRUE(user.allScriptsRan());
    ASSERT_TRUE(QFile::exists(path));
    // The controller in its bootloader reports no configuration: left out, and said so.
    EXPECT_EQ(status->text(), "Backed up 6 controller(s) to fleet.json");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Left out of the backup:"));
    messages.shown.clear();

    TGlintraConfig& d = config();
    configure(kCurrent8, [&] {
        showTabOf(d.txtNickname);
        typeAndLeave(d.txtNickname, QStringLiteral("Changed"));
    });
    stateWhen(kCurrent8, [](const QJsonObject& s) { return s["Nickname"] == "Changed"; });
    ASSERT_TRUE(waitFor([&] { return column(1).contains("Changed"); }));

    // Each row is named as every message names a controller, its MAC written with colons.
    const QString changedMac = e2e::controllerAt(kCurrent8)["mac"].toString();
    QStringList listed;
    QStringList ticked;
    QStringList changesOfChanged;
    user.expectNamed(QStringLiteral("restoreFileDialog"), chooseFile(path));
    user.expectNamed(QStringLiteral("RestoreSelectionDialog"), [&](QDialog* dialog) {
        auto* tree = control<QTreeWidget>(dialog, "treeRestore");
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            listed << item->text(0);
            if (item->checkState(0) == Qt::Checked) ticked << item->text(0);
            if (item->text(0).contains(changedMac)) {
                for (int c = 0; c < item->childCount(); ++c) {
                    changesOfChanged << item->child(c)->text(0);
                }
            }
        }
        click(control<QPushButton>(dialog, "btnRestoreChosen"));
    });
    click(control<QPushButton>(&form(), "btnRestore"));
    EXPECT_TRUE(user.allScriptsRan());
    EXPECT_TRUE(user.unexpected.empty());

    EXPECT_EQ(listed.size(), 6);
    // Only the controller that changed is ticked, and it shows what the restore puts back.
    ASSERT_EQ(ticked.size(), 1) << ticked.join('|');
    EXPECT_TRUE(ticked[0].contains(changedMac)) << ticked.join('|');
    EXPECT_EQ(changesOfChanged, QStringList{QStringLiteral("nickname: Changed \u2192 Stage left")})
        << changesOfChanged.join('|');

    stateWhen(kCurrent8, [&](const QJsonObject& s) {
        return s["Nickname"] == e2e::controllerAt(kCurrent8)["Nickname"];
    });
    expectOnlyChanged(kCurrent8, {});
    EXPECT_EQ(status->text(), "Restored and verified 1 controller(s)");
    EXPECT_TRUE(messages.shown.empty());
}

// netns-run --sim-args "--ignore-config 10.77.0.12": that controller keeps none of its settings.
using FlowOnIgnoringFleet = FlowOnFleet;
const char* const kIgnoring = "10.77.0.12";

TEST_F(FlowOnIgnoringFleet, SettingsTheControllerDoesNotKeepAddAnErrorRow) {
    ASSERT_NO_FATAL_FAILURE(search());
    auto* grid = control<QTableWidget>(&form(), "gridDiagnostic");
    auto* status = control<QLabel>(&form(), "lblStatus");
    TGlintraConfig& d = config();
    configure(kIgnoring, [&] {
        showTabOf(d.txtNickname);
        typeAndLeave(d.txtNickname, QStringLiteral("Ignored"));
    });
    EXPECT_TRUE(e2e::stateOf(kIgnoring)["received"].toObject().contains("config"));
    ASSERT_TRUE(waitFor([&] { return grid->rowCount() == 1; }));
    EXPECT_EQ(grid->item(0, 0)->data(Qt::UserRole), "Error");
    EXPECT_TRUE(grid->item(0, 2)->text().contains(dashedMac(kIgnoring)))
        << grid->item(0, 2)->text();
    EXPECT_TRUE(grid->item(0, 3)->text().contains("nickname: sent Ignored"))
        << grid->item(0, 3)->text();
    // The status line names the controller as every message does, its MAC with colons.
    EXPECT_TRUE(status->text().contains(e2e::controllerAt(kIgnoring)["mac"].toString()))
        << status->text();
    EXPECT_TRUE(status->text().contains("did not take: nickname")) << status->text();
    // Nothing modal, and the flow searched again as always.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(waitFor([&] { return column(2).size() == e2e::fleet().size(); }));

    // A controller that keeps its settings adds no row.
    configure(kCurrent8, [&] {
        showTabOf(d.txtNickname);
        typeAndLeave(d.txtNickname, QStringLiteral("Kept"));
    });
    ASSERT_TRUE(waitFor([&] { return status->text().contains("took the settings sent"); }))
        << status->text();
    EXPECT_TRUE(status->text().contains(e2e::controllerAt(kCurrent8)["mac"].toString()))
        << status->text();
    EXPECT_EQ(grid->rowCount(), 1);

    // The Fleet tab shows when this program last configured a controller that took it.
    QAbstractItemModel* fleet =
        control<QTableView>(&form().installationWindow(), "gridFleet")->model();
    const auto lastConfigured = [&](const char* ip) {
        for (int row = 0; row < fleet->rowCount(); ++row) {
            if (fleet->index(row, installation::FleetModel::AddressColumn).data() ==
                QLatin1String(ip)) {
                return fleet->index(row, installation::FleetModel::LastConfiguredColumn)
                    .data()
                    .toString();
            }
        }
        return QStringLiteral("no row");
    };
    const QString taken = lastConfigured(kCurrent8);
    EXPECT_NE(taken, "Never");
    EXPECT_NE(taken, "no row");
    EXPECT_EQ(lastConfigured(kIgnoring), "Never");
    // ...and keeps it for the next start.
    QFile saved(form().fleetTracker().store().filePath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().count("\"lastConfigured\""), 1);
}

// netns-run --fleet moved-fleet.json --spare-addr 10.77.0.60: a controller at 10.77.0.40 with
// mask 255.255.255.240, so its network (10.77.0.32) is not the adapter's (10.77.0.0).
using FlowOnMovedFleet = FlowOnFleet;

TEST_F(FlowOnMovedFleet, NetworkSettingsMoveTheController) {
    const char* const elsewhere = "10.77.0.40";
    ASSERT_NO_FATAL_FAILURE(search());
    TGlintraConfig& d = config();
    messages.answers = {MessageAnswer::Yes};
    configure(elsewhere, [&] {
        EXPECT_EQ(d.TabControl1->currentWidget(), d.tabNetwork);
        const char* address[] = {"10", "77", "0", "60"};
        const char* mask[] = {"255", "255", "255", "0"};
        for (int k = 0; k < 4; ++k) {
            typeAndLeave(d.IP[k], QString::fromLatin1(address[k]));
            typeAndLeave(d.SM[k], QString::fromLatin1(mask[k]));
        }
        click(d.radioStatic);
    });
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::WarningYesNo);

    stateWhen("10.77.0.60", [](const QJsonObject& s) { return !s.isEmpty(); });
    const QJsonObject moved = e2e::stateOf("10.77.0.60");
    EXPECT_EQ(moved["StaticIP"], "10.77.0.60");
    EXPECT_EQ(moved["SM"], "255.255.255.0");
    EXPECT_EQ(moved["DHCP"], 0);
    EXPECT_EQ(moved["mac"], e2e::controllerAt(elsewhere)["mac"]);
    // The check after the network settings polls by itself and finds them taken.
    auto* status = control<QLabel>(&form(), "lblStatus");
    EXPECT_TRUE(waitFor([&] { return status->text().contains("took the settings sent"); }))
        << status->text();
    // The flow does not search; the next search finds the controller at its new address.
    EXPECT_TRUE(column(2).contains(elsewhere));
    control<QPushButton>(&form(), "Net_Search")->click();
    ASSERT_TRUE(waitFor([&] { return column(2).contains("10.77.0.60"); }));
    EXPECT_FALSE(column(2).contains(elsewhere));
}

// netns-run --fleet legacy-fleet.json: legacy controllers, a "Glintra 16" with firmware
// V1.4.11 and a "Glintra 4 Pro" with V1.2.8, whose colour order is three channel numbers.
using LegacyOnFleet = FlowOnFleet;
const char* const kLegacy16 = "10.77.0.31";
const char* const kLegacyPro = "10.77.0.32";

TEST_F(LegacyOnFleet, OkConfiguresExactlyWhatWasEditedAndTheNewSearchShowsIt) {
    ASSERT_NO_FATAL_FAILURE(search());
    TGlintraConfig& d = config();
    const struct {
        const char* ip;
        const char* nickname;
        int chip;
        int order;
        QJsonArray storedOrder;
    } cases[] = {
        // The order's index in the first byte, the other two as they were.
        {kLegacy16, "Stage left", 7, 2, numbers({2, 1, 2})},
        // "GBR" as channel numbers; chip 10 is "WS2811 Slow" on this firmware.
        {kLegacyPro, "Back door", 10, 3, numbers({2, 0, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        configure(c.ip, [&] {
            showTabOf(d.txtStartUniv);
            typeAndLeave(d.txtStartUniv, QStringLiteral("20"));
            typeAndLeave(d.txtNodes, QStringLiteral("100"));
            showTabOf(d.comboChip);
            choose(d.comboChip, c.chip);
            choose(d.comboRGB, c.order);
            ASSERT_TRUE(d.switchLockSliders->isChecked());
            typeAndLeave(d.txtGamma[TGlintraConfig::Red], dec("2.6"));
            showTabOf(d.txtNickname);
            typeAndLeave(d.txtNickname, QString::fromLatin1(c.nickname));
        });

        // The message always carries sixteen outputs, laid end to end from 20/1.
        QJsonObject changed;
        changed["Nickname"] = c.nickname;
        changed["SacnUniv"] = 20;
        changed["NumNodes"] = repeated(100, 16);
        changed["AdvUniv"] =
            numbers({20, 20, 21, 21, 22, 22, 23, 24, 24, 25, 25, 26, 27, 27, 28, 28});
        changed["AdvChan"] =
            numbers({1, 301, 91, 391, 181, 481, 271, 61, 361, 151, 451, 241, 31, 331, 121, 421});
        changed["DriverChip"] = c.chip;
        changed["RgbOrder"] = c.storedOrder;
        // White is not in the message.
        changed["Gamma"] = numbers({26, 26, 26, 22});
        stateWhen(c.ip, [&](const QJsonObject& s) { return s["Nickname"] == c.nickname; });
        expectOnlyChanged(c.ip, changed);
        EXPECT_EQ(e2e::stateOf(c.ip)["lastRejected"], "");

        ASSERT_TRUE(waitFor([&] {
            return column(1).contains(QString::fromLatin1(c.nickname)) &&
                   column(2).size() == e2e::fleet().size();
        }));
    }
    EXPECT_TRUE(messages.shown.empty());

    // The per-output table instead of the simple settings.
    const QJsonObject state = configurePerOutputTable(kLegacy16);
    EXPECT_EQ(state["SacnUniv"], 0);
    EXPECT_EQ(state["SacnChan"], 0);
    EXPECT_EQ(state["Nickname"], "Stage left");
}

TEST_F(LegacyOnFleet, UpdateFirmwareSendsTheFileToALegacyController) {
    ASSERT_NO_FATAL_FAILURE(search());
    QTemporaryDir folder;
    const std::string file = e2e::intelHexFile(300);
    const QString path = folder.filePath(QStringLiteral("Glintra16_v1.4.12.hex"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.data(), static_cast<qint64>(file.size()));
    }

    TTCPFirmware& firmware = windows->TCPFirmware;
    user.expect(&config(), [&] {
        showTabOf(config().btnFirmware);
        user.expect(&firmware, [&] {
            EXPECT_EQ(e2e::stateOf(kLegacy16)["Firmware"], "Bootloader");
            auto* display = control<QLineEdit>(&firmware, "FileDisplay");
            display->clear();
            QTest::keyClicks(display, path);
            QTest::mouseClick(control<QPushButton>(&firmware, "Update"), Qt::LeftButton);
        });
        click(config().btnFirmware);
    });
    doubleClick(kLegacy16);
    EXPECT_TRUE(user.allScriptsRan());
    EXPECT_TRUE(user.unexpected.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Update Sent");

    const QJsonObject state = stateWhen(
        kLegacy16, [](const QJsonObject& s) { return s["firmwareUpdates"].toInt() == 1; });
    EXPECT_EQ(state["received"].toObject()["bootloader"], "566f726e6574697800000602");
    const QJsonObject received = state["firmwareReceived"].toObject();
    EXPECT_EQ(received["size"].toInteger(), static_cast<qint64>(file.size()));
    EXPECT_EQ(received["sha256"].toString(),
              QCryptographicHash::hash(QByteArray::fromStdString(file), QCryptographicHash::Sha256)
                  .toHex());
    EXPECT_EQ(state["Firmware"], "V1.4.12");
}

}  // namespace
}  // namespace glintra::test

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    glintra::test::useScratchConfigHome();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
