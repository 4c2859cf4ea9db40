// The device list's header, measured in the regular face, is as tall as Qt's own header and
// still answers clicks on its sections.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "app/startup/RegularFaceHeader.h"

namespace glintra {
namespace {

TEST(RegularFaceHeader, IsAsTallAsQtsHeaderAndTakesClicks) {
    QStandardItemModel model(3, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("IP Address"), QStringLiteral("Name"),
                                     QStringLiteral("Model"), QStringLiteral("Firmware")});
    QTableView stock;
    stock.setModel(&model);
    QTableView ours;
    // Replaces the header before the model is set. Both views then share one model and differ only
    // in their header.
    ours.setHorizontalHeader(new startup::RegularFaceHeader(Qt::Horizontal, &ours));
    ours.setModel(&model);
    for (QTableView* view : {&stock, &ours}) {
        view->resize(500, 200);
        view->show();
        // Heights are compared only after both windows are exposed, once layout has given each
        // header its final size.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }
    EXPECT_EQ(ours.horizontalHeader()->sizeHint().height(),
              stock.horizontalHeader()->sizeHint().height());
    EXPECT_EQ(ours.horizontalHeader()->height(), stock.horizontalHeader()->height());
    EXPECT_TRUE(ours.horizontalHeader()->highlightSections());

    QSignalSpy clicked(ours.horizontalHeader(), &QHeaderView::sectionClicked);
    QHeaderView* header = ours.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    ASSERT_EQ(clicked.count(), 1);
    // The signal's first argument is the logical index of the clicked section.
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
}

}  // namespace
}  // namespace glintra
