#pragma once

#include <QString>
#include <QTextStream>
#include <optional>

#include "cli/Arguments.h"
#include "link/Adapters.h"
#include "link/PollCollector.h"
#include "link/ops/ConfirmedSends.h"

namespace glintra::cli {

enum ExitCode { kSuccess = 0, kFailed = 1, kUsage = 2 };

// What every command that talks to controllers shares: the chosen adapter, the bound
// endpoint, polling, finding the TARGET, and the two output streams.
class Session {
  public:
    Session(const Invocation& invocation, QTextStream& out, QTextStream& err,
            AdapterSource adapters = platformAdapters);

    // Chooses the adapter and binds to it; an exit code when that failed.
    std::optional<ExitCode> open();

    // Gives port 49150 back once the controllers are found, for a command that then runs long
    // without it (light, listen): the window and other commands can search meanwhile.
    void releasePort();

    // Polls and keeps the replies; an exit code when the poll could not be sent.
    std::optional<ExitCode> pollAll();
    // Polls and keeps the replies, also polling by unicast each of `targets` that is an
    // address; an exit code when the poll could not be sent.
    std::optional<ExitCode> pollFor(const std::vector<QString>& targets);
    // Polls and finds the one controller TARGET names (stopping early for a MAC, polling an
    // address by unicast too); writes why and returns nothing when none or several answer to it.
    std::optional<TGlintraCtrl> resolve(const QString& target);
    // Finds TARGET among the replies of the last poll, writing why not when none or several
    // answer to it.
    std::optional<std::size_t> match(const QString& target);
    // Polls again for the controller with this MAC, wherever it answers from now.
    std::optional<TGlintraCtrl> findAgain(const MacAddress& mac);
    // The same, as the index of its reply.
    std::optional<std::size_t> findAgainIndex(const MacAddress& mac);

    // How hard each controller is tried after a message (the retry budget, each poll
    // waiting a third of --timeout, at least 100 ms).
    ops::RetryBudget retryBudget() const;
    // --parallel: how many controllers are configured at a time; an exit code when it is not
    // 1 to 32.
    std::optional<ExitCode> readParallel();
    int parallel() const { return parallel_; }
    // Sends the configuration message of the record's generation; empty when it went out.
    QString sendConfiguration(const TGlintraCtrl& record);

    const std::vector<TGlintraCtrl>& replies() const { return collector_.replies(); }
    std::size_t replyLength(std::size_t index) const { return collector_.replyLengths()[index]; }
    UdpEndpoint& endpoint() { return collector_.endpoint(); }
    // The endpoint and its poll replies, for the operations (link/ops) a command runs.
    ControllerChannel& channel() { return collector_; }
    int timeoutMs() const { return timeoutMs_; }
    // The adapter open() chose.
    const AdapterEntry& adapter() const { return chosenAdapter_; }

    // A question is asked only when the input is a terminal; scripts are never held up.
    bool canAsk() const;
    bool askYes(const QString& question);

    QTextStream& out() { return out_; }
    QTextStream& err() { return err_; }
    // "glintra: MESSAGE" on stderr; returns kFailed.
    ExitCode fail(const QString& message);
    ExitCode usage(const QString& message);

  private:
    const Invocation& invocation_;
    QTextStream& out_;
    QTextStream& err_;
    AdapterSource adapters_;
    PollCollector collector_;
    int timeoutMs_ = 1000;
    int parallel_ = ops::kDefaultAtATime;
    AdapterEntry chosenAdapter_;
};

// Runs the event loop for `ms` milliseconds, so datagrams are handled meanwhile.
void pause(int ms);

}  // namespace glintra::cli
