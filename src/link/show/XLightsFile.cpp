/*
 * Turns the bytes of an xLights networks file into XNetworksFile values, and writes networks files
 * back. parseNetworks walks the root's children once. Each Controller element becomes one
 * XController through readController. Root-level network elements of the older layout are folded
 * into controllers by readOlderNetwork, through an OlderGroup carried from call to call that any
 * other element closes. Writing builds the text with networksXml and replaces the file through
 * QSaveFile. Merging streams the existing text token by token, drops the replaced entries, splices
 * the new controllers in before the root's end tag and keeps a backup of the old text first.
 */
#include "link/show/XLightsFile.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QSysInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

#include "link/show/ShowXml.h"

namespace glintra::show {

namespace {

// Trims surrounding whitespace, so an attribute of spaces reads as an empty string, the same as a
// missing one.
std::string text(QStringView view) {
    return view.toString().trimmed().toStdString();
}

// A whole number from an attribute; sets `problem` (when still empty) naming the attribute.
std::optional<int64_t> number(const QXmlStreamAttributes& attributes, const char* name,
                              const std::string& where, std::string& problem) {
    const QString key = QString::fromLatin1(name);
    // Only the first problem is kept: a later failure still returns empty but leaves `problem` as
    // it is, so the controller reports its earliest fault in reading order.
    if (!attributes.hasAttribute(key)) {
        if (problem.empty()) problem = where + "attribute " + name + " is missing";
        return std::nullopt;
    }
    const QString value = attributes.value(key).toString().trimmed();
    bool ok = false;
    // Base 10 only, so "0x10" is refused; the value was trimmed first, so " 5 " reads as 5.
    const qlonglong n = value.toLongLong(&ok, 10);
    if (!ok) {
        if (problem.empty()) {
            problem =
                where + "attribute " + name + " is not a number (\"" + value.toStdString() + "\")";
        }
        return std::nullopt;
    }
    return n;
}

// xLights reads an E1.31 or Art-Net universe's MaxChannels above 512 as 512; so does this reader,
// saying so. DDP, ZCPP and the like keep the whole controller's channels in one network.
int64_t universeChannels(int64_t maxChannels, const std::string& protocol, const std::string& who,
                         XNetworksFile& file) {
    // Example: MaxChannels 600 under E1.31 becomes 512 with a note; 600 under DDP, or 400 under
    // E1.31, comes back unchanged with no note.
    if (maxChannels <= kUniverseChannels || !countsInUniverses(protocol)) return maxChannels;
    file.notes.push_back(who + ": MaxChannels " + std::to_string(maxChannels) + " read as " +
                         std::to_string(kUniverseChannels) + ", as xLights reads it");
    return kUniverseChannels;
}

// The NetworkTypes of the older layout that xLights turns into Ethernet controllers; the others
// (DMX, LOR, Renard, Pixelnet...) are serial ports.
bool isNetworkProtocol(const std::string& type) {
    // Exact spellings only; readOlderNetwork makes any other type Serial, except "NULL".
    return type == kE131 || type == kArtNet || type == "DDP" || type == "ZCPP" || type == "OPC" ||
           type == "xxx Ethernet" || type == "KiNet" || type == "Twinkly";
}

// Reads one Controller element: its attributes, then each network child as a universe, where
// BaudRate holds the universe number and MaxChannels its channels. Other children are skipped. A
// problem does not stop the read: the controller is still added, with `problem` set.
void readController(QXmlStreamReader& xml, XNetworksFile& file) {
    const QXmlStreamAttributes a = xml.attributes();
    XController c;
    c.line = static_cast<int>(xml.lineNumber());
    c.type = text(a.value(QStringLiteral("Type")));
    c.name = text(a.value(QStringLiteral("Name")));
    c.description = text(a.value(QStringLiteral("Description")));
    c.ip = text(a.value(QStringLiteral("IP")));
    c.protocol = text(a.value(QStringLiteral("Protocol")));
    bool idOk = false;
    c.id = a.value(QStringLiteral("Id")).toString().toLongLong(&idOk);
    // A missing or non-numeric Id gives 0.
    if (!idOk) c.id = 0;
    // As xLights: ActiveState when present, else the older Active flag.
    const QString state = a.value(QStringLiteral("ActiveState")).toString();
    // Without ActiveState, only an Active of exactly "0" makes the controller inactive, so a
    // missing Active counts as active; with ActiveState, any value but "Inactive" is active.
    c.active = state.isEmpty() ? a.value(QStringLiteral("Active")) != QLatin1String("0")
                               : state != QLatin1String("Inactive");
    // Only Ethernet controllers must name IP and Protocol; when both are missing, only IP is
    // reported.
    if (c.type == kEthernet) {
        for (const char* required : {"IP", "Protocol"}) {
            if (c.problem.empty() && !a.hasAttribute(QString::fromLatin1(required))) {
                c.problem = std::string("attribute ") + required + " is missing";
            }
        }
    }
    const std::string who = "\"" + c.name + "\"";
    // Counts network children only, from 1, so a message names the second network child as
    // "network 2".
    int index = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("network")) {
            xml.skipCurrentElement();
            continue;
        }
        ++index;
        const QXmlStreamAttributes n = xml.attributes();
        const std::string where = "network " + std::to_string(index) + ": ";
        const auto universe = number(n, "BaudRate", where, c.problem);
        const auto channels = number(n, "MaxChannels", where, c.problem);
        // A network lacking either number adds no universe; its problem is recorded only if the
        // controller has none yet.
        if (universe && channels) {
            c.universes.push_back({*universe, universeChannels(*channels, c.protocol, who, file)});
        }
        // Moves past this network's end tag so the next readNextStartElement sees its sibling; at
        // the Controller's end tag the loop stops.
        xml.skipCurrentElement();
    }
    file.controllers.push_back(std::move(c));
}

