/*
 * Keeps events.jsonl open for appending and writes each event's JSON line to it, flushing after
 * each line. open must succeed before append writes anything. append calls rotate first when the
 * next line would push a non-empty file past rotateBytes_.
 */
#include "watch/EventFile.h"

#include <QDir>
#include <QFileInfo>

namespace glintra::watch {

EventFile::EventFile(QString folder, qint64 rotateBytes)
    : folder_(std::move(folder)), rotateBytes_(rotateBytes) {}

QString EventFile::path() const {
    return QDir(folder_).filePath(QStringLiteral("events.jsonl"));
}

bool EventFile::open(QString& error) {
    if (!QDir().mkpath(folder_)) {
        error = QStringLiteral("cannot make the state folder %1").arg(folder_);
        return false;
    }
    // Owner-only permissions are applied even when the folder already existed, and the result is
    // not checked.
    QFile::setPermissions(folder_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    file_.setFileName(path());
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = QStringLiteral("cannot write %1: %2").arg(path(), file_.errorString());
        return false;
    }
    return true;
}

bool EventFile::rotate() {
    file_.close();
    const QString older = path() + QStringLiteral(".1");
    // The existing .1 file is removed first so that the rename can take its place.
    QFile::remove(older);
    QFile::rename(path(), older);
    file_.setFileName(path());
    return file_.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool EventFile::append(const WatchEvent& event) {
    if (!file_.isOpen()) return false;
    const QByteArray line = QByteArray::fromStdString(eventJson(event)) + '\n';
    // An empty file is never rotated, so a single line longer than the limit still goes in. For
    // example, a file at 10485700 bytes plus a 100-byte line is over the 10485760 default, so the
    // file rotates first.
    if (file_.size() > 0 && file_.size() + line.size() > rotateBytes_ && !rotate()) return false;
    const bool written = file_.write(line) == line.size();
    // Flushing after each line puts it on disk before the next event comes.
    file_.flush();
    return written;
}

}  // namespace glintra::watch
