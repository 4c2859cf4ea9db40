#pragma once

// The port sheets of a show as printed pages, one controller to a page, to tape inside each
// controller's box: the controller (nickname, model, IP, MAC, the xLights controller it is),
// then a table of its outputs with the models on each, the output's pixels, start, colour
// order, reverse and null pixels, what the controller is set to now, and every difference in
// words under its output. Painted with QPainter on any paged device (Qt Gui, no widgets), so
// `glintra xlights ports --pdf` and the installation window's Ports page print the same pages.

#include <QPageSize>
#include <QString>
#include <span>

#include "model/GlintraCtrl.h"
#include "rules/show/PortSheet.h"

class QPagedPaintDevice;

namespace glintra::show {

// One controller found and its sheet; both must outlive the painting.
struct PrintedSheet {
    const TGlintraCtrl& controller;
    const PortSheet& sheet;
};

// Paints the sheets onto `device` (a QPdfWriter, a QPrinter) within its page layout: each
// controller starts a new page; a table too long for one page goes on over the next ones,
// each headed with the controller again. Empty when painted; otherwise why not.
QString paintPortSheets(QPagedPaintDevice& device, std::span<const PrintedSheet> sheets);

// The paper of the user's locale: Letter where it is the usual size, A4 elsewhere.
QPageSize localPaperSize();

// Writes the sheets as a PDF file at `path`. The file appears only once it is complete: a
// write that fails leaves whatever was at `path` before. Empty when written; otherwise why not.
QString writePortSheetsPdf(const QString& path, std::span<const PrintedSheet> sheets,
                           const QPageSize& paper = localPaperSize());

}  // namespace glintra::show
