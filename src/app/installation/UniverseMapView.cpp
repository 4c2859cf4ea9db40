/*
 * Shows a map::UniverseMapPicture in a scroll area. UniverseMapCanvas takes the picture's size and
 * paints only the exposed rectangle. It answers tooltips and left clicks by hit-testing the
 * picture and turns Ctrl+wheel into zoom steps. UniverseMapView holds the buttons and passes patch
 * data, receiving universes, zoom and export through to the picture. After a change to the
 * picture's content or zoom, pictureChanged must run to resize the canvas; setReceivingUniverses
 * only calls update, so the canvas keeps its size.
 */
#include "app/installation/UniverseMapView.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "ui/MessageBoxes.h"

namespace glintra::installation {

// pictureChanged runs at once, so the canvas starts at the picture's own size.
UniverseMapCanvas::UniverseMapCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mapCanvas"));
    setAccessibleName(QStringLiteral("Universe map"));
    setMouseTracking(false);
    pictureChanged();
}

// The fixed size, inside a scroll area that does not resize its widget, gives scroll bars over the
// whole picture.
void UniverseMapCanvas::pictureChanged() {
    setFixedSize(picture_.size());
    update();
}

// Tooltips come from the hit under the cursor. With no text, any shown tip is hidden and the event
// is ignored. True is returned either way, so QWidget's own tooltip handling never runs.
bool UniverseMapCanvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = picture_.hitAt(help->pos()).text;
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void UniverseMapCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRect(event->rect());
    picture_.paint(painter, event->rect());
}

// Only a left press on a hit that carries a row emits rowClicked; the press still goes on to
// QWidget afterwards.
void UniverseMapCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (const auto row = picture_.hitAt(event->position()).row) emit rowClicked(*row);
    }
    QWidget::mousePressEvent(event);
}

void UniverseMapCanvas::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // Without Ctrl the wheel scrolls, as in any scroll area.
        event->ignore();
        return;
    }
    // angleDelta counts 120 per usual wheel notch. Integer division drops part notches, so a
    // touchpad delta of 60 gives 0 steps and no zoom, while 240 gives 2. Under Ctrl the event is
    // accepted either way, so the scroll area does not scroll.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) emit zoomStep(steps, event->position().toPoint());
    event->accept();
}

UniverseMapView::UniverseMapView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UniverseMapView"));
    // The default chooser is a save dialog for SVG or PNG that proposes universe-map.svg; an empty
    // result means nothing was chosen.
    chooseFile_ = [](QWidget* owner) {
        return QFileDialog::getSaveFileName(
            owner, QStringLiteral("Export Map"), QStringLiteral("universe-map.svg"),
            QStringLiteral("SVG pictures (*.svg);;PNG pictures (*.png)"));
    };
    auto named = [](QWidget* w, const char* name, const char* accessible) {
        w->setObjectName(QString::fromLatin1(name));
        w->setAccessibleName(QString::fromLatin1(accessible));
    };
    btnMapZoomOut = new QPushButton(QStringLiteral("-"), this);
    named(btnMapZoomOut, "btnMapZoomOut", "Zoom the map out");
    btnMapZoomIn = new QPushButton(QStringLiteral("+"), this);
    named(btnMapZoomIn, "btnMapZoomIn", "Zoom the map in");
    btnExportMap = new QPushButton(QStringLiteral("Export Map..."), this);
    named(btnExportMap, "btnExportMap", "Export the universe map as SVG or PNG");
    lblMapHint = new QLabel(
        QStringLiteral("Red: channels two outputs share. Hatched: unused universes. Click a bar "
                       "to select its output in the Patch view; Ctrl+wheel zooms."),
        this);
    named(lblMapHint, "lblMapHint", "How to read the map");
    lblMapHint->setWordWrap(true);

    // Created without a parent; setWidget below gives it the scroll area as its parent, and the
    // non-resizable setting keeps the canvas at the picture's size.
    canvas_ = new UniverseMapCanvas;
    scrollMap = new QScrollArea(this);
    named(scrollMap, "scrollMap", "Universe map");
    scrollMap->setWidget(canvas_);
    scrollMap->setWidgetResizable(false);
    scrollMap->setBackgroundRole(QPalette::Base);

    auto* top = new QHBoxLayout;
    top->addWidget(btnMapZoomOut);
    top->addWidget(btnMapZoomIn);
    top->addWidget(lblMapHint, 1);
    top->addWidget(btnExportMap);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(scrollMap, 1);

    connect(btnMapZoomIn, &QPushButton::clicked, this, &UniverseMapView::zoomIn);
    connect(btnMapZoomOut, &QPushButton::clicked, this, &UniverseMapView::zoomOut);
    connect(btnExportMap, &QPushButton::clicked, this, &UniverseMapView::exportClicked);
    connect(canvas_, &UniverseMapCanvas::rowClicked, this, &UniverseMapView::rowClicked);
    // Each wheel step multiplies the zoom by kZoomStep, so -2 steps divide it by kZoomStep
    // squared, around the point under the cursor.
    connect(canvas_, &UniverseMapCanvas::zoomStep, this,
            [this](int steps, QPoint around) { zoomBy(std::pow(kZoomStep, steps), around); });
}

