/*
 * Runs the unattended watch: it polls the fleet on a timer, gathers the replies in a short window,
 * and feeds them to FleetWatch. An optional live monitor feeds UniverseWatch once a second. every_
 * fires startPoll, which sends a burst of polls and arms window_; finishPoll then hands the
 * gathered replies to the fleet and forgets long-missing controllers. Every event passes through
 * record, which numbers it, writes it to the file and the log stream, and emits eventLogged.
 */
#include "watch/WatchService.h"

#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QTextStream>
#include <algorithm>

#include "link/ControllerSends.h"
#include "link/UdpEndpoint.h"
#include "link/live/LiveMonitor.h"
#include "link/map/SvgOutput.h"
#include "link/map/UniverseMapPicture.h"
#include "model/ControllerRules.h"
#include "model/NetworkAddress.h"
#include "protocol/Announcements.h"
#include "protocol/Inbound.h"
#include "protocol/PollReply.h"
#include "rules/fleet/PatchReport.h"

namespace glintra::watch {

namespace {

// Each poll goes out this many times within its window.
constexpr int kPollsPerWindow = 3;

std::int64_t now() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The window a poll's replies are gathered in: 40 % of the interval, 0.3 to 1 s. A controller is
// missing at the end of its second unanswered window, so the shorter the window, the sooner that
// is told after it went off (at most two intervals and a window).
int windowMs(int everySeconds) {
    // Polling every 5 s gives 2000 ms, which clamps to 1000. Polling every 1 s gives 400. A value
    // of 0 or less clamps up to 300.
    return std::clamp(everySeconds * 1000 * 4 / 10, 300, 1000);
}

}  // namespace

WatchService::WatchService(WatchSettings settings, QTextStream& log, QObject* parent)
    : WatchSource(parent),
      settings_(std::move(settings)),
      out_(log),
      fleet_(settings_.health),
      file_(settings_.stateDir) {
    // The endpoint is a child of this object, and each datagram it receives goes to
    // handleDatagram.
    endpoint_ = new UdpEndpoint([this](std::span<const uint8_t> datagram,
                                       const Ipv4& sender) { handleDatagram(datagram, sender); },
                                this);
    // every_ repeats while window_ fires once, so each tick opens one window and its timeout
    // closes it.
    every_.setInterval(settings_.everySeconds * 1000);
    connect(&every_, &QTimer::timeout, this, &WatchService::startPoll);
    window_.setSingleShot(true);
    connect(&window_, &QTimer::timeout, this, &WatchService::finishPoll);
}

WatchService::~WatchService() = default;

bool WatchService::start(QString& error) {
    // Each failure returns at once with the reason in `error`, and the poll timer is never
    // started.
    if (!endpoint_->bindTo(QHostAddress(settings_.adapter.address))) {
        error =
            QStringLiteral("cannot listen for controllers on %1").arg(settings_.adapter.address);
        return false;
    }
    if (!file_.open(error)) return false;
    // With no show universes, no live monitor or UniverseWatch is made and checkUniverses never
    // runs.
    if (!settings_.showUniverses.empty()) {
        monitor_ = new live::LiveMonitor(this);
        if (!monitor_->start(settings_.adapter, settings_.showUniverses, {})) {
            error = QStringLiteral("cannot watch the show's universes: %1").arg(monitor_->error());
            return false;
        }
        // A join problem is written to the log but does not stop the watch.
        if (!monitor_->joinProblem().isEmpty()) {
            out_ << "glintra: watch: " << monitor_->joinProblem() << Qt::endl;
        }
        universes_ = std::make_unique<UniverseWatch>(settings_.showUniverses);
        connect(&universeCheck_, &QTimer::timeout, this, &WatchService::checkUniverses);
        universeCheck_.start(1000);
    }
    every_.start();
    // The first poll goes out now rather than one interval later.
    startPoll();
    return true;
}

void WatchService::startPoll() {
    // A poll still gathering (a very short interval on a slow machine) is left to finish.
    if (polling_) return;
    polling_ = true;
    // Replies from the previous window are cleared before any new one can arrive.
    replies_.clear();
    sendPolls();
    const int window = windowMs(settings_.everySeconds);
    repeats_.clear();
    // The repeats go out at a third and at two thirds of the window; with a 1000 ms window that is
    // 333 and 666 ms after the first send. Clearing repeats_ above destroys the previous poll's
    // timers.
    for (int k = 1; k < kPollsPerWindow; ++k) {
        auto repeat = std::make_unique<QTimer>();
        repeat->setSingleShot(true);
        connect(repeat.get(), &QTimer::timeout, this, &WatchService::sendPolls);
        repeat->start(window * k / kPollsPerWindow);
        repeats_.push_back(std::move(repeat));
    }
    window_.start(window);
}

void WatchService::sendPolls() {
    sendPollRequest(*endpoint_, kBroadcastAddress);
    // The broadcast always goes out, and each configured address then gets its own request.
    for (const QString& address : settings_.pollAddresses) sendPollRequest(*endpoint_, address);
}

void WatchService::finishPoll() {
    // Clearing polling_ first makes handleDatagram ignore late replies from here on.
    polling_ = false;
    ++polls_;
    const std::int64_t at = now();
    record(fleet_.afterPoll(replies_, at));
    // Forgetting uses the same timestamp as afterPoll, and each forgotten MAC is signalled before
    // polled.
    for (const std::string& mac : fleet_.forget(at, kForgetAfterMs)) {
        emit forgotten(QString::fromStdString(mac));
    }
    emit polled();
}

void WatchService::handleDatagram(std::span<const uint8_t> datagram, const Ipv4& sender) {
    const Inbound inbound = readInbound(datagram);
    // Datagrams that do not name their own sender are dropped before any decoding.
    if (!namesItsOwnSender(inbound, sender)) return;
    switch (inbound.route) {
        case Route::PollReplyCurrent:
            // Poll replies count only while a window is open, and undecodable ones are dropped. A
            // MAC that answers more than one of the repeated polls is added each time, and
            // FleetWatch keeps its last reply.
            if (polling_) {
                if (auto r = decodePollReply(datagram)) replies_.push_back(std::move(*r));
            }
            return;
        case Route::PollReplyLegacy:
            if (polling_) {
                if (auto r = decodePollReplyLegacy(datagram)) replies_.push_back(std::move(*r));
            }
            return;
        case Route::Diagnostic:
            // Diagnostics are taken at any time, not only during a poll.
            if (const auto d = decodeDiagnosticMessage(datagram)) {
                record(
                    fleet_.diagnostic(d->mac, sender, d->nickname, d->severity, d->message, now()));
            }
            return;
        default:
            return;
    }
}

void WatchService::record(std::vector<WatchEvent> events) {
    for (WatchEvent& e : events) {
        // append returns the stored copy with its sequence number, which the file, log line and
        // signal all use. The file's result is ignored, so a failed write stops neither the log
        // line nor the signal.
        const WatchEvent& logged = log_.append(std::move(e));
        file_.append(logged);
        // A controller's event names its MAC; a universe's names none.
        out_ << "glintra: watch: " << QString::fromStdString(kindName(logged.kind));
        if (!logged.mac.empty()) out_ << ' ' << QString::fromStdString(logged.mac);
        out_ << ": " << QString::fromStdString(logged.text) << Qt::endl;
        emit eventLogged(logged);
    }
}

void WatchService::checkUniverses() {
    const std::vector<live::UniverseState> states = monitor_->universes();
    // The monitor's own clock decides silence; wall time only stamps the events.
    record(universes_->check(states, monitor_->nowMs(), now()));
}

void WatchService::logEvent(WatchEvent event) {
    // Any time set by the caller is replaced with the current wall time.
    event.timeMs = now();
    record({std::move(event)});
}

QString WatchService::identify(const MacAddress& mac, bool on) {
    // An unknown or missing controller gets a message in words and nothing is sent.
    const ControllerStatus* status = fleet_.find(mac);
    if (!status) {
        return QStringLiteral("no controller %1 is known")
            .arg(QString::fromStdString(macColonText(mac)));
    }
    if (status->missing) {
        return QStringLiteral("%1 is missing").arg(QString::fromStdString(status->mac));
    }
    // No reply tells whether the indicator changed, so the message goes twice.
    SendOutcome sent = sendIdentify(*endpoint_, status->record, on, 0);
    // The second send goes only if the first did; an empty return means both sends went out.
    if (sent == SendOutcome::Sent) sent = sendIdentify(*endpoint_, status->record, on, 0);
    if (sent != SendOutcome::Sent) {
        return QStringLiteral("the identify message to %1 could not be sent")
            .arg(QString::fromStdString(addressText(status->record.CurrentIP)));
    }
    return {};
}

QByteArray WatchService::universeMapSvg() const {
    std::vector<TGlintraCtrl> records;
    for (const ControllerStatus& s : fleet_.controllers()) {
        // Missing controllers are left out of the map.
        if (!s.missing) records.push_back(s.record);
    }
    const fleet::PatchReport report = fleet::patchReport(records, std::nullopt);
    map::UniverseMapPicture picture;
    picture.setPatch(report.controllers, report.rows, report.conflicts.conflicts);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        map::SvgOutput svg(&buffer, picture.size(), QStringLiteral("Universe map"));
        // Without a device the result is an empty QByteArray.
        if (!svg.device()) return {};
        QPainter painter;
        if (painter.begin(svg.device())) {
            picture.paint(painter);
            painter.end();
        }
    }
    return bytes;
}

}  // namespace glintra::watch
