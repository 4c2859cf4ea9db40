// How long a broadcast poll takes to be answered completely by the simulated fleet, received
// by a bare UDP socket. Runs in the client namespace of netns-run, against glintra-sim
// --count N. The baseline, measured in the same run over the same link, is N polls of one
// controller one after another: the same number of replies, each waiting for its request.
//
// Usage: poll_bench [--rounds R] [--rcvbuf BYTES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "SimClient.h"
#include "protocol/Header.h"

using namespace e2e;
using Clock = std::chrono::steady_clock;

namespace {

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Collects replies until every controller has answered or the link falls silent.
std::size_t collect(UdpClient& client, std::size_t expected) {
    std::set<std::string> from;
    while (from.size() < expected) {
        const auto d = client.receive(std::chrono::milliseconds(1000));
        if (!d) break;
        if (d->opcode() == glintra::Opcode::PollReply) from.insert(d->from);
    }
    return from.size();
}

}  // namespace

int main(int argc, char* argv[]) {
    int rounds = 20;
    int receiveBuffer = 16 << 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rounds") rounds = std::atoi(argv[i + 1]);
        if (option == "--rcvbuf") receiveBuffer = std::atoi(argv[i + 1]);
    }
    const auto addresses = words(env("GLINTRA_SIM_ADDRS"));
    const std::size_t n = addresses.size();
    UdpClient client(env("GLINTRA_CLIENT_ADDR"), receiveBuffer);

    collect(client, n);  // warm up: ARP, caches
    std::vector<double> burst;
    std::size_t lost = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        client.send(pollRequest(), "255.255.255.255");
        const std::size_t got = collect(client, n);
        burst.push_back(milliseconds(Clock::now() - start));
        lost += n - got;
        while (client.receive(std::chrono::milliseconds(50))) {
        }
    }

    std::vector<double> sequential;
    for (int r = 0; r < std::max(rounds / 4, 1); ++r) {
        const auto start = Clock::now();
        for (std::size_t i = 0; i < n; ++i) {
            client.send(pollRequest(), addresses[0]);
            if (!client.receiveFrom(addresses[0], glintra::Opcode::PollReply)) {
                std::fprintf(stderr, "poll_bench: %s stopped answering\n", addresses[0].c_str());
                return 1;
            }
        }
        sequential.push_back(milliseconds(Clock::now() - start));
    }

    const double b = median(burst), s = median(sequential);
    std::printf(
        "broadcast poll, %zu controllers: median %.1f ms (min %.1f, max %.1f) over %d rounds,"
        " %zu replies lost\n",
        n, b, *std::min_element(burst.begin(), burst.end()),
        *std::max_element(burst.begin(), burst.end()), rounds, lost);
    std::printf("baseline, %zu polls of one controller in turn: median %.1f ms\n", n, s);
    std::printf("ratio broadcast / baseline: %.2f\n", b / s);
    return lost == 0 ? 0 : 1;
}
