#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace glintra::test {

// A controller's bootloader on the loopback interface of the test's private network: it
// listens on TCP port 49150 of one address and takes firmware transfers, ending each as the
// test asks. Plain sockets, so that it can end a connection in ways a controller might (a
// reset at a chosen byte, or never closing at all).
class LoopbackBootloader : public QObject {
    Q_OBJECT
  public:
    enum class Ending {
        CloseAtEnd,   // reads the stream to its end, then closes in order
        ResetAfter,   // resets once `cutAfter` bytes of the file (after the line) have arrived
        KeepOpen,     // reads the stream to its end and keeps the connection open
        NeverRead,    // accepts the connection and reads nothing
        NeverAccept,  // listens but never accepts: once its queue is full, connections hang
    };
    // How the sender's stream ended, as this side saw it.
    enum class SenderEnd { Open, Closed, Reset };

    struct Options {
        Ending ending = Ending::CloseAtEnd;
        qint64 cutAfter = 0;
        int receiveBuffer = 0;  // SO_RCVBUF of accepted connections; 0: the system's
    };

    explicit LoopbackBootloader(const char* address);
    LoopbackBootloader(const char* address, Options options);
    ~LoopbackBootloader() override;

    bool listening() const { return listenFd_ >= 0; }

    // What the last connection delivered, and how its sender ended it.
    QByteArray received;
    SenderEnd senderEnd = SenderEnd::Open;
    int connections = 0;
    // When the first byte after the announcement line arrived on the last connection.
    std::optional<std::chrono::steady_clock::time_point> fileStartedAt;
    // Called once per connection when the announcement line is complete.
    std::function<void()> onLine;

  private:
    void accept();
    void read();
    void closeConnection(bool reset);

    Options options_;
    int listenFd_ = -1;
    int connectionFd_ = -1;
    bool lineSeen_ = false;
    std::unique_ptr<QSocketNotifier> acceptNotifier_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::vector<int> kept_;  // connections ended by the sender but kept open on this side
};

}  // namespace glintra::test
