/*
 * Converts the remembered controllers, grouped by network key, to and from a versioned JSON
 * document. rememberedToJson builds one array of controller objects per key under "networks", next
 * to "format". rememberedFromJson checks the layout from the top down and stops at the first
 * fault. It returns nothing, with a single reason in error, so a file that is only partly valid
 * yields no networks at all. Times are written and read back as UTC with milliseconds.
 */
#include "link/fleet/RememberedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace glintra::fleet {

namespace {

// The reader rejects every document whose "format" is not exactly this value.
constexpr int kFormat = 1;

QString timeText(const QDateTime& time) {
    // Converting to UTC first makes every stored time end in "Z", whatever the local time zone is.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject toJson(const RememberedController& c) {
    QJsonObject o{{"mac", c.mac},           {"model", c.model},
                  {"nickname", c.nickname}, {"lastAddress", c.lastAddress},
                  {"firmware", c.firmware}, {"lastSeen", timeText(c.lastSeen)}};
    // An invalid lastConfigured stands for "never configured" and leaves the key out entirely,
    // which readTime's optional case accepts on the way back.
    if (c.lastConfigured.isValid()) o.insert("lastConfigured", timeText(c.lastConfigured));
    return o;
}

bool readText(const QJsonObject& o, const char* key, QString& out, QString& error) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing key yields an undefined QJsonValue, so absence and a non-string value both end up
    // here.
    if (!v.isString()) {
        error = QStringLiteral("\"%1\" is missing or not a text").arg(QLatin1String(key));
        return false;
    }
    out = v.toString();
    return true;
}

bool readTime(const QJsonObject& o, const char* key, bool optional, QDateTime& out,
              QString& error) {
    // When an optional key is absent, out is left unchanged, and that is how lastConfigured stays
    // invalid.
    if (optional && !o.contains(QLatin1String(key))) return true;
    QString text;
    if (!readText(o, key, text, error)) return false;
    out = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!out.isValid()) {
        error = QStringLiteral("\"%1\" is not a date and time").arg(QLatin1String(key));
        return false;
    }
    // Times written with an offset other than Z are normalised to UTC, so comparisons do not
    // depend on how the text was written.
    out = out.toUTC();
    return true;
}

std::optional<RememberedController> fromJson(const QJsonValue& value, QString& error) {
    if (!value.isObject()) {
        error = QStringLiteral("a controller entry is not an object");
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    RememberedController c;
    // The chain stops at the first failing reader, and that reader's message is the one left in
    // error.
    if (!readText(o, "mac", c.mac, error) || c.mac.isEmpty() ||
        !readText(o, "model", c.model, error) || !readText(o, "nickname", c.nickname, error) ||
        !readText(o, "lastAddress", c.lastAddress, error) ||
        !readText(o, "firmware", c.firmware, error) ||
        !readTime(o, "lastSeen", false, c.lastSeen, error) ||
        !readTime(o, "lastConfigured", true, c.lastConfigured, error)) {
        // readText leaves error alone when it succeeds, so an empty error here can only mean that
        // "mac" was read but was empty.
        if (error.isEmpty()) error = QStringLiteral("a controller entry has an empty \"mac\"");
        return std::nullopt;
    }
    return c;
}

}  // namespace

QByteArray rememberedToJson(const RememberedNetworks& networks) {
    QJsonObject all;
    // QMap iterates its keys in sorted order. An empty map still gives {"format": 1, "networks":
    // {}}.
    for (auto it = networks.begin(); it != networks.end(); ++it) {
        QJsonArray list;
        for (const auto& c : it.value()) list.append(toJson(c));
        all.insert(it.key(), list);
    }
    return QJsonDocument(QJsonObject{{"format", kFormat}, {"networks", all}}).toJson();
}

std::optional<RememberedNetworks> rememberedFromJson(const QByteArray& json, QString& error) {
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        error =
            QStringLiteral("not JSON (%1 at byte %2)").arg(parse.errorString()).arg(parse.offset);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        error = QStringLiteral("the top level is not an object");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    // toInt(-1) turns a missing or non-numeric format into -1, so such files fail the same check
    // as a newer format such as 2.
    if (root.value("format").toInt(-1) != kFormat) {
        error = QStringLiteral("\"format\" is not %1").arg(kFormat);
        return std::nullopt;
    }
    if (!root.value("networks").isObject()) {
        error = QStringLiteral("\"networks\" is not an object");
        return std::nullopt;
    }
    RememberedNetworks networks;
    const QJsonObject all = root.value("networks").toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (!it.value().isArray()) {
            error = QStringLiteral("the network %1 is not a list").arg(it.key());
            return std::nullopt;
        }
        // operator[] creates the entry before any element is read, so a network with an empty
        // array is kept as an empty list.
        QList<RememberedController>& list = networks[it.key()];
        for (const QJsonValue& entry : it.value().toArray()) {
            auto c = fromJson(entry, error);
            // One bad entry rejects the whole document, and error already holds fromJson's reason.
            if (!c) return std::nullopt;
            list.append(*c);
        }
    }
    return networks;
}

}  // namespace glintra::fleet
