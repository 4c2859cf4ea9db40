#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "link/fleet/RememberedController.h"
#include "link/fleet/RememberedFileWriter.h"
#include "link/fleet/RememberedJson.h"
#include "model/GlintraCtrl.h"

namespace glintra::fleet {

// Every controller this program has found, remembered by MAC address per adapter network, so
// that a search can tell which of them did not answer this time. The store lives in one JSON
// file (RememberedJson.h); the caller loads it once, changes it, and saves it after each
// change. Times are passed in, never read from the clock here.
//
// A file that cannot be read or is not of the expected layout is never overwritten: load()
// renames it beside itself ("remembered-controllers.json.unreadable-20261213-103000"), starts
// empty and says so in lastError(). If even the rename fails, the store refuses to save, so the
// file stays as it was.
class RememberedControllerStore {
  public:
    // The file under the user's configuration directory:
    // $XDG_CONFIG_HOME/<organisation>/<application>/remembered-controllers.json.
    static QString defaultFilePath();

    // "10.77.0.0/255.255.255.0": the network of an adapter address under its mask; an empty
    // text when either is not a dotted IPv4 address.
    static QString networkKey(const QString& adapterAddress, const QString& mask);

    // `afterWrite` runs on the writing thread after each write (see RememberedFileWriter).
    explicit RememberedControllerStore(QString filePath = defaultFilePath(),
                                       std::function<void()> afterWrite = {});
    // Waits for a write still under way.
    ~RememberedControllerStore();

    const QString& filePath() const { return filePath_; }

    // Reads the file; a missing file is an empty store. False when the file had to be set aside
    // (lastError() then names the file, the reason and where it went); `now` names the copy.
    bool load(const QDateTime& now);

    // Writes the whole store atomically (a temporary file renamed over the old one), creating
    // the directory when needed, and waits until it is written, after any write under way.
    // False with lastError() when it cannot.
    bool save();

    // The same without waiting: a snapshot of the store is written on another thread, after
    // every write queued before it; `done` is called on that thread. False, with lastError(),
    // when the store refuses to write (its unreadable file is kept).
    bool saveInBackground(RememberedFileWriter::Done done = {});

    // The text of the last failure of load() or save(); empty when the last one succeeded.
    const QString& lastError() const { return lastError_; }

    QList<RememberedController> controllers(const QString& network) const;
    std::optional<RememberedController> find(const QString& network, const QString& mac) const;

    // Takes what a search on `network` found at `now`: each controller is added or brought up
    // to date (a bootloader reply, which names no model, keeps the model last remembered).
    // Returns the remembered controllers of that network that did not answer, in the order
    // they were first remembered. Controllers of other networks are left alone.
    QList<RememberedController> recordSearch(const QString& network,
                                             std::span<const TGlintraCtrl> found,
                                             const QDateTime& now);

    // Same, from controllers already turned into entries.
    QList<RememberedController> recordSearch(const QString& network,
                                             const QList<RememberedController>& found);

    // Adds or brings up to date controllers found on `network` at `now`, as recordSearch does,
    // without working out which did not answer: what is done with each burst of replies while
    // a search goes on, at a cost that grows with the burst, not with the list.
    void remember(const QString& network, std::span<const TGlintraCtrl> found,
                  const QDateTime& now);

    // This program has just sent a configuration to the controller.
    bool markConfigured(const QString& network, const QString& mac, const QDateTime& now);

    // Removes one controller; false when it was not remembered.
    bool forget(const QString& network, const QString& mac);

  private:
    RememberedFileWriter& writer();
    // Where each MAC address stands in the network's list, made when first needed and kept up
    // to date as controllers are added; a removal or a load starts it afresh.
    QHash<QString, qsizetype>& positionsIn(const QString& network);
    void take(const QString& network, const RememberedController& fresh);

    QString filePath_;
    RememberedNetworks networks_;
    QHash<QString, QHash<QString, qsizetype>> positions_;
    QString lastError_;
    bool mayWrite_ = true;
    std::function<void()> afterWrite_;
    // Made at the first write: a store that is only read starts no thread.
    std::unique_ptr<RememberedFileWriter> writer_;
};

}  // namespace glintra::fleet
