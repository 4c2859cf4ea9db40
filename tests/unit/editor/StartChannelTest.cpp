/*
 * Checks validateStartChannel, which moves typed text to a first channel of a pixel, and
 * stepStartChannel, which validates first and then moves one pixel up or down. Starts run 1, 4, 7,
 * … to 508 with three colours and 1, 5, 9, … to 509 with four. Text that is not a number, or is
 * below 1, gives 1, and a number past the last start gives the last start.
 */
#include <gtest/gtest.h>

#include "rules/config/StartChannel.h"

namespace glintra::config {
namespace {

struct ChannelCase {
    bool fourColour;
    const char* typed;
    const char* shown;
};

std::string label(const ChannelCase& c) {
    return std::string(c.fourColour ? "4 colours, " : "3 colours, ") + c.typed;
}

TEST(StartChannel, MovesToTheNearestFirstChannelOfAPixel) {
    // A valid start comes back exactly as typed, leading zeros included, as "007" shows.
    const ChannelCase cases[] = {
        {false, "1", "1"},     {false, "2", "1"},     {false, "3", "4"},
        {false, "508", "508"}, {false, "509", "508"}, {false, "600", "508"},
        {false, "0", "1"},     {false, "-4", "1"},    {false, "abc", "1"},
        {false, "007", "007"}, {false, "-2", "1"},    {true, "3", "1"},
        {true, "4", "5"},      {true, "6", "5"},      {true, "7", "9"},
        {true, "11", "9"},     {true, "509", "509"},  {true, "510", "509"},
        {true, "513", "509"},  {true, "", "1"},       {true, "-2147483648", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(label(c));
        EXPECT_EQ(validateStartChannel(c.typed, c.fourColour), c.shown);
    }
}

// At the ends a step stays put: 508 up stays 508 and 1 down stays 1; "600" first becomes 508, then
// steps down to 505.
TEST(StartChannel, StepsByOnePixelFromAValidStart) {
    const struct {
        ChannelCase c;
        Step step;
    } cases[] = {
        {{false, "505", "508"}, Step::Up},
        {{false, "508", "508"}, Step::Up},
        {{false, "1", "4"}, Step::Up},
        {{true, "505", "509"}, Step::Up},
        {{true, "509", "509"}, Step::Up},
        {{true, "5", "1"}, Step::Down},
        {{true, "1", "1"}, Step::Down},
        {{false, "4", "1"}, Step::Down},
        // The step starts from the validated start, so it always lands on a pixel boundary.
        {{false, "2", "4"}, Step::Up},
        {{false, "-4", "4"}, Step::Up},
        {{true, "6", "1"}, Step::Down},
        {{false, "abc", "4"}, Step::Up},
        {{false, "600", "505"}, Step::Down},
    };
    for (const auto& [c, step] : cases) {
        SCOPED_TRACE(label(c) + (step == Step::Up ? " up" : " down"));
        EXPECT_EQ(stepStartChannel(c.typed, c.fourColour, step), c.shown);
    }
}

}  // namespace
}  // namespace glintra::config
