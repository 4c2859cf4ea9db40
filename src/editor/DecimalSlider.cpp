/*
 * Maps decimal values onto QSlider's whole positions: scale_ is one over the step, a position is
 * the value times scale_ rounded to a whole number, and decimalValue divides back. Every
 * valueChanged is passed on as decimalValueChanged.
 */
#include "editor/DecimalSlider.h"

#include <QSignalBlocker>

#include "rules/config/NumberText.h"

namespace glintra {

DecimalSlider::DecimalSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
    setSingleStep(1);
    setPageStep(1);
    connect(this, &QSlider::valueChanged, this,
            [this] { emit decimalValueChanged(decimalValue()); });
}

int DecimalSlider::steps(double value) const {
    // With step 0.1, scale_ is 10, so 2.3 becomes position 23 and decimalValue gives 23 / 10 =
    // 2.3.
    return static_cast<int>(config::roundHalfEven(value * scale_));
}

void DecimalSlider::setDecimalRange(double min, double max, double step) {
    const double before = decimalValue();
    {
        // Blocked so that the clamp in setRange and the re-placing emit nothing while the scale is
        // half updated; one signal follows, and only if the value moved.
        const QSignalBlocker quiet(this);
        scale_ = 1.0 / step;
        setRange(steps(min), steps(max));
        setValue(steps(before));
    }
    if (decimalValue() != before) emit decimalValueChanged(decimalValue());
}

double DecimalSlider::decimalValue() const {
    return value() / scale_;
}

void DecimalSlider::setDecimalValue(double value) {
    setValue(steps(value));
}

}  // namespace glintra
