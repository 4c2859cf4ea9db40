/*
 * Draws a universe's slot levels as a strip of bars inside a table cell, with the mean level as
 * text beside them, and supplies that text, the tooltip and the column width. `paint` reads the
 * bytes stored under kLevelsRole and lets the style draw the cell's background, selection and
 * focus. It then draws a base line, one bar per slot up to kSlotsShown, and the cell's own text to
 * the right of the full strip. `columnWidth` adds up the same margin, bar pitch and gap that
 * `paint` uses, so the two must change together.
 */
#include "app/installation/LevelPreview.h"

#include <QApplication>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <algorithm>

#include "rules/live/UniverseLevels.h"

namespace glintra::installation {

namespace {

constexpr int kMargin = 3;
constexpr int kTextGap = 6;

// The span points into the QByteArray's own buffer, so it is valid only while that array lives.
std::span<const uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const uint8_t*>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

}  // namespace

QString LevelPreview::meanText(std::span<const uint8_t> levels) {
    const int mean = live::meanLevel(levels);
    // Adding 127 before dividing by 255 rounds the 0..255 mean to the nearest per cent: a mean of
    // 128 gives 12927 / 255 = 50, so "mean 50%".
    return QStringLiteral("mean %1%").arg((mean * 100 + 127) / 255);
}

QString LevelPreview::describe(std::span<const uint8_t> levels) {
    // A universe with fewer than kSlotsShown slots lists all of them, and the header names that
    // smaller count.
    const std::size_t shown = std::min<std::size_t>(kSlotsShown, levels.size());
    QStringList values;
    for (std::size_t slot = 0; slot < shown; ++slot) values << QString::number(levels[slot]);
    return QStringLiteral("Slots 1-%1: %2; mean %3 of 255 over %4 slots")
        .arg(shown)
        .arg(values.join(QLatin1Char(' ')))
        .arg(live::meanLevel(levels))
        .arg(levels.size());
}

int LevelPreview::columnWidth(const QFontMetrics& metrics) {
    // Left and right margins, plus 32 bars of 3 px, plus the gap: 6 + 96 + 6 = 108 px, plus the
    // widest text "mean 100%".
    return 2 * kMargin + kSlotsShown * kBarPitch + kTextGap +
           metrics.horizontalAdvance(QStringLiteral("mean 100%"));
}

void LevelPreview::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const QByteArray data = index.data(kLevelsRole).toByteArray();
    if (data.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // The text is set aside and cleared so the style draws the cell without it; it is drawn
    // afterwards, to the right of the bars.
    const QString text = cell.text;
    cell.text.clear();
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // Background, selection and focus as every other cell has them.
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const bool selected = (cell.state & QStyle::State_Selected) != 0;
    // On a selected row the bars take the highlighted-text colour, because bars in the Highlight
    // colour would vanish against the selection.
    const QColor ink = cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor bar = selected ? ink : cell.palette.color(QPalette::Highlight);
    const QRect area = cell.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const std::span<const uint8_t> levels = bytesOf(data);
    const int bars = static_cast<int>(std::min<std::size_t>(kSlotsShown, levels.size()));
    painter->save();
    // A base line, so slots at zero still show where they are.
    painter->fillRect(QRect(area.left(), area.bottom(), bars * kBarPitch - 1, 1),
                      cell.palette.color(QPalette::Mid));
    for (int slot = 0; slot < bars; ++slot) {
        // Level 255 fills the area's height. With an area 20 px high, level 128 gives 128 * 20 /
        // 255 = 10 px. Levels low enough to round to 0 draw no bar and leave only the base line.
        const int height = levels[static_cast<std::size_t>(slot)] * area.height() / 255;
        if (height <= 0) continue;
        // The bar ends on area.bottom(), the same row as the base line; a width of kBarPitch - 1
        // leaves a 1 px gap between bars.
        painter->fillRect(QRect(area.left() + slot * kBarPitch, area.bottom() + 1 - height,
                                kBarPitch - 1, height),
                          bar);
    }
    painter->setPen(ink);
    // The text starts after the room for all kSlotsShown bars, even when fewer are drawn, so the
    // text lines up on every row.
    painter->drawText(area.adjusted(kSlotsShown * kBarPitch + kTextGap, 0, 0, 0),
                      Qt::AlignVCenter | Qt::AlignLeft, text);
    painter->restore();
}

}  // namespace glintra::installation
