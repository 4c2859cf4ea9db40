/*
 * Dispatches a parsed command line to one runner per command and carries out the discover, show,
 * identify and test commands itself. run answers the fields help, version and help requests
 * without touching the network; for anything else it builds a Session and calls the runner that
 * runnerOf picks by name. The runners here keep one order: check options that need no network,
 * open the session, resolve or poll controllers, act, then report through the session's output,
 * failure or usage paths. discover prints the polled replies as JSON, CSV or an aligned table, and
 * all three read one shared column list.
 */
#include "cli/Commands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "cli/RecordFields.h"
#include "cli/Values.h"
#include "link/ControllerName.h"
#include "link/ControllerSends.h"
#include "link/ops/ConfirmedMessages.h"
#include "model/DeviceTable.h"
#include "model/NetworkAddress.h"
#include "model/Versions.h"
#include "model/config/ConfigFields.h"
#include "rules/fleet/AddressOrder.h"

namespace glintra::cli {

namespace {

using Runner = ExitCode (*)(Session&, const Invocation&);

// Names are compared exactly, and any name no branch matches falls through to runFirmware.
Runner runnerOf(std::string_view command) {
    if (command == "discover") return runDiscover;
    if (command == "show") return runShow;
    if (command == "patch") return runPatch;
    if (command == "identify") return runIdentify;
    if (command == "test") return runTest;
    if (command == "set") return runSet;
    if (command == "backup") return runBackup;
    if (command == "restore") return runRestore;
    if (command == "xlights") return runXLights;
    if (command == "light") return runLight;
    if (command == "listen") return runListen;
    if (command == "watch") return runWatch;
    return runFirmware;
}

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Quotes a field only when it holds a comma or a double quote, doubling each inner quote: `Hall
// "A", left` becomes `"Hall ""A"", left"`; a field with neither goes out bare, after printable.
QString csvField(const QString& text) {
    QString field = printable(text);
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"'))) return field;
    return QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Parallel arrays giving each column's key in a listing object and the heading it prints under;
// kListingColumns must equal their length for printTable, while the CSV output walks the arrays
// directly.
const char* const kListingKeys[] = {"model", "nickname", "ip", "mac", "firmware", "temperature"};
const char* const kListingHeads[] = {"Model", "Nickname", "IP", "MAC", "Firmware", "Temperature"};
constexpr int kListingColumns = 6;

void printTable(QTextStream& out, const std::vector<QJsonObject>& rows) {
    int widths[kListingColumns];
    for (int c = 0; c < kListingColumns; ++c) {
        widths[c] = static_cast<int>(std::strlen(kListingHeads[c]));
        for (const QJsonObject& row : rows) {
            widths[c] = std::max(
                widths[c], static_cast<int>(printable(row[kListingKeys[c]].toString()).size()));
        }
    }
    // Takes a function from column index to cell text, so the heading row and the data rows share
    // one padding rule; trimmed drops the padding left over when the last cells are empty.
    const auto line = [&](auto cellOf) {
        QString text;
        for (int c = 0; c < kListingColumns; ++c) {
            const QString cell = cellOf(c);
            text += c + 1 < kListingColumns ? cell.leftJustified(widths[c] + 2) : cell;
        }
        out << text.trimmed() << '\n';
    };
    line([](int c) { return QString::fromLatin1(kListingHeads[c]); });
    for (const QJsonObject& row : rows) {
        line([&](int c) { return printable(row[kListingKeys[c]].toString()); });
    }
}

using ConfirmedOutcome = ops::ConfirmedResult;

// One message to one controller, until its reply shows it taken or the retries are spent.
ConfirmedOutcome sendOneConfirmed(Session& session, const TGlintraCtrl& record,
                                  const ops::ConfirmedMessage& message) {
    // Builds one job from the record and its destination, sends it as a one-element span with the
    // literal 1 and the session's retry budget, and returns the first and only result.
    const ops::ConfirmedJob job{record, destinationOf(record)};
    return ops::sendConfirmed(session.channel(), {&job, 1}, message, 1, session.retryBudget())
        .front();
}

// Gives the words that fieldsHelp's heading explains; the empty string after the switch covers any
// value outside the four cases.
QString generationText(config::Carried carried) {
    switch (carried) {
        case config::Carried::Both:
            return QStringLiteral("both");
        case config::Carried::Current:
            return QStringLiteral("current");
        case config::Carried::CurrentWithWhite:
            return QStringLiteral("current 6+");
        case config::Carried::Legacy:
            return QStringLiteral("legacy");
    }
    return {};
}

// The names show prints, set takes and a backup holds: `glintra help fields` and set's help.
QString fieldsHelp() {
    // Starts with a newline, which separates it from the command help when it is appended; run
    // strips that newline with mid(1) when the table is printed on its own.
    QString text = QStringLiteral(
        "\nFields (what glintra set takes, glintra show prints under \"settings\" and a backup\n"
        "holds; generation: both, current = protocol 5 and up, current 6+, legacy = 4 and "
        "below):\n");
    for (const config::FieldInfo& field : config::allFields()) {
        // Negative field widths left-justify, padding names to 22 characters and generation words
        // to 12.
        text += QStringLiteral("  %1%2%3\n")
                    .arg(QString::fromLatin1(field.name.data(), field.name.size()), -22)
                    .arg(generationText(field.carried), -12)
                    .arg(QString::fromLatin1(field.meaning.data(), field.meaning.size()));
    }
    text += QStringLiteral(
        "\nRead-only (glintra show prints them under \"identity\" and \"reported\"; no "
        "message\nconfigures them, so set does not take them):\n");
    for (const auto& [name, meaning] : readOnlyFieldHelp()) {
        text += QStringLiteral("  %1%2\n").arg(name, -22).arg(meaning);
    }
    return text;
}

// Matches exactly two words, "help fields" or "--help fields"; run tests this before parsing, so
// the argument parser never sees these words.
bool asksForFieldsHelp(const QStringList& words) {
    return words.size() == 2 &&
           (words[0] == QLatin1String("help") || words[0] == QLatin1String("--help")) &&
           words[1] == QLatin1String("fields");
}

}  // namespace

// The two format flags are rejected before the session opens, so a usage error sends nothing. The
// replies are sorted by inAddressOrder, and each becomes a listing object whose keys all three
// formats read.
ExitCode runDiscover(Session& session, const Invocation& invocation) {
    if (invocation.has("--json") && invocation.has("--csv")) {
        return session.usage(QStringLiteral("--json and --csv exclude each other"));
    }
    // open and pollAll return an exit code only on failure; an empty optional means the run goes
    // on.
    if (const auto code = session.open()) return *code;
    if (const auto code = session.pollAll()) return *code;

    const std::vector<TGlintraCtrl> found = fleet::inAddressOrder(session.replies());
    std::vector<QJsonObject> rows;
    for (const TGlintraCtrl& record : found) rows.push_back(listingJson(record));

    QTextStream& out = session.out();
    if (invocation.has("--json")) {
        QJsonArray array;
        for (const QJsonObject& row : rows) array.append(row);
        out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    } else if (invocation.has("--csv")) {
        QStringList heads;
        for (const char* head : kListingHeads) heads << QString::fromLatin1(head);
        out << heads.join(QLatin1Char(',')) << '\n';
        for (const QJsonObject& row : rows) {
            QStringList fields;
            for (const char* key : kListingKeys) fields << csvField(row[key].toString());
            out << fields.join(QLatin1Char(',')) << '\n';
        }
    } else {
        printTable(out, rows);
        out << QStringLiteral("Found %1 Device(s)").arg(rows.size()) << '\n';
    }
    // The output is flushed here because no Qt::endl was written in the JSON and CSV branches.
    out.flush();
    return kSuccess;
}

// arguments[0] is the TARGET; if it resolves to no controller, the result is kFailed and nothing
// is printed here.
ExitCode runShow(Session& session, const Invocation& invocation) {
    if (const auto code = session.open()) return *code;
    const auto record = session.resolve(QString::fromStdString(invocation.arguments[0]));
    if (!record) return kFailed;
    if (invocation.has("--json")) {
        session.out() << QJsonDocument(recordJson(*record)).toJson(QJsonDocument::Indented);
    } else {
        session.out() << recordText(*record);
    }
    session.out().flush();
    return kSuccess;
}

// Identification is switched on unless --off is given. The success line is printed only when the
// reply shows the message taken; otherwise the outcome's failure goes to session.fail.
ExitCode runIdentify(Session& session, const Invocation& invocation) {
    if (const auto code = session.open()) return *code;
    const auto record = session.resolve(QString::fromStdString(invocation.arguments[0]));
    if (!record) return kFailed;
    const bool on = !invocation.has("--off");
    const ConfirmedOutcome outcome =
        sendOneConfirmed(session, *record, ops::identifyMessage(session.endpoint(), on));
    if (!outcome.taken) return session.fail(outcome.failure);
    session.out() << (on ? "Identifying: " : "Stopped identifying: ") << nameOf(*record)
                  << Qt::endl;
    return kSuccess;
}

// The mode (arguments[1]) and the colour are parsed before the session opens, so a bad value is a
// usage error with no network traffic.
ExitCode runTest(Session& session, const Invocation& invocation) {
    const auto mode = parseTestMode(invocation.arguments[1]);
    if (!mode) {
        return session.usage(
            QStringLiteral("unknown test mode \"%1\"").arg(fromUtf8(invocation.arguments[1])));
    }
    std::optional<std::array<uint8_t, 4>> colour;
    if (const auto text = invocation.value("--colour")) {
        colour = parseColour(*text);
        if (!colour)
            return session.usage(QStringLiteral("--colour takes R,G,B[,W], each 0 to 255"));
    }
    if (const auto code = session.open()) return *code;
    auto record = session.resolve(QString::fromStdString(invocation.arguments[0]));
    if (!record) return kFailed;
    // Without --colour the controller's own test colour goes back as it reported it.
    if (colour) record->TestModeCols = *colour;
    // The mode and colour are written into the local copy of the resolved record, which
    // sendOneConfirmed sends from, so every other value goes back as the controller reported it.
    record->TestMode = static_cast<uint8_t>(*mode);
    const ConfirmedOutcome outcome =
        sendOneConfirmed(session, *record, ops::testMessage(session.endpoint()));
    if (!outcome.taken) return session.fail(outcome.failure);
    session.out() << "Test " << fromUtf8(std::string(testModeName(*mode))) << ": "
                  << nameOf(*record) << Qt::endl;
    return kSuccess;
}

// The checks run in this order: fields help before parsing, a parse error to err with kUsage,
// version, then help (with the fields table added for set and show), and only then the session and
// the runner.
int run(const QStringList& words, QTextStream& out, QTextStream& err) {
    if (asksForFieldsHelp(words)) {
        out << fieldsHelp().mid(1);
        out.flush();
        return kSuccess;
    }
    std::vector<std::string> args;
    for (const QString& word : words) args.push_back(word.toStdString());
    const ParseResult parsed = parseArguments(args);
    if (!parsed.invocation) {
        err << "glintra: " << fromUtf8(parsed.error) << "\nTry 'glintra --help'." << Qt::endl;
        return kUsage;
    }
    const Invocation& invocation = *parsed.invocation;
    if (invocation.version) {
        out << "glintra " << fromUtf8(programVersionText()) << Qt::endl;
        return kSuccess;
    }
    if (invocation.help) {
        out << fromUtf8(helpText(invocation.command));
        if (invocation.command &&
            (invocation.command->name == "set" || invocation.command->name == "show")) {
            out << fieldsHelp();
        }
        out.flush();
        return kSuccess;
    }
    Session session(invocation, out, err);
    return runnerOf(invocation.command->name)(session, invocation);
}

}  // namespace glintra::cli
