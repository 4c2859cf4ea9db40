/*
 * Routes every message box through one installed handler or, when none is set, a real modal
 * QMessageBox. The handler lives in a single function-local static, so setHandler and
 * setDetailedHandler overwrite the same slot and whichever ran last wins. Both show overloads end
 * in the four-argument one.
 */
#include "ui/MessageBoxes.h"

#include <QMessageBox>

namespace glintra {

namespace {

MessageBoxes::DetailedHandler& installedHandler() {
    // Constructed on first use; an empty std::function here means no handler is installed.
    static MessageBoxes::DetailedHandler handler;
    return handler;
}

MessageAnswer showReal(QWidget* parent, MessageKind kind, const QString& text,
                       const QString& detail) {
    QMessageBox box(parent);
    // The plain text format keeps any markup in the message from being interpreted.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // Shown at once, not behind a button: it is what tells the user what to do next.
    if (!detail.isEmpty()) box.setInformativeText(detail);
    // The box borrows the title of the parent's top-level window, or leaves the title empty when
    // there is no parent.
    box.setWindowTitle(parent ? parent->window()->windowTitle() : QString());
    switch (kind) {
        case MessageKind::WarningAbortIgnore:
            box.setIcon(QMessageBox::Warning);
            box.setStandardButtons(QMessageBox::Abort | QMessageBox::Ignore);
            box.setDefaultButton(QMessageBox::Abort);
            break;
        case MessageKind::WarningYesNo:
            box.setIcon(QMessageBox::Warning);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case MessageKind::Error:
            box.setIcon(QMessageBox::Critical);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageKind::Information:
            box.setIcon(QMessageBox::Information);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageKind::Plain:
            box.setIcon(QMessageBox::NoIcon);
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    // exec blocks until the user answers and returns the standard button that was pressed.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Abort:
            return MessageAnswer::Abort;
        case QMessageBox::Ignore:
            return MessageAnswer::Ignore;
        // Escape or the window's close button lands here. The answer is Abort for the Abort/Ignore
        // kind, No for the Yes/No kind, and Ok for the single-button kinds.
        default:
            // A box closed without a choice: the safe answer of each kind.
            if (kind == MessageKind::WarningAbortIgnore) return MessageAnswer::Abort;
            if (kind == MessageKind::WarningYesNo) return MessageAnswer::No;
            return MessageAnswer::Ok;
    }
}

}  // namespace

MessageAnswer MessageBoxes::show(QWidget* parent, MessageKind kind, const QString& text) {
    // The short form passes an empty detail, which leaves the informative text unset.
    return show(parent, kind, text, QString());
}

MessageAnswer MessageBoxes::show(QWidget* parent, MessageKind kind, const QString& text,
                                 const QString& detail) {
    // An installed handler takes over completely, so no box is shown whatever the parent is.
    if (installedHandler()) return installedHandler()(kind, text, detail);
    return showReal(parent, kind, text, detail);
}

void MessageBoxes::setHandler(Handler handler) {
    if (!handler) {
        installedHandler() = {};
        return;
    }
    // The plain handler is wrapped into a detailed one that drops the detail, so both kinds of
    // handler share the single slot.
    installedHandler() = [handler = std::move(handler)](MessageKind kind, const QString& text,
                                                        const QString&) {
        return handler(kind, text);
    };
}

void MessageBoxes::setDetailedHandler(DetailedHandler handler) {
    // The handler is stored as given; an empty one restores the real boxes, just as setHandler
    // does.
    installedHandler() = std::move(handler);
}

}  // namespace glintra
