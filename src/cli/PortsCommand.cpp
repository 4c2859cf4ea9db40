// glintra xlights ports: each controller's outputs as the show lays its models on them, beside
// what the controller is set to now, every difference in words.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <optional>

#include "cli/Commands.h"
#include "cli/RecordFields.h"
#include "link/ControllerName.h"
#include "link/ops/ShowPorts.h"
#include "link/show/PortSheetPages.h"
#include "rules/fleet/Csv.h"
#include "rules/show/PortSheet.h"

namespace glintra::cli {

namespace {

// Decodes the UTF-8 text and runs it through printable before it reaches any output.
QString fromUtf8(const std::string& text) {
    return printable(QString::fromStdString(text));
}

// An absent value becomes JSON null, not a missing key, so every output object carries the same
// keys.
QJsonValue orNull(const std::optional<int64_t>& value) {
    return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue();
}

std::optional<int64_t> universeOf(const std::optional<show::UniverseChannel>& at) {
    return at ? std::optional<int64_t>(at->universe) : std::nullopt;
}
std::optional<int64_t> channelOf(const std::optional<show::UniverseChannel>& at) {
    return at ? std::optional<int64_t>(at->channel) : std::nullopt;
}

// Prints "universe/channel", such as "3/171", or "?" when the start is unknown.
QString where(const std::optional<show::UniverseChannel>& at) {
    return at ? QStringLiteral("%1/%2").arg(at->universe).arg(at->channel) : QStringLiteral("?");
}

// Puts each output's show side (models, pixels, start, colour order, reverse, null pixels) beside
// the controller side (pixels and start). A null colourOrder or reverse is the case the text form
// prints as "as set".
QJsonObject outputJson(const show::SheetOutput& o) {
    QJsonArray models, mismatches;
    for (const show::SheetModel& m : o.models) {
        models.append(QJsonObject{{"name", fromUtf8(m.name)},
                                  {"pixels", static_cast<qint64>(m.pixels)},
                                  {"startChannel", static_cast<qint64>(m.startChannel)}});
    }
    for (const std::string& text : o.mismatches) mismatches.append(fromUtf8(text));
    return {
        {"output", o.output},
        {"models", models},
        {"showPixels", static_cast<qint64>(o.showPixels)},
        {"startUniverse", orNull(universeOf(o.start))},
        {"startChannel", orNull(channelOf(o.start))},
        {"colourOrder", o.colourOrder ? QJsonValue(fromUtf8(*o.colourOrder)) : QJsonValue()},
        {"reverse", o.reverse ? QJsonValue(*o.reverse) : QJsonValue()},
        {"nullPixels", static_cast<qint64>(o.nullPixels)},
        {"controllerPixels", orNull(o.controllerPixels)},
        {"controllerStartUniverse", orNull(universeOf(o.controllerStart))},
        {"controllerStartChannel", orNull(channelOf(o.controllerStart))},
        {"mismatches", mismatches},
    };
}

// The ip, mac, nickname and model come from listingJson, so they match what the listing commands
// print for the same record.
QJsonObject controllerJson(const ops::ControllerSheet& sheet, const TGlintraCtrl& record) {
    const QJsonObject listing = listingJson(record);
    QJsonArray outputs;
    for (const show::SheetOutput& o : sheet.sheet.outputs) outputs.append(outputJson(o));
    return {{"xlightsName", fromUtf8(sheet.sheet.xlightsName)},
            {"ip", listing["ip"]},
            {"mac", listing["mac"]},
            {"nickname", listing["nickname"]},
            {"model", listing["model"]},
            {"outputs", outputs}};
}

std::string cell(const std::optional<int64_t>& value) {
    return value ? std::to_string(*value) : std::string();
}

// Writes one header row, then one row per output of each sheet. The models are joined as "name
// pixels @start" with "; ", such as "Arch 50 @1; Tree 100 @151". found is indexed by s.listed, so
// each sheet's index must lie inside the replies.
void printCsv(QTextStream& out, const std::vector<ops::ControllerSheet>& sheets,
              const std::vector<TGlintraCtrl>& found) {
    out << QString::fromStdString(fleet::csvRecord(
        {"controller", "ip", "mac", "xlightsName", "output", "models", "showPixels",
         "startUniverse", "startChannel", "colourOrder", "reverse", "nullPixels",
         "controllerPixels", "controllerStartUniverse", "controllerStartChannel", "mismatches"}));
    for (const ops::ControllerSheet& s : sheets) {
        const TGlintraCtrl& record = found[s.listed];
        const QJsonObject listing = listingJson(record);
        for (const show::SheetOutput& o : s.sheet.outputs) {
            std::string models, mismatches;
            for (const show::SheetModel& m : o.models) {
                if (!models.empty()) models += "; ";
                models +=
                    m.name + " " + std::to_string(m.pixels) + " @" + std::to_string(m.startChannel);
            }
            for (const std::string& text : o.mismatches) {
                if (!mismatches.empty()) mismatches += "; ";
                mismatches += text;
            }
            // The reverse cell has three states: "yes", "no", or empty when the show leaves it as
            // set. Free-text cells go through plainTextCell before csvRecord quotes the row.
            out << QString::fromStdString(fleet::csvRecord({
                fleet::plainTextCell(fleet::controllerName(record)),
                listing["ip"].toString().toStdString(),
                listing["mac"].toString().toStdString(),
                fleet::plainTextCell(s.sheet.xlightsName),
                std::to_string(o.output),
                fleet::plainTextCell(models),
                std::to_string(o.showPixels),
                cell(universeOf(o.start)),
                cell(channelOf(o.start)),
                o.colourOrder.value_or(""),
                o.reverse ? (*o.reverse ? "yes" : "no") : "",
                std::to_string(o.nullPixels),
                cell(o.controllerPixels),
                cell(universeOf(o.controllerStart)),
                cell(channelOf(o.controllerStart)),
                fleet::plainTextCell(mismatches),
            }));
        }
    }
}

// Prints one heading per controller with its xLights name and IP. Then each output gets the show's
// layout and the controller's current state on one line, its models indented below, and a
// "Mismatch:" line for each difference.
void printText(QTextStream& out, const std::vector<ops::ControllerSheet>& sheets,
               const std::vector<TGlintraCtrl>& found) {
    for (const ops::ControllerSheet& s : sheets) {
        out << nameOf(found[s.listed]) << " is xLights \"" << fromUtf8(s.sheet.xlightsName)
            << "\" (" << fromUtf8(s.ip) << ")\n";
        for (const show::SheetOutput& o : s.sheet.outputs) {
            out << "  Output " << o.output << ": " << o.showPixels << " pixels from "
                << where(o.start) << ", colour order "
                << (o.colourOrder ? fromUtf8(*o.colourOrder) : QStringLiteral("as set"))
                << ", reverse " << (o.reverse ? (*o.reverse ? "yes" : "no") : "as set") << ", "
                << o.nullPixels << " null pixel(s); the controller: ";
            // With no controllerPixels the controller has no output of that number, and no
            // controller start is printed.
            if (o.controllerPixels) {
                out << *o.controllerPixels << " pixels from " << where(o.controllerStart);
            } else {
                out << "no such output";
            }
            out << '\n';
            for (const show::SheetModel& m : o.models) {
                out << "    " << fromUtf8(m.name) << ": " << m.pixels << " pixels from channel "
                    << m.startChannel << '\n';
            }
            for (const std::string& text : o.mismatches) {
                out << "    Mismatch: " << fromUtf8(text) << '\n';
            }
        }
    }
}

// The sheets as printed pages, a page or more per controller in the order printed.
bool writePdf(Session& session, const QString& path,
              const std::vector<ops::ControllerSheet>& sheets) {
    // Pairs each sheet with the reply of the controller it belongs to, in the sheets' order.
    std::vector<show::PrintedSheet> pages;
    for (const ops::ControllerSheet& s : sheets) {
        pages.push_back({session.replies()[s.listed], s.sheet});
    }
    const QString error = show::writePortSheetsPdf(path, pages);
    if (error.isEmpty()) return true;
    session.err() << "glintra: could not write " << path << ": " << error << Qt::endl;
    return false;
}

}  // namespace

// Rejects flags that belong to export or import, then reads and checks the show files before any
// controller is polled. It plans one sheet per controller found in the show, keeps the named
// targets if any are given, prints JSON, CSV or text, and may write a PDF. Any mismatch or failed
// target ends in kFailed.
ExitCode runXLightsPorts(Session& session, const Invocation& invocation) {
    for (const char* otherAction : {"-o", "--merge", "--dry-run", "--yes", "--parallel"}) {
        if (invocation.has(otherAction)) {
            return session.usage(
                QStringLiteral("%1 is for xlights export or import").arg(otherAction));
        }
    }
    if (invocation.has("--json") && invocation.has("--csv")) {
        return session.usage(QStringLiteral("choose one of --json and --csv"));
    }
    const std::optional<std::string> pdfFile = invocation.value("--pdf");
    // An explicit empty --pdf value is a usage error. Without the flag, pdfFile is empty and no
    // PDF is written.
    if (pdfFile && pdfFile->empty()) {
        return session.usage(QStringLiteral("--pdf needs a file name"));
    }
    // Both files are read and checked before any controller is asked anything.
    ops::ShowPortsPreview preview =
        ops::readShowPorts(QString::fromStdString(invocation.arguments[1]));
    if (!preview.ok()) return session.fail(preview.error);
    for (const QString& note : preview.notes) {
        session.err() << "glintra: note: " << printable(note) << Qt::endl;
    }

    std::vector<QString> targets;
    for (std::size_t i = 2; i < invocation.arguments.size(); ++i) {
        targets.push_back(QString::fromStdString(invocation.arguments[i]));
    }
    if (const auto code = session.open()) return *code;
    if (const auto code = session.pollFor(targets)) return *code;
    std::vector<ops::ControllerSheet> sheets = ops::planShowPorts(preview, session.replies());

    bool failed = false;
    // With targets, the order follows the targets, and a controller named twice is listed twice.
    // An unmatched target, or one not in the show, sets failed but does not stop the rest from
    // printing.
    if (!targets.empty()) {
        std::vector<ops::ControllerSheet> chosen;
        for (const QString& target : targets) {
            const auto index = session.match(target);
            if (!index) {
                failed = true;
                continue;
            }
            const auto sheet = std::find_if(sheets.begin(), sheets.end(),
                                            [&](const auto& s) { return s.listed == *index; });
            if (sheet == sheets.end()) {
                session.err() << "glintra: " << nameOf(session.replies()[*index])
                              << " is no controller of the show" << Qt::endl;
                failed = true;
                continue;
            }
            chosen.push_back(*sheet);
        }
        sheets = std::move(chosen);
    } else {
        // Without targets, every controller that has no sheet and every show controller not found
        // on the network get a note. The command fails only when no sheet remains.
        for (std::size_t i = 0; i < session.replies().size(); ++i) {
            if (std::none_of(sheets.begin(), sheets.end(),
                             [&](const auto& s) { return s.listed == i; })) {
                session.err() << "glintra: note: " << nameOf(session.replies()[i])
                              << " is no controller of the show" << Qt::endl;
            }
        }
        for (const show::ImportEntry& entry : preview.networks.plan.entries) {
            if (entry.state != show::ImportEntry::State::NotFound) continue;
            session.err() << "glintra: note: xLights \"" << fromUtf8(entry.name) << "\" ("
                          << fromUtf8(entry.ip) << "): " << fromUtf8(entry.reason) << Qt::endl;
        }
        if (sheets.empty()) {
            return session.fail(QStringLiteral("no controller found is in the show"));
        }
    }

    if (invocation.has("--json")) {
        QJsonArray controllers;
        for (const ops::ControllerSheet& s : sheets) {
            controllers.append(controllerJson(s, session.replies()[s.listed]));
        }
        session.out() << QJsonDocument(QJsonObject{{"controllers", controllers}})
                             .toJson(QJsonDocument::Indented);
    } else if (invocation.has("--csv")) {
        printCsv(session.out(), sheets, session.replies());
    } else {
        printText(session.out(), sheets, session.replies());
    }
    session.out().flush();
    // The PDF is written only when there are sheets, so targets that all failed produce no file.
    if (pdfFile && !sheets.empty() &&
        !writePdf(session, QString::fromStdString(*pdfFile), sheets)) {
        return kFailed;
    }

    // A mismatch is reported through session.fail and takes precedence over failed targets; both
    // cases end in kFailed.
    const auto mismatched = std::count_if(sheets.begin(), sheets.end(),
                                          [](const auto& s) { return !s.sheet.matches(); });
    if (mismatched > 0) {
        return session.fail(
            QStringLiteral("%1 controller(s) differ from the show").arg(mismatched));
    }
    return failed ? kFailed : kSuccess;
}

}  // namespace glintra::cli
