/*
 * Holds a fixed table of seven brand rows and returns one by brand number.
 */
#include "model/Brand.h"

#include <iterator>

namespace glintra {

namespace {

// The brand number is the row index.
constexpr BrandInfo kBrands[] = {
    {"Quorvane Helmsary - V", "Glintra Configuration", "LogoQuorvane", 262, 65, true, true,
     "Quorvane"},
    {"Brenmoor Tavrel 16 Utility - V", "Tavrel Configuration", "LogoBNM", 231, 65, false, true,
     "Brenmoor"},
    {"Sorvik Toolkit - V", "Sorvik Configuration", "LogoSVK", 197, 65, false, true, "Sorvik"},
    {"Ketterin - V", "Dravona Configuration", "LogoFennick", 176, 65, false, false, "Ketterin"},
    {"Nymbra Helmsary - V", "Nymbra Configuration", "LogoNymbra", 258, 66, true, true, "Nymbra"},
    {"Torvasse - V", "Configuration", "LogoWendrake", 211, 65, false, false, "Torvasse"},
    {"Pennaran Configurator - V", "Configuration", "LogoCalvane", 306, 65, false, false,
     "Pennaran"},
};

}  // namespace

const BrandInfo& brandInfo(uint8_t brand) {
    // Numbers 0 to 6 get their own row; 7 and above fall back to row 0, so every value returns a
    // reference into the static table.
    return brand < std::size(kBrands) ? kBrands[brand] : kBrands[0];
}

}  // namespace glintra