void UniverseMapView::setPatch(std::span<const TGlintraCtrl> controllers,
                               std::span<const fleet::PatchRow> rows,
                               std::span<const fleet::Conflict> conflicts) {
    canvas_->picture().setPatch(controllers, rows, conflicts);
    canvas_->pictureChanged();
}

void UniverseMapView::setReceivingUniverses(std::set<map::ProtocolUniverse> universes) {
    canvas_->picture().setReceivingUniverses(std::move(universes));
    canvas_->update();
}

const map::UniverseMapPicture& UniverseMapView::picture() const {
    return canvas_->picture();
}

// Zooms around the centre of the visible area in canvas coordinates: the viewport's centre plus
// the scroll offsets.
void UniverseMapView::zoomIn() {
    zoomBy(kZoomStep, scrollMap->viewport()->rect().center() +
                          QPoint(scrollMap->horizontalScrollBar()->value(),
                                 scrollMap->verticalScrollBar()->value()));
}

void UniverseMapView::zoomOut() {
    zoomBy(1 / kZoomStep, scrollMap->viewport()->rect().center() +
                              QPoint(scrollMap->horizontalScrollBar()->value(),
                                     scrollMap->verticalScrollBar()->value()));
}

// The zoom is read back after setZoom, not assumed. If the zoom was 1, the request is 2 and the
// picture reports 1.5, then applied is 1.5 and the point's x is scaled by 1.5. onScreen is taken
// before pictureChanged resizes the canvas, and the scroll is set after it, so the new value falls
// inside the new range. Only the horizontal scroll is adjusted.
void UniverseMapView::zoomBy(double factor, QPoint around) {
    map::UniverseMapPicture& picture = canvas_->picture();
    const double before = picture.zoom();
    picture.setZoom(before * factor);
    const double applied = picture.zoom() / before;
    // The universe under the point stays where it was on screen; the labels do not scale, so
    // this holds along the universes, near enough elsewhere.
    QScrollBar* horizontal = scrollMap->horizontalScrollBar();
    const int onScreen = around.x() - horizontal->value();
    canvas_->pictureChanged();
    horizontal->setValue(static_cast<int>(around.x() * applied) - onScreen);
}

// writeUniverseMap fills error when it fails; the user is told here, so callers only need the
// bool.
bool UniverseMapView::exportTo(const QString& path) {
    QString error;
    if (map::writeUniverseMap(picture(), path, error)) return true;
    MessageBoxes::show(this, MessageKind::Error,
                       QStringLiteral("Could not write the map: %1").arg(error));
    return false;
}

// An empty path means nothing was chosen, so nothing is written.
void UniverseMapView::exportClicked() {
    const QString path = chooseFile_(this);
    if (!path.isEmpty()) exportTo(path);
}

}  // namespace glintra::installation
