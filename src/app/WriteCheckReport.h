#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "model/GlintraCtrl.h"
#include "model/config/ConfigCompare.h"

namespace glintra {

class ControllerLink;

// Verify-after-write in the windows: after a configuration or network message went out, the
// controller's next poll reply is held against what was sent. A disagreement or silence
// becomes an Error row and a status line, never a modal box, so the flow that sent it goes on.
class WriteCheckReport : public QObject {
    Q_OBJECT
  public:
    // Where the outcomes are shown.
    struct Sinks {
        // An Error row in the diagnostics grid: the device's lines and the message.
        std::function<void(const QStringList& device, const QString& message)> errorRow;
        // The line below the tabs.
        std::function<void(const QString& text)> status;
        // A controller took what was sent.
        std::function<void(const TGlintraCtrl& sent)> taken;
    };

    WriteCheckReport(ControllerLink& link, Sinks sinks, QObject* parent = nullptr);

    // Watches for the controller taking `sent`: every field of a configuration message, or
    // only the address settings of a network settings message.
    void expectTaken(const TGlintraCtrl& sent, bool networkOnly);

  private:
    void verified(const TGlintraCtrl& sent);
    void disagreed(const TGlintraCtrl& sent,
                   const std::vector<config::FieldDifference>& differences);
    void unanswered(const TGlintraCtrl& sent);

    ControllerLink& link_;
    Sinks sinks_;
};

}  // namespace glintra
