#pragma once

#include <string_view>

namespace glintra::firmware {

// The line a controller's bootloader takes before the file, the same for every model.
inline constexpr std::string_view kFirmwareAnnounceLine = "Firmware Glintra 16\r\n";
static_assert(kFirmwareAnnounceLine.size() == 21);

// The name of a firmware file: what follows the last path separator. Both "/" and "\" count,
// so a path written either way yields its name; a text without a separator is a name already.
std::u16string_view firmwareFileName(std::u16string_view path);

enum class FirmwareFileCheck {
    NotFirmware,  // the name does not end in ".hex" (lower case)
    Send,         // send without asking
    AskFirst,     // the name marks the other generation of controller: ask before sending
};

// Whether a file may go to a controller of this model. Only models with "Glintra" in their
// name are checked for generation: a second-generation model carries "MkII" or "Mk2", and so
// does the name of its firmware. Every comparison is case-sensitive.
FirmwareFileCheck checkFirmwareFile(std::u16string_view model, std::u16string_view fileName);

}  // namespace glintra::firmware
