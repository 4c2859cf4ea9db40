// The firmware window as a user meets it: a controller listed in the main window and
// selected, the window driven by clicks and keys, a bootloader on the loopback interface.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <deque>
#include <memory>

#include "FirmwareTestSupport.h"
#include "GuiTestSupport.h"
#include "LoopbackBootloader.h"
#include "app/ProgramWindows.h"
#include "firmware/TTCPFirmware.h"
#include "model/ControllerRules.h"
#include "sim/ReplyWriters.h"
#include "ui/MessageBoxes.h"

namespace glintra {
namespace {

using test::control;
using test::LoopbackBootloader;
using test::waitFor;
using Ending = LoopbackBootloader::Ending;

// The texts the window is expected to show in its message boxes; kNotIntelHex takes the file path
// for %1.
const QString kNotFirmware = QStringLiteral("Please select a valid firmware file.");
const QString kIncompatible = QStringLiteral(
    "Possible incompatibility between firmware file and device has been detected.\n\n"
    "We recommend you abort the update and double check your firmware file. This can happen if "
    "you try and load the wrong generation firmware, for example MkII firmware onto a 1st "
    "generation device. \n\n"
    "If you are sure, press ignore to send the firmware file anyway.");
const QString kCannotConnect = QStringLiteral(
    "Cannot connect to the device, maybe it is offline?\n\n"
    "Check network cable is still connected and device LEDs indicate bootload mode.");
const QString kUpdateSent = QStringLiteral("Update Sent");
const QString kErrorSending = QStringLiteral("Error Sending File");
const QString kNotIntelHex = QStringLiteral(
    "The firmware file is not a valid Intel HEX file, so nothing was sent.\n\n%1");
const QString kDeviceGone = QStringLiteral(
    "The selected device is no longer in the device list.\n\n"
    "Close this window, search for devices again and select the device.");

// Three bootloader addresses; the model name each is listed with decides the generation and brand
// checks applied to it.
const Ipv4 kMk2{127, 0, 0, 5};
const Ipv4 kFirstGeneration{127, 0, 0, 6};
const Ipv4 kOtherBrand{127, 0, 0, 7};

// The same text form the grid shows in its address column, so select() can compare rows with it.
std::string dotted(const Ipv4& ip) {
    return addressText(ip);
}

// A poll reply for a controller in bootloader mode. The last three MAC bytes copy the last three
// address bytes, so each address gets its own MAC.
sim::SimController bootloaderAt(const Ipv4& ip, const char16_t* model) {
    sim::SimController c;
    c.rec.QuorvaneProtVer = 8;
    c.rec.CurrentIP = ip;
    c.rec.CurrentSM = {255, 0, 0, 0};
    c.rec.MAC = {0x02, 0x47, 0x4C, ip[1], ip[2], ip[3]};
    c.rec.ModelName = model;
    c.rec.Firmware = u"Bootloader";
    return c;
}

// Every message box the window shows, with whether the status line was showing meanwhile.
class RecordedMessages {
  public:
    // `statusShown` records whether the status label was visible at the moment the box appeared.
    // The defaulted == lets whole vectors of boxes be compared.
    struct Shown {
        MessageKind kind;
        QString text;
        bool statusShown;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    // Replaces the message boxes with a recorder. Each box is stored with its detail, onShow runs,
    // and the answer comes from the front of the queue; once the queue is empty, every box gets
    // Ok.
    RecordedMessages() {
        MessageBoxes::setDetailedHandler(
            [this](MessageKind kind, const QString& text, const QString& detail) {
                // `status` stays null until open() sets it, and any box before that records the
                // status as hidden.
                shown.push_back({kind, text, status && status->isVisible()});
                details.push_back(detail);
                if (onShow) onShow();
                if (answers.empty()) return MessageAnswer::Ok;
                const MessageAnswer answer = answers.front();
                answers.pop_front();
                return answer;
            });
    }
    ~RecordedMessages() { MessageBoxes::setHandler({}); }

