/*
 * Picks an xLights networks file to export to and writes the found controllers into it, then
 * reports the outcome in a message box. chooseXLightsExport turns the user's answers into an
 * XLightsExportChoice: where to write, and whether to merge. exportForXLights passes that choice
 * to ops::exportToXLights and describes the returned outcome. xlightsExportClick runs the two in
 * order and writes nothing when the dialog is cancelled.
 */
#include "app/installation/XLightsExport.h"

#include <QFileDialog>
#include <QFileInfo>

#include "ui/MessageBoxes.h"

namespace glintra::installation {

std::optional<XLightsExportChoice> chooseXLightsExport(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Export to xLights"));
    dialog.setObjectName(QStringLiteral("xlightsExportFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The question below replaces the dialog's own: an existing file may be merged into.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(
        {QStringLiteral("xLights networks files (*.xml)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.selectFile(QStringLiteral("xlights_networks.xml"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // Merge stays false unless the file already exists and the user agrees, so a new file is
    // simply written.
    XLightsExportChoice choice{dialog.selectedFiles().front(), false};
    if (QFileInfo::exists(choice.path)) {
        // Any answer but Yes, closing the box included, leaves merge false and the whole file is
        // replaced.
        choice.merge =
            MessageBoxes::show(parent, MessageKind::WarningYesNo,
                               QStringLiteral("%1 exists. Merge the controllers into it? Yes keeps "
                                              "its other controllers, replaces those with the "
                                              "same IP and keeps the old file beside it; No "
                                              "replaces the whole file.")
                                   .arg(choice.path)) == MessageAnswer::Yes;
    }
    return choice;
}

ops::XLightsExportOutcome exportForXLights(QWidget* parent, std::span<const TGlintraCtrl> found,
                                           const XLightsExportChoice& choice) {
    const ops::XLightsExportOutcome outcome = ops::exportToXLights(
        found, choice.path, choice.merge ? std::optional<QString>(choice.path) : std::nullopt);
    QString leftOut;
    // The left-out list is added to both the error box and the success box, so skipped controllers
    // are reported either way.
    if (!outcome.leftOut.isEmpty()) {
        leftOut = QStringLiteral("\n\nLeft out:\n") + outcome.leftOut.join(QLatin1Char('\n'));
    }
    // Every status other than Written is reported as a failure, worded with outcome.error.
    if (outcome.status != ops::XLightsExportOutcome::Status::Written) {
        MessageBoxes::show(
            parent, MessageKind::Error,
            QStringLiteral("Nothing was exported: %1.").arg(outcome.error) + leftOut);
        return outcome;
    }
    QString text =
        QStringLiteral("Exported %1 controller(s) to %2.").arg(outcome.written).arg(outcome.path);
    // The backup is mentioned only when the outcome names one, which a plain replace may not.
    if (!outcome.backup.isEmpty()) {
        text += QStringLiteral(" The previous file is kept as %1.").arg(outcome.backup);
    }
    MessageBoxes::show(parent, MessageKind::Information, text + leftOut);
    return outcome;
}

void xlightsExportClick(QWidget* parent, std::span<const TGlintraCtrl> found) {
    if (const auto choice = chooseXLightsExport(parent)) exportForXLights(parent, found, *choice);
}

}  // namespace glintra::installation
