#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>

#include "link/ops/ConfirmedSends.h"

namespace glintra {

// The "At a time" box of the windows that configure many controllers: how many are sent their
// settings and checked at once. `row` gets the label and the box.
inline QSpinBox* addAtATimeBox(QWidget* parent, QHBoxLayout* row) {
    auto* label = new QLabel(QStringLiteral("At a time:"), parent);
    auto* box = new QSpinBox(parent);
    box->setObjectName(QStringLiteral("numParallel"));
    box->setAccessibleName(QStringLiteral("How many controllers are configured at a time"));
    box->setRange(1, ops::kMostAtATime);
    box->setValue(ops::kDefaultAtATime);
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box);
    return box;
}

}  // namespace glintra
