#include "app/installation/WindowPlacement.h"

#include <algorithm>

namespace glintra::installation {

namespace {

// How much of a window must lie on a screen to count as on it: its title bar can be reached.
constexpr int kVisibleWidth = 100;
constexpr int kVisibleHeight = 40;

}  // namespace

QRect placedOnScreens(const QRect& saved, const QList<QRect>& screens, const QRect& primary,
                      const QSize& fallback) {
    if (saved.isValid()) {
        for (const QRect& screen : screens) {
            const QRect shown = saved.intersected(screen);
            if (shown.width() >= std::min(kVisibleWidth, saved.width()) &&
                shown.height() >= std::min(kVisibleHeight, saved.height())) {
                return QRect(saved.topLeft(), saved.size().boundedTo(screen.size()));
            }
        }
    }
    const QSize size = (saved.isValid() ? saved.size() : fallback).boundedTo(primary.size());
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(primary.center());
    return placed;
}

}  // namespace glintra::installation
