#pragma once

#include <QTextStream>
#include <QtGlobal>

namespace glintra::cli {

// A transfer's progress: a bar redrawn in place on a terminal, otherwise a plain line at each
// tenth of the file, so a log shows it without control characters.
class Progress {
  public:
    Progress(QTextStream& out, bool terminal) : out_(out), terminal_(terminal) {}

    void update(qint64 sent, qint64 total);
    // Ends the bar's line.
    void finish();

  private:
    QTextStream& out_;
    bool terminal_;
    int lastShown_ = -1;  // percent on a terminal, tenths otherwise
    bool drawn_ = false;
};

}  // namespace glintra::cli
