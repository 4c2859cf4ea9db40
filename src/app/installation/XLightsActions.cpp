#include "app/installation/XLightsActions.h"

#include <QFileDialog>

#include "app/installation/XLightsImportDialog.h"
#include "link/ops/XLightsOperation.h"
#include "ui/MessageBoxes.h"

namespace glintra::installation {

QString chooseShowFile(QWidget* parent, const QString& title, const QString& objectName,
                       const QString& folder) {
    QFileDialog dialog(parent, title);
    dialog.setObjectName(objectName);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Either file of a show folder stands for the show: the networks file is read, and the
    // models file beside it when it is there.
    dialog.setNameFilters({QStringLiteral("xLights show (xlights_networks.xml "
                                          "xlights_rgbeffects.xml)"),
                           QStringLiteral("xLights networks (*.xml)"),
                           QStringLiteral("All files (*)")});
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

QString chooseXLightsImport(QWidget* parent) {
    return chooseShowFile(parent, QStringLiteral("Import from xLights"),
                          QStringLiteral("xlightsImportFileDialog"));
}

void importFromXLights(QWidget* parent, const QString& path, std::span<const TGlintraCtrl> found,
                       ops::RestoreChannel& channel) {
    // The whole file is read, checked and planned before any controller is sent anything.
    ops::XLightsImportPreview preview = ops::readXLightsImport(path);
    ops::planXLightsImport(preview, found);
    if (!preview.ok()) {
        MessageBoxes::show(parent, MessageKind::Error,
                           preview.error + QStringLiteral(". Nothing was sent."));
        return;
    }
    // Modal: the preview it shows lives on this stack.
    XLightsImportDialog dialog(preview, found, channel, parent);
    dialog.exec();
}

}  // namespace glintra::installation
