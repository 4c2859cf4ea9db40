#pragma once

#include <QSlider>

namespace glintra {

// A slider over decimal values: a range with a step (1 to 3 in steps of 0.1, or 0 to 11 in
// whole steps), held by QSlider as whole multiples of the step, so the step is kept by the
// slider itself. `decimalValueChanged` fires for changes made by code as well as by the user.
class DecimalSlider : public QSlider {
    Q_OBJECT
  public:
    explicit DecimalSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Keeps the current value when it lies inside the new range, else the nearer bound.
    void setDecimalRange(double min, double max, double step);
    double decimalValue() const;
    // The nearest step inside the range.
    void setDecimalValue(double value);

  signals:
    void decimalValueChanged(double value);

  private:
    int steps(double value) const;
    double scale_ = 1.0;
};

}  // namespace glintra
