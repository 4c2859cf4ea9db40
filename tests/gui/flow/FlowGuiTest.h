#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QUdpSocket>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "EditorGuiTest.h"
#include "app/ProgramWindows.h"
#include "model/ControllerRules.h"
#include "protocol/Header.h"
#include "sim/ReplyWriters.h"

namespace glintra::test {

using Bytes = std::vector<uint8_t>;

inline uint16_t opcodeOf(const Bytes& datagram) {
    return datagram.size() >= kHeaderLength ? static_cast<uint16_t>(datagram[9] << 8 | datagram[10])
                                            : 0xFFFF;
}

// A controller's side of the wire: port 49150 of an address of the loopback interface
// ("255.255.255.255" for what is broadcast), keeping every datagram that arrives there.
class ControllerSocket : public QObject {
  public:
    explicit ControllerSocket(const char* address) {
        EXPECT_TRUE(socket_.bind(QHostAddress(QString::fromLatin1(address)), kPort,
                                 QAbstractSocket::DontShareAddress))
            << "cannot bind " << address;
        connect(&socket_, &QUdpSocket::readyRead, this, [this] {
            while (socket_.hasPendingDatagrams()) {
                const QByteArray data = socket_.receiveDatagram().data();
                received.emplace_back(data.begin(), data.end());
                if (onDatagram) onDatagram(received.back());
            }
        });
    }

    std::vector<Bytes> withOpcode(uint16_t opcode) const {
        std::vector<Bytes> found;
        for (const Bytes& d : received) {
            if (opcodeOf(d) == opcode) found.push_back(d);
        }
        return found;
    }

    std::vector<Bytes> received;
    // Runs as each datagram arrives, while the program waits or shows a window.
    std::function<void(const Bytes&)> onDatagram;

  private:
    QUdpSocket socket_;
};

// Stands in for the user at the program's modal windows: a window that opens runs the next
// script queued for it; a window that opens with no script waiting for it is noted and closed,
// so that a test never hangs on a window that should not have opened.
class ModalUser {
  public:
    ModalUser() { lookSoon(); }
    ~ModalUser() { *alive_ = false; }

    void expect(QDialog* dialog, std::function<void()> script) {
        scripts_.push_back({dialog, {}, std::move(script), {}});
    }
    // For a window the program creates when it opens it (a file dialog): found by its name.
    void expectNamed(const QString& objectName, std::function<void(QDialog*)> script) {
        scripts_.push_back({nullptr, objectName, {}, std::move(script)});
    }
    bool allScriptsRan() const { return scripts_.empty(); }

    std::vector<QString> opened;      // objectName of every modal window that opened, in order
    std::vector<QString> unexpected;  // those that opened with no script waiting

  private:
    void lookSoon() {
        auto alive = alive_;
        QTimer::singleShot(10, [this, alive] {
            if (*alive) look();
        });
    }

