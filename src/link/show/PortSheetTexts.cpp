/*
 * Formats port sheet values as short display strings, shared by the printed pages and the Ports
 * page. Each optional field from the show maps to a fixed word ("?", "as set", "no such output")
 * when it is empty. Names from the show pass through printable before use.
 */
#include "link/show/PortSheetTexts.h"

#include <algorithm>

#include "link/PrintableText.h"
#include "model/ControllerRules.h"
#include "rules/fleet/ControllerName.h"

namespace glintra::show {

namespace {

QString fromUtf8(const std::string& text) {
    return printable(QString::fromStdString(text));
}

}  // namespace

QString startText(const std::optional<UniverseChannel>& at) {
    // Universe 5, channel 151 reads "5/151".
    return at ? QStringLiteral("%1/%2").arg(at->universe).arg(at->channel) : QStringLiteral("?");
}

QString colourOrderText(const SheetOutput& output) {
    return output.colourOrder ? fromUtf8(*output.colourOrder) : QStringLiteral("as set");
}

QString reverseText(const SheetOutput& output) {
    if (!output.reverse) return QStringLiteral("as set");
    // An empty optional means the show leaves reverse to the controller; a set value reads "yes"
    // or "no".
    return *output.reverse ? QStringLiteral("yes") : QStringLiteral("no");
}

QString controllerNowText(const SheetOutput& output) {
    // Without controllerPixels no start is shown, because the controller has no such output.
    if (!output.controllerPixels) return QStringLiteral("no such output");
    return QStringLiteral("%1 px from %2")
        .arg(*output.controllerPixels)
        .arg(startText(output.controllerStart));
}

QString modelText(const SheetModel& model) {
    return QStringLiteral("%1: %2 px from channel %3")
        .arg(fromUtf8(model.name))
        .arg(model.pixels)
        .arg(model.startChannel);
}

QString sheetTitle(const TGlintraCtrl& controller) {
    const fleet::ControllerIdentity identity = fleet::identityOf(controller);
    if (!identity.nickname.empty()) return fromUtf8(identity.nickname);
    // Falls back from the nickname to the model, and from the model to the word "Controller".
    return identity.model.empty() ? QStringLiteral("Controller") : fromUtf8(identity.model);
}

QString controllerFacts(const TGlintraCtrl& controller) {
    const fleet::ControllerIdentity identity = fleet::identityOf(controller);
    // The MAC's hyphens become colons; the IP address is passed through unchanged.
    const QString mac =
        QString::fromStdString(identity.mac).replace(QLatin1Char('-'), QLatin1Char(':'));
    const QString model =
        identity.model.empty() ? QStringLiteral("Controller") : fromUtf8(identity.model);
    return QStringLiteral("%1, IP %2, MAC %3")
        .arg(model, QString::fromStdString(identity.address), mac);
}

QString sheetVerdict(const PortSheet& sheet) {
    const auto differing =
        std::count_if(sheet.outputs.begin(), sheet.outputs.end(),
                      [](const SheetOutput& o) { return !o.mismatches.empty(); });
    // Counts the outputs with at least one mismatch; with 2 of 5 differing it reads "2 of 5
    // output(s) differ from the show".
    if (differing == 0) return QStringLiteral("Matches the show");
    return QStringLiteral("%1 of %2 output(s) differ from the show")
        .arg(differing)
        .arg(sheet.outputs.size());
}

}  // namespace glintra::show
