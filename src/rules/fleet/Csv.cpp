/*
 * Turns texts into CSV. csvRecord passes each field through csvField, and callers wrap controller
 * texts in plainTextCell first, so any apostrophe it adds ends up inside the quotes.
 */
#include "rules/fleet/Csv.h"

namespace glintra::fleet {

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        // Each double quote is written twice, so the text say "a" becomes "say ""a""" once the
        // outer quotes are added.
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string csvRecord(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += csvField(fields[i]);
    }
    return line + "\r\n";
}

std::string plainTextCell(std::string_view text) {
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        return "'" + std::string(text);
    return std::string(text);
}

}  // namespace glintra::fleet
