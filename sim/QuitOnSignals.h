#pragma once

#include <QObject>

class QSocketNotifier;

namespace glintra::sim {

// While it lives, SIGTERM and SIGINT end the event loop instead of the process, so the
// simulator stops the way it stops after any other run: its objects are destroyed in order
// and the checks made at exit (a leak checker's, say) see a whole run.
class QuitOnSignals : public QObject {
  public:
    QuitOnSignals();
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace glintra::sim
