#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QWidget>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "model/ControllerRules.h"
#include "protocol/Announcements.h"
#include "protocol/Header.h"
#include "protocol/PollReply.h"
#include "ui/MessageBoxes.h"

// Lets failing expectations print Qt texts.
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << text.toStdString();
}
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '[' << texts.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString()
        << ']';
}

namespace glintra::test {

// Points the user's configuration directory at a scratch folder for the rest of the test
// program, so the remembered controllers and settings a test makes never reach the real one.
inline void useScratchConfigHome() {
    static QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.path()));
}

// Finds a control by its name, failing the test when the window lacks it.
template <typename T>
T* control(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no control named " << name;
    return found;
}

// Stands in for the user at every message box: records what was shown, answers from a queue
// (OK when the queue is empty).
class ScriptedMessageBoxes {
  public:
    struct Shown {
        MessageKind kind;
        QString text;
        QString detail = {};
    };

    ScriptedMessageBoxes() {
        MessageBoxes::setDetailedHandler(
            [this](MessageKind kind, const QString& text, const QString& detail) {
                shown.push_back({kind, text, detail});
                if (answers.empty()) return MessageAnswer::Ok;
                const auto answer = answers.front();
                answers.pop_front();
                return answer;
            });
    }
    ~ScriptedMessageBoxes() { MessageBoxes::setHandler({}); }

    std::vector<Shown> shown;
    std::deque<MessageAnswer> answers;
};

// Controllers' side of the wire on the loopback interface of the test's private network. As a
// controller does, a poll reply or test announce goes out from the address it names (which
// must be one of the loopback network's, 127.0.0.0/8); anything else from `address`.
class PeerSocket {
  public:
    explicit PeerSocket(const char* address = "127.0.0.2") : own_(QString::fromLatin1(address)) {
        socketFor(own_);
    }
    void sendTo(const char* address, const std::vector<uint8_t>& datagram) {
        const auto named = namedSender(datagram);
        const QHostAddress from =
            named ? QHostAddress(QString::fromStdString(addressText(*named))) : own_;
        socketFor(from).writeDatagram(reinterpret_cast<const char*>(datagram.data()),
                                      static_cast<qint64>(datagram.size()),
                                      QHostAddress(QString::fromLatin1(address)), kPort);
    }

  private:
    static std::optional<Ipv4> namedSender(const std::vector<uint8_t>& datagram) {
        if (const auto announce = decodeTestAnnounce(datagram)) return announce->sender;
        return pollReplyAddress(datagram);
    }
    QUdpSocket& socketFor(const QHostAddress& from) {
        auto& socket = sockets_[from.toString()];
        if (!socket) {
            socket = std::make_unique<QUdpSocket>();
            EXPECT_TRUE(socket->bind(from, 0)) << "cannot send from " << from.toString();
        }
        return *socket;
    }

    QHostAddress own_;
    std::map<QString, std::unique_ptr<QUdpSocket>> sockets_;
};

// Lets the event loop run until `done` holds (or five seconds pass).
template <typename Predicate>
bool waitFor(Predicate done) {
    return QTest::qWaitFor(done, 5000);
}

}  // namespace glintra::test
