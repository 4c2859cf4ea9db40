#pragma once

// How much one connection may send for one request: its request line and header fields up to
// 16 KiB, its body up to 64 KiB. The HTTP library reads a request whole before it hands it
// over, so these bounds are kept on the bytes as they arrive, before it sees them: a client
// cannot make the service hold more than this per connection.

#include <cstddef>
#include <string_view>

namespace glintra::watch {

class RequestBounds {
  public:
    static constexpr std::size_t kHeaderBytes = 16 * 1024;
    static constexpr std::size_t kBodyBytes = 64 * 1024;

    enum class Verdict { Within, HeaderTooLarge, BodyTooLarge };

    // Counts bytes as they arrive.
    Verdict take(std::string_view bytes);
    // The answer to the request has begun: what arrives next is a new request.
    void answered();

    bool inBody() const { return inBody_; }

  private:
    bool inBody_ = false;
    bool sawText_ = false;  // blank lines before a request line are not its end
    int newlines_ = 0;      // line ends in a row; the header ends at the second
    std::size_t header_ = 0;
    std::size_t body_ = 0;
};

}  // namespace glintra::watch
