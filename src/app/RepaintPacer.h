#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QAbstractItemView;

namespace glintra {

// Limits how often a list repaints while its rows pour in. A search answered by a thousand
// controllers adds a row every few tens of microseconds; repainting the visible rows after
// every turn of the event loop costs far more than taking the replies, and the replies would
// wait for it. The first change after a quiet spell is shown at once; changes that follow
// within `intervalMs` of it are shown together once that time has passed (25 times a second
// at 40 ms, faster than anyone reads a list). A new order or a cleared list is shown at once.
class RepaintPacer : public QObject {
  public:
    RepaintPacer(QAbstractItemView* view, int intervalMs);

  private:
    void changing();
    void showNow();
    void release();

    QAbstractItemView* view_;
    QTimer held_;
    QElapsedTimer sinceShown_;
    int intervalMs_;
};

}  // namespace glintra
