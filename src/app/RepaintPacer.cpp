#include "app/RepaintPacer.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>

namespace glintra {

RepaintPacer::RepaintPacer(QAbstractItemView* view, int intervalMs)
    : QObject(view), view_(view), intervalMs_(intervalMs) {
    held_.setSingleShot(true);
    connect(&held_, &QTimer::timeout, this, &RepaintPacer::release);
    // The "about to" signals come before the view reacts to a change, so that a held view
    // does not mark anything for painting.
    QAbstractItemModel* model = view->model();
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &RepaintPacer::changing);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &RepaintPacer::changing);
    connect(model, &QAbstractItemModel::dataChanged, this, &RepaintPacer::changing);
    // A new order or a cleared list is the answer to something the user did (a click on a
    // header, a new search): shown at once, with whatever was held.
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &RepaintPacer::showNow);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &RepaintPacer::showNow);
}

void RepaintPacer::showNow() {
    if (held_.isActive()) {
        held_.stop();
        release();
    }
}

void RepaintPacer::changing() {
    if (held_.isActive()) return;  // shown with the others when the interval has passed
    if (!sinceShown_.isValid() || sinceShown_.elapsed() >= intervalMs_) {
        sinceShown_.start();  // shown at once
        return;
    }
    view_->setUpdatesEnabled(false);
    held_.start(static_cast<int>(intervalMs_ - sinceShown_.elapsed()));
}

void RepaintPacer::release() {
    // Updates enabled again repaint the whole view, with every change made while it was held.
    view_->setUpdatesEnabled(true);
    sinceShown_.start();
}

}  // namespace glintra
