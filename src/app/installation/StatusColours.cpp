/*
 * Picks text colours from how light the palette's base is: missingColour and the Error severity
 * give the same pair of shades, Warning another pair, and Ok an invalid colour.
 */
#include "app/installation/StatusColours.h"

namespace glintra::installation {

// Qt lightness runs from 0 to 255, so a base below 128 counts as dark.
bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < 128;
}

QColor missingColour(const QPalette& palette) {
    return isDarkPalette(palette) ? QColor(0xff, 0x6b, 0x6b) : QColor(0xc0, 0x00, 0x00);
}

QColor severityColour(fleet::Severity severity, const QPalette& palette) {
    const bool dark = isDarkPalette(palette);
    switch (severity) {
        case fleet::Severity::Error:
            return dark ? QColor(0xff, 0x6b, 0x6b) : QColor(0xc0, 0x00, 0x00);
        case fleet::Severity::Warning:
            return dark ? QColor(0xff, 0xc1, 0x4d) : QColor(0x9a, 0x5b, 0x00);
        case fleet::Severity::Ok:
            break;
    }
    return {};
}

}  // namespace glintra::installation
