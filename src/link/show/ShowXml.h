#pragma once

// What the readers of a show's XML files (networks, models) share: the reason a file cannot be
// read as XML, in the user's words, and reading a file from disk with a bound before parsing it.

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include "link/BoundedFile.h"

namespace glintra::show {

// Why `bytes` could not be read as XML where `xml` stopped: empty, not XML at all, cut short,
// or not well-formed (with line and column).
QString xmlError(const QXmlStreamReader& xml, const QByteArray& bytes);

// Reads the rest of the document so that a file cut short or broken after the part that was
// used is refused, not half read. True when the whole text is well-formed.
bool readToEnd(QXmlStreamReader& xml);

// Reads the file at `path` (at most `maxBytes`) and parses it with `parse`, which returns a
// result with `file` and `error`; every error names the path.
template <typename Result, typename Parse>
Result readShowXmlFile(const QString& path, qint64 maxBytes, Parse parse) {
    const BoundedRead read = readBoundedFile(path, maxBytes);
    if (!read.read()) {
        Result failed;
        failed.error = QStringLiteral("Cannot read %1: %2").arg(path, read.reason);
        return failed;
    }
    Result result = parse(read.bytes);
    if (!result.file) result.error = QStringLiteral("Cannot use %1: %2").arg(path, result.error);
    return result;
}

}  // namespace glintra::show
