// A list whose rows pour in repaints in steps, shows every row once they stop, and answers a
// header click at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "app/RepaintPacer.h"

namespace glintra {
namespace {

class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

class RepaintPacerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model.setColumnCount(2);
        view.setModel(&model);
        new RepaintPacer(&view, 40);
        view.viewport()->installEventFilter(&counter);
        view.resize(300, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(60);  // a quiet spell before the rows come
    }

    void addRow(int n) {
        model.appendRow(
            {new QStandardItem(QString::number(n)), new QStandardItem(QStringLiteral("x"))});
    }

    QStandardItemModel model;
    QTableView view;
    PaintCounter counter;
};

TEST_F(RepaintPacerTest, RowsPouringInArePaintedInStepsAndAllShownOnceTheyStop) {
    const int before = counter.paints;
    constexpr int kRows = 200;
    for (int n = 0; n < kRows; ++n) {
        addRow(n);
        QApplication::processEvents();  // a turn of the event loop after every reply
    }
    EXPECT_LT(counter.paints - before, kRows / 4);
    // The last row, held or not, is painted once the rows stop.
    addRow(kRows);
    const int atTheEnd = counter.paints;
    QTRY_VERIFY(view.updatesEnabled() && counter.paints > atTheEnd);
    EXPECT_EQ(model.rowCount(), kRows + 1);
}

TEST_F(RepaintPacerTest, ANewOrderOrAClearedListIsShownAtOnce) {
    addRow(1);
    addRow(2);  // within the interval: held
    ASSERT_FALSE(view.updatesEnabled());
    view.sortByColumn(0, Qt::DescendingOrder);
    EXPECT_TRUE(view.updatesEnabled());

    addRow(3);
    addRow(4);
    ASSERT_FALSE(view.updatesEnabled());
    model.removeRows(0, model.rowCount());  // rows removed one by one are paced like any others
    model.clear();
    EXPECT_TRUE(view.updatesEnabled());
}

}  // namespace
}  // namespace glintra
