#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glintra::fleet {

// Comma-separated values as RFC 4180 writes them: fields joined by ",", records ended by
// CR LF, and a field that holds a comma, a double quote, CR or LF enclosed in double quotes
// with its double quotes doubled. Text is UTF-8 and passes through unchanged otherwise.
std::string csvField(std::string_view text);
std::string csvRecord(const std::vector<std::string>& fields);

// A text that came from a controller (a nickname, a model name) for a cell of a file that a
// spreadsheet opens: a leading "=", "+", "-", "@", tab or CR would make the spreadsheet read
// the cell as a formula, so such a text gets a leading apostrophe, which spreadsheets show
// as plain text.
std::string plainTextCell(std::string_view text);

}  // namespace glintra::fleet
