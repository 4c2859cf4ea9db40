/*
 * Decides, from a file name and the reported model, whether a firmware file is refused, sent or
 * confirmed first. firmwareFileName cuts the name out of a path written with either separator.
 */
#include "rules/firmware/FirmwareFile.h"

namespace glintra::firmware {

namespace {

bool contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

bool marksSecondGeneration(std::u16string_view text) {
    return contains(text, u"MkII") || contains(text, u"Mk2");
}

}  // namespace

std::u16string_view firmwareFileName(std::u16string_view path) {
    const auto separator = path.find_last_of(u"/\\");
    if (separator == std::u16string_view::npos) return path;
    // A path that ends in a separator yields an empty name.
    return path.substr(separator + 1);
}

FirmwareFileCheck checkFirmwareFile(std::u16string_view model, std::u16string_view fileName) {
    if (!fileName.ends_with(u".hex")) return FirmwareFileCheck::NotFirmware;
    if (!contains(model, u"Glintra")) return FirmwareFileCheck::Send;
    const bool fileIsSecondGeneration = marksSecondGeneration(fileName);
    const bool deviceIsSecondGeneration = marksSecondGeneration(model);
    // For model "Glintra 16" and file "Glintra_Mk2.hex", the file marks the second generation and
    // the model does not, so the result is AskFirst.
    return fileIsSecondGeneration == deviceIsSecondGeneration ? FirmwareFileCheck::Send
                                                              : FirmwareFileCheck::AskFirst;
}

}  // namespace glintra::firmware
