/*
 * Keeps remembered controllers per network key in networks_, alongside a per-network cache in
 * positions_ that maps each MAC to its index, which take() uses to update or append an entry
 * without scanning the list. load() reads the bounded JSON file. On any read or layout failure it
 * renames the file aside, and if even that fails it clears mayWrite_, so both save paths refuse
 * until the next load. Writes go through one RememberedFileWriter made on first use. forget()
 * drops a network's cache, since a removal shifts the indexes behind it.
 */
#include "link/fleet/RememberedControllerStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

#include "link/BoundedFile.h"
#include "model/ControllerRules.h"
#include "model/NetworkAddress.h"

namespace glintra::fleet {

namespace {

constexpr char kFileName[] = "remembered-controllers.json";
// Far above the file of tens of thousands of controllers (a few hundred bytes each), far below
// what would strain memory.
constexpr qint64 kLargestFile = 64 * 1024 * 1024;

// Strips the field's padding and reads what is left as UTF-16 units.
QString textOf(const Text& text) {
    const Text trimmed = trimmedText(text);
    return QString::fromUtf16(trimmed.data(), static_cast<qsizetype>(trimmed.size()));
}

// A name beside the file that no other file has: the time, then a counter if needed.
QString setAsideName(const QString& path, const QDateTime& now) {
    const QString base = path + ".unreadable-" + now.toUTC().toString("yyyyMMdd-HHmmss");
    QString candidate = base;
    // The path, ".unreadable-" and the UTC time to the second; when that name is taken, "-2", "-3"
    // and so on are appended until a free name is found.
    for (int n = 2; QFileInfo::exists(candidate); ++n) candidate = base + "-" + QString::number(n);
    return candidate;
}

}  // namespace

RememberedController rememberedFrom(const TGlintraCtrl& record, const QDateTime& now) {
    RememberedController c;
    c.mac = QString::fromStdString(macText(record.MAC));
    // Legacy records carry the model in Model, others in ModelName.
    c.model = textOf(isLegacy(record) ? record.Model : record.ModelName);
    c.nickname = textOf(Text(record.Nickname.begin(), record.Nickname.end()));
    c.lastAddress = QString::fromStdString(addressText(record.CurrentIP));
    c.firmware = textOf(record.Firmware);
    // lastConfigured stays invalid here; take() carries the remembered value over.
    c.lastSeen = now.toUTC();
    return c;
}

QString RememberedControllerStore::defaultFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(kFileName);
}

QString RememberedControllerStore::networkKey(const QString& adapterAddress, const QString& mask) {
    const std::string network =
        networkAddressText(adapterAddress.toStdString(), mask.toStdString());
    // No "/mask" suffix when the address or mask could not be read: the whole key is empty.
    if (network.empty()) return {};
    return QString::fromStdString(network) + "/" + mask;
}

RememberedControllerStore::RememberedControllerStore(QString filePath,
                                                     std::function<void()> afterWrite)
    : filePath_(std::move(filePath)), afterWrite_(std::move(afterWrite)) {}

RememberedControllerStore::~RememberedControllerStore() = default;

RememberedFileWriter& RememberedControllerStore::writer() {
    // The writer, and its thread, exist only once a save is asked for.
    if (!writer_) writer_ = std::make_unique<RememberedFileWriter>(afterWrite_);
    return *writer_;
}

bool RememberedControllerStore::load(const QDateTime& now) {
    networks_.clear();
    positions_.clear();
    lastError_.clear();
    // Every load starts afresh, so a load that works after the file was moved away allows saving
    // again.
    mayWrite_ = true;
    QFileInfo info(filePath_);
    // A dangling symlink is not treated as missing: its read fails and the link itself is set
    // aside.
    if (!info.exists() && !info.isSymLink()) return true;

    QString reason;
    const BoundedRead file = readBoundedFile(filePath_, kLargestFile);
    if (!file.read()) {
        reason = file.reason;
    } else if (auto read = rememberedFromJson(file.bytes, reason)) {
        networks_ = std::move(*read);
        return true;
    }

    const QString aside = setAsideName(filePath_, now);
    // The QDir rename is tried only when the QFile rename fails.
    if (QFile::rename(filePath_, aside) || QDir().rename(filePath_, aside)) {
        lastError_ = QStringLiteral(
                         "The remembered controllers in %1 could not be read (%2). The file was "
                         "set aside as %3 and the list of remembered controllers starts empty.")
                         .arg(filePath_, reason, aside);
    } else {
        // The unreadable file must survive, so no save may replace it.
        mayWrite_ = false;
        lastError_ = QStringLiteral(
                         "The remembered controllers in %1 could not be read (%2), nor could the "
                         "file be set aside. It is left as it is and nothing will be remembered "
                         "until it is moved away.")
                         .arg(filePath_, reason);
    }
    // False whether or not the file could be set aside; lastError_ tells which.
    return false;
}

