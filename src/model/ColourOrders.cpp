#include "model/ColourOrders.h"

namespace glintra {

namespace {

// The three colours of each three-colour order, in list order.
constexpr const char* kRgbOrders[] = {"RGB", "RBG", "GRB", "BRG", "GBR", "BGR"};

std::string joined(const std::string& colours) {
    std::string text;
    for (char c : colours) {
        if (!text.empty()) text += '-';
        text += c;
    }
    return text;
}

}  // namespace

std::vector<std::string> buildRgbList() {
    std::vector<std::string> list;
    for (const char* order : kRgbOrders) list.push_back(joined(order));
    return list;
}

// Four blocks of six: block k takes the three-colour orders in their order and puts white in
// place 4 - k (block 0: white last, block 3: white first).
std::vector<std::string> buildRgbwList() {
    std::vector<std::string> list;
    for (int block = 0; block < 4; ++block) {
        for (const char* order : kRgbOrders) {
            std::string colours = order;
            colours.insert(colours.begin() + (3 - block), 'W');
            list.push_back(joined(colours));
        }
    }
    return list;
}

}  // namespace glintra
