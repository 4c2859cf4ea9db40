// glintra watch: the unattended service. The options come from the command line, else from
// ~/.config/glintra-config/watch.conf (the options' names as keys); the service polls on its own
// endpoint until SIGTERM or Ctrl+C ends it.
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

#include "cli/Commands.h"
#include "cli/Interrupts.h"
#include "link/ops/XLightsOperation.h"
#include "watch/WatchService.h"
#include "watch/http/WatchHttp.h"
#include "watch/mqtt/WatchMqtt.h"
#include "watch/mqtt/WatchWebhook.h"

namespace glintra::cli {

namespace {

// The glintra-config folder under the user's generic configuration location, where watch.conf is
// looked for.
QString configFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("glintra-config"));
}

// An option's value: from the command line, else from watch.conf.
class WatchOptions {
  public:
    // watch.conf is opened as an INI file.
    explicit WatchOptions(const Invocation& invocation)
        : invocation_(invocation),
          file_(QDir(configFolder()).filePath(QStringLiteral("watch.conf")), QSettings::IniFormat) {
    }

    // The command line wins. The file key is the option without its two leading dashes: "--every"
    // looks up "every" at the file's top level, and the value comes back as text to be checked
    // like the command line's.
    std::optional<QString> value(const char* option) const {
        if (const auto given = invocation_.value(option)) return QString::fromStdString(*given);
        const QString key = QString::fromLatin1(option).mid(2);
        if (file_.contains(key)) return file_.value(key).toString();
        return std::nullopt;
    }

    // An empty text means the file is usable; otherwise runWatch stops before any option is
    // checked.
    QString fileStatus() const {
        return file_.status() == QSettings::NoError
                   ? QString()
                   : QStringLiteral("%1 cannot be read").arg(file_.fileName());
    }

  private:
    // Held by reference, so a WatchOptions must not outlive the Invocation it reads.
    const Invocation& invocation_;
    QSettings file_;
};

// "127.0.0.1:8149", "[::1]:8149": the page's address and port.
std::optional<std::pair<QHostAddress, quint16>> listenAddress(const QString& text) {
    // The last colon is used so that IPv6 colons stay in the host: "[::1]:8149" splits into
    // "[::1]" and "8149", and the brackets are then stripped. A colon at index 0 or no colon
    // leaves no host and is refused.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
    }
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    const QHostAddress address(host);
    if (!ok || port > 65535 || address.isNull()) return std::nullopt;
    return std::pair{address, static_cast<quint16>(port)};
}

QString defaultStateDir() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("glintra-config/watch"));
}

}  // namespace

// Every option and the show file are checked before the session is opened, so a usage error
// returns without touching the network.
ExitCode runWatch(Session& session, const Invocation& invocation) {
    const WatchOptions options(invocation);
    if (const QString problem = options.fileStatus(); !problem.isEmpty()) {
        return session.fail(problem);
    }
    watch::WatchSettings settings;
    if (const auto every = options.value("--every")) {
        bool ok = false;
        // toInt fails on text such as "10s"; without --every, the WatchSettings default is kept.
        settings.everySeconds = every->toInt(&ok);
        if (!ok || settings.everySeconds < 1 || settings.everySeconds > 3600) {
            return session.usage(QStringLiteral("--every takes seconds, 1 to 3600"));
        }
    }
    settings.stateDir = options.value("--state-dir").value_or(defaultStateDir());

    watch::WatchHttpSettings http;
    const auto listen =
        listenAddress(options.value("--listen").value_or(QStringLiteral("127.0.0.1:8149")));
    if (!listen)
        return session.usage(QStringLiteral("--listen takes ADDR:PORT, e.g. 0.0.0.0:8149"));
    http.address = listen->first;
    http.port = listen->second;
    // This runs after stateDir is settled, so the default token file follows --state-dir.
    http.tokenFile = options.value("--token-file")
                         .value_or(QDir(settings.stateDir).filePath(QStringLiteral("token")));
    std::optional<watch::MqttSettings> broker;
    if (const auto text = options.value("--mqtt")) {
        QString problem;
        broker = watch::WatchMqtt::settingsFrom(*text, problem);
        if (!broker) return session.usage(problem);
    }
    std::optional<QUrl> webhookUrl;
    if (const auto text = options.value("--webhook")) {
        webhookUrl = QUrl(*text);
        QString problem;
        if (!watch::WatchWebhook::usable(*webhookUrl, problem)) return session.usage(problem);
    }

    if (const auto show = options.value("--show")) {
        // The whole networks file is read and checked before anything is watched.
        const ops::XLightsImportPreview read = ops::readXLightsImport(*show);
        if (!read.ok()) return session.fail(read.error);
        // The show only narrows what is watched, but one that sends nothing on sACN or Art-Net is
        // refused rather than watching nothing.
        settings.showUniverses = watch::showUniverses(read.file);
        if (settings.showUniverses.empty()) {
            return session.fail(
                QStringLiteral("%1 sends no universe on sACN or Art-Net").arg(read.path));
        }
    }

    if (const auto code = session.open()) return *code;
    // The adapter and poll addresses are taken from the session before its port is released, for
    // the service's own endpoint.
    settings.adapter = session.adapter();
    settings.pollAddresses = session.channel().pollAddresses();
    // The service polls on an endpoint of its own.
    session.releasePort();

    // The guard is set up before the service starts and lives until exec returns.
    InterruptGuard interrupts;
    watch::WatchService service(settings, session.err());
    QString error;
    if (!service.start(error)) return session.fail(error);
    // The page, MQTT and webhook hold the service and are declared after it, so they are destroyed
    // before it.
    watch::WatchHttp page(service, http);
    if (!page.listen(&error)) return session.fail(error);
    std::unique_ptr<watch::WatchMqtt> mqtt;
    if (broker) {
        mqtt = std::make_unique<watch::WatchMqtt>(service, *broker);
        mqtt->start();
    }
    std::unique_ptr<watch::WatchWebhook> webhook;
    if (webhookUrl) webhook = std::make_unique<watch::WatchWebhook>(service, *webhookUrl);
    session.err() << "glintra: watch: polling from " << settings.adapter.address << " every "
                  << settings.everySeconds << " s; events in " << settings.stateDir;
    if (!settings.showUniverses.empty()) {
        session.err() << "; watching the show's " << settings.showUniverses.size()
                      << " universe(s)";
    }
    session.err() << Qt::endl;
    session.err() << "glintra: watch: the page is at " << page.url() << Qt::endl;
    // This blocks until a signal quits the event loop.
    QCoreApplication::exec();
    // Only a signal ends the loop: the service stops cleanly.
    session.err() << "glintra: watch: stopped after " << service.polls() << " poll(s)" << Qt::endl;
    return kSuccess;
}

}  // namespace glintra::cli
