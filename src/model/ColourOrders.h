#pragma once

#include <string>
#include <vector>

namespace glintra {

// The colour orders a pixel output can be set to. An order's index in its list is the number
// that the record and the configuration messages carry.
std::vector<std::string> buildRgbList();   // the 6 three-colour orders
std::vector<std::string> buildRgbwList();  // the 24 four-colour orders

}  // namespace glintra
