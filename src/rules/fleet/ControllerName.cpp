/*
 * Builds the one-line name that messages give a controller, in the form model "nickname" at
 * address (MAC). It uses the trimmed model and nickname, and replaces control characters in these
 * network-supplied texts.
 */
#include "rules/fleet/ControllerName.h"

#include <algorithm>

#include "model/ControllerRules.h"
#include "rules/fleet/TextUtf8.h"

namespace glintra::fleet {

ControllerIdentity identityOf(const TGlintraCtrl& record) {
    const Text& model = isLegacy(record) ? record.Model : record.ModelName;
    return {utf8Of(trimmedText(model)),
            utf8Of(trimmedText(Text(record.Nickname.begin(), record.Nickname.end()))),
            addressText(record.CurrentIP), macText(record.MAC)};
}

namespace {

// Texts from the network never bring control characters into a message or a terminal: each
// one (C0, DEL, C1) is shown as U+FFFD.
std::string printable(const std::string& utf8) {
    // This is U+FFFD in UTF-8. A one-byte control grows to three bytes, so the reserve is only a
    // first guess.
    static const std::string kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F) {
            out += kReplacement;
        } else if (byte == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // A C1 control (U+0080 to U+009F) is the byte pair C2 80 to C2 9F, and the pair
            // becomes one U+FFFD. Every other byte, including the rest of any multi-byte sequence,
            // is copied as it is.
            out += kReplacement;
            ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

}  // namespace

std::string controllerName(const ControllerIdentity& identity) {
    // Only the model and nickname pass through printable; the address and MAC are used as they
    // are.
    std::string text = identity.model.empty() ? "Controller" : printable(identity.model);
    if (!identity.nickname.empty()) text += " \"" + printable(identity.nickname) + "\"";
    std::string mac = identity.mac;
    std::replace(mac.begin(), mac.end(), '-', ':');
    return text + " at " + identity.address + " (" + mac + ")";
}

std::string controllerName(const TGlintraCtrl& record) {
    return controllerName(identityOf(record));
}

}  // namespace glintra::fleet
