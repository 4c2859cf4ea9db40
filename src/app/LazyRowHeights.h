#pragma once

#include <QObject>
#include <deque>

class QTableView;

namespace glintra {

// Fits a grid's row heights to their contents as rows come into view rather than as they are
// added. Laying out a row's wrapped texts costs more than everything else about taking a
// diagnostic message, and most rows of a busy network are never looked at (the diagnostics
// grid is hidden in most builds): a flood of messages must not keep the program from
// answering. Each turn of the event loop fits at most the rows on screen.
class LazyRowHeights : public QObject {
  public:
    explicit LazyRowHeights(QTableView* grid);

    // Rows whose height is still the default one.
    int unfittedRows() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void scheduleFit();
    void fitRowsInView();

    QTableView* grid_;
    std::deque<bool> fitted_;
    bool scheduled_ = false;
};

}  // namespace glintra
