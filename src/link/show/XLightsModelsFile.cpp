/*
 * Turns the bytes of an xLights models file into XModelsFile values. parseModels finds each model
 * element under models below the xrgb root and hands it to readModel. readModel reads the model's
 * attributes through a ModelAttributes wrapper, which records unreadable numbers in the model's
 * problems instead of failing. It then reads any ControllerConnection child with readConnection.
 * Only XML errors or a wrong root refuse the whole file.
 */
#include "link/show/XLightsModelsFile.h"

#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <limits>
#include <utility>

#include "link/show/ShowXml.h"

namespace glintra::show {

namespace {

// Unlike the networks reader, this keeps the value untrimmed; readModel trims the controller name
// itself.
std::string text(QStringView view) {
    return view.toString().toStdString();
}

// Reads one model's attributes, noting in its problems the numbers it cannot take.
class ModelAttributes {
  public:
    // Keeps a copy of the attributes and a reference to the model it reports to, which must
    // outlive this object.
    ModelAttributes(QXmlStreamAttributes attributes, XModel& model)
        : attributes_(std::move(attributes)), model_(model) {}

    bool has(const char* name) const { return attributes_.hasAttribute(QLatin1String(name)); }

    std::string string(const char* name) const {
        return text(attributes_.value(QLatin1String(name)));
    }

    // A whole number as xLights keeps it (a 32-bit int); empty when the attribute is missing or
    // empty, noted as a problem when it is something else.
    std::optional<int64_t> number(const char* name, const char* where = "") {
        // Example: "12" gives 12; missing or blank gives empty with no problem; "1.5" or
        // "3000000000" gives empty and a problem such as attribute parm1 is not a whole number
        // ("1.5").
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
        // The current spelling wins whenever it is present, even when blank; the older one is then
        // not consulted.
        return has(current) ? number(current, where) : number(older, where);
    }

