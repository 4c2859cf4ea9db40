/*
 * A hue, saturation and value colour picker. The square, on the left, runs saturation from left to
 * right and brightness from top to bottom; the hue strip, kHueWidth pixels wide, sits on the right
 * after a kGap gap. A left press chooses which of the two a drag works on, and later moves reuse
 * that choice. pick turns the pixel into HSV and passes it through setColour, which emits
 * colourChanged only when the RGB value really changes. hue_ is kept apart from colour_ because a
 * grey has no hue of its own.
 */
#include "editor/ColourPanel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace glintra {

namespace {
constexpr int kHueWidth = 16;
constexpr int kGap = 6;
}  // namespace

ColourPanel::ColourPanel(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::ClickFocus);
}

// One pixel is trimmed on each side so that the frame drawn in paintEvent, one pixel outside the
// rectangle, stays inside the widget.
QRect ColourPanel::squareRect() const {
    return QRect(0, 0, width() - kHueWidth - kGap, height()).adjusted(1, 1, -1, -1);
}

QRect ColourPanel::hueRect() const {
    return QRect(width() - kHueWidth, 0, kHueWidth, height()).adjusted(1, 1, -1, -1);
}

// For greys, black and white, hsvHue() is -1, so hue_ keeps its old value and the square still
// shows the hue last chosen. The widget repaints on every call, but the signal fires only on an
// RGB change.
void ColourPanel::setColour(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    if (rgb.hsvHue() >= 0) hue_ = rgb.hsvHue();
    const bool changed = rgb.rgb() != colour_.rgb();
    colour_ = rgb;
    update();
    if (changed) emit colourChanged(colour_);
}

void ColourPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect square = squareRect();
    const QRect hue = hueRect();

    // Two layers: white to the pure hue across, then transparent to black down over it, give the
    // full saturation and brightness plane for hue_.
    QLinearGradient saturation(square.topLeft(), square.topRight());
    saturation.setColorAt(0, Qt::white);
    saturation.setColorAt(1, QColor::fromHsv(hue_, 255, 255));
    painter.fillRect(square, saturation);
    QLinearGradient value(square.topLeft(), square.bottomLeft());
    value.setColorAt(0, QColor(0, 0, 0, 0));
    value.setColorAt(1, Qt::black);
    painter.fillRect(square, value);

    QLinearGradient hues(hue.topLeft(), hue.bottomLeft());
    // Seven stops at 0, 60, … 360 degrees; 360 % 360 puts red at both ends, so the strip wraps.
    for (int step = 0; step <= 6; ++step) {
        hues.setColorAt(step / 6.0, QColor::fromHsv((step * 60) % 360, 255, 255));
    }
    painter.fillRect(hue, hues);

    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(square.adjusted(-1, -1, 0, 0));
    painter.drawRect(hue.adjusted(-1, -1, 0, 0));

    // Markers: the chosen saturation and brightness, and the chosen hue.
    const int x = square.left() + colour_.hsvSaturation() * (square.width() - 1) / 255;
    const int y = square.top() + (255 - colour_.value()) * (square.height() - 1) / 255;
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring is black on bright colours and white on dark ones, so it stays visible.
    painter.setPen(QPen(colour_.value() > 128 ? Qt::black : Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPoint(x, y), 4, 4);
    // Hue 0 lands at the top and 359 at the bottom row, the inverse of the mapping in pick.
    const int hueY = hue.top() + hue_ * (hue.height() - 1) / 359;
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawRect(QRect(hue.left() - 1, hueY - 2, hue.width() + 1, 4));

    // A translucent white wash makes the disabled state visible.
    if (!isEnabled()) painter.fillRect(rect(), QColor(255, 255, 255, 120));
}

void ColourPanel::pick(const QPoint& at) {
    if (dragging_ == Dragging::Hue) {
        const QRect hue = hueRect();
        const int y = std::clamp(at.y(), hue.top(), hue.bottom());
        // With a strip 101 high, a point 50 rows down gives 50 * 359 / 100 = 179. std::max keeps a
        // strip that is 0 or 1 high from dividing by zero.
        hue_ = (y - hue.top()) * 359 / std::max(1, hue.height() - 1);
        // hue_ is set first because setColour leaves it alone for a grey, so dragging on the strip
        // still moves the marker and the square's hue. The colour's RGB stays the same in that
        // case, so no signal fires.
        setColour(QColor::fromHsv(hue_, colour_.hsvSaturation(), colour_.value()));
        update();
    } else if (dragging_ == Dragging::Square) {
        const QRect square = squareRect();
        const int x = std::clamp(at.x(), square.left(), square.right());
        const int y = std::clamp(at.y(), square.top(), square.bottom());
        // The point is clamped, so a drag outside the square pins it to the edge. With a width of
        // 100, x = left + 99 gives 99 * 255 / 99 = 255.
        const int saturation = (x - square.left()) * 255 / std::max(1, square.width() - 1);
        const int value = 255 - (y - square.top()) * 255 / std::max(1, square.height() - 1);
        setColour(QColor::fromHsv(hue_, saturation, value));
    }
}

void ColourPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The strip's hit area is widened by 2 pixels on each side. Any other press, the gap included,
    // drags the square, and pick clamps the point into it.
    dragging_ = hueRect().adjusted(-2, 0, 2, 0).contains(event->position().toPoint())
                    ? Dragging::Hue
                    : Dragging::Square;
    pick(event->position().toPoint());
}

void ColourPanel::mouseMoveEvent(QMouseEvent* event) {
    // Only moves with the left button held pick, and they go on in whichever area the press chose.
    if (event->buttons() & Qt::LeftButton) pick(event->position().toPoint());
}

}  // namespace glintra
