#include "app/startup/StretchedFrameStyle.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <climits>
#include <vector>

#include "app/startup/geometry/StretchPieces.h"

namespace glintra::startup {
namespace {

// The small picture: big enough for a frame's two lines at each side and a pixel between.
constexpr int kSmallSide = 24;
constexpr int kEnd = 8;
// Fewer rows than the 96 spans at which Qt's painter hands a blend to its threads, with room
// for a clip that splits each row in two.
constexpr int kRowsPerPiece = 47;

enum class Rows { Stretched, AsTheyAre };

// Draws what `draw` draws over `target` from a picture of it at `small`, stretched along its
// edges (its columns, and its rows unless they are to stay as they are). False, with nothing
// drawn, where that would not give the same pixels as drawing it directly (a painter that
// scales or blends otherwise, a target smaller than the picture) or where nothing is gained:
// a painter other than Qt's raster painter (a printer's, say) keeps the style's own lines.
template <typename Draw>
bool drawStretched(QPainter* painter, const QRect& target, QSize small, Rows stretch, Draw draw) {
    if (painter->paintEngine()->type() != QPaintEngine::Raster) return false;
    if (painter->transform().type() > QTransform::TxTranslate) return false;
    if (painter->device()->devicePixelRatio() != 1.0 || painter->opacity() != 1.0) return false;
    if (painter->compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    const auto columns =
        geometry::stretchPieces(small.width(), kEnd, kEnd, target.width(), INT_MAX);
    std::vector<geometry::StretchPiece> rows;
    if (stretch == Rows::Stretched)
        rows = geometry::stretchPieces(small.height(), kEnd, kEnd, target.height(), kRowsPerPiece);
    else if (small.height() == target.height() && target.height() > 0 &&
             target.height() <= kRowsPerPiece)
        rows = {{0, target.height(), 0, target.height()}};
    if (columns.empty() || rows.empty()) return false;

    QImage picture(small, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter smallPainter(&picture);
        smallPainter.setPen(painter->pen());
        smallPainter.setBrush(painter->brush());
        smallPainter.setFont(painter->font());
        smallPainter.setRenderHints(painter->renderHints());
        draw(&smallPainter, QRect(QPoint(0, 0), small));
    }
    // A widget's painter smooths scaled pictures; a stretch from a single pixel is exact only
    // without that.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const geometry::StretchPiece& row : rows) {
        for (const geometry::StretchPiece& column : columns) {
            const QRect from(column.sourceStart, row.sourceStart, column.sourceLength,
                             row.sourceLength);
            const QRect to(target.x() + column.targetStart, target.y() + row.targetStart,
                           column.targetLength, row.targetLength);
            // A single opaque pixel (the frame's inside) fills like the style's own fill.
            if (from.size() == QSize(1, 1)) {
                const QRgb pixel = picture.pixel(from.topLeft());
                if (qAlpha(pixel) == 255) {
                    painter->fillRect(to, QColor::fromRgb(pixel));
                    continue;
                }
            }
            painter->drawImage(to, picture, from);
        }
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    return true;
}

}  // namespace

StretchedFrameStyle::StretchedFrameStyle(QStyle* fusion) : QProxyStyle(fusion) {}

void StretchedFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                        QPainter* painter, const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option);
    if (element == PE_FrameTabWidget && frame && option->direction == Qt::LeftToRight) {
        QStyleOptionTabWidgetFrame small = *frame;
        if (drawStretched(painter, option->rect, QSize(kSmallSide, kSmallSide), Rows::Stretched,
                          [&](QPainter* smallPainter, const QRect& rect) {
                              small.rect = rect;
                              baseStyle()->drawPrimitive(element, &small, smallPainter, widget);
                          }))
            return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void StretchedFrameStyle::drawControl(ControlElement element, const QStyleOption* option,
                                      QPainter* painter, const QWidget* widget) const {
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
    if (element == CE_HeaderSection && header && header->orientation == Qt::Horizontal &&
        option->direction == Qt::LeftToRight) {
        // The header's own option, of whichever version it is.
        QStyleOptionHeaderV2 small;
        if (const auto* v2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(option))
            small = *v2;
        else
            static_cast<QStyleOptionHeader&>(small) = *header;
        if (drawStretched(painter, option->rect, QSize(kSmallSide, option->rect.height()),
                          Rows::AsTheyAre, [&](QPainter* smallPainter, const QRect& rect) {
                              small.rect = rect;
                              baseStyle()->drawControl(element, &small, smallPainter, widget);
                          }))
            return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void useStretchedFrames(QWidget* widget) {
    static QPointer<QStyle> style;
    if (!style) {
        if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive))
            return;
        style = new StretchedFrameStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        style->setParent(qApp);
    }
    widget->setStyle(style);
}

}  // namespace glintra::startup
