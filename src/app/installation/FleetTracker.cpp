#include "app/installation/FleetTracker.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <span>

#include "app/installation/FreedMemory.h"
#include "link/ControllerLink.h"
#include "link/ExtraPollAddresses.h"
#include "model/ControllerRules.h"
#include "ui/MessageBoxes.h"

namespace glintra::installation {

namespace {

// Told once the main window is up.
void tellLater(QWidget* owner, const QString& text) {
    QTimer::singleShot(0, owner, [owner = QPointer<QWidget>(owner), text] {
        if (owner) MessageBoxes::show(owner->window(), MessageKind::Information, text);
    });
}

}  // namespace

FleetTracker::FleetTracker(ControllerLink& link, CurrentAdapter adapter, QString storePath,
                           QWidget* owner)
    : QObject(owner),
      link_(link),
      adapter_(std::move(adapter)),
      // Once a search's controllers are written, what they and the file's text took for a
      // while goes back to the system.
      store_(std::move(storePath), releaseFreedMemory) {
    burstTimer_ = new QTimer(this);
    burstTimer_->setSingleShot(true);
    burstTimer_->setInterval(0);
    connect(burstTimer_, &QTimer::timeout, this, &FleetTracker::burstListed);
    saveTimer_ = new QTimer(this);
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(kSaveDelayMs);
    connect(saveTimer_, &QTimer::timeout, this, &FleetTracker::saveRemembered);

    if (!store_.load(QDateTime::currentDateTimeUtc())) {
        storeProblem_ = store_.lastError();
        tellLater(owner, storeProblem_);
    }
    QString pollProblem;
    link_.setExtraPollAddresses(loadPollAddresses(&pollProblem));
    if (!pollProblem.isEmpty()) tellLater(owner, pollProblem);

    connect(&link_, &ControllerLink::controllerListed, burstTimer_, qOverload<>(&QTimer::start));
    connect(&link_, &ControllerLink::listCleared, this, &FleetTracker::listCleared);
}

FleetTracker::~FleetTracker() {
    if (saveTimer_->isActive()) store_.save();
}

QString FleetTracker::networkKey() const {
    const auto adapter = adapter_ ? adapter_() : std::nullopt;
    if (!adapter) return {};
    return fleet::RememberedControllerStore::networkKey(adapter->address, adapter->mask);
}

bool FleetTracker::searchedNetworkIsCurrent() const {
    const QString network = networkKey();
    return !network.isEmpty() && network == searchedNetwork_;
}

void FleetTracker::searchStarted() {
    searchedNetwork_ = networkKey();
    burstTimer_->start();
}

void FleetTracker::burstListed() {
    rememberNewlyFound();
    emit changed();
}

void FleetTracker::listCleared() {
    rememberedCount_ = 0;
    burstTimer_->start();
}

void FleetTracker::rememberNewlyFound() {
    const QString network = networkKey();
    const std::vector<TGlintraCtrl>& found = link_.table().controllers();
    if (network.isEmpty() || network != searchedNetwork_ || rememberedCount_ >= found.size()) {
        return;
    }
    // Records are only ever appended until the list is cleared, so the ones past the count
    // are those listed since the last time.
    store_.remember(network, std::span(found).subspan(rememberedCount_),
                    QDateTime::currentDateTimeUtc());
    rememberedCount_ = found.size();
    // Written once the burst of replies is over rather than once per burst.
    saveTimer_->start();
}

void FleetTracker::saveRemembered() {
    saveTimer_->stop();
    // Written on another thread: ten thousand controllers take a tenth of a second to write,
    // which the window would otherwise spend unresponsive.
    const bool queued = store_.saveInBackground([this](const fleet::RememberedWriteResult& result) {
        if (result.ok) return;
        QMetaObject::invokeMethod(
            this, [this, error = result.error] { setStoreProblem(error); }, Qt::QueuedConnection);
    });
    if (!queued) setStoreProblem(store_.lastError());
}

void FleetTracker::setStoreProblem(const QString& problem) {
    storeProblem_ = problem;
    emit storeProblemChanged(problem);
}

bool FleetTracker::configured(const TGlintraCtrl& record) {
    const QString network = networkKey();
    if (network.isEmpty()) return false;
    rememberNewlyFound();
    // Only a controller a search on this network remembered has a row to show the time in.
    if (!store_.markConfigured(network, QString::fromStdString(macText(record.MAC)),
                               QDateTime::currentDateTimeUtc())) {
        return false;
    }
    saveTimer_->stop();
    if (!store_.save()) setStoreProblem(store_.lastError());
    emit changed();
    return true;
}

bool FleetTracker::forget(const QStringList& macs) {
    const QString network = networkKey();
    if (network.isEmpty() || macs.isEmpty()) return true;
    for (const QString& mac : macs) store_.forget(network, mac);
    const bool saved = store_.save();
    emit changed();
    return saved;
}

}  // namespace glintra::installation