bool RememberedControllerStore::save() {
    if (!mayWrite_) {
        // lastError_ still says why: the unreadable file is kept.
        return false;
    }
    writer().queue(filePath_, networks_);
    const RememberedWriteResult result = writer().waitUntilWritten();
    // Replaces any earlier error, including the one from load, with this write's outcome.
    lastError_ = result.error;
    return result.ok;
}

bool RememberedControllerStore::saveInBackground(RememberedFileWriter::Done done) {
    if (!mayWrite_) return false;
    // This write's outcome reaches the caller only through `done`, not through lastError_.
    lastError_.clear();
    writer().queue(filePath_, networks_, std::move(done));
    return true;
}

QList<RememberedController> RememberedControllerStore::controllers(const QString& network) const {
    // An unknown network gives an empty list.
    return networks_.value(network);
}

std::optional<RememberedController> RememberedControllerStore::find(const QString& network,
                                                                    const QString& mac) const {
    // A linear scan: the position cache is not used here because this method is const.
    for (const auto& c : networks_.value(network)) {
        if (c.mac == mac) return c;
    }
    return std::nullopt;
}

QList<RememberedController> RememberedControllerStore::recordSearch(
    const QString& network, std::span<const TGlintraCtrl> found, const QDateTime& now) {
    QList<RememberedController> seen;
    seen.reserve(static_cast<qsizetype>(found.size()));
    for (const auto& record : found) seen.append(rememberedFrom(record, now));
    return recordSearch(network, seen);
}

QList<RememberedController> RememberedControllerStore::recordSearch(
    const QString& network, const QList<RememberedController>& found) {
    QSet<QString> answered;
    for (const auto& fresh : found) {
        answered.insert(fresh.mac);
        // A MAC that appears twice in `found` goes through take() twice, and the later entry wins.
        take(network, fresh);
    }
    QList<RememberedController> missing;
    // Walks the stored list, so the missing controllers come out in first-remembered order.
    for (const auto& c : networks_.value(network)) {
        if (!answered.contains(c.mac)) missing.append(c);
    }
    return missing;
}

void RememberedControllerStore::remember(const QString& network,
                                         std::span<const TGlintraCtrl> found,
                                         const QDateTime& now) {
    for (const auto& record : found) take(network, rememberedFrom(record, now));
}

QHash<QString, qsizetype>& RememberedControllerStore::positionsIn(const QString& network) {
    auto positions = positions_.find(network);
    if (positions != positions_.end()) return *positions;
    QHash<QString, qsizetype> built;
    // The subscript inserts an empty list for a network not seen before.
    const QList<RememberedController>& list = networks_[network];
    built.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) built.insert(list[i].mac, i);
    return *positions_.insert(network, std::move(built));
}

void RememberedControllerStore::take(const QString& network, const RememberedController& fresh) {
    QHash<QString, qsizetype>& positions = positionsIn(network);
    QList<RememberedController>& list = networks_[network];
    const auto at = positions.constFind(fresh.mac);
    if (at == positions.constEnd()) {
        // The new entry's index is the list size before the append, which keeps the cache in step
        // with the list.
        positions.insert(fresh.mac, list.size());
        list.append(fresh);
        return;
    }
    RememberedController& kept = list[*at];
    const RememberedController before = kept;
    kept = fresh;
    kept.lastConfigured = before.lastConfigured;
    // Bootloader replies name no model, so an empty model keeps the remembered one.
    if (kept.model.isEmpty()) kept.model = before.model;
}

bool RememberedControllerStore::markConfigured(const QString& network, const QString& mac,
                                               const QDateTime& now) {
    auto list = networks_.find(network);
    if (list == networks_.end()) return false;
    for (auto& c : *list) {
        if (c.mac != mac) continue;
        // Only the time changes, not the list, so the position cache stays valid.
        c.lastConfigured = now.toUTC();
        return true;
    }
    return false;
}

bool RememberedControllerStore::forget(const QString& network, const QString& mac) {
    auto it = networks_.find(network);
    if (it == networks_.end()) return false;
    const auto removed = it->removeIf([&](const RememberedController& c) { return c.mac == mac; });
    if (it->isEmpty()) networks_.erase(it);
    // removeIf shifts the entries behind the removed one, so the network's cache is dropped and
    // rebuilt the next time it is needed.
    positions_.remove(network);
    return removed > 0;
}

}  // namespace glintra::fleet
