/*
 * Drives the main window end to end: each test builds a TForm1 from settings whose adapter list is
 * fixed, shows it, then acts on it through named child controls or by sending UDP datagrams to its
 * port from local sockets. Controller replies, test announces and diagnostics built by the sim
 * writers flow into the window's records, device grid and diagnostics grid, and the tests read the
 * results back through the grid models and the window's accessors. Message boxes are collected
 * rather than shown, so each test can also check which messages appeared. Tests that wait on
 * incoming datagrams poll with waitFor until the window has handled them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <memory>

#include "GuiTestSupport.h"
#include "app/TForm1.h"
#include "model/Brand.h"
#include "model/ControllerRules.h"
#include "model/Versions.h"
#include "sim/ReplyWriters.h"

namespace glintra {
namespace {

using test::control;
using test::waitFor;

const AdapterEntry kLoopback = {QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0")};

// Builds window settings whose adapter source always returns the given list, with brand 1 and a
// release build unless told otherwise.
MainWindowSettings settingsWith(std::vector<AdapterEntry> adapters, uint8_t brand = 1,
                                bool devBuild = false) {
    MainWindowSettings settings;
    settings.brand = brand;
    settings.devBuild = devBuild;
    // The lambda captures the vector by value, so the list outlives the caller's argument and
    // every call returns the same entries.
    settings.adapters = [adapters] { return adapters; };
    return settings;
}

sim::SimController controllerAt(Ipv4 ip, const char16_t* nickname, const char16_t* model,
                                uint16_t temperature = 235) {
    sim::SimController c;
    c.rec.QuorvaneProtVer = 8;
    c.rec.CurrentIP = ip;
    c.rec.CurrentSM = {255, 255, 255, 0};
    c.rec.MAC = {0x02, 0x47, 0x4C, ip[1], ip[2], ip[3]};
    c.rec.ModelName = model;
    c.rec.Firmware = u"V2.1.4";
    c.rec.Temperature = temperature;
    c.rec.FanTemp = 40;
    // Copies the nickname up to its terminating zero. The record's array must hold at least that
    // many characters.
    for (std::size_t i = 0; nickname[i] != 0; ++i) c.rec.Nickname[i] = nickname[i];
    return c;
}

class MainWindowTest : public ::testing::Test {
  protected:
    // Shows the window before returning it, so checks on visibility, geometry and bound sockets
    // see it as a user would.
    std::unique_ptr<TForm1> open(MainWindowSettings settings) {
        auto window = std::make_unique<TForm1>(std::move(settings));
        window->show();
        return window;
    }

    // Reads the grid's display text through its model, so the value follows the current sort order
    // rather than the order the records were stored.
    QString cell(TForm1& window, int row, int column) {
        auto* grid = control<QTableView>(&window, "Network_Grid");
        return grid->model()->index(row, column).data().toString();
    }

    QStringList columnTexts(TForm1& window, int column) {
        QStringList texts;
        auto* grid = control<QTableView>(&window, "Network_Grid");
        for (int r = 0; r < grid->model()->rowCount(); ++r) texts << cell(window, r, column);
        return texts;
    }

    void clickHeader(TForm1& window, int column) {
        auto* header = control<QTableView>(&window, "Network_Grid")->horizontalHeader();
        // Clicks the middle of the section in viewport coordinates, so it lands on that column
        // even if the header is scrolled.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    void doubleClickRow(TForm1& window, int row) {
        auto* grid = control<QTableView>(&window, "Network_Grid");
        // Uses the column-0 cell of the row. Any cell opens the same record.
        const QRect rect = grid->visualRect(grid->model()->index(row, 0));
        // A real double click: press, release, then the double-click event.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Collects every message box the window raises, so tests assert on the count and text instead
    // of blocking on a dialog.
    test::ScriptedMessageBoxes messages;
};

TEST_F(MainWindowTest, BrandDressesTheWindow) {
    const struct {
        uint8_t brand;
        bool devBuild;
        const char* title;
        bool help, about;
        int logoWidth, logoHeight;
    } cases[] = {
        {1, false, "Brenmoor Tavrel 16 Utility - V", false, true, 231, 65},
        {0, false, "Quorvane Helmsary - V", true, true, 262, 65},
        {3, false, "Ketterin - V", false, false, 176, 65},
        {4, true, "Nymbra Helmsary - V", true, true, 258, 66},
        {9, false, "Quorvane Helmsary - V", true, true, 262, 65},  // unknown brands act as 0
    };
    // Each case opens a fresh window, because brand and build are fixed at construction.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brand);
        auto window = open(settingsWith({}, c.brand, c.devBuild));
        const QString version = QString::fromStdString(programVersionText());
        EXPECT_EQ(window->windowTitle(),
                  QString::fromLatin1(c.title) + version + (c.devBuild ? " - DEV" : ""));
        EXPECT_EQ(control<QPushButton>(window.get(), "btnHelp")->isVisibleTo(window.get()), c.help);
        EXPECT_EQ(control<QPushButton>(window.get(), "btnAbout")->isVisibleTo(window.get()),
                  c.about);
        auto* logo = control<QLabel>(window.get(), "LogoImage");
        // The logo is right-aligned with a 10-pixel margin in a 737-wide layout. For brand 1 that
        // puts it at x = 737 - 231 - 10 = 496.
        EXPECT_EQ(logo->geometry(), QRect(737 - c.logoWidth - 10, 0, c.logoWidth, c.logoHeight));
        EXPECT_FALSE(logo->pixmap().isNull());
        auto* tabs = control<QTabWidget>(window.get(), "tabControl1");
        // The second tab is visible only in development builds.
        EXPECT_EQ(tabs->isTabVisible(1), c.devBuild);
        EXPECT_EQ(tabs->currentIndex(), 0);
    }
}

TEST_F(MainWindowTest, ListsAdaptersWithTheirNetworksAndBindsTheFirst) {
    auto window = open(settingsWith({{"127.0.0.1", "255.0.0.0"}, {"127.0.5.9", "255.255.255.0"}}));
    auto* combo = control<QComboBox>(window.get(), "comboNetAdapter");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "127.0.0.1");
    EXPECT_EQ(combo->itemText(1), "127.0.5.9");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(window->AdapterNetworks(), (std::vector<QString>{"127.0.0.0", "127.0.5.0"}));
    EXPECT_EQ(window->AdapterMasks(), (std::vector<QString>{"255.0.0.0", "255.255.255.0"}));
    EXPECT_TRUE(control<QPushButton>(window.get(), "Net_Search")->isEnabled());

    // Bound without address reuse: nobody else gets the same address and port.
    QUdpSocket probe;
    // The window already holds the port on the first adapter exclusively, so a second bind to the
    // same address and port must fail.
    EXPECT_FALSE(probe.bind(QHostAddress("127.0.0.1"), kPort, QAbstractSocket::DontShareAddress));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindowTest, NoAdapterDisablesSearch) {
    auto window = open(settingsWith({}));
    auto* combo = control<QComboBox>(window.get(), "comboNetAdapter");
    // With no adapters, the combo shows a single placeholder entry and searching stays disabled.
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), "None Found");
    EXPECT_FALSE(control<QPushButton>(window.get(), "Net_Search")->isEnabled());
    EXPECT_TRUE(window->AdapterNetworks().empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindowTest, PortTakenEndsTheProgramWithAMessage) {
    QUdpSocket holder;
    // Takes the port before the window opens. The window then cannot bind, shows exactly one
    // message and hides itself.
    ASSERT_TRUE(holder.bind(QHostAddress("127.0.0.1"), kPort, QAbstractSocket::DontShareAddress));
    auto window = open(settingsWith({kLoopback}));
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Could not bind network port. Maybe another instance is running already?");
}

TEST_F(MainWindowTest, SendFailureIsShownOnceUnlessSuppressed) {
    // No adapter: the endpoint still listens on every address, but this private network has
    // no route for a broadcast, so the poll request cannot leave.
    auto window = open(settingsWith({}));
    window->SearchDevices(false);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Couldn't send network message. Check network connection or try clicking "
              "\"Refresh Adapters\".");
    // Passing true suppresses the message box, so the count stays at one even though sending fails
    // again.
    window->SearchDevices(true);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(MainWindowTest, AutoPollRepeatsSilently) {
    auto window = open(settingsWith({}, 1, true));
    auto* interval = control<QSpinBox>(window.get(), "numAutoPollTime");
    EXPECT_EQ(interval->value(), 1000);
    // The spin box clamps to its minimum of 10. Its value is used directly as the timer interval
    // in milliseconds.
    interval->setValue(5);  // below the minimum: kept at 10
    EXPECT_EQ(interval->value(), 10);
    auto* timer = window->findChild<QTimer*>("AutoPollTimer");
    ASSERT_NE(timer, nullptr);
    control<QCheckBox>(window.get(), "checkBoxAutoPoll")->click();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 10);
    interval->setValue(20);  // takes effect while running
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 20);
    // With no adapter every timed poll fails to send, as in the previous test. No message box
    // after roughly ten ticks shows that timed polls suppress the failure box.
    QTest::qWait(100);
    EXPECT_TRUE(messages.shown.empty());
    control<QCheckBox>(window.get(), "checkBoxAutoPoll")->click();
    EXPECT_FALSE(timer->isActive());
}

TEST_F(MainWindowTest, RepliesAreListedSortedAndRowsKeepTheirRecords) {
    auto window = open(settingsWith({kLoopback}));
    auto* label = control<QLabel>(window.get(), "DevicesLabel");
    EXPECT_EQ(label->text(), "Found 0 Device(s)");

    test::PeerSocket peer;
    const sim::SimController fleet[] = {
        controllerAt({127, 168, 0, 10}, u"truss", u"Glintra 16 MkII", 1000),
        controllerAt({127, 168, 0, 9}, u"Stage", u"Glintra 4", 235),
        controllerAt({127, 0, 0, 200}, u"Arch", u"Glintra 16 MkII", 0xFFFF),
    };
    for (const auto& c : fleet) peer.sendTo("127.0.0.1", sim::pollReply(c));
    // The repeat of the first controller's address must not add a fourth row. The later 50 ms wait
    // gives it time to arrive before the count is checked again.
    peer.sendTo("127.0.0.1", sim::pollReply(fleet[0]));  // a repeated address is dropped
    ASSERT_TRUE(waitFor([&] { return window->PControllers().size() == 3; }));
    QTest::qWait(50);
    EXPECT_EQ(window->PControllers().size(), 3u);
    EXPECT_EQ(label->text(), "Found 3 Device(s)");

    // Sorted by nickname from the start, case-insensitively.
    EXPECT_EQ(window->SortColumn(), 1);
    EXPECT_EQ(columnTexts(*window, 1), (QStringList{"Arch", "Stage", "truss"}));
    // Temperatures read as tenths of a degree: 235 gives 23.5°C, and 23.5 × 1.8 + 32 = 74.3°F.
    // 1000 gives 100.0°C / 212.0°F, and 0xFFFF is shown as N/A.
    EXPECT_EQ(columnTexts(*window, 4), (QStringList{"N/A", QString::fromUtf8("23.5°C / 74.3°F"),
                                                    QString::fromUtf8("100.0°C / 212.0°F")}));

    clickHeader(*window, 2);
    EXPECT_EQ(window->SortColumn(), 2);
    EXPECT_EQ(columnTexts(*window, 2), (QStringList{"127.0.0.200", "127.168.0.9", "127.168.0.10"}));
    clickHeader(*window, 4);  // by text: "100.0..." before "23.5...", then "N/A"
    // Sorting by temperature text yields truss (100.0), Stage (23.5), then Arch (N/A).
    EXPECT_EQ(columnTexts(*window, 1), (QStringList{"truss", "Stage", "Arch"}));

    // Whatever the order, a row opens the record whose values it shows.
    for (int row = 0; row < 3; ++row) {
        doubleClickRow(*window, row);
        // SelectedController is an index into PControllers. StringGridIndex maps each displayed
        // row to that same index, whatever the sort order.
        const auto& record = window->PControllers().at(window->SelectedController());
        EXPECT_EQ(QString::fromStdString(addressText(record.CurrentIP)), cell(*window, row, 2));
        EXPECT_EQ(window->SelectedControllerModel(), cell(*window, row, 0));
        EXPECT_EQ(window->StringGridIndex().at(row), window->SelectedController());
    }
}

// A poll reply or test announce sent from another address than the one it names is not that
// controller's: it lists nothing, takes no listed controller's place and changes no record.
TEST_F(MainWindowTest, RepliesAndAnnouncesNamingAnotherAddressThanTheirSenderAreDropped) {
    auto window = open(settingsWith({kLoopback}));
    // The forged copy names the genuine controller's address but is sent from 127.0.0.2. So is the
    // reply for an address no one listed.
    auto genuine = controllerAt({127, 0, 0, 9}, u"Genuine", u"Glintra 4");
    auto forged = genuine;
    forged.rec.Nickname = {u'F', u'o', u'r', u'g', u'e', u'd'};
    auto nobody = controllerAt({127, 0, 0, 10}, u"Nobody", u"Glintra 4");
    QUdpSocket elsewhere;
    // Port 0 lets the system choose a free port. Only the sending address matters here.
    ASSERT_TRUE(elsewhere.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    auto sendElsewhere = [&](const std::vector<uint8_t>& d) {
        elsewhere.writeDatagram(reinterpret_cast<const char*>(d.data()),
                                static_cast<qint64>(d.size()), QHostAddress::LocalHost, kPort);
    };
    sendElsewhere(sim::pollReply(forged));
    sendElsewhere(sim::pollReply(nobody));
    test::PeerSocket peer;
    peer.sendTo("127.0.0.1", sim::pollReply(genuine));
    // Loopback delivers in order: once the genuine reply is listed, the others were handled.
    ASSERT_TRUE(waitFor([&] { return window->PControllers().size() >= 1; }));
    // Only the reply whose sender matches its named address is listed. The forged nickname never
    // replaces "Genuine".
    EXPECT_EQ(columnTexts(*window, 1), QStringList{"Genuine"});

    forged.rec.TestMode = 6;
    sendElsewhere(sim::testAnnounce(forged));
    genuine.rec.TestOutputNum = 3;
    peer.sendTo("127.0.0.1", sim::testAnnounce(genuine));
    // The forged announce was sent first and changes TestMode to 6. The genuine one changes only
    // TestOutputNum, so TestMode staying at 0 shows the forgery was ignored.
    ASSERT_TRUE(waitFor([&] { return window->PControllers()[0].TestOutputNum == 3; }));
    EXPECT_EQ(window->PControllers()[0].TestMode, 0);
    EXPECT_EQ(window->PControllers().size(), 1u);
}

TEST_F(MainWindowTest, ChangingAdapterClearsTheList) {
    auto window = open(settingsWith({kLoopback, {"127.0.0.3", "255.0.0.0"}}));
    test::PeerSocket peer;
    peer.sendTo("127.0.0.1", sim::pollReply(controllerAt({127, 10, 0, 1}, u"one", u"Glintra 4")));
    ASSERT_TRUE(waitFor([&] { return window->PControllers().size() == 1; }));

    // Changing the adapter clears the list, resets the count label and rebinds the socket to the
    // newly chosen address.
    control<QComboBox>(window.get(), "comboNetAdapter")->setCurrentIndex(1);
    EXPECT_TRUE(window->PControllers().empty());
    EXPECT_EQ(control<QLabel>(window.get(), "DevicesLabel")->text(), "Found 0 Device(s)");
    // Now bound to the second address: replies sent there are listed.
    peer.sendTo("127.0.0.3", sim::pollReply(controllerAt({127, 10, 0, 2}, u"two", u"Glintra 4")));
    ASSERT_TRUE(waitFor([&] { return window->PControllers().size() == 1; }));
    EXPECT_EQ(cell(*window, 0, 1), "two");
}

TEST_F(MainWindowTest, DiagnosticsAreListedNewestFirstInEveryBuild) {
    auto window = open(settingsWith({kLoopback}));
    // The diagnostics tab is hidden in this release build, yet its grid still fills.
    ASSERT_FALSE(control<QTabWidget>(window.get(), "tabControl1")->isTabVisible(1));
    // The nickname contains markup characters to show that the device cell carries them as plain
    // text.
    auto source = controllerAt({10, 0, 0, 5}, u"Rig <b>", u"Glintra 16 MkII");
    test::PeerSocket peer;
    peer.sendTo("127.0.0.1", sim::diagnosticMessage(source, 0, "first: fault"));
    peer.sendTo("127.0.0.1", sim::diagnosticMessage(source, 1, "second"));
    peer.sendTo("127.0.0.1", sim::diagnosticMessage(source, 2, "third"));
    auto* grid = control<QTableWidget>(window.get(), "gridDiagnostic");
    ASSERT_TRUE(waitFor([&] { return grid->rowCount() == 3; }));

    // The newest message goes in at row 0, so the first one sent ends up last.
    EXPECT_EQ(grid->item(0, 3)->text(), "third");
    EXPECT_EQ(grid->item(1, 3)->text(), "second");
    EXPECT_EQ(grid->item(2, 3)->text(), "first: fault");
    // The severity name is stored in UserRole. Here severity 0 is Error, 1 is Warning and 2 is
    // Info, and an icon is set as decoration.
    EXPECT_EQ(grid->item(0, 0)->data(Qt::UserRole).toString(), "Info");
    EXPECT_EQ(grid->item(1, 0)->data(Qt::UserRole).toString(), "Warning");
    EXPECT_EQ(grid->item(2, 0)->data(Qt::UserRole).toString(), "Error");
    EXPECT_FALSE(grid->item(2, 0)->data(Qt::DecorationRole).value<QPixmap>().isNull());
    // The device cell has five lines: model, nickname, address, MAC in lowercase with dashes, and
    // firmware.
    EXPECT_EQ(grid->item(0, 2)->text(),
              "Glintra 16 MkII\nRig <b>\n10.0.0.5\n02-47-4c-00-00-05\nV2.1.4");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Time");
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "Message");
    // The message column takes whatever grid width the fixed amounts leave over.
    EXPECT_EQ(grid->columnWidth(3), grid->width() - 160 - 80 - 45 - 20);
}

// A flood of diagnostics: the grid keeps the newest rows up to its cap, drops the oldest and
// says so.
TEST_F(MainWindowTest, DiagnosticFloodKeepsTheNewestRowsAndSaysOlderWereRemoved) {
    auto window = open(settingsWith({kLoopback}, 1, true));
    auto source = controllerAt({10, 0, 0, 5}, u"Rig", u"Glintra 16 MkII");
    auto* grid = control<QTableWidget>(window.get(), "gridDiagnostic");
    auto* note = control<QLabel>(window.get(), "lblDiagnosticsDropped");
    test::PeerSocket peer;
    constexpr int kCap = TForm1::kDiagnosticRowsKept;
    constexpr int kExtra = 300;
    constexpr int kBatch = 200;
    int sent = 0;
    int mostRows = 0;
    // Records the most rows ever present, to catch a moment when the grid goes over its cap.
    QObject::connect(grid->model(), &QAbstractItemModel::rowsInserted,
                     [&] { mostRows = std::max(mostRows, grid->rowCount()); });
    while (sent < kCap + kExtra) {
        // In batches, each waited for, so that none is lost in the socket's queue.
        for (int i = 0; i < kBatch && sent < kCap + kExtra; ++i, ++sent) {
            peer.sendTo("127.0.0.1",
                        sim::diagnosticMessage(source, 2, "message " + std::to_string(sent)));
        }
        const QString last = QStringLiteral("message %1").arg(sent - 1);
        ASSERT_TRUE(waitFor([&] {
            // Rows arrive newest first, so the batch is handled once its last message is at row 0.
            return grid->rowCount() > 0 && grid->item(0, 3)->text() == last;
        })) << sent;
        if (sent <= kCap) {
            EXPECT_EQ(grid->rowCount(), sent);
            EXPECT_TRUE(note->isHidden());
        }
    }
    EXPECT_EQ(grid->rowCount(), kCap);
    EXPECT_LE(mostRows, kCap + 1);  // a new row goes in before the oldest goes out
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("message %1").arg(kCap + kExtra - 1));
    // Messages 0 to kExtra - 1 are dropped, so the oldest row kept, at index kCap - 1, is message
    // kExtra.
    EXPECT_EQ(grid->item(kCap - 1, 3)->text(), QStringLiteral("message %1").arg(kExtra));
    // The note about dropped rows lives on the diagnostics tab and becomes visible only when that
    // tab is shown.
    control<QTabWidget>(window.get(), "tabControl1")->setCurrentIndex(1);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(),
              QStringLiteral("Newest %1 messages shown; %2 older removed").arg(kCap).arg(kExtra));
}

// A window that leaves its diagnostics grid for after its first frame builds it for the first
// message that comes before then, in its place among the tab's controls; building what is
// left afterwards changes nothing.
TEST_F(MainWindowTest, DiagnosticsGridLeftForLaterIsBuiltByTheFirstMessage) {
    MainWindowSettings settings = settingsWith({kLoopback}, 1, true);
    // Asks the window to defer building its diagnostics grid, so right after opening there is
    // none.
    settings.diagnosticsGridLater = true;
    auto window = open(std::move(settings));
    EXPECT_EQ(window->findChild<QTableWidget*>(QStringLiteral("gridDiagnostic")), nullptr);

    auto source = controllerAt({10, 0, 0, 5}, u"Rig", u"Glintra 16 MkII");
    test::PeerSocket peer;
    peer.sendTo("127.0.0.1", sim::diagnosticMessage(source, 2, "before the grid"));
    QTableWidget* grid = nullptr;
    ASSERT_TRUE(waitFor([&] {
        grid = window->findChild<QTableWidget*>(QStringLiteral("gridDiagnostic"));
        return grid && grid->rowCount() == 1;
    }));
    EXPECT_EQ(grid->item(0, 3)->text(), "before the grid");
    EXPECT_EQ(grid->parentWidget(), control<QWidget>(window.get(), "DiagnosticsTab"));
    // The grid built on demand goes into the tab order right after the auto-poll checkbox, where a
    // grid built at startup would sit.
    EXPECT_EQ(control<QCheckBox>(window.get(), "checkBoxAutoPoll")->nextInFocusChain(), grid);
    EXPECT_EQ(grid->columnWidth(3), grid->width() - 160 - 80 - 45 - 20);

    // Building the rest later must neither add a second grid nor clear the row already received.
    window->finishBuilding();
    EXPECT_EQ(window->findChildren<QTableWidget*>(QStringLiteral("gridDiagnostic")).size(), 1);
    EXPECT_EQ(grid->rowCount(), 1);
}

// Rows are fitted to their contents once they come into view: when the tab is shown, and
// when the user scrolls to them.
TEST_F(MainWindowTest, DiagnosticRowsFitTheirContentsOnceInView) {
    auto window = open(settingsWith({kLoopback}, 1, true));
    auto source = controllerAt({10, 0, 0, 5}, u"Rig", u"Glintra 16 MkII");
    auto* grid = control<QTableWidget>(window.get(), "gridDiagnostic");
    test::PeerSocket peer;
    constexpr int kRows = 60;
    for (int i = 0; i < kRows; ++i) {
        peer.sendTo("127.0.0.1", sim::diagnosticMessage(source, 2, "message " + std::to_string(i)));
    }
    ASSERT_TRUE(waitFor([&] { return grid->rowCount() == kRows; }));
    // The device cell holds five lines.
    const int fiveLines = 5 * grid->fontMetrics().lineSpacing();
    auto fitted = [&](int row) { return grid->rowHeight(row) >= fiveLines; };
    // While the tab is hidden, no row has been fitted yet.
    EXPECT_FALSE(fitted(0));

    control<QTabWidget>(window.get(), "tabControl1")->setCurrentIndex(1);
    ASSERT_TRUE(waitFor([&] { return fitted(0); }));
    // Showing the tab fits only the rows in view, so the last of 60 rows is still unfitted until
    // the grid scrolls to it.
    EXPECT_FALSE(fitted(kRows - 1));
    grid->scrollToBottom();
    ASSERT_TRUE(waitFor([&] { return fitted(kRows - 1); }));
}

TEST_F(MainWindowTest, TestAnnounceUpdatesTheListedRecord) {
    auto window = open(settingsWith({kLoopback}));
    auto c = controllerAt({127, 10, 0, 8}, u"Lamp", u"Glintra 4");
    test::PeerSocket peer;
    peer.sendTo("127.0.0.1", sim::pollReply(c));
    ASSERT_TRUE(waitFor([&] { return window->PControllers().size() == 1; }));

    int changes = 0;
    // Counts testFieldsChanged signals, to prove the second, identical announce emits nothing.
    QObject::connect(window.get(), &TForm1::testFieldsChanged, [&](int32_t) { ++changes; });
    c.rec.TestMode = 6;
    c.rec.TestModeCols = {10, 20, 30, 40};
    c.rec.TestOutputNum = 3;
    c.rec.TestSinglePixelNum = 300;
    peer.sendTo("127.0.0.1", sim::testAnnounce(c));
    peer.sendTo("127.0.0.1", sim::testAnnounce(c));  // the same values again: no change
    ASSERT_TRUE(waitFor([&] { return window->PControllers()[0].TestSinglePixelNum == 300; }));
    // Gives the duplicate announce time to be handled before checking that it raised no second
    // signal.
    QTest::qWait(50);
    const auto& record = window->PControllers()[0];
    EXPECT_EQ(record.TestMode, 6);
    EXPECT_EQ(record.TestModeCols, (std::array<uint8_t, 4>{10, 20, 30, 40}));
    EXPECT_EQ(record.TestOutputNum, 3);
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace glintra
