#pragma once

#include <QObject>

class QSocketNotifier;

namespace glintra::cli {

// While it lives, an interrupt (Ctrl+C) or a termination request ends the event loops at hand
// instead of the process, so a firmware transfer resets its connection and the controller
// never takes a partial file, closed in order, for a whole one.
class InterruptGuard : public QObject {
    Q_OBJECT
  public:
    InterruptGuard();
    ~InterruptGuard() override;
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    bool interrupted() const { return interrupted_; }

  private:
    QSocketNotifier* notifier_ = nullptr;
    bool interrupted_ = false;
};

}  // namespace glintra::cli
