/*
 * Paints a checkable button as a rounded track with a round knob, at the left when off and at the
 * right when on. Clicking toggles it through QAbstractButton.
 */
#include "editor/OnOffSwitch.h"

#include <QPainter>
#include <QPainterPath>

namespace glintra {

OnOffSwitch::OnOffSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize OnOffSwitch::sizeHint() const {
    return {40, 20};
}

void OnOffSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QSize track = sizeHint().boundedTo(size());
    // The track is at most 40 by 20, sits at the left and is centred vertically, and is inset half
    // a pixel so antialiased edges fall on pixel centres: at height 26 it is 39 by 19 from y 3.5,
    // with radius 9.5.
    const QRectF trackRect(0.5, (height() - track.height()) / 2.0 + 0.5, track.width() - 1.0,
                           track.height() - 1.0);
    const qreal radius = trackRect.height() / 2.0;

    QColor fill = isChecked() ? QColor(0x2e, 0x7d, 0x32) : palette().color(QPalette::Mid);
    // A disabled switch gets a translucent fill, and a focused one gets an outline.
    if (!isEnabled()) fill.setAlpha(90);
    painter.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 1.5) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(trackRect, radius, radius);

    const qreal knob = trackRect.height() - 4.0;
    // The knob is 15 wide and sits 2 in from the track's edge: x is 2.5 when off and 39.5 − 2 − 15
    // = 22.5 when on.
    const qreal x = isChecked() ? trackRect.right() - 2.0 - knob : trackRect.left() + 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xf0, 0xf0, 0xf0));
    painter.drawEllipse(QRectF(x, trackRect.top() + 2.0, knob, knob));
}

}  // namespace glintra