    std::vector<Shown> shown;
    std::vector<QString> details;  // the detail under each box's text, empty for none
    std::deque<MessageAnswer> answers;
    QLabel* status = nullptr;
    std::function<void()> onShow;
};

// Lets gtest print Shown values readably in failure messages; it is found by argument-dependent
// lookup in this namespace.
void PrintTo(const RecordedMessages::Shown& s, std::ostream* os) {
    *os << "{kind " << static_cast<int>(s.kind) << ", \"" << s.text.toStdString() << "\", status "
        << (s.statusShown ? "shown" : "hidden") << "}";
}

// Counts the times a widget is shown.
class ShowCounter : public QObject {
  public:
    // Counts every Show event the widget receives. The filter returns false, so showing proceeds
    // normally.
    explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
    int shows = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        return false;
    }
};

// The message recorder is declared first, so it is in place before SetUp builds the main window
// and is destroyed after it.
class FirmwareWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MainWindowSettings settings;
        settings.adapters = [] {
            // Two adapters, so a test can switch to the second and have the controller list
            // cleared.
            return std::vector<AdapterEntry>{{"127.0.0.1", "255.0.0.0"},
                                             {"127.0.0.3", "255.0.0.0"}};
        };
        mainWindow = std::make_unique<TForm1>(settings);
        mainWindow->show();
    }

    // Sends a poll reply to the given adapter and waits for the list to grow by one. A failed
    // ASSERT returns from this helper only, not from the test.
    void list(const Ipv4& ip, const char16_t* model, const char* adapter = "127.0.0.1") {
        const std::size_t before = mainWindow->PControllers().size();
        peer.sendTo(adapter, sim::pollReply(bootloaderAt(ip, model)));
        ASSERT_TRUE(waitFor([&] { return mainWindow->PControllers().size() == before + 1; }));
    }

    // Clicks the row of the controller at `ip` and makes it the selected controller.
    void select(const Ipv4& ip) {
        // Rows are matched on column 2, the address column. With no match, a failure is recorded
        // and the test goes on.
        auto* grid = control<QTableView>(mainWindow.get(), "Network_Grid");
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex cell = grid->model()->index(row, 2);
            if (cell.data().toString().toStdString() != dotted(ip)) continue;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(cell).center());
            mainWindow->SetSelectedController();
            return;
        }
        ADD_FAILURE() << "no row for " << dotted(ip);
    }

    // The window takes its context from the main window, so it acts on whatever controller is
    // selected then. Its status label is handed to the recorder so each box notes whether the
    // status was showing.
    std::unique_ptr<TTCPFirmware> open() {
        auto window = std::make_unique<TTCPFirmware>(firmwareContextOf(*mainWindow));
        window->show();
        messages.status = window->lblStatus;
        return window;
    }

    // Selects all and deletes before typing, so whatever was in the field is replaced the way a
    // user would replace it.
    void typePath(TTCPFirmware& window, const QString& path) {
        auto* edit = control<QLineEdit>(&window, "FileDisplay");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, path);
    }

    void clickUpdate(TTCPFirmware& window) {
        QTest::mouseClick(control<QPushButton>(&window, "Update"), Qt::LeftButton);
    }

    RecordedMessages messages;
    std::unique_ptr<TForm1> mainWindow;
    test::PeerSocket peer;
    test::FirmwareFiles files;
};