// The older layout: consecutive network elements of one type, address and universe run make
// one controller, as xLights groups them when it converts such a file.
struct OlderGroup {
    std::string type;
    std::string address;
    // Never compared while `open` is false; `open` alone decides whether an element may join the
    // last controller.
    int64_t lastUniverse = -2;
    // Cleared by a Controller or unknown element, by a problem, and before the first element.
    bool open = false;
    // Universes that NumUniverses has expanded to so far, in the whole file.
    int64_t expanded = 0;
};

// NumUniverses multiplies what a short element stands for; past this many universes in one
// file (far more than any show drives) the file is refused rather than expanded.
constexpr int64_t kMaxExpandedUniverses = 200000;

void readOlderNetwork(QXmlStreamReader& xml, XNetworksFile& file, OlderGroup& group) {
    file.olderLayout = true;
    const QXmlStreamAttributes n = xml.attributes();
    const int line = static_cast<int>(xml.lineNumber());
    const std::string type = text(n.value(QStringLiteral("NetworkType")));
    const std::string address = text(n.value(QStringLiteral("ComPort")));
    // Enabled missing or exactly "Yes" counts as enabled; "No" or "yes" does not.
    const bool enabled = n.value(QStringLiteral("Enabled")).isEmpty() ||
                         n.value(QStringLiteral("Enabled")) == QLatin1String("Yes");
    std::string problem;
    const std::string where = "network on line " + std::to_string(line) + ": ";
    const auto universe = number(n, "BaudRate", where, problem);
    const auto channels = number(n, "MaxChannels", where, problem);
    int64_t count = 1;
    if (n.hasAttribute(QStringLiteral("NumUniverses"))) {
        const auto declared = number(n, "NumUniverses", where, problem);
        // A declared count outside 1 to 64000 is a problem, and count stays 1.
        if (declared && (*declared < 1 || *declared > 64000)) {
            if (problem.empty())
                problem = where + "NumUniverses " + std::to_string(*declared) +
                          " is out of range (1 to 64000)";
        } else if (declared) {
            count = *declared;
        }
    }
    // An element with a problem never joins the previous group; it starts its own controller.
    const bool continues = group.open && type == group.type && address == group.address &&
                           universe && *universe == group.lastUniverse + 1 && problem.empty();
    if (!continues) {
        XController c;
        c.line = line;
        c.type =
            isNetworkProtocol(type) ? std::string(kEthernet) : (type == "NULL" ? "Null" : "Serial");
        c.name = text(n.value(QStringLiteral("Description")));
        if (c.name.empty()) c.name = "Unnamed";
        c.ip = address;
        c.protocol = type;
        // Starts inactive, then takes the OR of each member's Enabled, so the controller is active
        // when any of its elements is enabled.
        c.active = false;
        file.controllers.push_back(std::move(c));
    }
    XController& c = file.controllers.back();
    c.active = c.active || enabled;
    // The controller still stands in the list, holding the first problem, but gets no universes
    // from this element, and the run is closed.
    if (!problem.empty()) {
        if (c.problem.empty()) c.problem = problem;
        group.open = false;
        xml.skipCurrentElement();
        return;
    }
    // Summed over the whole file, not per group: the assignment below carries it into the next
    // group.
    group.expanded += count;
    if (group.expanded > kMaxExpandedUniverses) {
        // Puts the reader into an error state, so parseNetworks's loop ends and the file is
        // refused with this message through xmlError.
        xml.raiseError(QStringLiteral("its NumUniverses add up to more than %1 universes")
                           .arg(kMaxExpandedUniverses));
        return;
    }
    // Both numbers are present here, since `problem` is empty.
    const int64_t channelsEach =
        universeChannels(*channels, c.protocol, "\"" + c.name + "\"", file);
    for (int64_t i = 0; i < count; ++i) c.universes.push_back({*universe + i, channelsEach});
    // The group now ends at the last expanded universe, so the next element continues it only at
    // *universe + count.
    group = {type, address, *universe + count - 1, true, group.expanded};
    xml.skipCurrentElement();
}

