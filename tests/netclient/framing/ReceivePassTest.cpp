// Receive passes of the network object, fed through its arrival handler (no socket).
#include "tests/netclient/framing/FramingUtil.h"
#include "netclient/NW_CmdTables.h"
#include "netclient/NW_clsNetWork.h"
#include "netclient/NetErrorLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <unistd.h>

namespace {

struct Event {
    bool raw;
    int big, small, order;
    std::vector<std::u16string> fields;
    std::string body;
};

class ReceivePass : public ::testing::Test {
protected:
    void SetUp() override {
        NW_CmdTables::Clear();
        dir_ = std::filesystem::temp_directory_path() /
               ("qx_pass_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
        NW_ErrorLog::SetFolder(dir_.string());
        net_.ReceiveMessage = [this](int16_t b, int16_t s, int32_t o, const std::vector<std::u16string>& f) {
            events_.push_back({false, b, s, o, f, {}});
        };
        net_.ReceiveMessageEx = [this](int16_t b, int16_t s, int32_t o, const std::string& m) {
            events_.push_back({true, b, s, o, {}, m});
        };
    }
    void TearDown() override {
        NW_ErrorLog::SetFolder("");
        std::filesystem::remove_all(dir_);
        NW_CmdTables::Clear();
    }
    NW_clsNetWork net_;
    std::vector<Event> events_;
    std::filesystem::path dir_;
};

TEST_F(ReceivePass, DecodedAndRawMessages) {
    std::string reply = MakePacket(10, 1, std::string("\x00\x40\xE2\x01\x00", 5) + "tok" + std::string(29, '\0'), 17);
    net_.OnArrival(reply);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_FALSE(events_[0].raw);
    EXPECT_EQ(events_[0].order, 17);
    EXPECT_EQ(events_[0].fields, (std::vector<std::u16string>{u"0", u"123456", u"tok"}));
    EXPECT_EQ(net_.SendRing().SeqNo(), 17);  // the first packet taken sets the count

    net_.AddRecvCmd(10, 1, "1;1;");
    net_.OnArrival(MakePacket(10, 1, "\x03"));
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_TRUE(events_[1].raw);
    EXPECT_EQ(events_[1].body, std::string("\x03\x00", 2));

    std::vector<std::u16string> fields;
    net_.DecodeMsgEx(10, 1, events_[1].body, fields);
    EXPECT_EQ(fields, std::vector<std::u16string>{u"3"});
    fields.clear();
    net_.DecodeMsgEx(10, 9, events_[1].body, fields);  // no entry: nothing decoded
    EXPECT_TRUE(fields.empty());
}

TEST_F(ReceivePass, TextsArriveAsUnicode) {
    // (10,3): txt16, num4, num8, num8, num1
    std::string body = std::string("\xD5\xC5\xC8\xFD", 4) + std::string(12, '\0') + std::string(21, '\0');
    net_.OnArrival(MakePacket(10, 3, body));
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].fields[0], u"张三");
}

TEST_F(ReceivePass, DroppedPacketDoesNotHoldBackTheNext) {
    // (2,7) has no layout: dropped without an event; the valid packet behind it is delivered
    // in the same pass.
    net_.OnArrival(MakePacket(2, 7, "xx") + MakePacket(10, 2, "\x01"));
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].big, 10);
    EXPECT_EQ(events_[0].fields, std::vector<std::u16string>{u"1"});
}

TEST_F(ReceivePass, LargeArrivalsAreParsedWhole) {
    std::string burst;
    for (int i = 0; i < 1000; ++i)  // 13 000 bytes in one arrival
        burst += MakePacket(10, 2, std::string(1, static_cast<char>(i % 200)), i + 1);
    net_.OnArrival(burst);
    ASSERT_EQ(events_.size(), 1000u);
    EXPECT_EQ(events_[999].fields[0], u"199");

    events_.clear();
    std::string huge;  // more than the ring holds, in one arrival
    for (int i = 0; i < 300; ++i) huge += MakePacket(10, 6, std::string(2, '\0') + std::string(1000, 'z'));
    net_.OnArrival(huge);
    EXPECT_EQ(events_.size(), 300u);
}

TEST_F(ReceivePass, OverflowDropsTheConnectionOnce) {
    // A handler that pumps while a pass runs lets bytes pile up; the ring does not overwrite
    // them: the connection is dropped with the connection-lost event.
    net_.Connect(u"127.0.0.1", 1, 1);  // protocol 1: binds the socket, connects nothing
    bool fed = false;
    net_.ReceiveMessage = [&](int16_t b, int16_t s, int32_t, const std::vector<std::u16string>& f) {
        events_.push_back({false, b, s, 0, f, {}});
        if (!fed) {
            fed = true;
            net_.OnArrival(std::string(NW_Packet::kRecvRingSize, 'g'));
        }
    };
    net_.OnArrival(MakePacket(10, 2, "\x01"));
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1].big, 1);
    EXPECT_EQ(events_[1].small, 99);
    EXPECT_EQ(events_[1].fields, std::vector<std::u16string>{u"0"});
    EXPECT_FALSE(net_.LinkOpened());
    EXPECT_EQ(net_.RecvRing().Waiting(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "qrNet.ostrallog"));
}

TEST_F(ReceivePass, FluxReportsHeaderErrors) {
    net_.SetbTestNetFlux(true);
    net_.OnArrival("junk" + MakePacket(0, 0, ""));
    std::ifstream in(dir_ / "qrNet.ostrallog");
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    EXPECT_EQ(lines, 2);  // the skipped junk and the zero commands
}

TEST_F(ReceivePass, TestDecodeHook) {
    std::string p = MakePacket(10, 2, "\x07");
    std::u16string list;
    for (unsigned char c : p)
        for (char d : std::to_string(c) + "-") list.push_back(static_cast<char16_t>(d));
    net_.testDecodeMsg(list);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].fields, std::vector<std::u16string>{u"7"});
}

}  // namespace
