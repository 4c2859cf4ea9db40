/*
 * Keeps the sACN CID in a small text file. loadSourceIdentity() reads the file with a size limit,
 * parses the UUID and converts it to CID bytes. When that fails, it makes a new UUID, moves an
 * unusable file aside and saves the new one through QSaveFile. sourceNameFor() builds the name
 * sent with the CID, and cidText() turns the bytes back into UUID text.
 */
#include "link/live/SourceIdentity.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

#include "link/BoundedFile.h"

namespace glintra::live {

namespace {

// A UUID in text is 38 bytes; anything much longer is not ours.
constexpr qint64 kLargestFile = 4096;
// One byte short of the packet's source-name field, giving the header's limit of 63 bytes.
constexpr std::size_t kLongestName = e131::kSourceNameLength - 1;

e131::Cid cidOf(const QUuid& uuid) {
    // RFC 4122 order gives the bytes in the order they appear in the UUID's text, which cidText()
    // reverses.
    const QByteArray bytes = uuid.toRfc4122();
    e131::Cid cid{};
    for (std::size_t i = 0; i < cid.size(); ++i) cid[i] = static_cast<uint8_t>(bytes[static_cast<qsizetype>(i)]);
    return cid;
}

bool save(const QString& path, const QUuid& uuid) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves any old file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Braced text plus a newline, which loadSourceIdentity() trims and parses back.
    file.write(uuid.toByteArray(QUuid::WithBraces) + '\n');
    return file.commit();
}

// Moves an unusable file out of the way under a name that says when; empty when it could not.
QString setAside(const QString& path) {
    const QString aside =
        path + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // QFile::rename does not overwrite, so an existing file of that name also gives an empty
    // result.
    return QFile::rename(path, aside) ? aside : QString();
}

}  // namespace

QString sourceIdentityPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("glintra-config/sacn-cid"));
}

std::string sourceNameFor(const QString& host) {
    std::string name = "glintra-config on " + host.toStdString();
    // The prefix is 18 bytes, so a host name of up to 45 bytes is kept whole.
    if (name.size() <= kLongestName) return name;
    std::size_t cut = kLongestName;
    // Back up over continuation bytes so no character is cut in half.
    while (cut > 0 && (static_cast<uint8_t>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
    return name;
}

SourceIdentity loadSourceIdentity(QString* message) {
    SourceIdentity identity;
    identity.name = sourceNameFor(QSysInfo::machineHostName());
    const QString path = sourceIdentityPath();
    const BoundedRead file = readBoundedFile(path, kLargestFile);
    if (file.read()) {
        const QUuid uuid = QUuid::fromString(QString::fromUtf8(file.bytes).trimmed());
        // Text that is not a UUID falls through to a new CID. On success `message` is left
        // untouched.
        if (!uuid.isNull()) {
            identity.cid = cidOf(uuid);
            return identity;
        }
    }

    const QUuid made = QUuid::createUuid();
    identity.cid = cidOf(made);
    QString problem;
    // A missing file is simply created; any other status means an unusable file is there.
    if (file.status != BoundedRead::Status::Missing) {
        const QString why = file.read() ? QStringLiteral("it holds no CID") : file.reason;
        const QString aside = setAside(path);
        if (aside.isEmpty()) {
            // Left as it is: a new CID serves this run only.
            if (message) {
                *message = QStringLiteral("The sACN source identity in %1 cannot be used (%2) "
                                          "nor moved aside; this run uses a new CID.")
                               .arg(path, why);
            }
            return identity;
        }
        problem = QStringLiteral("The sACN source identity in %1 could not be used (%2); it "
                                 "was moved to %3 and a new CID made.")
                      .arg(path, why, aside);
    }
    // Reached for a missing file or for one moved aside. The new CID is used for this run whether
    // or not it is saved.
    if (!save(path, made)) {
        problem += (problem.isEmpty() ? QString() : QStringLiteral(" ")) +
                   QStringLiteral("The new CID could not be saved in %1; receivers will see a "
                                  "new source next time.")
                       .arg(path);
    }
    if (message) *message = problem;
    return identity;
}

QString cidText(const e131::Cid& cid) {
    return QUuid::fromRfc4122(QByteArrayView(cid.data(), static_cast<qsizetype>(cid.size())))
        .toString(QUuid::WithoutBraces);
}

}  // namespace glintra::live
