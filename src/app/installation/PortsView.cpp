/*
 * Reads an xLights show through ops::readShowPorts, plans its port sheets against the controllers
 * the link lists now, and shows them as a tree of controllers, outputs and mismatch lines under a
 * label that sums up the show. Discovery signals restart a single-shot quiet timer, so a burst of
 * replies ends in one listChanged. That call rebuilds at once when the view is visible, or else
 * marks it stale for showEvent. refresh is the one place where found_ and sheets_ are replaced,
 * and it replaces them together, because each sheet's listed index points into found_. Printing
 * and PDF export both take printedSheets, which pairs each sheet with its controller.
 */
#include "app/installation/PortsView.h"

#include "app/installation/XLightsActions.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/installation/StatusColours.h"
#include "app/installation/XLightsActions.h"
#include "link/ControllerLink.h"
#include "link/ControllerName.h"
#include "link/PrintableText.h"
#include "link/show/PortSheetPages.h"
#include "link/show/PortSheetTexts.h"
#include "ui/MessageBoxes.h"

namespace glintra::installation {

namespace {

// A search's replies come in bursts over its time: the sheets are made once they pause.
constexpr int kQuietAfterRepliesMs = 300;

// Tree columns in header-label order. ControllerColumn also holds the spanned text of controller
// and mismatch lines. NowColumn comes last and is left to the header's stretch, not resized to its
// contents.
enum Column {
    ControllerColumn,
    ModelsColumn,
    ShowPixelsColumn,
    StartColumn,
    ColourColumn,
    ReverseColumn,
    NullsColumn,
    NowColumn,
};

// Turns UTF-8 text from the show model into a QString and passes it through printable before it
// reaches the label or tree cells.
QString fromUtf8(const std::string& text) {
    return printable(QString::fromStdString(text));
}

// One text per model on the output, in the output's order; fillTree joins them with "; " for the
// cell and with newlines for the tooltip.
QStringList modelTexts(const show::SheetOutput& output) {
    QStringList texts;
    for (const show::SheetModel& model : output.models) texts << show::modelText(model);
    return texts;
}

}  // namespace

// The list signals start the timer rather than calling listChanged: each controllerListed or
// listCleared restarts the single-shot countdown, so listChanged runs once, kQuietAfterRepliesMs
// after the last signal of a burst. fillLabel runs here so the no-show hint is there before any
// show is opened.
PortsView::PortsView(ControllerLink& link, QWidget* parent) : QWidget(parent), link_(link) {
    setObjectName(QStringLiteral("PortsView"));
    lastFolder_ = QDir::homePath();
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(kQuietAfterRepliesMs);
    connect(refreshTimer_, &QTimer::timeout, this, &PortsView::listChanged);
    connect(&link_, &ControllerLink::controllerListed, refreshTimer_, qOverload<>(&QTimer::start));
    connect(&link_, &ControllerLink::listCleared, refreshTimer_, qOverload<>(&QTimer::start));
    buildControls();
    fillLabel();
}

// Builds the buttons, label and tree and wires the buttons; Print and Export PDF stay off until a
// refresh finds sheets.
void PortsView::buildControls() {
    btnPortsOpenShow = new QPushButton(QStringLiteral("Open Show..."), this);
    btnPortsOpenShow->setObjectName(QStringLiteral("btnPortsOpenShow"));
    btnPortsOpenShow->setAccessibleName(QStringLiteral("Open the show's xLights networks file"));
    btnPortsPrint = new QPushButton(QStringLiteral("Print..."), this);
    btnPortsPrint->setObjectName(QStringLiteral("btnPortsPrint"));
    btnPortsPrint->setAccessibleName(
        QStringLiteral("Print the port sheets, a page per controller"));
    btnPortsExportPdf = new QPushButton(QStringLiteral("Export PDF..."), this);
    btnPortsExportPdf->setObjectName(QStringLiteral("btnPortsExportPdf"));
    btnPortsExportPdf->setAccessibleName(QStringLiteral("Write the port sheets to a PDF file"));
    // Nothing to print until a show is read and one of its controllers found.
    btnPortsPrint->setEnabled(false);
    btnPortsExportPdf->setEnabled(false);
    lblPortsShow = new QLabel(this);
    lblPortsShow->setObjectName(QStringLiteral("lblPortsShow"));
    // Plain text, so show paths and names read from the files are never taken as rich text.
    lblPortsShow->setTextFormat(Qt::PlainText);
    lblPortsShow->setWordWrap(true);
    lblPortsShow->setTextInteractionFlags(Qt::TextSelectableByMouse);

    treePorts = new QTreeWidget(this);
    treePorts->setObjectName(QStringLiteral("treePorts"));
    treePorts->setAccessibleName(
        QStringLiteral("Each controller of the show with its outputs and their differences"));
    treePorts->setHeaderLabels({"Controller / output", "Models", "Show pixels", "Start",
                                "Colour order", "Reverse", "Null pixels", "Controller now"});
    treePorts->setSelectionMode(QAbstractItemView::SingleSelection);
    treePorts->setUniformRowHeights(true);
    treePorts->header()->setStretchLastSection(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPortsOpenShow);
    buttons->addStretch(1);
    buttons->addWidget(btnPortsPrint);
    buttons->addWidget(btnPortsExportPdf);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(lblPortsShow);
    layout->addWidget(treePorts, 1);

    connect(btnPortsOpenShow, &QPushButton::clicked, this, &PortsView::btnPortsOpenShowClick);
    connect(btnPortsPrint, &QPushButton::clicked, this, &PortsView::btnPortsPrintClick);
    connect(btnPortsExportPdf, &QPushButton::clicked, this, &PortsView::btnPortsExportPdfClick);
}

// A folder path is kept as it is, and a file path keeps its folder, so later open and export
// dialogs start there. The new preview replaces any earlier one even when it failed to read;
// refresh then shows its error and turns printing off.
void PortsView::openShow(const QString& path) {
    lastFolder_ = QFileInfo(path).isDir() ? path : QFileInfo(path).absolutePath();
    preview_ = ops::readShowPorts(path);
    refresh();
}

// Stopping the timer first drops a pending list change, since this rebuild already covers it.
// found_ is a snapshot of the link's table taken together with the sheets, because each sheet's
// listed field indexes it. With no show, or one that failed to read, sheets_ stays empty and both
// print buttons are disabled.
void PortsView::refresh() {
    refreshTimer_->stop();
    stale_ = false;
    found_ = link_.table().controllers();
    sheets_.clear();
    if (preview_ && preview_->ok()) sheets_ = ops::planShowPorts(*preview_, found_);
    fillTree();
    fillLabel();
    const bool printable = !sheets_.empty();
    btnPortsPrint->setEnabled(printable);
    btnPortsExportPdf->setEnabled(printable);
}

// The timer's target. With no show open there is nothing to rebuild, so the change is dropped and
// not marked stale; openShow's own refresh reads the list later. While hidden the view only sets
// stale_, so one rebuild happens when it is next shown.
void PortsView::listChanged() {
    if (!preview_) return;
    if (isVisible()) {
        refresh();
    } else {
        stale_ = true;
    }
}

// Catches up on a change that came while hidden; refresh clears stale_.
void PortsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) refresh();
}

