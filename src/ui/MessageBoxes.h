#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace glintra {

// The five kinds of message box the program shows.
enum class MessageKind {
    WarningAbortIgnore,  // warning, Abort and Ignore
    WarningYesNo,        // warning, Yes (default) and No
    Error,               // error, OK
    Information,         // information, OK
    Plain,               // no icon, OK
};

enum class MessageAnswer { Ok, Yes, No, Abort, Ignore };

// Every message box goes through here. The program shows a modal QMessageBox; a test installs
// a handler that records the text and answers as the test's user would.
class MessageBoxes {
  public:
    using Handler = std::function<MessageAnswer(MessageKind, const QString& text)>;

    static MessageAnswer show(QWidget* parent, MessageKind kind, const QString& text);

    // An empty handler restores the real message boxes.
    static void setHandler(Handler handler);
};

}  // namespace glintra