    void look() {
        // Scheduled first: a script that opens another window waits in that window's loop.
        lookSoon();
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        for (const auto& w : handled_) {
            if (w == dialog) return;
        }
        // Until it closes: a window can open again soon after, before the next look.
        handled_.emplace_back(dialog);
        QObject::connect(
            dialog, &QDialog::finished, dialog,
            [this, dialog] { std::erase(handled_, QPointer<QWidget>(dialog)); },
            Qt::SingleShotConnection);
        opened.push_back(dialog->objectName());
        if (!scripts_.empty() && scripts_.front().matches(dialog)) {
            Script script = std::move(scripts_.front());
            scripts_.pop_front();
            activate(dialog);
            if (script.run) script.run();
            if (script.runOn) script.runOn(dialog);
        } else {
            unexpected.push_back(dialog->objectName());
            dialog->reject();
        }
    }

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    struct Script {
        QDialog* dialog;
        QString name;
        std::function<void()> run;
        std::function<void(QDialog*)> runOn;
        bool matches(const QDialog* d) const {
            return dialog ? dialog == d : d->objectName() == name;
        }
    };
    std::deque<Script> scripts_;
    std::vector<QPointer<QWidget>> handled_;
};

// Answers a file dialog of the program as the user would: the whole path typed into the file
// name box, then Enter.
inline std::function<void(QDialog*)> chooseFile(const QString& path) {
    return [path](QDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

// A current controller of version 8 on the loopback network (127.0.0.0/8, the test adapter's
// network), four RGB outputs of 170 pixels laid end to end from universe 1, two chips.
inline TGlintraCtrl controllerAt(uint8_t last) {
    TGlintraCtrl c = currentController(4, {kWs2811, kApa102});
    c.CurrentIP = {127, 0, 0, last};
    c.CurrentSM = {255, 0, 0, 0};
    c.MAC = {0x02, 0x47, 0x4c, 0x00, 0x00, last};
    c.ModelName = u"Glintra 16 MkII";
    c.Firmware = u"V3.2.1";
    c.MinHelmsaryVer = {2, 3, 0};
    c.DriverNameLength = 8;
    c.DMXOutputs = 2;
    c.DmxArtNetCapable = true;
    c.DmxOutUniv = {5, 6, 0, 0};
    c.DmxOutOn = {1, 0, 0, 0};
    for (std::size_t i = 0; i < kMaxOutputs; ++i) c.AdvUniv[i] = static_cast<uint16_t>(i + 1);
    const std::u16string nickname = u"Stage";
    std::copy(nickname.begin(), nickname.end(), c.Nickname.begin());
    return c;
}

// A legacy controller on the loopback network: a "Glintra 16" with firmware V1.4.11 and
// hardware revision 5, four outputs of 50 pixels from universe 1 and twelve more of none,
// chip "WS2811/12", a 388-byte reply. `modelText` is the model text of its reply.
inline sim::SimController legacyAt(uint8_t last, const char* modelText = "Glintra 16",
                                   const char16_t* firmware = u"V1.4.11") {
    sim::SimController c;
    TGlintraCtrl& r = c.rec;
    r.QuorvaneProtVer = 3;
    r.CurrentIP = {127, 0, 0, last};
    r.CurrentSM = {255, 0, 0, 0};
    r.StaticIP = {192, 168, 1, last};
    r.SM = {255, 255, 255, 0};
    r.MAC = {0x02, 0x47, 0x4c, 0x00, 0x01, last};
    r.Firmware = firmware;
    r.MinHelmsaryVer = {1, 0, 0};
    r.HwRev = 5;
    r.Protocol = 0;
    r.DmxMix = 3;
    r.MixMode = 1;
    r.DmxStart = 0x1234;
    r.SacnUniv = 1;
    r.SacnChan = 1;
    r.DriverChip = 4;
    r.Gamma = {22, 22, 22, 0};
    r.Voltage = {121, 119, 0xFFFF, 0xFFFF};
    r.FanTemp = 40;
    r.DmxOutOn = {1, 0, 1, 0};
    r.DmxOutUniv = {20, 21, 22, 23};
    r.ProtocolSpeed = 1;
    for (std::size_t i = 0; i < 16; ++i) {
        r.NumNodes[i] = i < 4 ? 50 : 0;
        r.AdvUniv[i] = 1;
        r.AdvChan[i] = static_cast<uint16_t>(1 + 150 * (i < 4 ? i : 0));
        r.Grouping[i] = 1;
        r.Brightness[i] = 100;
        r.AdvRgbOrder[i] = static_cast<uint8_t>(i % 6);
    }
    const std::u16string nickname = u"Old Hall";
    std::copy(nickname.begin(), nickname.end(), r.Nickname.begin());
    c.legacyModelText = modelText;
    c.legacyReplyLength = sim::kLegacyReplyFull;
    return c;
}

inline const AdapterEntry kLoopbackAdapter{QStringLiteral("127.0.0.1"),
                                           QStringLiteral("255.0.0.0")};

// The program's windows with the loopback interface as their only adapter, the main window
// shown.
class FlowTest : public ::testing::Test {
  public:
    void start(std::vector<AdapterEntry> adapters = {kLoopbackAdapter}) {
        MainWindowSettings settings;
        settings.brand = 1;
        settings.devBuild = true;
        settings.adapters = [adapters] { return adapters; };
        // The windows of an earlier start give up the port first.
        windows_.reset();
        windows_ = std::make_unique<ProgramWindows>(std::move(settings));
        windows_->Form1.show();
    }

    TForm1& form() { return windows_->Form1; }
    TGlintraConfig& config() { return windows_->GlintraConfig; }
    TGlintraAdv& advanced() { return windows_->GlintraAdv; }
    TGlintraAdvRGB& advancedRgb() { return windows_->GlintraAdvRGB; }
    TTCPFirmware* firmwareWindow() { return &windows_->TCPFirmware; }

    // Lists a controller as its poll reply does; returns the record as listed.
    TGlintraCtrl list(const TGlintraCtrl& record) {
        sim::SimController c;
        c.rec = record;
        peer_.sendTo("127.0.0.1", sim::pollReply(c));
        EXPECT_TRUE(waitFor([&] { return indexOf(record.CurrentIP) >= 0; }))
            << "not listed: " << addressText(record.CurrentIP);
        const TGlintraCtrl* listed = form().controller(indexOf(record.CurrentIP));
        return listed ? *listed : TGlintraCtrl{};
    }

    // Lists a legacy controller as its poll reply does; returns the record as listed.
    TGlintraCtrl list(const sim::SimController& legacy) {
        peer_.sendTo("127.0.0.1", sim::pollReply(legacy));
        EXPECT_TRUE(waitFor([&] { return indexOf(legacy.rec.CurrentIP) >= 0; }))
            << "not listed: " << addressText(legacy.rec.CurrentIP);
        const TGlintraCtrl* listed = form().controller(indexOf(legacy.rec.CurrentIP));
        return listed ? *listed : TGlintraCtrl{};
    }

    // Sends the poll reply the controller gives once it has restarted into its bootloader.
    void replyFromBootloader(sim::SimController c) {
        c.rec.Firmware = u"Bootloader";
        peer_.sendTo("127.0.0.1", sim::pollReply(c));
    }

    // The controller reports the test it runs, as in `record`.
    void announce(const TGlintraCtrl& record) {
        sim::SimController c;
        c.rec = record;
        peer_.sendTo("127.0.0.1", sim::testAnnounce(c));
    }

    int32_t indexOf(const Ipv4& ip) {
        const auto& records = form().PControllers();
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].CurrentIP == ip) return static_cast<int32_t>(i);
        }
        return -1;
    }

