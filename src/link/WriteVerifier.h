#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"
#include "model/config/ConfigCompare.h"

class QTimer;

namespace glintra {

// The fields of a sent record that a controller's poll reply reports otherwise. A legacy reply
// too short to carry the LED type leaves that field out; `onlyFields` narrows the comparison
// (the address settings after a network settings message).
std::vector<config::FieldDifference> replyDifferences(
    const TGlintraCtrl& sent, const TGlintraCtrl& reply, std::size_t replyLength,
    const std::vector<std::string>& onlyFields = {});

// "dhcp: sent true, reports false": one field a controller did not take. Control characters
// in the values (a nickname is the controller's to report) become U+FFFD.
QString differenceText(const config::FieldDifference& difference);
// "dhcp: sent true, reports false; pixels: sent 170,170, reports 100,170", for one line.
QString differencesText(const std::vector<config::FieldDifference>& differences);

// Verify-after-write: after a configuration or network message it waits for the controller's
// next poll reply, whoever asked for it, and compares that reply with what was sent. Nothing
// blocks: the outcome comes back as a signal. The main window's link feeds it every reply;
// glintra feeds it what its polls collect (ops::checkWritten runs it for both).
class WriteVerifier : public QObject {
    Q_OBJECT
  public:
    // How long a controller has to answer with its new settings.
    static constexpr int kAnswerLimitMs = 2000;

    explicit WriteVerifier(QObject* parent = nullptr);
    ~WriteVerifier() override;

    // Waits for the reply of the controller with `sent`'s MAC address. A later expectation for
    // the same controller replaces an earlier one.
    void expect(const TGlintraCtrl& sent, std::vector<std::string> onlyFields = {},
                int limitMs = kAnswerLimitMs);
    bool waiting() const { return !pending_.empty(); }

    // A poll reply as the link decoded it, with the datagram's length.
    void takeReply(const TGlintraCtrl& reply, std::size_t replyLength);

  signals:
    void verified(const glintra::TGlintraCtrl& sent);
    void disagreed(const glintra::TGlintraCtrl& sent,
                   const std::vector<glintra::config::FieldDifference>& differences);
    void unanswered(const glintra::TGlintraCtrl& sent);

  private:
    struct Pending {
        TGlintraCtrl sent;
        std::vector<std::string> onlyFields;
        QTimer* timer;
    };
    void expire(QTimer* timer);

    std::vector<Pending> pending_;
};

}  // namespace glintra