QString writeAtomically(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed write
    // leaves the old file untouched; success returns an empty string.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        return QStringLiteral("Cannot write %1: %2").arg(path, out.errorString());
    }
    return {};
}

// The attributes of the element `xml` stands on that controllerXml does not write, in order.
std::vector<std::pair<std::string, std::string>> unwritten(const QXmlStreamReader& xml) {
    // Compares qualified names with kWrittenControllerAttributes and keeps the others with their
    // values, in the element's order.
    std::vector<std::pair<std::string, std::string>> out;
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        const std::string name = a.qualifiedName().toString().toStdString();
        if (std::find(std::begin(kWrittenControllerAttributes),
                      std::end(kWrittenControllerAttributes),
                      name) == std::end(kWrittenControllerAttributes)) {
            out.emplace_back(name, a.value().toString().toStdString());
        }
    }
    return out;
}

// Copies the tokens of `from` to `to`, the document and root start and end left out.
void copyInner(QXmlStreamReader& from, QXmlStreamWriter& to) {
    // Depth 0 to 1 is the wrapper's start and 1 to 0 its end; both are dropped, as are the
    // document tokens and anything outside the wrapper, so only the wrapper's content is written.
    int depth = 0;
    while (!from.atEnd()) {
        from.readNext();
        if (from.isStartElement() && depth++ == 0) continue;
        if (from.isEndElement() && --depth == 0) continue;
        if (from.isStartDocument() || from.isEndDocument() || depth == 0) continue;
        to.writeCurrentToken(from);
    }
}

}  // namespace

NetworksReadResult parseNetworks(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    XNetworksFile file;
    // Empty or non-XML text fails at the first start element; xmlError says which case it is.
    if (!xml.readNextStartElement()) return {std::nullopt, xmlError(xml, bytes)};
    if (xml.name() != QLatin1String("Networks")) {
        return {std::nullopt, QStringLiteral("it is not an xLights networks file: its root "
                                             "element is <%1>, not <Networks>")
                                  .arg(xml.name().toString())};
    }
    OlderGroup group;
    // Looks only at the root's direct children; readController and readOlderNetwork each consume
    // their element up to its end tag.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Controller")) {
            // A Controller between older network elements ends their run, so the next network
            // starts a new controller.
            group.open = false;
            readController(xml, file);
        } else if (xml.name() == QLatin1String("network")) {
            readOlderNetwork(xml, file, group);
        } else {
            group.open = false;
            xml.skipCurrentElement();
        }
    }
    // A broken or cut-short tail refuses the whole file, even when controllers were already read.
    if (!readToEnd(xml)) return {std::nullopt, xmlError(xml, bytes)};
    return {std::move(file), {}};
}

