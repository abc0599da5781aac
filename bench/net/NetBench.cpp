// Message coding and packet reading rates of the network client.
#include "netclient/NW_Mod_RecMsg.h"
#include "netclient/NW_Mod_SendMsg.h"
#include "netclient/NW_ReceiveRing.h"
#include "netclient/NW_SendRing.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The login request (10,1): coded, framed, and taken apart again by its pairs.
void BM_LoginRequest(benchmark::State& state) {
    const std::string fields = "1\0"s "1\0"s "player01\0"s "0123456789abcdef0123456789abcdef\0"s
                               "fedcba9876543210fedcba9876543210"s;
    NW_SendRing ring;
    std::vector<std::string> back;
    for (auto _ : state) {
        PacketHeader h;
        h.cmdBType = 10;
        h.cmdSType = 1;
        std::string body;
        NW_Mod_SendMsg::GetSendLayout(h, fields, body);
        std::string packet = ring.Frame(h, body, true);
        NW_Mod_RecMsg::DecodeQuiet("1;1;1;1;2;16;2;32;2;32;", packet.substr(12) + '\0', back);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoginRequest);

// A ten-field reply (10,9 with five repeated numbers): coded by the peer's pairs and decoded by
// the built-in layout.
void BM_TenFieldReply(benchmark::State& state) {
    const std::vector<std::string> fields = {"1", "123456", "2", "7654321", "5", "10", "20", "30", "40", "50"};
    const std::string pairs = "1;1;1;4;1;1;1;4;1;1;1;4;1;4;1;4;1;4;1;4;";
    std::vector<std::string> back;
    PacketHeader h;
    h.cmdBType = 10;
    h.cmdSType = 9;
    for (auto _ : state) {
        std::string body;
        NW_Mod_SendMsg::EncodeFields(pairs, fields, body);
        body.push_back('\0');
        NW_Mod_RecMsg::GetRecvLayout(h, body, back);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TenFieldReply);

// Bytes per second through the packet reader: a 64 KiB arrival of 100-byte packets.
void BM_RingParser(benchmark::State& state) {
    PacketHeader h;
    h.cmdBType = 10;
    h.cmdSType = 6;
    std::string one = NW_Packet::Build(h, std::string(88, 'x'));
    std::string arrival;
    while (arrival.size() + one.size() <= 65536) arrival += one;
    NW_ReceiveRing ring;
    NW_Scrambler scrambler;
    for (auto _ : state) {
        ring.Append(arrival);
        PacketHeader out;
        std::string body;
        while (ring.TakePacket(scrambler, out, body, false) == NW_ReceiveRing::Take::Packet)
            benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * arrival.size()));
}
BENCHMARK(BM_RingParser);

}  // namespace
