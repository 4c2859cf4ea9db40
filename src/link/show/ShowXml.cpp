/*
 * Turns a failed XML read into a reason a user can read, and drives a reader to its end.
 */
#include "link/show/ShowXml.h"

namespace glintra::show {

QString xmlError(const QXmlStreamReader& xml, const QByteArray& bytes) {
    // The raw bytes are checked first, so an empty or non-XML file gets a plain reason instead of
    // the parser's.
    if (bytes.trimmed().isEmpty()) return QStringLiteral("the file is empty");
    if (!bytes.trimmed().startsWith('<')) return QStringLiteral("it is not an XML file");
    if (xml.error() == QXmlStreamReader::CustomError) return xml.errorString();
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        return QStringLiteral("the file ends in the middle of its XML (line %1): it was cut short")
            .arg(xml.lineNumber());
    }
    return QStringLiteral("it is not well-formed XML (line %1, column %2: %3)")
        .arg(xml.lineNumber())
        .arg(xml.columnNumber())
        .arg(xml.errorString());
}

bool readToEnd(QXmlStreamReader& xml) {
    while (!xml.atEnd() && !xml.hasError()) xml.readNext();
    return !xml.hasError();
}

}  // namespace glintra::show
