#pragma once

#include <QColor>
#include <QWidget>

namespace glintra {

// A colour picker without alpha: a saturation/brightness square for the chosen hue and a hue
// strip beside it. `colourChanged` fires for changes made by code as well as by the user.
class ColourPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ColourPanel(QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);

  signals:
    void colourChanged(const QColor& colour);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    QRect squareRect() const;
    QRect hueRect() const;
    void pick(const QPoint& at);

    QColor colour_ = Qt::black;
    int hue_ = 0;
    enum class Dragging { None, Square, Hue } dragging_ = Dragging::None;
};

}  // namespace glintra
