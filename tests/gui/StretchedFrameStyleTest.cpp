// The tab pane's frame and the list headers, drawn from a small picture of themselves: the
// same pixels as Fusion's own drawing, and the main window's first frame drawn without
// Qt's painting threads.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <functional>
#include <memory>

#include "GuiTestSupport.h"
#include "app/TForm1.h"
#include "app/startup/RegularFaceHeader.h"
#include "app/startup/StretchedFrameStyle.h"

namespace glintra {
namespace {

using Draw = std::function<void(const QStyle&, QPainter&)>;

// Draws one closure with the given style onto a new image of the given size and returns it. Both
// styles start from the same grey fill, so pixels the drawing leaves alone compare equal and only
// what the style painted can differ.
QImage drawnBy(const QStyle& style, QSize size, const Draw& draw) {
    // RGB32 has no alpha channel, so the comparison never depends on transparency.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xef, 0xef, 0xef));
    QPainter painter(&image);
    // As a widget's painter is set up.
    painter.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The closure picks what to draw; only the style passed in changes between the two images.
    draw(style, painter);
    return image;
}

// Each test gets two separate Fusion instances from the style factory. One is used as it is, and
// the other is handed to StretchedFrameStyle, so the two drawings never share a style object.
class StretchedFrameStyleTest : public ::testing::Test {
  protected:
    // The unique_ptr deletes the plain Fusion style when the fixture ends.
    std::unique_ptr<QStyle> fusion{QStyleFactory::create(QStringLiteral("Fusion"))};
    startup::StretchedFrameStyle stretched{QStyleFactory::create(QStringLiteral("Fusion"))};

    // Draws the same closure through plain Fusion and through the stretched style on equal
    // canvases, then compares the whole images with QImage equality. A failure reports only the
    // case label in what, not the images.
    void expectSamePixels(QSize canvas, const Draw& draw, const QString& what) {
        const QImage expected = drawnBy(*fusion, canvas, draw);
        const QImage drawn = drawnBy(stretched, canvas, draw);
        EXPECT_TRUE(drawn == expected) << what;
    }
};

// Covers 8 sizes by 4 shapes, 32 frames in all, including tiny, odd, very tall and very wide ones.
TEST_F(StretchedFrameStyleTest, TabPaneFrameHasFusionsPixels) {
    const QSize sizes[] = {{24, 24}, {25, 31}, {23, 200}, {100, 95}, {300, 47},
                           {47, 300}, {737, 457}, {401, 96}};
    const QTabBar::Shape shapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth,
                                     QTabBar::RoundedWest, QTabBar::TriangularEast};
    for (QSize size : sizes) {
        for (QTabBar::Shape shape : shapes) {
            QStyleOptionTabWidgetFrame option;
            // Both styles get Fusion's standard palette, so any colour difference comes from the
            // drawing and not from the palette.
            option.palette = fusion->standardPalette();
            // The frame sits at (3,5) on a canvas 10 pixels larger each way, so all four edges
            // land inside the image. For example, a 24x24 frame spans x 3 to 26 and y 5 to 28 on a
            // 34x34 canvas.
            option.rect = QRect(QPoint(3, 5), size);
            option.shape = shape;
            option.state = QStyle::State_Enabled;
            // The label shows the shape as its enum number.
            expectSamePixels(size + QSize(10, 10),
                             [&](const QStyle& style, QPainter& painter) {
                                 style.drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter);
                             },
                             QStringLiteral("frame %1x%2, shape %3")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(shape));
        }
    }
}

