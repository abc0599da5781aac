// The hall's window set (data/hallset.xml) built and shown as after a login, with the user
// record filled, the client's network object connected to the hall-server test peer (which
// records the requests), the test clock, a program folder of its own with ini/draw.ini (GBK)
// and user/userinfo.ini, the notice window's texts and tags and the sounds recorded, engine
// pictures of kind 7 served as 60 x 60 placeholders, and the draw's start slot drawn from a
// fixed sequence.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hall/EventServices.h"
#include "client/GoodsRecord.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_FunctionLoadDown.h"
#include "hall/Mod_RoomCheck.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "hall/QuantityRules.h"
#include "client/logins/RememberedLogins.h"
#include "netclient/Mod_MsgFunc.h"
#include "netclient/NW_CmdTables.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "tests/WaitBound.h"
#include "tests/hall/common/HallSetFixture.h"
#include "tests/hall/common/TempFolder.h"
#include "tools/hallpeer/HallPeer.h"

namespace hall_test {

namespace eo = Mod_EngineOper;

// Tests derive from this fixture to drive the hall from the logged-in state and then check what it
// sent, showed and played. SetUp resets the module-wide state, fills the user record, swaps in
// recording hooks and connects last; TearDown undoes this around the base fixture's own teardown.
// Requests go out through net_ and are read back from peer_, while texts and sounds land in
// notices_ and sounds_.
class HallLeavingFixture : public HallSetFixture {
protected:
    void SetUp() override {
        HallSetFixture::SetUp();
        clock_ = std::make_unique<platform::sys::TestClock>(300000);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is part of the folder name, so different tests don't share ini files;
        // removing the folder first clears what an aborted run left behind.
        dir_ = ProcessTempPath(std::string("qx_hall_leaving_") + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "ini");
        std::filesystem::create_directories(dir_ / "user");
        // Entries one to eight have the form text|number; goods9 has no separator, so a malformed
        // line is present in every test.
        WriteGbk(dir_ / "ini" / "draw.ini",
                 "[drawgoods]\r\ngoods1=金币100|280\r\ngoods2=金币500|281\r\ngoods3=香烟|282\r\ngoods4=啤酒|283\r\n"
                 "goods5=话费卡|284\r\ngoods6=奖券|285\r\ngoods7=金币2000|286\r\ngoods8=玫瑰花瓣|287\r\n"
                 "goods9=坏条目\r\n[玫瑰任务]\r\n3=任务完成，财神降临！\r\n");
        oldIniPath_ = Mod_Game::IniPath;
        // The slash is added by hand because the path's string ends in "ini" without one.
        Mod_Game::IniPath = platform::text::FromUtf8((dir_ / "ini").string() + "/");
        Mod_Function::SetUserinfoPath(platform::text::FromUtf8((dir_ / "user" / "userinfo.ini").string()));

        Load();
        ASSERT_TRUE(Mod_Game::CreateHallForms());
        Messages();
        Mod_Events::ResetEventState();
        Mod_Function::ResetQuantityLists();
        Mod_Function::ResetLoadDown();
        Mod_Room::ResetCheckState();
        // The lambda reads uniform_ at each call, so a test can change the value after SetUp.
        Mod_Room::SetCheckRandom([this] { return uniform_; });
        // The list holds one default record while the count is 0, so the count is not the vector's
        // size.
        Mod_Function::MyGoods.assign(1, GoodsRecord{});
        Mod_Function::MyGoodsNum = 0;
        myinfo = MyInfoRecord{};
        myinfo.account = u"abcdef";
        myinfo.userId = 123456;
        myinfo.token = u"tok-5521";
        myinfo.gold = 8800;
        myinfo.machineCode = u"0123456789abcdef0123456789abcdef";
        myinfo.remarkSeq = 7;
        Mod_Room::ClientState = 2;
        Window(eo::RoomForm).DxForm().SetVisible(-1);

        HallServices& s = Services();
        s.ShowRoomMsg = [this](const std::u16string& t) { notices_.push_back(t); };
        // Tags share the list with the texts, marked by a prefix, which keeps the order of the two
        // kinds of call visible.
        s.SetRoomMsgTag = [this](const std::u16string& t) { notices_.push_back(u"Tag:" + t); };
        s.PlaySound = [this](const std::u16string& name, int32_t, int32_t, int16_t) { sounds_.push_back(name); };
        // Both arguments are ignored: each request gets one texture, with one matching entry in
        // every size and offset list.
        EventHooks().PictureTextures = [](int32_t, int32_t) {
            mod_QuillonEx::EnginePictureSet set;
            set.Count = 1;
            set.Textures.emplace_back();
            set.Width.push_back(60);
            set.Height.push_back(60);
            set.OffsetX.push_back(0);
            set.OffsetY.push_back(0);
            return set;
        };

        NW_CmdTables::Clear();
        net_ = std::make_unique<NW_clsNetWork>();
        BindMsgRecvEx(net_.get());
        Mod_MsgFunc::initMSG(*net_);
        // The peer must be running before its port is used for the connection below.
        ASSERT_TRUE(peer_.Start());
        net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
        // The loop ends on state 7 or after 1000 polls; the assertion after it tells the two
        // apart.
        for (int i = 0; i < 1000 && net_->GetConnectState() != 7; ++i) net_->Poll(5);
        ASSERT_EQ(net_->GetConnectState(), 7);
        Mod_Room::HallOnline = true;
    }
    void TearDown() override {
        // Unbound before net_ is destroyed, so the receiver isn't left with a pointer to a dead
        // object. This also runs after a failed assertion in SetUp, when net_ may still be null;
        // reset() accepts that.
        BindMsgRecvEx(nullptr);
        net_.reset();
        peer_.Stop();
        NW_CmdTables::Clear();
        Mod_Room::ResetCheckState();
        Mod_Function::ResetQuantityLists();
        Mod_Function::ResetLoadDown();
        Mod_Events::ResetEventState();
        ResetEventHooks();
        Mod_Game::IniPath = oldIniPath_;
        Mod_Function::SetUserinfoPath(u"");
        myinfo = MyInfoRecord{};
        HallSetFixture::TearDown();
        // Released only after the base teardown, which therefore still runs with the test clock in
        // place.
        clock_.reset();
        std::filesystem::remove_all(dir_);
    }

