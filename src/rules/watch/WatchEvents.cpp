/*
 * Names the event kinds, keeps the numbered ring of recent events, and writes each event as one
 * line of JSON. EventLog::append hands out increasing sequence numbers and trims the oldest
 * entries, which keeps the deque sorted so that since can binary-search it. eventJson combines
 * kindName, isoTime and jsonString into one object.
 */
#include "rules/watch/WatchEvents.h"

#include <algorithm>
#include <ctime>

namespace glintra::watch {

std::string kindName(EventKind kind) {
    switch (kind) {
        case EventKind::Found:
            return "found";
        case EventKind::Missing:
            return "missing";
        case EventKind::Back:
            return "back";
        case EventKind::Health:
            return "health";
        case EventKind::HealthCleared:
            return "health-cleared";
        case EventKind::Diagnostic:
            return "diagnostic";
        case EventKind::SettingsChanged:
            return "settings-changed";
        case EventKind::AddressChanged:
            return "address-changed";
        case EventKind::UniverseSilent:
            return "universe-silent";
        case EventKind::UniverseBack:
            return "universe-back";
        case EventKind::UniverseConflict:
            return "universe-conflict";
    }
    // This line is reached only for a value outside the listed enumerators.
    return "event";
}

const WatchEvent& EventLog::append(WatchEvent event) {
    // The counter starts at 1 and is never reset, so sequences keep increasing even after old
    // events are dropped from the front.
    event.sequence = next_++;
    events_.push_back(std::move(event));
    while (events_.size() > capacity_) events_.pop_front();
    // The reference is to the stored copy, which now carries its sequence number.
    return events_.back();
}

std::vector<WatchEvent> EventLog::since(std::uint64_t after, std::size_t limit) const {
    // upper_bound finds the first event whose sequence exceeds `after`. With events 3 to 9 held
    // and after 5, copying starts at 6. With after 0 it starts at the oldest event held, and with
    // after at or beyond the last sequence it returns nothing.
    const auto first = std::upper_bound(
        events_.begin(), events_.end(), after,
        [](std::uint64_t sequence, const WatchEvent& e) { return sequence < e.sequence; });
    std::vector<WatchEvent> out;
    for (auto it = first; it != events_.end() && out.size() < limit; ++it) out.push_back(*it);
    return out;
}

namespace {

// A JSON string: quotes, backslashes and control characters escaped; UTF-8 passes as it is.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // The unsigned copy lets the below-0x20 test see only real control bytes. Bytes at 0x80
        // and above pass unchanged, so multi-byte UTF-8 stays intact.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[byte >> 4];
                    out += hex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

}  // namespace

std::string isoTime(std::int64_t timeMs) {
    // Whole seconds go to gmtime_r for the UTC date and time, and the remaining milliseconds are
    // appended; for example, 1234 ms ends in ":01.234Z".
    const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(timeMs % 1000));
    return std::string(text) + millis;
}

std::string eventJson(const WatchEvent& event) {
    // Every string field goes through jsonString, so an empty one appears as "" rather than being
    // left out. The sequence is written as a bare number.
    return "{\"sequence\":" + std::to_string(event.sequence) +
           ",\"time\":" + jsonString(isoTime(event.timeMs)) +
           ",\"kind\":" + jsonString(kindName(event.kind)) + ",\"mac\":" + jsonString(event.mac) +
           ",\"ip\":" + jsonString(event.ip) + ",\"nickname\":" + jsonString(event.nickname) +
           ",\"text\":" + jsonString(event.text) + "}";
}

}  // namespace glintra::watch
