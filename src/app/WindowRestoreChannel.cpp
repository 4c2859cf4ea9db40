#include "app/WindowRestoreChannel.h"

#include <QEventLoop>
#include <map>

#include "app/Pause.h"
#include "link/ControllerLink.h"
#include "link/ControllerName.h"
#include "link/ControllerSends.h"
#include "link/DeviceListModel.h"
#include "link/WriteVerifier.h"
#include "link/ops/ControllerTimings.h"
#include "model/ControllerRules.h"

namespace glintra {

QString WindowRestoreChannel::send(const TGlintraCtrl& record) {
    if (sendConfiguration(link_.endpoint(), record) == SendOutcome::Sent) return {};
    return QStringLiteral("%1: the settings could not be sent").arg(nameOf(record));
}

void WindowRestoreChannel::verify(
    std::span<const TGlintraCtrl> sent,
    const std::function<void(const TGlintraCtrl&, const QString&)>& done) {
    std::map<MacAddress, QString> awaited;
    for (const TGlintraCtrl& record : sent) {
        awaited[record.MAC] = nameOf(record);
        link_.verifier().expect(record);
    }
    QEventLoop loop;
    const auto finish = [&](const TGlintraCtrl& s, const QString& failure) {
        const auto it = awaited.find(s.MAC);
        if (it == awaited.end()) return;
        done(s, failure.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(it->second, failure));
        awaited.erase(it);
        if (awaited.empty()) loop.quit();
    };
    WriteVerifier& verifier = link_.verifier();
    const auto c1 = QObject::connect(&verifier, &WriteVerifier::verified, &loop,
                                     [&](const TGlintraCtrl& s) { finish(s, {}); });
    const auto c2 = QObject::connect(
        &verifier, &WriteVerifier::disagreed, &loop,
        [&](const TGlintraCtrl& s, const std::vector<config::FieldDifference>& differences) {
            finish(s, QStringLiteral("did not take %1").arg(differencesText(differences)));
        });
    const auto c3 =
        QObject::connect(&verifier, &WriteVerifier::unanswered, &loop, [&](const TGlintraCtrl& s) {
            finish(s, QStringLiteral("did not answer after the restore"));
        });
    pauseWithoutFreezing(kSettleMs);
    search_();
    if (!awaited.empty()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    QObject::disconnect(c3);
}

}  // namespace glintra
