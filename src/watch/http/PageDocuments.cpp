#include "watch/http/PageDocuments.h"

#include <QCryptographicHash>
#include <QFile>

namespace glintra::watch {

namespace {

QByteArray resource(const char* name) {
    QFile file(QStringLiteral(":/watch/page/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("the page's resource %s is missing", name);
    return file.readAll();
}

QByteArray hashSource(const QByteArray& text) {
    return "'sha256-" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64() + "'";
}

// Only the inline script and style whose hashes are given run; the page talks only to its own
// origin, shows images (the universe map) only from there, and cannot be framed.
QByteArray policy(const QByteArray& style, const QByteArray& script) {
    QByteArray p = "default-src 'none'; style-src " + hashSource(style);
    if (!script.isEmpty()) p += "; script-src " + hashSource(script);
    return p +
           "; img-src 'self'; connect-src 'self'; form-action 'self'; base-uri 'none'; "
           "frame-ancestors 'none'";
}

}  // namespace

PageDocuments::PageDocuments() {
    const QByteArray style = resource("page.css");
    const QByteArray script = resource("page.js");
    page_ = resource("index.html").replace("{{style}}", style).replace("{{script}}", script);
    login_ = resource("login.html").replace("{{style}}", style);
    pagePolicy_ = policy(style, script);
    loginPolicy_ = policy(style, {});
}

QByteArray PageDocuments::page(int intervalSeconds) const {
    return QByteArray(page_).replace("{{interval}}", QByteArray::number(intervalSeconds));
}

QByteArray PageDocuments::login(const QString& message) const {
    return QByteArray(login_).replace("{{message}}", message.toHtmlEscaped().toUtf8());
}

}  // namespace glintra::watch