NetworksReadResult readNetworksFile(const QString& path) {
    // readShowXmlFile prefixes any read or parse error with the path.
    return readShowXmlFile<NetworksReadResult>(path, kMaxNetworksFileBytes, parseNetworks);
}

NetworksWriteResult writeNetworksFile(const QString& path,
                                      std::span<const XController> controllers) {
    const std::string xml = networksXml(controllers, QSysInfo::machineHostName().toStdString());
    const QString error = writeAtomically(path, QByteArray::fromStdString(xml));
    // `written` is true exactly when the atomic write reported no error; `backup` stays empty.
    return {error.isEmpty(), {}, error};
}

NetworksWriteResult mergeNetworksFile(const QString& path, const QString& existingPath,
                                      const QByteArray& existing,
                                      std::span<const XController> controllers) {
    NetworksWriteResult result;
    QSet<QString> replaced;
    // Entries are matched by address alone. A controller with an empty ip also replaces every root
    // child whose trimmed IP or ComPort is empty.
    for (const XController& c : controllers) replaced.insert(QString::fromStdString(c.ip));
    // Per replaced IP, the attributes of the first Controller element there that the export does
    // not write (Monitor, ForceLocalIP, ...): the user set them in xLights for that controller.
    QHash<QString, std::vector<std::pair<std::string, std::string>>> kept;

    QByteArray merged;
    QXmlStreamWriter out(&merged);
    QXmlStreamReader in(existing);
    // Counts the elements open in the output; 1 means the reader is directly inside the root, so
    // only root children can be replaced.
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        // Stops at the first read error; the merged text is then discarded below.
        if (in.hasError()) break;
        if (in.isStartElement()) {
            const bool controller = in.name() == QLatin1String("Controller");
            const bool network = in.name() == QLatin1String("network");
            // A Controller is matched by its IP attribute, and a network element by its ComPort.
            const QString address =
                in.attributes()
                    .value(controller ? QStringLiteral("IP") : QStringLiteral("ComPort"))
                    .toString()
                    .trimmed();
            if (depth == 1 && (controller || network) && replaced.contains(address)) {
                // Only the first Controller at an address gives up its unwritten attributes; later
                // duplicates and network elements add none.
                if (controller && !kept.contains(address)) kept.insert(address, unwritten(in));
                // Skipping consumes the element through its end tag, so nothing of it is written
                // and depth is unchanged.
                in.skipCurrentElement();
                continue;
            }
            ++depth;
        } else if (in.isEndElement()) {
            // Depth reaching 0 means this is the root's end tag. The new controllers are spliced
            // in before it, and then the line after this block writes the end tag itself.
            if (--depth == 0) {
                std::string ours = "<x>\n";
                // Taken by value, so keptAttributes is set on a copy; a controller with no entry
                // in `kept` gets an empty list.
                for (XController c : controllers) {
                    c.keptAttributes = kept.value(QString::fromStdString(c.ip));
                    ours += controllerXml(c);
                }
                ours += "</x>";
                QXmlStreamReader added(QByteArray::fromStdString(ours));
                copyInner(added, out);
            }
        }
        // Every token not skipped, the document start and end included, is written as read.
        out.writeCurrentToken(in);
    }
    if (in.hasError()) {
        result.error =
            QStringLiteral("Cannot merge into %1: %2").arg(existingPath, in.errorString());
        return result;
    }

    // The first free name among EXISTING.bak, EXISTING.bak.2, EXISTING.bak.3, and so on.
    QString backup = existingPath + QStringLiteral(".bak");
    for (int n = 2; QFile::exists(backup); ++n) {
        backup = existingPath + QStringLiteral(".bak.%1").arg(n);
    }
    // The backup is written before `path`, so a failed main write still leaves the old text kept;
    // `backup` is only set once it exists.
    if (const QString error = writeAtomically(backup, existing); !error.isEmpty()) {
        result.error = error;
        return result;
    }
    result.backup = backup;
    if (const QString error = writeAtomically(path, merged); !error.isEmpty()) {
        result.error = error;
        return result;
    }
    result.written = true;
    return result;
}

}  // namespace glintra::show
