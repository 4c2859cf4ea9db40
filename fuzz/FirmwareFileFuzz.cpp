#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "rules/firmware/FirmwareFile.h"

using glintra::fuzz::require;

// The file checks on any model text and any path: the name is the path's tail after its last
// separator, and a file whose name does not end in ".hex" is never sent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    // The first unit says where the model text ends and the path begins.
    if (units.empty()) return 0;
    const std::size_t split = std::min<std::size_t>(units[0], units.size() - 1);
    const std::u16string_view model = std::u16string_view(units).substr(1, split);
    const std::u16string_view path = std::u16string_view(units).substr(1 + split);

    const std::u16string_view name = glintra::firmware::firmwareFileName(path);
    require(name.size() <= path.size());
    require(path.substr(path.size() - name.size()) == name);
    require(name.find(u'/') == std::u16string_view::npos);
    require(name.find(u'\\') == std::u16string_view::npos);

    const glintra::firmware::FirmwareFileCheck check = glintra::firmware::checkFirmwareFile(model, name);
    const bool endsInHex = name.size() >= 4 && name.substr(name.size() - 4) == u".hex";
    if (!endsInHex) require(check == glintra::firmware::FirmwareFileCheck::NotFirmware);
    return 0;
}
