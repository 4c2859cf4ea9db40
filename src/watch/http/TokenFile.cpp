/*
 * Finds the page's token: if the path has no file, it makes a token and writes it through
 * QSaveFile with owner-only mode, then prints it to the log; otherwise it reads the file. Reading
 * refuses a file that has any group or other permission bit, one that cannot be opened, and text
 * that, after trimming, is empty, longer than 1024 characters or not printable ASCII.
 */
#include "watch/http/TokenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <array>

namespace glintra::watch {

namespace {

constexpr int kTokenBytes = 32;
// A token file is one line; anything longer is not one.
constexpr qint64 kLongestFile = 1024;

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

QString newToken() {
    // Eight 32-bit words fill exactly kTokenBytes, so the hex text is always 64 characters.
    std::array<quint32, kTokenBytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words.data()), kTokenBytes).toHex());
}

std::optional<QString> makeToken(const QString& path, QTextStream& log, QString& error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            error = QStringLiteral("cannot make the folder %1 for the page's token").arg(folder);
            return std::nullopt;
        }
        // Only a folder made here gets owner-only rwx; an existing folder keeps its mode, and a
        // failure to set it is not reported.
        QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);
    }
    const QString token = newToken();
    QSaveFile file(path);
    // The mode is set before anything is written, so the token is never readable by others.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) ||
        file.write(token.toLatin1() + '\n') < 0 || !file.commit()) {
        error =
            QStringLiteral("cannot write the page's token to %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    log << "glintra: watch: the page's token is in " << path << ": " << token << Qt::endl;
    return token;
}

std::optional<QString> readToken(const QString& path, QString& error) {
    // Any group or other bit refuses the file, execute included, e.g. mode 640 or 700 with group
    // read.
    if (QFile::permissions(path) & kOthers) {
        error = QStringLiteral(
                    "%1 can be read or changed by other users; make it the owner's alone "
                    "(chmod 600 %1) and start again")
                    .arg(path);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the page's token from %1: %2")
                    .arg(path, file.errorString());
        return std::nullopt;
    }
    // Reading one byte past the limit lets an over-long file show up: 1025 characters with no
    // spaces stay 1025 after trimming and are refused.
    const QString token = QString::fromUtf8(file.read(kLongestFile + 1)).trimmed();
    const bool printable = std::all_of(token.begin(), token.end(), [](QChar c) {
        // Only characters 0x21 to 0x7E pass, so a space inside the line or any non-ASCII letter
        // refuses the token.
        return c.unicode() > 0x20 && c.unicode() < 0x7F;
    });
    if (token.isEmpty() || token.size() > kLongestFile || !printable) {
        error = QStringLiteral("%1 holds no token: one line of letters and digits is expected")
                    .arg(path);
        return std::nullopt;
    }
    return token;
}

}  // namespace

std::optional<QString> loadOrMakeToken(const QString& path, QTextStream& log, QString& error) {
    if (path.isEmpty()) {
        error = QStringLiteral("a page that listens beyond this machine needs a token file");
        return std::nullopt;
    }
    // Only an absent file leads to a new token; an existing file that fails the checks is never
    // replaced.
    if (!QFileInfo::exists(path)) return makeToken(path, log, error);
    return readToken(path, error);
}

}  // namespace glintra::watch
