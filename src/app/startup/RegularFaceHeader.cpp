/*
 * Sizes header sections the way QHeaderView does, but measures each section's text with the
 * header's own font metrics.
 */
#include "app/startup/RegularFaceHeader.h"

#include <QAbstractItemModel>
#include <QStyle>
#include <QStyleOptionHeader>

namespace glintra::startup {

RegularFaceHeader::RegularFaceHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
    // As a table view's own headers are made.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize RegularFaceHeader::sectionSizeFromContents(int logicalIndex) const {
    const QAbstractItemModel* source = model();
    // Without a model there is nothing to measure, so Qt's own sizing is used.
    if (!source) return QHeaderView::sectionSizeFromContents(logicalIndex);
    const QVariant hint = source->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
    // A size hint supplied by the model is used as it is, with no measuring.
    if (hint.isValid()) return hint.toSize();
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.fontMetrics = fontMetrics();
    option.text = source->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    // When a sort indicator is shown, room is made for the arrow whichever way the column sorts.
    if (isSortIndicatorShown()) option.sortIndicator = QStyleOptionHeader::SortDown;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

}  // namespace glintra::startup
