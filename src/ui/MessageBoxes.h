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
    using DetailedHandler =
        std::function<MessageAnswer(MessageKind, const QString& text, const QString& detail)>;

    static MessageAnswer show(QWidget* parent, MessageKind kind, const QString& text);
    // With a second, smaller text under the first: the particulars (what went wrong, in
    // numbers) beneath the message itself.
    static MessageAnswer show(QWidget* parent, MessageKind kind, const QString& text,
                              const QString& detail);

    // An empty handler restores the real message boxes. A handler that takes the detail
    // replaces one that does not, and the other way round.
    static void setHandler(Handler handler);
    static void setDetailedHandler(DetailedHandler handler);
};

}  // namespace glintra
