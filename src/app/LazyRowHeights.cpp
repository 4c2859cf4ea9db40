#include "app/LazyRowHeights.h"

#include <QEvent>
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
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        fitted_.assign(static_cast<std::size_t>(grid_->model()->rowCount()), false);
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
    const int bottom = grid_->viewport()->height();
    const int rows = static_cast<int>(fitted_.size());
    // Positions move as rows above grow, so each row's place is asked again.
    for (int row = std::max(grid_->rowAt(0), 0); row < rows; ++row) {
        if (grid_->rowViewportPosition(row) >= bottom) break;
        if (fitted_[static_cast<std::size_t>(row)]) continue;
        grid_->resizeRowToContents(row);
        fitted_[static_cast<std::size_t>(row)] = true;
    }
}

}  // namespace glintra
