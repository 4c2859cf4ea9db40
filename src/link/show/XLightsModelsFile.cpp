#include "link/show/XLightsModelsFile.h"

#include <QSet>
#include <QXmlStreamReader>
#include <limits>
#include <utility>

#include "link/BoundedFile.h"

namespace glintra::show {

namespace {

std::string text(QStringView view) {
    return view.toString().toStdString();
}

// Reads one model's attributes, noting in its problems the numbers it cannot take.
class ModelAttributes {
  public:
    ModelAttributes(QXmlStreamAttributes attributes, XModel& model)
        : attributes_(std::move(attributes)), model_(model) {}

    bool has(const char* name) const { return attributes_.hasAttribute(QLatin1String(name)); }

    std::string string(const char* name) const {
        return text(attributes_.value(QLatin1String(name)));
    }

    // A whole number as xLights keeps it (a 32-bit int); empty when the attribute is missing or
    // empty, noted as a problem when it is something else.
    std::optional<int64_t> number(const char* name, const char* where = "") {
        const QString value = attributes_.value(QLatin1String(name)).toString().trimmed();
        if (value.isEmpty()) return std::nullopt;
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok, 10);
        if (!ok || n < std::numeric_limits<int32_t>::min() ||
            n > std::numeric_limits<int32_t>::max()) {
            model_.problems.push_back(std::string(where) + "attribute " + name +
                                      " is not a whole number (\"" + value.toStdString() + "\")");
            return std::nullopt;
        }
        return n;
    }

    std::optional<double> real(const char* name, const char* where = "") {
        const QString value = attributes_.value(QLatin1String(name)).toString().trimmed();
        if (value.isEmpty()) return std::nullopt;
        bool ok = false;
        const double n = value.toDouble(&ok);
        if (!ok) {
            model_.problems.push_back(std::string(where) + "attribute " + name +
                                      " is not a number (\"" + value.toStdString() + "\")");
            return std::nullopt;
        }
        return n;
    }

    // xLights writes some port settings in either spelling ("reverse" and "Reverse").
    std::optional<int64_t> numberEither(const char* current, const char* older, const char* where) {
        return has(current) ? number(current, where) : number(older, where);
    }

