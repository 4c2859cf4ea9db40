/*
 * Counts header bytes until a line end follows a line end after text, then counts all later bytes,
 * across calls, as body until answered() resets.
 */
#include "watch/http/RequestBounds.h"

namespace glintra::watch {

RequestBounds::Verdict RequestBounds::take(std::string_view bytes) {
    std::size_t i = 0;
    for (; i < bytes.size() && !inBody_; ++i) {
        if (++header_ > kHeaderBytes) return Verdict::HeaderTooLarge;
        const char c = bytes[i];
        if (c == '\r') continue;  // a line may end in CR LF or in LF alone
        if (c != '\n') {
            sawText_ = true;
            newlines_ = 0;
        } else if (sawText_ && ++newlines_ == 2) {
            inBody_ = true;
        }
    }
    // i stops just past the header's last LF, so only the tail of a chunk counts as body.
    body_ += bytes.size() - i;
    return body_ > kBodyBytes ? Verdict::BodyTooLarge : Verdict::Within;
}

void RequestBounds::answered() {
    *this = RequestBounds();
}

}  // namespace glintra::watch
