#pragma once

#include <QHeaderView>

namespace glintra::startup {

// A header that measures its section texts in its own font. Qt's header measures them in the
// bold face, in which a section is painted while the selection covers it, and loading that
// face is a good part of the main window's start. The device list and the diagnostics grid
// give their columns fixed widths, so a measure only sets the header's height, which is the
// same in both faces.
class RegularFaceHeader : public QHeaderView {
  public:
    RegularFaceHeader(Qt::Orientation orientation, QWidget* parent);

  protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

}  // namespace glintra::startup
