/*
 * Reports how far a transfer has got. update turns sent over total into a whole percent, clamping
 * sent so an overshoot shows 100. On a terminal it redraws a 40-character bar after a carriage
 * return, only when the percent changes, and sets drawn_ so finish can end the line. Elsewhere it
 * writes a full line each time the tenth changes. lastShown_ starts at -1, so the first update
 * always prints.
 */
#include "cli/Progress.h"

#include <QString>
#include <algorithm>

namespace glintra::cli {

namespace {

constexpr int kBarWidth = 40;

}  // namespace

void Progress::update(qint64 sent, qint64 total) {
    // A zero or negative total is ignored, which also keeps the division below from dividing by
    // zero.
    if (total <= 0) return;
    // Computes the whole percent: 512 of 2048 bytes gives 512 * 100 / 2048 = 25.
    const int percent = static_cast<int>(std::min(sent, total) * 100 / total);
    if (terminal_) {
        if (percent == lastShown_) return;
        lastShown_ = percent;
        // 25 % fills 25 * 40 / 100 = 10 characters with '#' and pads the other 30 with spaces.
        const int filled = percent * kBarWidth / 100;
        out_ << '\r' << '[' << QString(filled, QLatin1Char('#'))
             << QString(kBarWidth - filled, QLatin1Char(' ')) << "] " << percent << "% " << sent
             << '/' << total << " bytes";
        out_.flush();
        drawn_ = true;
        return;
    }
    // Works in tenths from 0 to 10: 95 % gives tenth 9 and prints "90%", so at most eleven lines
    // appear.
    const int tenth = percent / 10;
    if (tenth == lastShown_) return;
    lastShown_ = tenth;
    out_ << "sent " << std::min(sent, total) << " of " << total << " bytes (" << tenth * 10 << "%)"
         << Qt::endl;
}

void Progress::finish() {
    if (drawn_) out_ << Qt::endl;
    // Resets drawn_, so a second finish, or one after plain-line mode, adds no blank line.
    drawn_ = false;
}

}  // namespace glintra::cli