TEST_F(FirmwareWindowTest, OpensWithItsControlsAndCloseEndsItWithResultTwo) {
    list(kMk2, u"Glintra 16 MkII");
    select(kMk2);
    auto window = open();
    // The title has two spaces, exactly as the window sets it.
    EXPECT_EQ(window->windowTitle(), "Firmware  Update");
    EXPECT_EQ(control<QPushButton>(window.get(), "FileOpenBtn")->text(), "Browse");
    EXPECT_EQ(control<QPushButton>(window.get(), "Update")->text(), "Update");
    EXPECT_EQ(control<QPushButton>(window.get(), "Cancel")->text(), "Close");
    auto* status = control<QLabel>(window.get(), "lblStatus");
    // The status text is set from the start but stays hidden until a transfer begins.
    EXPECT_EQ(status->text(), "Please wait, updating firmware...");
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(control<QProgressBar>(window.get(), "progressTransfer")->isVisible());
    // Hidden so that each exec below shows it again as a modal dialog.
    window->hide();

    // "Close", Escape and the title bar's close all end it with result 2; the file name
    // stays for the next time.
    const std::function<void(TTCPFirmware&)> closers[] = {
        [](TTCPFirmware& w) {
            QTest::mouseClick(control<QPushButton>(&w, "Cancel"), Qt::LeftButton);
        },
        [](TTCPFirmware& w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](TTCPFirmware& w) { w.close(); },
    };
    for (std::size_t i = 0; i < std::size(closers); ++i) {
        SCOPED_TRACE(i);
        const QString typed = QStringLiteral("/tmp/firmware%1.hex").arg(i);
        // A zero-delay timer runs inside exec's event loop once the window is up. The typing and
        // closing therefore happen while exec is waiting, and exec returns the result 2.
        QTimer::singleShot(0, window.get(), [&] {
            EXPECT_FALSE(window->lblStatus->isVisible());
            typePath(*window, typed);
            closers[i](*window);
        });
        EXPECT_EQ(window->exec(), 2);
        // The typed path is still in the field after the window closes.
        EXPECT_EQ(control<QLineEdit>(window.get(), "FileDisplay")->text(), typed);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FirmwareWindowTest, BrowseOffersHexFilesFromTheCurrentFolder) {
    const QString chosen = files.write(QStringLiteral("Glintra16_Mk2.hex"), "x");
    const QString previous = QDir::currentPath();
    // The temporary folder becomes the current folder so the file dialog should open there; the
    // previous folder is restored at the end.
    ASSERT_TRUE(QDir::setCurrent(files.path({})));
    auto window = open();
    auto* display = control<QLineEdit>(window.get(), "FileDisplay");
    typePath(*window, QStringLiteral("typed.hex"));

    for (const bool pick : {false, true}) {
        SCOPED_TRACE(pick);
        // Runs inside the Browse click, once the file dialog is the active modal widget. It checks
        // the dialog's filter, folder and mode, then presses Open or Cancel.
        QTimer::singleShot(0, window.get(), [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->nameFilters(), QStringList{"Firmware Hex File (*.hex)"});
            EXPECT_EQ(dialog->directory().absolutePath(), QDir(files.path({})).absolutePath());
            EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            if (pick) dialog->selectFile(chosen);
            buttons->button(pick ? QDialogButtonBox::Open : QDialogButtonBox::Cancel)->click();
        });
        QTest::mouseClick(control<QPushButton>(window.get(), "FileOpenBtn"), Qt::LeftButton);
        // Cancel keeps the typed text, while Open replaces it with the chosen file's path.
        EXPECT_EQ(display->text(), pick ? chosen : QStringLiteral("typed.hex"));
    }
    QDir::setCurrent(previous);
    EXPECT_TRUE(messages.shown.empty());
}

