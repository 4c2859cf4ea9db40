#pragma once

// What the unattended watch reports: one event per change it sees in the fleet, and the ring of
// the latest events that the page, the API and late listeners read from.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace glintra::watch {

enum class EventKind {
    Found,            // a controller answered for the first time
    Missing,          // it left two polls unanswered
    Back,             // a missing controller answered again
    Health,           // a health finding appeared or grew worse
    HealthCleared,    // a finding went away
    Diagnostic,       // the controller announced an error or a warning
    SettingsChanged,  // its settings differ from its last reply: someone else changed them
    AddressChanged,   // it answers from another address
    UniverseSilent,   // a universe the show uses has carried no data for a while
    UniverseBack,     // data arrives on it again
    UniverseConflict  // two sources send one universe
};

// "found", "missing", "back", "health", "health-cleared", "diagnostic", "settings-changed",
// "address-changed", "universe-silent", "universe-back", "universe-conflict".
std::string kindName(EventKind kind);

struct WatchEvent {
    std::uint64_t sequence = 0;  // from 1, in the order the events happened; 0 until logged
    std::int64_t timeMs = 0;     // milliseconds since the epoch (UTC)
    EventKind kind = EventKind::Found;
    std::string mac;  // "02:47:4c:00:00:11"; empty for a universe's events
    std::string ip;
    std::string nickname;
    std::string text;  // one line, in words
    bool operator==(const WatchEvent&) const = default;
};

// The latest events, at most `capacity`, each given the next sequence number as it comes in.
class EventLog {
  public:
    static constexpr std::size_t kCapacity = 10000;
    explicit EventLog(std::size_t capacity = kCapacity) : capacity_(capacity) {}

    // Logs the event and returns it with its sequence number.
    const WatchEvent& append(WatchEvent event);
    // The events logged after sequence `after`, oldest first, at most `limit`; those that fell
    // out of the ring are gone.
    std::vector<WatchEvent> since(std::uint64_t after, std::size_t limit = kCapacity) const;
    std::uint64_t lastSequence() const { return next_ - 1; }
    std::size_t size() const { return events_.size(); }

  private:
    std::size_t capacity_;
    std::uint64_t next_ = 1;
    std::deque<WatchEvent> events_;
};

// One JSON object on one line: {"sequence", "time" (ISO 8601 UTC with milliseconds), "kind",
// "mac", "ip", "nickname", "text"}; what the events file, the API and the webhook carry.
std::string eventJson(const WatchEvent& event);
std::string isoTime(std::int64_t timeMs);

}  // namespace glintra::watch