  private:
    // A copy: the reader's own attributes change as it moves on.
    const QXmlStreamAttributes attributes_;
    XModel& model_;
};

// The names newer xLights gives a type's sizes, in the order of the parm each replaces; empty
// where the type keeps no size there.
struct SizeNames {
    // An empty name means the type has no named attribute for this size, so only the parm is read.
    const char* parm1 = "";
    const char* parm2 = "";
    const char* parm3 = "";
};

// Exact names are checked first. The Matrix and Tree test catches any type containing "Matrix" or
// starting with "Tree". An unknown type gets all three names empty, so only parm1 to parm3 are
// read.
SizeNames sizeNamesFor(QStringView type) {
    const auto is = [&](const char* name) { return type == QLatin1String(name); };
    if (is("Single Line")) return {"NumStrings", "NodesPerString", "LightsPerNode"};
    if (is("Poly Line")) return {"", "NodesPerString", "LightsPerNode"};
    if (is("Arches")) return {"NumArches", "NodesPerArch", "LightsPerNode"};
    if (is("Candy Canes")) return {"NumCanes", "NodesPerCane", "LightsPerNode"};
    if (is("Circle") || is("Icicles") || is("Wreath")) return {"NumStrings", "NodesPerString"};
    if (is("Star")) return {"NumStrings", "NodesPerString", "StarPoints"};
    if (is("Spinner")) return {"NumStrings", "NodesPerArm", "ArmsPerString"};
    if (is("Window Frame")) return {"TopNodes", "SideNodes", "BottomNodes"};
    if (is("Custom")) return {"CustomWidth", "CustomHeight"};
    if (type.contains(QLatin1String("Matrix")) || type.startsWith(QLatin1String("Tree")) ||
        is("Sphere")) {
        return {"NumStrings", "NodesPerString", "StrandsPerString"};
    }
    if (type.startsWith(QLatin1String("Dmx"))) return {"DmxChannelCount"};
    return {};
}

// Each size from its named attribute when the file has it, else from its parm.
void readSizes(ModelAttributes& a, QStringView type, XModel& model) {
    const SizeNames names = sizeNamesFor(type);
    const auto size = [&](const char* named, const char* parm) {
        // Example for Arches: NumArches="4" with parm1="3" gives parm1 4, and without NumArches it
        // gives 3. When the named attribute is there but unreadable, the parm is not tried.
        return *named != '\0' && a.has(named) ? a.number(named) : a.number(parm);
    };
    model.parm1 = size(names.parm1, "parm1");
    model.parm2 = size(names.parm2, "parm2");
    model.parm3 = size(names.parm3, "parm3");
    // Only these two types read a string count; for every other type, stringCount is left as it
    // was.
    if (type == QLatin1String("Custom")) model.stringCount = a.number("CustomStrings");
    if (type == QLatin1String("Poly Line")) model.stringCount = a.number("PolyStrings");
}

// "String1", "String2"...: the start channel of each string, read when the model has
// individual start channels (custom models once kept start nodes under the same names).
void readStringStarts(const QXmlStreamAttributes& attributes, XModel& model) {
    for (const QXmlStreamAttribute& a : attributes) {
        const QStringView name = a.name();
        // Skips the bare "String" and every name not starting with it.
        if (!name.startsWith(QLatin1String("String")) || name.size() == 6) continue;
        bool ok = false;
        const qlonglong n = name.mid(6).toLongLong(&ok);
        // "String3" is kept under key 2. "String0", "Stringx" and "String+2" are skipped; the
        // digit check refuses the sign that toLongLong would accept. The value is kept as raw
        // text.
        if (!ok || n < 1 || !name.mid(6).front().isDigit()) continue;
        model.stringStartChannels[n - 1] = a.value().toString().toStdString();
    }
}

// The attributes whose name is a prefix and a number from 0 on ("Seg1", "SuperStringColour0").
void readNumberedAttributes(const QXmlStreamAttributes& attributes, XModel& model) {
    QSet<qlonglong> colours;
    for (const QXmlStreamAttribute& a : attributes) {
        const QStringView name = a.name();
        bool ok = false;
        // "Seg1" goes to segments[0]. A zero or non-numeric suffix is skipped silently; a value
        // outside a 32-bit int is a problem.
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
            // 17 is the length of "SuperStringColour". The loop after this one counts up from
            // superStringColours while that index exists. Example: colours 0, 1 and 3 with a start
            // of 0 give 2.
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
    // A missing Port or SmartRemote reads as 0; the optional fields stay empty when missing.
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
    // A missing, zero or negative SRMaxCascade becomes 1.
    c.smartRemoteMaxCascade = std::max<int64_t>(a.number("SRMaxCascade", where).value_or(1), 1);
    // Only the exact text "TRUE" counts.
    c.smartRemoteCascadeOnPort = a.string("SRCascadeOnPort") == "TRUE";
    c.stringsPerOutput = a.number("ts", where);
    // A second ControllerConnection in the same model replaces the first.
    model.connection = std::move(c);
    xml.skipCurrentElement();
}

void readModel(QXmlStreamReader& xml, XModelsFile& file) {
    XModel model;
    model.line = static_cast<int>(xml.lineNumber());
    // A copy of the start element's attributes, read by the helpers below, since the reader moves
    // on to child elements afterwards.
    const QXmlStreamAttributes attributes = xml.attributes();
    ModelAttributes a(attributes, model);
    model.name = a.string("name");
    model.displayAs = a.string("DisplayAs");
    readSizes(a, attributes.value(QLatin1String("DisplayAs")), model);
    if (a.has("StringType")) model.stringType = a.string("StringType");
    if (a.has("StartChannel")) model.startChannel = a.string("StartChannel");
    model.modelChain = a.string("ModelChain");
    model.controller = QString::fromStdString(a.string("Controller")).trimmed().toStdString();
    // A missing Active counts as active. A non-number is noted as a problem and also counts as
    // active.
    model.active = a.number("Active").value_or(1) != 0;
    model.numPoints = a.number("NumPoints");
    model.individualSegments = a.string("IndivSegs") == "1";
    if (a.has("DropPattern")) model.dropPattern = a.string("DropPattern");
    model.customModel = a.string("CustomModel");
    model.customModelCompressed = a.string("CustomModelCompressed");
    readNumberedAttributes(attributes, model);
    model.individualStartChannels = a.number("Advanced").value_or(0) != 0;
    // Start channels per string are read only when Advanced is a non-zero number.
    if (model.individualStartChannels) readStringStarts(attributes, model);
    // Reads the model's children until its end tag; only ControllerConnection is used.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("ControllerConnection")) {
            readConnection(xml, model);
        } else {
            xml.skipCurrentElement();
        }
    }
    file.models.push_back(std::move(model));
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
    // Only models sections of the root are read; any other section is skipped whole.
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
    // A broken or cut-short tail refuses the file, even after models were read.
    if (!readToEnd(xml)) return {std::nullopt, xmlError(xml, bytes)};
    return {std::move(file), {}};
}

ModelsReadResult readModelsFile(const QString& path) {
    // readShowXmlFile prefixes any read or parse error with the path.
    return readShowXmlFile<ModelsReadResult>(path, kMaxModelsFileBytes, parseModels);
}

}  // namespace glintra::show