// The name and generation checks as the window applies them, with a bootloader listening
// at every controller's address to see what is sent. (Every case of the checks themselves is
// in the rules' unit tests.)
TEST_F(FirmwareWindowTest, FileIsCheckedAgainstTheSelectedModelBeforeSending) {
    list(kMk2, u"Glintra 16 MkII");
    list(kFirstGeneration, u"Glintra 16");
    list(kOtherBrand, u"Tavrel 16");
    LoopbackBootloader mk2("127.0.0.5"), first("127.0.0.6"), other("127.0.0.7");
    // Every case sends the same 5000-byte hex file, so any difference in outcome comes from the
    // file name and the model alone.
    const QByteArray content = test::hexFile(5000);

    using Shown = RecordedMessages::Shown;
    const Shown notFirmware{MessageKind::Plain, kNotFirmware, false};
    const Shown warning{MessageKind::WarningAbortIgnore, kIncompatible, false};
    const Shown sent{MessageKind::Information, kUpdateSent, false};
    const struct {
        Ipv4 controller;
        const char* file;
        std::deque<MessageAnswer> answers;
        std::vector<Shown> expected;
    } cases[] = {
        {kMk2, "Glintra16_MkII.HEX", {}, {notFirmware}},
        {kMk2, "", {}, {notFirmware}},
        {kMk2, "Glintra16_Mk2_v2.hex", {}, {sent}},
        {kMk2, "Glintra16_v1.hex", {MessageAnswer::Abort}, {warning}},
        {kMk2, "Glintra16_v1.hex", {MessageAnswer::Ignore}, {warning, sent}},
        {kFirstGeneration, "Glintra16_MkII_v2.hex", {MessageAnswer::Ignore}, {warning, sent}},
        {kFirstGeneration, "Glintra16_v1.hex", {}, {sent}},
        {kOtherBrand, "Glintra16_MkII_v2.hex", {}, {sent}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dotted(c.controller) + " " + c.file);
        const QString path =
            *c.file ? files.write(QString::fromLatin1(c.file), content) : QString();
        select(c.controller);
        auto window = open();
        // Boxes are cleared after open, so each case is judged on its own; the queued answers are
        // given to the boxes in order.
        messages.shown.clear();
        messages.answers = c.answers;
        // Connections are summed over all three listeners, so a send to the wrong one still
        // counts; the target check below then names the listener that must have received it.
        const int connectionsBefore = mk2.connections + first.connections + other.connections;
        typePath(*window, path);
        clickUpdate(*window);

        EXPECT_EQ(messages.shown, c.expected);
        // A case counts as sent when its last expected box is "Update Sent". Then exactly one
        // connection is made, the window closes as Accepted, and the target receives the announce
        // line followed by the file's bytes unchanged.
        const bool wasSent = !c.expected.empty() && c.expected.back() == sent;
        EXPECT_EQ(mk2.connections + first.connections + other.connections,
                  connectionsBefore + (wasSent ? 1 : 0));
        EXPECT_EQ(window->isVisible(), !wasSent);
        if (wasSent) {
            EXPECT_EQ(window->result(), QDialog::Accepted);
            LoopbackBootloader& target = c.controller == kMk2               ? mk2
                                         : c.controller == kFirstGeneration ? first
                                                                            : other;
            EXPECT_TRUE(target.received == test::announceLine() + content);
        }
    }
}

