/*
 * Runs a job at a widget's first Show event, or at once if it is already visible, through a
 * watcher object that is parented to the widget and filters its events.
 */
#include "app/FirstShow.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace glintra {

namespace {

class FirstShowWatch : public QObject {
  public:
    FirstShowWatch(QWidget* widget, std::function<void()> job)
        : QObject(widget), job_(std::move(job)) {
        widget->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // The job is moved out before it runs, so a job that shows the widget again cannot
            // reach it a second time.
            auto job = std::move(job_);
            deleteLater();
            job();
        }
        return false;
    }

  private:
    std::function<void()> job_;
};

}  // namespace

void onFirstShow(QWidget* widget, std::function<void()> job) {
    if (widget->isVisible()) {
        job();
        return;
    }
    new FirstShowWatch(widget, std::move(job));
}

}  // namespace glintra