// The label has three states: no show opened, a show that failed to read (with its error), or the
// show's path and how many sheets were made, for example "2 controller(s) of the show found.". The
// last state then adds one line for each networks entry that was not found and one for each
// preview note.
void PortsView::fillLabel() {
    if (!preview_) {
        lblPortsShow->setText(QStringLiteral(
            "No show open: \"Open Show...\" reads the show's xlights_networks.xml and the "
            "xlights_rgbeffects.xml beside it."));
        return;
    }
    const ops::ShowPortsPreview& preview = *preview_;
    if (!preview.ok()) {
        lblPortsShow->setText(QStringLiteral("The show cannot be read: %1").arg(preview.error));
        return;
    }
    QStringList lines{QStringLiteral("Show: %1").arg(preview.networks.path)};
    if (sheets_.empty()) {
        lines << QStringLiteral("No controller found is in the show.");
    } else {
        lines << QStringLiteral("%1 controller(s) of the show found.").arg(sheets_.size());
    }
    // Each NotFound entry is listed with its xLights name, its address and the reason the plan
    // gives for it.
    for (const show::ImportEntry& entry : preview.networks.plan.entries) {
        if (entry.state != show::ImportEntry::State::NotFound) continue;
        lines << QStringLiteral("Not found: xLights \"%1\" (%2): %3")
                     .arg(fromUtf8(entry.name), fromUtf8(entry.ip), fromUtf8(entry.reason));
    }
    for (const QString& note : preview.notes) lines << QStringLiteral("Note: ") + printable(note);
    lblPortsShow->setText(lines.join(QLatin1Char('\n')));
}

