#pragma once

#include <QByteArray>
#include <QString>
#include <QStyledItemDelegate>
#include <span>

namespace glintra::installation {

// The Live page's level preview of one universe, drawn in a table cell: the first slots as
// thin bars, as tall as their levels, and the mean level of the whole universe in per cent,
// which is the cell's text. The cell holds the universe's slot values as a QByteArray in
// kLevelsRole; a cell without them is drawn as a plain cell.
class LevelPreview : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr int kLevelsRole = Qt::UserRole + 1;
    // Slots drawn, and the pixels each bar and the gap after it take.
    static constexpr int kSlotsShown = 32;
    static constexpr int kBarPitch = 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The cell's text: "mean 50%".
    static QString meanText(std::span<const uint8_t> levels);
    // "Slots 1-32: 255 255 0 ...; mean 170 of 255", for the cell's tooltip.
    static QString describe(std::span<const uint8_t> levels);
    // The width the column needs for the bars and the text.
    static int columnWidth(const QFontMetrics& metrics);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace glintra::installation