    static void WriteGbk(const std::filesystem::path& p, const std::string& utf8) {
        // Binary mode keeps the \r\n in the texts as written; text mode on Windows would turn it
        // into \r\r\n.
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << platform::text::ToGbk(platform::text::FromUtf8(utf8));
    }
    // Replaces the whole file with a single remembered login that has an empty password.
    void WriteUserinfo(const std::string& account) {
        WriteGbk(dir_ / "user" / "userinfo.ini", "[user]\r\nnum=1\r\nusername1=" + account +
                                                      "\r\nuserpwd1=\r\nIP1=127.0.0.1\r\ntime1=2026-12-01 10:00:00\r\nlg1=0\r\n");
    }
    static std::u16string Num(int64_t v) { return platform::text::FromUtf8(std::to_string(v)); }

    // The requests (10, small) the peer got so far.
    std::vector<PeerPacket> Requests(int small) const {
        std::vector<PeerPacket> out;
        // Packets are copied out in the order the peer recorded them.
        for (const PeerPacket& p : peer_.Received())
            if (p.header.cmdBType == 10 && p.header.cmdSType == small) out.push_back(p);
        return out;
    }
    // The first request (10, small), waited for (bounded).
    PeerPacket WaitRequest(int small) {
        // Each step waits for one more packet of any kind, then the condition checks again for the
        // wanted one.
        qxtest::StepUntil([&] { return !Requests(small).empty(); }, [this] { peer_.WaitReceived(peer_.Received().size() + 1, 10); });
        const auto got = Requests(small);
        EXPECT_FALSE(got.empty()) << "no request (10," << small << ")";
        // The expectation above doesn't stop the test, so an empty result yields a default packet
        // instead of calling front() on an empty vector.
        return got.empty() ? PeerPacket{} : got.front();
    }
    // Every request sent so far has reached the peer: a keep-alive sent last has arrived.
    void Flush() {
        // Counted before sending, so earlier keep-alives don't end the wait: with two on record,
        // it ends when the count changes to three.
        const size_t before = Requests(30).size();
        Mod_Room::SendRoomKeepAlive(0);
        qxtest::StepUntil([&] { return Requests(30).size() != before; }, [this] { peer_.WaitReceived(peer_.Received().size() + 1, 10); });
    }

    std::unique_ptr<platform::sys::TestClock> clock_;
    std::filesystem::path dir_;
    std::u16string oldIniPath_;
    HallPeer peer_;
    std::unique_ptr<NW_clsNetWork> net_;
    // By this formula 0.0 gives slot 1, 0.5 gives 5 and 0.99 gives 8; 1.0 would give 9, so keep
    // values below 1.
    double uniform_ = 0.0;  // the draw's start slot: Int(uniform_ * 8 + 1)
    std::vector<std::u16string> notices_;
    std::vector<std::u16string> sounds_;
};

}  // namespace hall_test
