/*
 * Decides whether a request to the watch page may go ahead, from the access policy and the
 * request's headers. decideAccess first checks the host on a loopback address, or the bearer token
 * or session cookie elsewhere, and then checks Origin for actions. The small parsers pull the
 * token and cookie out of the raw header text, and sameSecret compares them with the policy's
 * secrets. Every helper returns views into the caller's header strings, so a result is only valid
 * while those headers are.
 */
#include "watch/http/AccessRules.h"

#include <algorithm>
#include <cctype>

namespace glintra::watch {

namespace {

// Strips only spaces and tabs from both ends; the result is a view into the same text.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // The lengths are compared first, so std::equal never reads past the end of b; tolower gets an
    // unsigned char so bytes above 127 are well defined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Scans the configured host names; an empty list refuses every host.
bool knownLoopbackHost(const AccessPolicy& policy, std::string_view host) {
    return std::any_of(policy.loopbackHosts.begin(), policy.loopbackHosts.end(),
                       [&](const std::string& known) { return sameIgnoringCase(known, host); });
}

}  // namespace

bool sameSecret(std::string_view a, std::string_view b) {
    // Returns at once on a length mismatch, so timing reveals only the length.
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // XOR is zero only for equal bytes, and OR-ing every result in keeps any difference
        // without an early exit, so the loop always runs the full length.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

std::string_view bearerToken(std::string_view authorization) {
    authorization = trimmed(authorization);
    constexpr std::string_view kScheme = "bearer ";
    // Because the text is trimmed first, a header that is only "Bearer" or "Bearer   " fails the
    // `<=` test; "bearer abc" yields "abc".
    if (authorization.size() <= kScheme.size() ||
        !sameIgnoringCase(authorization.substr(0, kScheme.size()), kScheme)) {
        return {};
    }
    return trimmed(authorization.substr(kScheme.size()));
}

std::string_view cookieValue(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        // find gives npos when there is no ';' left, and min turns that into the header's size, so
        // the last pair is taken whole.
        const std::size_t end = std::min(header.find(';'), header.size());
        const std::string_view pair = trimmed(header.substr(0, end));
        // end + 1 skips the semicolon, and min stops it from going past the end on the last pair.
        // For "a=1; glintra_session=xyz" the first pass sees "a=1" and the second returns "xyz".
        header.remove_prefix(std::min(end + 1, header.size()));
        const std::size_t equals = pair.find('=');
        // Pairs without '=' are skipped; the name must match exactly, including case, and the
        // first match wins.
        if (equals != std::string_view::npos && trimmed(pair.substr(0, equals)) == name) {
            return trimmed(pair.substr(equals + 1));
        }
    }
    return {};
}

bool sameOrigin(std::string_view origin, std::string_view host) {
    constexpr std::string_view kScheme = "http://";
    return !host.empty() && origin.size() == kScheme.size() + host.size() &&
           sameIgnoringCase(origin.substr(0, kScheme.size()), kScheme) &&
           sameIgnoringCase(origin.substr(kScheme.size()), host);
}

Access decideAccess(const AccessPolicy& policy, const AccessRequest& request) {
    bool carriesToken = false;
    if (policy.loopback) {
        if (!knownLoopbackHost(policy, request.host)) return Access::WrongHost;
    } else {
        const std::string_view bearer = bearerToken(request.authorization);
        // Only the header token is remembered, since it alone later lets an action through without
        // Origin.
        carriesToken = !bearer.empty() && sameSecret(bearer, policy.token);
        const std::string_view session = cookieValue(request.cookie, kSessionCookie);
        const bool sessionOk = !session.empty() && sameSecret(session, policy.session);
        if (!carriesToken && !sessionOk) return Access::NeedsToken;
    }
    // Reads that passed the checks above are allowed; only actions go on to the Origin test.
    if (!request.action) return Access::Allowed;
    // Browsers name the page a request comes from in Origin. Without it the request is no
    // browser's, and must prove itself with the token in its header: a cookie alone is what a
    // forged request would carry.
    if (request.hasOrigin) {
        return sameOrigin(request.origin, request.host) ? Access::Allowed : Access::ForeignOrigin;
    }
    // On loopback the host was already checked, so an action without Origin passes; elsewhere only
    // the header token lets it through.
    return carriesToken || policy.loopback ? Access::Allowed : Access::ForeignOrigin;
}

std::string refusalText(Access access) {
    switch (access) {
        case Access::Allowed:
            return {};
        case Access::WrongHost:
            return "this page answers only under the address it listens on";
        case Access::NeedsToken:
            return "the page's token is needed (Authorization: Bearer TOKEN, or log in on the "
                   "page)";
        case Access::ForeignOrigin:
            return "an action must come from this page, or carry the token in an Authorization "
                   "header";
    }
    // Reached only for a value outside the enumerators.
    return "refused";
}

}  // namespace glintra::watch
