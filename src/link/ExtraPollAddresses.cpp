/*
 * Parses, loads and saves the extra poll addresses. parsePollAddresses checks each word with
 * isPollable and stores the text QHostAddress gives back; loadPollAddresses reads the settings
 * file with a size bound and runs each line through the same parser. savePollAddresses writes one
 * address a line through QSaveFile, so a failed write leaves the previous file in place.
 */
#include "link/ExtraPollAddresses.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include "link/BoundedFile.h"

namespace glintra {

namespace {

// One address a line: a few thousand lines at most, far below this.
constexpr qint64 kLargestFile = 1024 * 1024;

bool isPollable(const QString& word) {
    // QHostAddress also takes "10.1" and similar shorthand; a setting holds four numbers.
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    if (!dotted.match(word).hasMatch()) return false;
    const QHostAddress address(word);
    if (address.protocol() != QAbstractSocket::IPv4Protocol) return false;
    const quint32 value = address.toIPv4Address();
    return value != 0 && !address.isLoopback() && !address.isMulticast();
}

}  // namespace

std::optional<QStringList> parsePollAddresses(const QString& text, QString& error) {
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    QStringList addresses;
    // Empty or separator-only text gives an empty list rather than nothing.
    for (const QString& word : text.split(separators, Qt::SkipEmptyParts)) {
        if (!isPollable(word)) {
            // The first bad word ends the parse, discarding the valid words already read.
            error = word;
            return std::nullopt;
        }
        // Duplicates are compared on QHostAddress's text of the address, not on the word as typed.
        const QString normal = QHostAddress(word).toString();
        if (!addresses.contains(normal)) addresses << normal;
    }
    return addresses;
}

QString pollAddressesFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("glintra-config/poll-addresses.conf"));
}

QStringList loadPollAddresses(QString* problem) {
    const QString path = pollAddressesFilePath();
    const BoundedRead file = readBoundedFile(path, kLargestFile);
    // A missing file is not a problem: no addresses and no sentence.
    if (file.status == BoundedRead::Status::Missing) return {};
    if (!file.read()) {
        if (problem) {
            *problem = QStringLiteral("The saved poll addresses in %1 are not used: %2.")
                           .arg(path, file.reason);
        }
        return {};
    }
    QString error;
    // One address a line; a line that is not an address is skipped rather than losing the rest.
    QStringList addresses;
    // Each line is parsed on its own, so a bad word loses only its line; a trailing carriage
    // return counts as whitespace.
    for (const QString& line : QString::fromUtf8(file.bytes).split(QLatin1Char('\n'))) {
        if (const auto parsed = parsePollAddresses(line, error)) {
            for (const QString& a : *parsed) {
                if (!addresses.contains(a)) addresses << a;
            }
        }
    }
    return addresses;
}

bool savePollAddresses(const QStringList& addresses) {
    const QString path = pollAddressesFilePath();
    // The folder is made first, since QSaveFile cannot create a missing folder; if that fails,
    // open or commit fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    for (const QString& a : addresses) file.write(a.toUtf8() + '\n');
    // commit replaces the old file only when all was written; false leaves the old file as it was.
    return file.commit();
}

}  // namespace glintra
