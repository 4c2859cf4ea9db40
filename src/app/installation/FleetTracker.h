#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "link/Adapters.h"
#include "link/fleet/RememberedControllerStore.h"
#include "model/GlintraCtrl.h"

class QTimer;
class QWidget;

namespace glintra {
class ControllerLink;
}  // namespace glintra

namespace glintra::installation {

// The chosen adapter, or nothing while none is.
using CurrentAdapter = std::function<std::optional<AdapterEntry>()>;

// Remembers the controllers each search finds, from start-up on, whether or not the Fleet view
// was ever opened: the remembered-controller file and the extra poll addresses every search
// sends to. The Fleet view shows what it holds.
class FleetTracker : public QObject {
    Q_OBJECT
  public:
    // Reads the remembered controllers and the extra poll addresses; a file that cannot be
    // read is told in a message box over `owner` once the event loop runs.
    FleetTracker(ControllerLink& link, CurrentAdapter adapter, QString storePath, QWidget* owner);
    // Writes what is remembered but not written yet.
    ~FleetTracker() override;

    // A search has begun: from now on remembered controllers that do not answer are missing.
    void searchStarted();
    // Remembers the controllers the search listed since the last time.
    void rememberNewlyFound();
    // The controller took a configuration or network message this program sent: its
    // "Last Configured" time is now. False when no search on this network remembered it.
    bool configured(const TGlintraCtrl& record);
    // Drops these controllers of the adapter's network and writes the file; false with
    // lastError() of the store when it cannot be written.
    bool forget(const QStringList& macs);

    // The adapter's network as the store names it; empty while no adapter is chosen.
    QString networkKey() const;
    // Whether the latest search was made on the adapter's network as it is now.
    bool searchedNetworkIsCurrent() const;
    fleet::RememberedControllerStore& store() { return store_; }
    // Why the remembered controllers could not be read or written; empty when they could.
    const QString& storeProblem() const { return storeProblem_; }

  signals:
    // What is remembered, or the list it is held against, changed.
    void changed();
    void storeProblemChanged(const QString& problem);

  private:
    // How long the remembered controllers wait to be written after the last change a search
    // made, so that a search of thousands of controllers writes the file once.
    static constexpr int kSaveDelayMs = 500;

    void burstListed();
    void listCleared();
    void saveRemembered();
    void setStoreProblem(const QString& problem);

    ControllerLink& link_;
    CurrentAdapter adapter_;
    fleet::RememberedControllerStore store_;
    QString searchedNetwork_;
    QString storeProblem_;
    QTimer* burstTimer_ = nullptr;
    QTimer* saveTimer_ = nullptr;
    // How many of the device list's records are remembered; they are appended in order.
    std::size_t rememberedCount_ = 0;
};

}  // namespace glintra::installation