// Covers 8 widths, 4 heights, 4 section positions and 5 states, 640 sections in all. A zero height
// is included, so a section that covers no rows must still match.
TEST_F(StretchedFrameStyleTest, HeaderSectionsHaveFusionsPixels) {
    const int widths[] = {10, 24, 25, 60, 95, 96, 140, 400};
    const int heights[] = {0, 23, 26, 60};
    const QStyleOptionHeader::SectionPosition positions[] = {
        QStyleOptionHeader::Beginning, QStyleOptionHeader::Middle, QStyleOptionHeader::End,
        QStyleOptionHeader::OnlyOneSection};
    const QStyle::State states[] = {QStyle::State_Enabled | QStyle::State_Raised,
                                    QStyle::State_Enabled | QStyle::State_Sunken,
                                    QStyle::State_Enabled | QStyle::State_On,
                                    QStyle::State_Enabled | QStyle::State_MouseOver,
                                    QStyle::State_None};
    for (int width : widths) {
        for (int height : heights) {
            for (auto position : positions) {
                for (QStyle::State state : states) {
                    QStyleOptionHeaderV2 option;
                    option.palette = fusion->standardPalette();
                    // The section sits at (2,1) on a canvas 4 wider and 2 taller. For example, a
                    // 10x23 section spans x 2 to 11 in a 14 by 25 image.
                    option.rect = QRect(2, 1, width, height);
                    option.orientation = Qt::Horizontal;
                    option.position = position;
                    option.state = state;
                    option.text = QStringLiteral("IP Address");
                    // Only the sunken state carries a sort arrow, so one state in five checks how
                    // the arrow is drawn.
                    option.sortIndicator = state & QStyle::State_Sunken
                                               ? QStyleOptionHeader::SortDown
                                               : QStyleOptionHeader::None;
                    expectSamePixels(QSize(width + 4, height + 2),
                                     [&](const QStyle& style, QPainter& painter) {
                                         style.drawControl(QStyle::CE_Header, &option, &painter);
                                     },
                                     QStringLiteral("section %1x%2, position %3, state %4")
                                         .arg(width)
                                         .arg(height)
                                         .arg(position)
                                         .arg(int(state)));
                }
            }
        }
    }
}

// A tab widget with a list in it, as the main window has them, painted by Qt's widget
// painting (clipped around the list) with and without the stretched frames.
TEST_F(StretchedFrameStyleTest, ATabbedListLooksTheSame) {
    // Three rows by four columns, with one filled cell. Row 1 is selected in build, so the
    // selection highlight is part of the compared pixels.
    QStandardItemModel model(3, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("IP Address"), QStringLiteral("Name"),
                                     QStringLiteral("Model"), QStringLiteral("Firmware")});
    model.setItem(1, 1, new QStandardItem(QStringLiteral("Stage left")));
    // Builds the same widget tree each time. A null frames argument leaves Qt's own style in
    // place. The unique_ptr keeps each window alive until the end of the test, so both can be
    // grabbed.
    auto build = [&](QStyle* frames) {
        auto tabs = std::make_unique<QTabWidget>();
        tabs->setGeometry(0, 0, 737, 481);
        // After addTab the tab widget holds the page, and the list is a child of the page.
        auto* page = new QWidget;
        tabs->addTab(page, QStringLiteral("Network Devices"));
        tabs->addTab(new QWidget, QStringLiteral("Diagnostics"));
        auto* list = new QTableView(page);
        list->setGeometry(0, 56, 737, 300);
        // The custom header is installed before the model is set.
        list->setHorizontalHeader(new startup::RegularFaceHeader(Qt::Horizontal, list));
        list->setModel(&model);
        list->setColumnWidth(0, 140);
        list->setColumnWidth(2, 60);
        list->selectRow(1);
        if (frames) {
            // QWidget::setStyle does not pass to child widgets, so the header inside the list is
            // given the style on its own.
            tabs->setStyle(frames);
            list->horizontalHeader()->setStyle(frames);
        }
        tabs->show();
        // The window has to be exposed before grab can show a painted result.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tabs.get()));
        return tabs;
    };
    auto stock = build(nullptr);
    auto ours = build(&stretched);
    // grab paints each window and its children into a pixmap, and the two images must be equal
    // pixel for pixel.
    EXPECT_TRUE(ours->grab().toImage() == stock->grab().toImage());
}

// Threads Qt's global pool has started, by the names they run under.
int pooledThreads() {
    int count = 0;
    // Uses the Linux proc file system: each thread of this process has a directory here, and its
    // comm file holds the thread's name.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        // comm ends with a newline, which trimmed removes before the name is compared.
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)")
            ++count;
    }
    return count;
}

// Shows the main window and forces one full paint of it, then checks that no pooled thread has
// appeared.
TEST(StretchedFrameStyle, MainWindowsFirstFrameIsDrawnOnTheGuiThread) {
    // Ends the threads earlier tests may have left in the pool.
    QThreadPool::globalInstance()->waitForDone();
    // A pool thread left over from an earlier test stops this test here, rather than being blamed
    // on the window.
    ASSERT_EQ(pooledThreads(), 0);
    MainWindowSettings settings;
    // Gives the window a fixed list holding one loopback adapter.
    settings.adapters = [] {
        return std::vector<AdapterEntry>{{QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0")}};
    };
    TForm1 window(std::move(settings));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // grab forces the window to paint, so a pooled thread started by painting would be counted by
    // the check below.
    window.grab();
    EXPECT_EQ(pooledThreads(), 0);
}

}  // namespace
}  // namespace glintra