  private:
    // A copy: the reader's own attributes change as it moves on.
    const QXmlStreamAttributes attributes_;
    XModel& model_;
};

// The attributes whose name is a prefix and a number from 0 on ("Seg1", "SuperStringColour0").
void readNumberedAttributes(const QXmlStreamAttributes& attributes, XModel& model) {
    QSet<qlonglong> colours;
    for (const QXmlStreamAttribute& a : attributes) {
        const QStringView name = a.name();
        bool ok = false;
        if (name.startsWith(QLatin1String("Seg")) && name.size() > 3) {
            const qlonglong n = name.mid(3).toLongLong(&ok);
            if (!ok || n < 1) continue;
            const QString value = a.value().toString().trimmed();
            const qlonglong drops = value.toLongLong(&ok);
            if (!ok || drops < std::numeric_limits<int32_t>::min() ||
                drops > std::numeric_limits<int32_t>::max()) {
                model.problems.push_back("attribute " + name.toString().toStdString() +
                                         " is not a whole number (\"" + value.toStdString() +
                                         "\")");
                continue;
            }
            model.segments[n - 1] = drops;
        } else if (name.startsWith(QLatin1String("SuperStringColour"))) {
            const qlonglong n = name.mid(17).toLongLong(&ok);
            if (ok && n >= 0) colours.insert(n);
        }
    }
    while (colours.contains(model.superStringColours)) ++model.superStringColours;
}

void readConnection(QXmlStreamReader& xml, XModel& model) {
    ModelAttributes a(xml.attributes(), model);
    const char* where = "ControllerConnection: ";
    XControllerConnection c;
    c.protocol = a.string("Protocol");
    c.port = a.number("Port", where).value_or(0);
    c.smartRemote = a.number("SmartRemote", where).value_or(0);
    c.smartRemoteType = a.string("SmartRemoteType");
    if (a.has("colorOrder")) c.colorOrder = a.string("colorOrder");
    c.reverse = a.numberEither("reverse", "Reverse", where);
    c.groupCount = a.number("groupCount", where);
    c.brightness = a.numberEither("brightness", "Brightness", where);
    c.gamma = a.real("gamma", where);
    c.zigZag = a.numberEither("zigZag", "ZigZag", where);
    c.startNulls = a.number("nullNodes", where);
    c.endNulls = a.number("endNullNodes", where);
    model.connection = std::move(c);
    xml.skipCurrentElement();
}

void readModel(QXmlStreamReader& xml, XModelsFile& file) {
    XModel model;
    model.line = static_cast<int>(xml.lineNumber());
    const QXmlStreamAttributes attributes = xml.attributes();
    ModelAttributes a(attributes, model);
    model.name = a.string("name");
    model.displayAs = a.string("DisplayAs");
    model.parm1 = a.number("parm1");
    model.parm2 = a.number("parm2");
    model.parm3 = a.number("parm3");
    if (a.has("StringType")) model.stringType = a.string("StringType");
    if (a.has("StartChannel")) model.startChannel = a.string("StartChannel");
    model.modelChain = a.string("ModelChain");
    model.controller = QString::fromStdString(a.string("Controller")).trimmed().toStdString();
    model.active = a.number("Active").value_or(1) != 0;
    model.numPoints = a.number("NumPoints");
    model.individualSegments = a.string("IndivSegs") == "1";
    if (a.has("DropPattern")) model.dropPattern = a.string("DropPattern");
    model.customModel = a.string("CustomModel");
    model.customModelCompressed = a.string("CustomModelCompressed");
    readNumberedAttributes(attributes, model);
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("ControllerConnection")) {
            readConnection(xml, model);
        } else {
            xml.skipCurrentElement();
        }
    }
    file.models.push_back(std::move(model));
}

QString xmlError(const QXmlStreamReader& xml, const QByteArray& bytes) {
    if (bytes.trimmed().isEmpty()) return QStringLiteral("the file is empty");
    if (!bytes.trimmed().startsWith('<')) return QStringLiteral("it is not an XML file");
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        return QStringLiteral("the file ends in the middle of its XML (line %1): it was cut short")
            .arg(xml.lineNumber());
    }
    return QStringLiteral("it is not well-formed XML (line %1, column %2: %3)")
        .arg(xml.lineNumber())
        .arg(xml.columnNumber())
        .arg(xml.errorString());
}

}  // namespace

ModelsReadResult parseModels(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    XModelsFile file;
    if (!xml.readNextStartElement()) return {std::nullopt, xmlError(xml, bytes)};
    if (xml.name() != QLatin1String("xrgb")) {
        return {std::nullopt, QStringLiteral("it is not an xLights models file: its root element "
                                             "is <%1>, not <xrgb>")
                                  .arg(xml.name().toString())};
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("models")) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("model")) {
                readModel(xml, file);
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // The rest of the text must be well-formed too: a file cut short is refused, not half read.
    while (!xml.atEnd() && !xml.hasError()) xml.readNext();
    if (xml.hasError()) return {std::nullopt, xmlError(xml, bytes)};
    return {std::move(file), {}};
}

ModelsReadResult readModelsFile(const QString& path) {
    const BoundedRead read = readBoundedFile(path, kMaxModelsFileBytes);
    if (!read.read()) {
        return {std::nullopt, QStringLiteral("Cannot read %1: %2").arg(path, read.reason)};
    }
    ModelsReadResult result = parseModels(read.bytes);
    if (!result.file) result.error = QStringLiteral("Cannot use %1: %2").arg(path, result.error);
    return result;
}

}  // namespace glintra::show