    // Double-clicks the controller's row; returns when the flow is over.
    void doubleClick(const Ipv4& ip) {
        auto* grid = control<QTableView>(&form(), "Network_Grid");
        const QString address = QString::fromStdString(addressText(ip));
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (grid->model()->index(row, 2).data().toString() != address) continue;
            const QRect rect = grid->visualRect(grid->model()->index(row, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
        ADD_FAILURE() << "no row for " << address.toStdString();
    }

    // Shows the configuration dialog's tab that holds `widget`, as a user would.
    void showTabOf(QWidget* widget) {
        QTabWidget* tabs = config().TabControl1;
        for (int t = 0; t < tabs->count(); ++t) {
            if (tabs->widget(t)->isAncestorOf(widget)) tabs->setCurrentIndex(t);
        }
    }

    // What the program has sent to the controller since the last look: the test sends a marker
    // of its own and waits for it, and datagrams on the loopback interface arrive in the order
    // they were sent.
    std::vector<Bytes> takeSent(ControllerSocket& controller, const Ipv4& ip) {
        const Bytes marker = {'m', 'a', 'r', 'k', 'e', 'r'};
        peer_.sendTo(addressText(ip).c_str(), marker);
        EXPECT_TRUE(waitFor(
            [&] { return !controller.received.empty() && controller.received.back() == marker; }));
        std::vector<Bytes> sent = std::move(controller.received);
        controller.received.clear();
        std::erase(sent, marker);
        return sent;
    }

    QStringList shownTexts() const {
        QStringList texts;
        for (const auto& s : messages.shown) texts << s.text;
        return texts;
    }

    ScriptedMessageBoxes messages;
    ModalUser user;

  private:
    std::unique_ptr<ProgramWindows> windows_;
    PeerSocket peer_;
};

}  // namespace glintra::test
