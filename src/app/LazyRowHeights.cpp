#include "app/LazyRowHeights.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace glintra {

LazyRowHeights::LazyRowHeights(QTableView* grid) : QObject(grid), grid_(grid) {
    QAbstractItemModel* model = grid->model();
    fitted_.assign(static_cast<std::size_t>(model->rowCount()), false);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                fitted_.insert(fitted_.begin() + first, static_cast<std::size_t>(last - first + 1),
                               false);
                scheduleFit();
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                fitted_.erase(fitted_.begin() + first, fitted_.begin() + last + 1);
            });
    // The model itself, not the grid's: a grid's own model resets as the grid is destroyed,
    // when the grid is no longer an item view to ask.
    connect(model, &QAbstractItemModel::modelReset, this, [this, model] {
        fitted_.assign(static_cast<std::size_t>(model->rowCount()), false);
        scheduleFit();
    });
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &LazyRowHeights::scheduleFit);
    grid->viewport()->installEventFilter(this);
}

int LazyRowHeights::unfittedRows() const {
    return static_cast<int>(std::count(fitted_.begin(), fitted_.end(), false));
}

bool LazyRowHeights::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize) scheduleFit();
    return QObject::eventFilter(watched, event);
}

void LazyRowHeights::scheduleFit() {
    if (scheduled_ || !grid_->isVisible()) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &LazyRowHeights::fitRowsInView, Qt::QueuedConnection);
}

void LazyRowHeights::fitRowsInView() {
    scheduled_ = false;
    if (!grid_->isVisible()) return;
    // As many rows as could be on screen before any grows: fitting the first of them pushes
    // the others down, but they are what the user scrolled to.
    const int rows = static_cast<int>(fitted_.size());
    const int first = std::max(grid_->rowAt(0), 0);
    const int shortest = std::max(grid_->verticalHeader()->minimumSectionSize(), 1);
    const int last = std::min(rows, first + grid_->viewport()->height() / shortest + 1);
    for (int row = first; row < last; ++row) {
        if (fitted_[static_cast<std::size_t>(row)]) continue;
        grid_->resizeRowToContents(row);
        fitted_[static_cast<std::size_t>(row)] = true;
    }
}

}  // namespace glintra
