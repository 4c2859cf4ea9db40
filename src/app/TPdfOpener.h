#pragma once

#include <QString>

class QWidget;

namespace glintra {

// Writes an embedded document to a file of this user and asks the desktop to open it with
// the application registered for PDF files.
class TPdfOpener {
  public:
    // Name of the embedded document (":/" followed by this name).
    QString DocName;

    // Writes the document to `guidePath()` and opens it. Message boxes go to `parent`.
    void Open(QWidget* parent = nullptr) const;

    // The folder the document is written to: under the user's application data, entered only
    // by this user (mode 0700), so no other local user can place a link or a file of their own
    // where the program writes or opens.
    static QString guideFolder();
    static QString guidePath();
};

}  // namespace glintra