// While the file goes out the window shows its status and progress and takes no request,
// and the program keeps handling datagrams (a poll reply arrives during the pause).
TEST_F(FirmwareWindowTest, TransferShowsProgressAndKeepsTheProgramRunning) {
    list(kMk2, u"Glintra 16 MkII");
    select(kMk2);
    LoopbackBootloader bootloader("127.0.0.5");
    // A 4 MiB file, so the transfer lasts long enough for the checks made at a received line.
    const QByteArray content = test::hexFile(4 << 20);
    const QString path = files.write(QStringLiteral("Glintra16_MkII.hex"), content);
    auto window = open();
    ShowCounter statusShows(window->lblStatus);
    int highestProgress = 0;
    QObject::connect(window->progressTransfer, &QProgressBar::valueChanged,
                     [&](int value) { highestProgress = std::max(highestProgress, value); });

    // Each flag starts opposite to the expected value, so a callback that never ran fails its
    // check.
    bool statusAtLine = false, progressAtLine = false, updateEnabledAtLine = true;
    // While a line is being received, samples the window's state and sends another poll reply, so
    // the main window must handle a datagram during the transfer.
    bootloader.onLine = [&] {
        statusAtLine = window->lblStatus->isVisible();
        progressAtLine = window->progressTransfer->isVisible();
        updateEnabledAtLine = window->Update->isEnabled();
        peer.sendTo("127.0.0.1", sim::pollReply(bootloaderAt({127, 0, 0, 9}, u"Glintra 4")));
    };
    std::size_t listedAtMessage = 0;
    // The controller count at the moment the final box shows; 2 means the reply sent mid-transfer
    // was handled before the box appeared.
    messages.onShow = [&] { listedAtMessage = mainWindow->PControllers().size(); };
    typePath(*window, path);
    clickUpdate(*window);

    EXPECT_EQ(
        messages.shown,
        (std::vector<RecordedMessages::Shown>{{MessageKind::Information, kUpdateSent, false}}));
    EXPECT_TRUE(statusAtLine);
    EXPECT_TRUE(progressAtLine);
    EXPECT_FALSE(updateEnabledAtLine);
    // The status label is shown once for the whole transfer, not once per piece.
    EXPECT_EQ(statusShows.shows, 1);
    // The progress bar reached its maximum at some point during the transfer.
    EXPECT_EQ(highestProgress, window->progressTransfer->maximum());
    EXPECT_EQ(listedAtMessage, 2u);
    EXPECT_TRUE(bootloader.received == test::announceLine() + content);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FirmwareWindowTest, FailedTransfersLeaveTheWindowOpenForAnotherTry) {
    list(kMk2, u"Glintra 16 MkII");
    select(kMk2);
    const QString file =
        files.write(QStringLiteral("Glintra16_MkII.hex"), test::hexFile(1 << 20));
    // The empty, missing, damaged, binary and truncated files all carry the selected model's name,
    // so only their content or absence makes them fail.
    const QString empty = files.write(QStringLiteral("Glintra16_MkII_empty.hex"), {});
    const QString missing = files.path(QStringLiteral("Glintra16_MkII_missing.hex"));
    QByteArray damaged = test::hexFile(200);
    // The third line's checksum, one off.
    const qsizetype thirdLineEnd = damaged.indexOf("\r\n", damaged.indexOf("\r\n", damaged.indexOf("\r\n") + 2) + 2);
    damaged[thirdLineEnd - 1] = damaged[thirdLineEnd - 1] == '0' ? '1' : '0';
    const QString badChecksum = files.write(QStringLiteral("Glintra16_MkII_bad.hex"), damaged);
    // The file starts with an ELF header instead of ':' and is followed by pattern bytes.
    const QString binary =
        files.write(QStringLiteral("Glintra16_MkII_binary.hex"),
                    QByteArray("\x7f" "ELF") + test::patternBytes(4096));
    const QByteArray whole = test::hexFile(4096);
    // Everything before the end-of-file record is kept, so every data record is whole but the end
    // record is missing.
    const QString truncated = files.write(QStringLiteral("Glintra16_MkII_truncated.hex"),
                                          whole.left(whole.lastIndexOf(":00000001FF")));
    // The reason is read from QFile's own error for the same path, so the expected text matches
    // the platform's wording.
    QFile absent(missing);
    const QString missingReason =
        absent.open(QIODevice::ReadOnly) ? QString() : absent.errorString();

    const struct {
        const char* what;
        std::optional<LoopbackBootloader::Options> bootloader;
        QString path;
        RecordedMessages::Shown expected;
        bool connects;
        QString detailStart;  // how the detail under the text begins
    } cases[] = {
        {"cut off midway",
         LoopbackBootloader::Options{.ending = Ending::ResetAfter, .cutAfter = 300000},
         file,
         {MessageKind::Error, kErrorSending, false},
         true,
         QStringLiteral("The controller reset the connection after ")},
        // An empty file is refused by the content check at once, before any connection.
        {"empty file",
         LoopbackBootloader::Options{},
         empty,
         {MessageKind::Error, kNotIntelHex.arg(empty), false},
         false,
         QStringLiteral("the file is empty")},
        {"a line with a bad checksum",
         LoopbackBootloader::Options{},
         badChecksum,
         {MessageKind::Error, kNotIntelHex.arg(badChecksum), false},
         false,
         QStringLiteral("line 3: the checksum is ")},
        {"a binary renamed .hex",
         LoopbackBootloader::Options{},
         binary,
         {MessageKind::Error, kNotIntelHex.arg(binary), false},
         false,
         QStringLiteral("line 1: the line does not begin with ':'")},
        {"cut short: no end record",
         LoopbackBootloader::Options{},
         truncated,
         {MessageKind::Error, kNotIntelHex.arg(truncated), false},
         false,
         QStringLiteral("the end-of-file record is missing")},
        {"nobody listening",
         std::nullopt,
         file,
         {MessageKind::Plain, kCannotConnect, false},
         false,
         QStringLiteral("The controller refused the connection: its bootloader is not running.")},
        {"file missing",
         LoopbackBootloader::Options{},
         missing,
         {MessageKind::Error,
          QStringLiteral("Cannot read the firmware file.\n\n%1\n\n%2").arg(missing, missingReason),
          false},
         false,
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<LoopbackBootloader> bootloader;
        // A case without options starts no listener, so the connection is refused.
        if (c.bootloader)
            bootloader = std::make_unique<LoopbackBootloader>("127.0.0.5", *c.bootloader);
        auto window = open();
        ShowCounter statusShows(window->lblStatus);
        messages.shown.clear();
        messages.details.clear();
        typePath(*window, c.path);
        clickUpdate(*window);

        // Each failure shows exactly one box. An empty detailStart requires an empty detail;
        // otherwise the detail must begin with it.
        EXPECT_EQ(messages.shown, std::vector<RecordedMessages::Shown>{c.expected});
        ASSERT_EQ(messages.details.size(), 1u);
        EXPECT_TRUE(c.detailStart.isEmpty() ? messages.details[0].isEmpty()
                                            : messages.details[0].startsWith(c.detailStart))
            << messages.details[0].toStdString();
        // After any failure the window stays open with its status hidden and both buttons enabled.
        // The status was shown once only when a connection was made.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(statusShows.shows, c.connects ? 1 : 0);
        EXPECT_FALSE(window->lblStatus->isVisible());
        EXPECT_TRUE(window->Update->isEnabled());
        EXPECT_TRUE(window->Cancel->isEnabled());
        // Without a listener there is nothing to count, so the connection checks are skipped.
        if (bootloader) {
            EXPECT_EQ(bootloader->connections, c.connects ? 1 : 0);
            if (!c.connects) {
                EXPECT_TRUE(bootloader->received.isEmpty());
            }
        }
    }
}

// The list changed under the open window: the selected index no longer names the controller
// the window was opened for, and nothing is sent to anyone.
TEST_F(FirmwareWindowTest, ControllerGoneFromTheListIsNotSentTo) {
    // Listeners at both addresses, so a send to either the old or the new controller would be
    // seen.
    LoopbackBootloader mk2("127.0.0.5"), first("127.0.0.6");
    const QString path = files.write(QStringLiteral("Glintra16_MkII.hex"), test::hexFile(100));
    for (const bool relisted : {false, true}) {
        SCOPED_TRACE(relisted);
        auto* adapters = control<QComboBox>(mainWindow.get(), "comboNetAdapter");
        // Each pass starts on the first adapter, the one list() sends the reply to by default.
        adapters->setCurrentIndex(0);
        list(kMk2, u"Glintra 16 MkII");
        select(kMk2);
        auto window = open();
        typePath(*window, path);
        // Another adapter: the list is cleared, and perhaps filled again with another
        // controller in the same place.
        adapters->setCurrentIndex(1);
        // Switching adapter empties the list before the next line runs.
        ASSERT_TRUE(mainWindow->PControllers().empty());
        // Another controller with the same model name is listed through the second adapter and
        // takes the index the old controller had.
        if (relisted) list(kFirstGeneration, u"Glintra 16 MkII", "127.0.0.3");
        messages.shown.clear();
        clickUpdate(*window);
        // In both cases the window refuses with the device-gone box and stays open.
        EXPECT_EQ(messages.shown,
                  (std::vector<RecordedMessages::Shown>{{MessageKind::Error, kDeviceGone, false}}));
        EXPECT_TRUE(window->isVisible());
    }
    // A short wait, so a late connection attempt would be counted before the final checks.
    QTest::qWait(50);
    EXPECT_EQ(mk2.connections, 0);
    EXPECT_EQ(first.connections, 0);
}

}  // namespace
}  // namespace glintra
