#pragma once

#include <QProxyStyle>

namespace glintra::startup {

// Fusion, except that the tab pane's frame and the list headers' sections are drawn from a
// small picture of themselves, which Fusion draws, with their straight edges stretched.
//
// Qt's raster painter hands every blend of 96 spans or more to its thread pool and waits for
// it, and a translucent line of Fusion's (the frame's inner highlight, its shadow, a header
// section's top line) is a span per pixel. The main window's first frame did that thirteen
// times, each a wake-up of pool threads on another processor, which cost more of the start
// than the drawing itself. Drawn from the small picture, in pieces of fewer rows than that,
// the painting stays on the GUI thread and gives the same pixels.
class StretchedFrameStyle : public QProxyStyle {
  public:
    // Takes `fusion`, a Fusion style of its own, over.
    explicit StretchedFrameStyle(QStyle* fusion);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Gives `widget` (a tab widget, a horizontal header) the program's one StretchedFrameStyle,
// which lives as long as the application; leaves it as it is when the application's style is
// not Fusion: another style's frames need not be alike along their edges.
void useStretchedFrames(QWidget* widget);

}  // namespace glintra::startup
