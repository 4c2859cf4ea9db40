/*
 * Checks parseSacnSource, which reads a UNIVERSE:PRIORITY[:NAME[:ADDRESS]] switch into a request
 * or explains the failure in why, and sacnStreams, which turns a list of requests into streams,
 * each with a name, sending address and CID.
 */
#include "sim/SacnSourceRequest.h"

#include <gtest/gtest.h>

namespace glintra::sim {
namespace {

TEST(SacnSourceRequest, ReadsTheSwitchOrSaysWhatIsWrong) {
    struct Case {
        const char* text;
        bool ok;
        uint16_t universe;
        uint8_t priority;
        const char* name;
        const char* why;  // part of the reason
    };
    // Universes run from 1 to 63999 and priorities from 0 to 200; two to four colon-separated
    // fields are accepted, and an address must have four parts.
    const std::vector<Case> cases = {
        {"1:100", true, 1, 100, "", ""},
        {"63999:0:Desk", true, 63999, 0, "Desk", ""},
        {"7:200:Desk:10.77.0.99", true, 7, 200, "Desk", ""},
        {"7::", false, 0, 0, "", "priority"},
        {"1", false, 0, 0, "", "UNIVERSE:PRIORITY"},
        {"1:2:3:4:5", false, 0, 0, "", "UNIVERSE:PRIORITY"},
        {"0:100", false, 0, 0, "", "universe"},
        {"64000:100", false, 0, 0, "", "universe"},
        {"x:100", false, 0, 0, "", "universe"},
        {"1:201", false, 0, 0, "", "priority"},
        {"1:-1", false, 0, 0, "", "priority"},
        {"1:100:Desk:10.77.0", false, 0, 0, "", "not an address"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto request = parseSacnSource(c.text, why);
        ASSERT_EQ(request.has_value(), c.ok) << c.text << ": " << why;
        if (!c.ok) {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
            continue;
        }
        EXPECT_EQ(request->universe, c.universe) << c.text;
        EXPECT_EQ(request->priority, c.priority) << c.text;
        EXPECT_EQ(request->name, c.name) << c.text;
    }
    std::string why;
    // Names are limited to 63 characters.
    EXPECT_FALSE(parseSacnSource("1:1:" + std::string(64, 'n'), why));
    EXPECT_TRUE(parseSacnSource("1:1:" + std::string(63, 'n'), why));
}

TEST(SacnSourceRequest, OneNameIsOneSourceWithOneCid) {
    std::string why;
    std::vector<SacnSourceRequest> requests;
    for (const char* text : {"1:100:A", "1:100:B", "2:100:A", "3:50", "3:50:A:10.77.0.99"})
        requests.push_back(*parseSacnSource(text, why));
    // This address is used for requests that give none.
    const auto streams = sacnStreams(requests, {10, 77, 0, 11});
    ASSERT_EQ(streams.size(), 5u);
    // CIDs are numbered in order of first use: a new name and address pair gets the next number,
    // and a repeated pair reuses its CID.
    EXPECT_EQ(cidText(streams[0].cid), "676c736d-0000-4000-8000-000000000001");
    EXPECT_EQ(cidText(streams[1].cid), "676c736d-0000-4000-8000-000000000002");
    EXPECT_EQ(streams[2].cid, streams[0].cid);
    // An unnamed request gets a name from its 1-based place in the list.
    EXPECT_EQ(streams[3].name, "glintra-sim source 4");
    EXPECT_EQ(streams[3].from, (Ipv4{10, 77, 0, 11}));
    EXPECT_NE(streams[4].cid, streams[0].cid) << "another address is another source";
    EXPECT_EQ(streams[4].level, 5);
}

}  // namespace
}  // namespace glintra::sim
