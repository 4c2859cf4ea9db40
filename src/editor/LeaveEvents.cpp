/*
 * Attaches to an edit a filter object that watches its focus-out and key-press events and runs the
 * handler on each leave. The filter is the edit's child, so it lives exactly as long as the edit.
 */
#include "editor/LeaveEvents.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace glintra {

namespace {

class LeaveFilter : public QObject {
  public:
    LeaveFilter(QWidget* edit, std::function<void()> handler)
        : QObject(edit), handler_(std::move(handler)) {
        edit->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus lost only because another window became active or a popup opened does not
            // count as a leave.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                handler_();
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) handler_();
        }
        // Never consumes the event, so the edit and the dialog still handle it, and they do so
        // after the handler has run.
        return false;
    }

  private:
    std::function<void()> handler_;
};

}  // namespace

void onLeave(QWidget* edit, std::function<void()> handler) {
    new LeaveFilter(edit, std::move(handler));
}

}  // namespace glintra