// Rebuilds the tree from scratch. Each sheet gets a bold controller row, tinted when the sheet
// does not match. Under it comes one child per output, filled column by column, and under each
// output one tinted, spanned line per mismatch. The tint is the Error shade for the current
// palette.
void PortsView::fillTree() {
    treePorts->clear();
    const QColor warning = severityColour(fleet::Severity::Error, palette());
    for (const ops::ControllerSheet& s : sheets_) {
        auto* controller = new QTreeWidgetItem(treePorts);
        // s.listed indexes found_, the snapshot taken in the same refresh, so the name is that of
        // the controller the sheet was planned against.
        controller->setText(ControllerColumn,
                            QStringLiteral("%1 is xLights \"%2\". %3")
                                .arg(nameOf(found_[s.listed]), fromUtf8(s.sheet.xlightsName),
                                     show::sheetVerdict(s.sheet)));
        // Only the controller cell is tinted; a matching sheet keeps the palette's text colour.
        if (!s.sheet.matches()) controller->setForeground(ControllerColumn, warning);
        QFont bold = controller->font(ControllerColumn);
        bold.setBold(true);
        controller->setFont(ControllerColumn, bold);
        // Spanned, so the long line leaves the first column as narrow as "Output 16".
        controller->setFirstColumnSpanned(true);
        for (const show::SheetOutput& o : s.sheet.outputs) {
            auto* output = new QTreeWidgetItem(controller);
            output->setText(ControllerColumn, QStringLiteral("Output %1").arg(o.output));
            output->setText(ModelsColumn, modelTexts(o).join(QStringLiteral("; ")));
            output->setToolTip(ModelsColumn, modelTexts(o).join(QLatin1Char('\n')));
            output->setText(ShowPixelsColumn, QString::number(o.showPixels));
            output->setText(StartColumn, show::startText(o.start));
            output->setText(ColourColumn, show::colourOrderText(o));
            output->setText(ReverseColumn, show::reverseText(o));
            output->setText(NullsColumn, QString::number(o.nullPixels));
            output->setText(NowColumn, show::controllerNowText(o));
            for (const std::string& text : o.mismatches) {
                auto* mismatch = new QTreeWidgetItem(output);
                mismatch->setText(ControllerColumn, QStringLiteral("Mismatch: ") + fromUtf8(text));
                mismatch->setForeground(ControllerColumn, warning);
                mismatch->setFirstColumnSpanned(true);
            }
        }
    }
    // Expanded so that every output and mismatch can be seen without clicking.
    treePorts->expandAll();
    // Sized to the outputs' rows: the controllers' lines and the differences span every column.
    const QFontMetrics metrics(treePorts->font());
    // Set by hand, not to contents: the width fits "Output 888" plus twice the indentation, and it
    // is never less than the header's own hint.
    treePorts->setColumnWidth(ControllerColumn,
                              std::max(metrics.horizontalAdvance(QStringLiteral("Output 888")) +
                                           2 * treePorts->indentation(),
                                       treePorts->header()->sectionSizeHint(ControllerColumn)));
    // Fits Models through Null pixels to their contents; the last column is stretched by the
    // header.
    for (int c = ModelsColumn; c < NowColumn; ++c) treePorts->resizeColumnToContents(c);
    // A port with many models keeps the columns after it on screen; the tooltip holds them all.
    const int mostForModels = std::max(200, treePorts->viewport()->width() / 2);
    if (treePorts->columnWidth(ModelsColumn) > mostForModels) {
        treePorts->setColumnWidth(ModelsColumn, mostForModels);
    }
}

// Only a non-empty choice opens a show; an empty one leaves the current show in place.
void PortsView::btnPortsOpenShowClick() {
    const QString chosen = chooseShowFile(this, QStringLiteral("Open Show"),
                                          QStringLiteral("portsShowFileDialog"), lastFolder_);
    if (!chosen.isEmpty()) openShow(chosen);
}

// Pairs each sheet with its controller from found_, in sheet order, for both printing and PDF
// export; empty when no sheets were made.
std::vector<show::PrintedSheet> PortsView::printedSheets() const {
    std::vector<show::PrintedSheet> pages;
    for (const ops::ControllerSheet& s : sheets_) pages.push_back({found_[s.listed], s.sheet});
    return pages;
}

// writePortSheetsPdf reports a failure as a non-empty error text. The user is told here, so
// callers only need the bool.
bool PortsView::exportPdf(const QString& path) {
    const QString error = show::writePortSheetsPdf(path, printedSheets());
    if (error.isEmpty()) return true;
    MessageBoxes::show(
        this, MessageKind::Error,
        QStringLiteral("The port sheets were not written to %1: %2").arg(path, error));
    return false;
}

// A non-native save dialog that starts in the last show folder, proposes port-sheets.pdf and adds
// the pdf suffix when it is missing. Cancelling, or accepting with no file, writes nothing;
// exportPdf reports its own failures.
void PortsView::btnPortsExportPdfClick() {
    QFileDialog dialog(this, QStringLiteral("Export Port Sheets"));
    dialog.setObjectName(QStringLiteral("portsPdfFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("PDF files (*.pdf)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(lastFolder_);
    dialog.selectFile(QStringLiteral("port-sheets.pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    exportPdf(dialog.selectedFiles().front());
}

// Sets up a high-resolution printer on show::localPaperSize. Cancelling the print dialog prints
// nothing, and a non-empty text from paintPortSheets is shown in an error box.
void PortsView::btnPortsPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(show::localPaperSize());
    printer.setDocName(QStringLiteral("Port sheets"));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("portsPrintDialog"));
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog kept the event loop running: the sheets printed are those made by now.
    const QString error = show::paintPortSheets(printer, printedSheets());
    if (!error.isEmpty()) {
        MessageBoxes::show(this, MessageKind::Error,
                           QStringLiteral("The port sheets were not printed: %1").arg(error));
    }
}

}  // namespace glintra::installation
