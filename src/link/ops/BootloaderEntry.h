#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "link/ControllerSends.h"
#include "link/ops/ControllerTimings.h"
#include "model/GlintraCtrl.h"

namespace glintra {
class ControllerChannel;
}  // namespace glintra

namespace glintra::ops {

// Puts one controller into its bootloader and makes sure it is there: sends the bootloader
// request of the controller's generation, waits at least kBootloaderStartMs, polls, and finds
// the controller again by its MAC address, answering as its bootloader. A controller already
// in its bootloader is taken as it is, with nothing sent. Only a controller found this way is
// sent firmware: the file goes to the controller the user chose, at the address it answers
// from now, and never to a controller that did not switch.
class BootloaderEntry : public QObject {
    Q_OBJECT
  public:
    enum class Outcome {
        Entered,         // in its bootloader: `record` is its reply from there
        RequestNotSent,  // the request could not be sent (or has no layout for its version)
        DidNotSwitch,    // it answers, but still runs its firmware
        NoAnswer,        // it did not answer the poll after the request
        Interrupted,     // the program is ending (cancel())
    };
    struct Result {
        Outcome outcome = Outcome::NoAnswer;
        TGlintraCtrl record;                         // the controller as last heard of
        SendOutcome request = SendOutcome::NotSent;  // what became of the request
        QString message;  // for the user, naming the controller; empty after Entered
    };

    // How often the entry asks. By default once each, as the firmware window does; on a
    // network that may lose datagrams a poll without an answer is repeated, and a controller
    // that still answers from its firmware with the same MAC address is asked again.
    struct Retries {
        int requests = 1;
        int polls = 1;
    };

    explicit BootloaderEntry(ControllerChannel& channel, QObject* parent = nullptr);

    void setRetries(Retries retries) { retries_ = retries; }
    ~BootloaderEntry() override;

    // Starts the entry; finished() reports how it ended, from the event loop (never from
    // within start()).
    void start(const TGlintraCtrl& record);
    // Starts the entry and runs the event loop until it ended; user input waits meanwhile.
    Result run(const TGlintraCtrl& record);

    // Ends an entry under way as Interrupted.
    void cancel();
    bool running() const { return running_; }

  signals:
    void finished(const glintra::ops::BootloaderEntry::Result& result);

  private:
    // Sends the request and waits for the restart; false when the request did not go out.
    bool request();
    void waitOver();
    void poll();
    void heard(const TGlintraCtrl& record);
    void finish(Outcome outcome, const QString& message = {});

    ControllerChannel& channel_;
    TGlintraCtrl target_;
    bool running_ = false;
    bool watching_ = false;
    bool waiting_ = false;   // the restart's wait is not over
    bool polled_ = false;    // the poll after the wait went out
    bool switched_ = false;  // it answered from its bootloader since the request
    QTimer timer_;
    Result result_;
    Retries retries_;
    int requests_ = 0;  // requests sent in this entry
    int polls_ = 0;     // polls after them
};

}  // namespace glintra::ops
