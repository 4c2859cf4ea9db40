#pragma once

// Who may read the watch's page and API and who may ask for its one action (identify). On a
// loopback address the page is the machine's own and asks for no token, but answers only to
// its own host names, so a web page elsewhere cannot reach it through a name of its own that
// points at this machine. On any other address every request carries the token, in an
// Authorization header or as the session cookie the login form sets. An action from a browser
// names its page in Origin, which must be this page.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glintra::watch {

struct AccessPolicy {
    bool loopback = true;
    // Empty on a loopback address.
    std::string token;
    // The value of the session cookie that stands for the token.
    std::string session;
    // The Host header values the page answers to on a loopback address ("127.0.0.1:8149",
    // "localhost:8149"); compared without regard to case.
    std::vector<std::string> loopbackHosts;
};

struct AccessRequest {
    std::string_view host = {};           // the Host header
    std::string_view authorization = {};  // the Authorization header, empty when absent
    std::string_view cookie = {};         // the Cookie header, empty when absent
    bool hasOrigin = false;
    std::string_view origin = {};  // the Origin header
    bool action = false;           // a request that changes something (identify, the login)
};

enum class Access {
    Allowed,
    WrongHost,      // a loopback page asked for under another name
    NeedsToken,     // no token, or a wrong one
    ForeignOrigin,  // an action from another page, or without Origin and without the header
};

Access decideAccess(const AccessPolicy& policy, const AccessRequest& request);

// Whether an Origin header names the page at `host` (the request's Host header).
bool sameOrigin(std::string_view origin, std::string_view host);

// The reason a request is refused, in words, for the body of the answer.
std::string refusalText(Access access);

inline constexpr std::string_view kSessionCookie = "glintra_session";

// Compares two secrets in a time that depends only on their lengths, so the time of a refusal
// tells nothing about how much of a guess was right.
bool sameSecret(std::string_view a, std::string_view b);

// The token of "Bearer TOKEN" (the scheme in any case); empty for any other header.
std::string_view bearerToken(std::string_view authorization);

// The value of the cookie `name` in a Cookie header ("a=1; glintra_session=…"); empty when it
// is not there.
std::string_view cookieValue(std::string_view header, std::string_view name);

}  // namespace glintra::watch
