#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace glintra::firmware {

enum class TransferResult {
    Sent,           // the whole file went through and the controller took it (see run)
    CannotConnect,  // no connection within the connect limit
    Failed,         // the connection broke, was cut off or stalled, or the file was empty
    Interrupted,    // the program is ending: the event loop was told to quit
};

// Why a transfer did not go through, in the terms a technician can act on.
struct TransferFailure {
    enum class Cause {
        None,
        Refused,           // nothing listens at the controller: not in its bootloader
        NoAnswer,          // the connection was never answered within the connect limit
        ClosedBeforeFile,  // the controller ended the connection before the file began
        Reset,             // the controller reset the connection during the file
        Stalled,           // the controller stopped taking bytes for the stall limit
        Unconfirmed,       // the file went out, but the controller never confirmed all of it
        EmptyFile,         // there was nothing to send
    };
    Cause cause = Cause::None;
    qint64 sent = 0;      // bytes of the file handed to the connection
    qint64 fileSize = 0;  // bytes in the file
    int limitMs = 0;      // the limit that ran out, for NoAnswer, Stalled and Unconfirmed
};

// One or two sentences for a message box's detail or an error line; empty for None.
QString failureDetail(const TransferFailure& failure);

// Times that bound each step, so that a controller that is absent or stops answering never
// holds the window for long.
struct TransferLimits {
    int connectMs = 5000;  // an absent controller: give up after this
    int pauseMs = 2000;    // between the announcement line and the file, for the bootloader
    int stallMs = 30000;   // the controller took no byte for this long: it has stopped
    int closeMs = 5000;    // for the controller's answer once the file is through
};

// One firmware transfer over TCP: connect, the announcement line, a pause, the file byte for
// byte, then a clean close. Every wait runs a local event loop, so the windows repaint and
// datagrams are handled while a transfer runs.
class FirmwareTransfer : public QObject {
    Q_OBJECT
  public:
    explicit FirmwareTransfer(TransferLimits limits = {}, QObject* parent = nullptr);

    // Sends `content`, a firmware file as read and checked beforehand (loadFirmwareFile), to
    // `host`:`port`, exactly these bytes, and says how it ended.
    //
    // Sent means: every byte of a non-empty file was handed to the connection, the sending
    // side was closed (which tells the controller the file is complete), and then either the
    // controller closed its side in order with every byte acknowledged, or, should it neither
    // close nor reset within the close limit, its TCP had acknowledged every byte. A reset,
    // an error, or bytes left unacknowledged make it Failed. Any failure after connecting
    // resets the connection, so the controller never takes a partial file for a whole one.
    TransferResult run(const QHostAddress& host, quint16 port, const QByteArray& content);

    // Why the transfer failed, after CannotConnect or Failed.
    const TransferFailure& failure() const { return failure_; }

  signals:
    // The connection is made: the transfer has begun.
    void connected();
    // File bytes handed to the connection so far, of `fileSize`.
    void progress(qint64 sent, qint64 fileSize);

  private:
    TransferResult sendFile(QTcpSocket& socket, const QByteArray& content);
    TransferResult finish(QTcpSocket& socket);
    TransferResult awaitPeerClose(int fd);
    TransferResult fail(TransferFailure::Cause cause, int limitMs = 0);

    TransferLimits limits_;
    TransferFailure failure_;
    qint64 fileSize_ = 0;
    qint64 handedOver_ = 0;  // bytes the socket has passed on, the announcement line included
};

}  // namespace glintra::firmware
