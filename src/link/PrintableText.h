#pragma once

#include <QString>

namespace glintra {

// Text from a controller or another sender, safe for a message box or a terminal: every
// control character (C0, DEL, C1) becomes U+FFFD.
inline QString printable(QString text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control) c = QChar::ReplacementCharacter;
    }
    return text;
}

}  // namespace glintra
