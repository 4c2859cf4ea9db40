#pragma once

// What the watch's outlets (the web page and its API, MQTT, the webhook) see of the service: the
// fleet as the last polls left it, the log of events, a signal per event and per poll, and the
// one action they may ask for.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/watch/FleetWatch.h"
#include "rules/watch/WatchEvents.h"

namespace glintra::watch {

class WatchSource : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Every controller seen, in address order.
    virtual std::vector<ControllerStatus> controllers() const = 0;
    virtual const EventLog& events() const = 0;
    // Seconds between polls.
    virtual int intervalSeconds() const = 0;
    // Switches the identify indicator of the controller with this MAC on or off; empty when the
    // message went out, otherwise why not ("no controller 02:47:4c:00:00:11 is known").
    virtual QString identify(const MacAddress& mac, bool on) = 0;
    // The universe map of the controllers seen, as SVG.
    virtual QByteArray universeMapSvg() const = 0;

  signals:
    // Each event as it is logged (with its sequence number).
    void eventLogged(const glintra::watch::WatchEvent& event);
    // After each poll, once the controllers are up to date.
    void polled();
    // A controller is no longer watched (the service forgets controllers missing for a day):
    // its retained MQTT topics are cleared.
    void forgotten(const QString& mac);
};

}  // namespace glintra::watch
