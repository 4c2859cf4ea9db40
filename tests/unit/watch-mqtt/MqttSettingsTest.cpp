/*
 * Table-driven checks of two input rules: WatchMqtt::settingsFrom turning a command-line broker
 * address into a host and port, and WatchWebhook::usable accepting only http and https URLs that
 * name a host. Each failure carries its own input text, so a bad row names itself.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "watch/mqtt/WatchMqtt.h"
#include "watch/mqtt/WatchWebhook.h"

namespace glintra::watch {
namespace {

TEST(OutletSettings, BrokerAddressesAsTheCommandLineTakesThem) {
    // A bare or bracketed IPv6 host takes the default port 1883, and a port must be digits in
    // 1..65535 after a colon, so "broker:0", "broker:65536" and "[fd00::5]1883" are refused.
    const struct {
        const char* text;
        const char* host;  // nullptr: refused
        quint16 port;
    } cases[] = {
        {"broker.local", "broker.local", 1883},
        {"10.0.0.5:1884", "10.0.0.5", 1884},
        {"[fd00::5]:8883", "fd00::5", 8883},
        {"[fd00::5]", "fd00::5", 1883},
        {"fd00::5", "fd00::5", 1883},
        {"", nullptr, 0},
        {":1883", nullptr, 0},
        {"broker:", nullptr, 0},
        {"broker:0", nullptr, 0},
        {"broker:65536", nullptr, 0},
        {"broker:x", nullptr, 0},
        {"[fd00::5", nullptr, 0},
        {"[fd00::5]1883", nullptr, 0},
    };
    for (const auto& c : cases) {
        QString error;
        const auto settings = WatchMqtt::settingsFrom(QString::fromUtf8(c.text), error);
        if (!c.host) {
            EXPECT_FALSE(settings.has_value()) << c.text;
            EXPECT_FALSE(error.isEmpty()) << c.text;
            continue;
        }
        // ASSERT ends the test on a wrongly refused row, so settings-> below is never reached on
        // an empty optional.
        ASSERT_TRUE(settings.has_value()) << c.text << ": " << error.toStdString();
        EXPECT_EQ(settings->host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(settings->port, c.port) << c.text;
    }
}

TEST(OutletSettings, WebhooksTakeHttpAndHttpsUrlsOnly) {
    const struct {
        const char* url;
        bool usable;
    } cases[] = {
        {"http://10.0.0.5:8080/hook", true},
        {"https://hooks.example.com/glintra?token=x", true},
        {"ftp://10.0.0.5/hook", false},
        {"10.0.0.5:8080/hook", false},
        {"http:///hook", false},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(WatchWebhook::usable(QUrl(QString::fromUtf8(c.url)), error), c.usable) << c.url;
        // The error text must be filled exactly when the URL is refused and left empty when it is
        // usable.
        EXPECT_EQ(error.isEmpty(), c.usable) << c.url;
    }
}

}  // namespace
}  // namespace glintra::watch
