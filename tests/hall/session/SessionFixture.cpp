/*
 * Builds a complete hall session for each test and takes it down again. Most of the session's
 * state lives in program-wide modules, so SetUp resets or fills them, binds a fresh network object
 * and puts recorders in place of the hall's services. The login helpers build on each other: the
 * peer is started and its port stored, the connection loop runs until the request has left, and
 * then the answer is awaited. TearDown searches the trace log for secrets first, while the log and
 * the values to look for still exist, and then detaches the modules from the fixture's objects
 * before these go.
 */
#include "SessionFixture.h"

#include <fstream>
#include <sstream>

#include "hall/GameLink.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Room.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "client/Mod_GameLog.h"
#include "client/logins/RememberedLogins.h"
#include "client/mod_QuillonEx.h"
#include "netclient/Mod_MD5.h"
#include "netclient/Mod_MsgFunc.h"
#include "netclient/NW_CmdTables.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"

const char16_t kMachineCode[] = u"0123456789abcdef0123456789abcdef";

namespace {

double TestEngineTime() { return static_cast<double>(platform::sys::timeGetTime()); }
void TestBeginRender() {}
uint32_t TestEndRender() { return 0; }

}  // namespace

void HallSession::SetUp() {
    // The clock comes first, so that everything set up below already runs on test time. Starting
    // well above zero lets a test set a timer's last run into the past, such as 1000 ms back,
    // without the unsigned time wrapping.
    clock_ = std::make_unique<platform::sys::TestClock>(500000);
    // The test's name and the process id keep tests that run side by side out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("qx_session_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(platform::sys::CurrentProcessId()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    NW_CmdTables::Clear();
    Mod_Room::ResetSession();
    Mod_Room::ServerIp = u"127.0.0.1";
    Mod_Room::ServerPort = 9527;
    Mod_EngineOper::ResetLoopState();
    myinfo = MyInfoRecord{};
    myinfo.machineCode = kMachineCode;
    // The trace switch has to be on in every session, since ExpectNoSecretInTraceLog fails on an
    // empty log.
    Mod_Game::LogOn = true;
    Mod_Game::InitLogFolder(dir_.string());
    Mod_Game::InstallErrorSink();
    Mod_Function::SetUserinfoPath(platform::text::FromUtf8((dir_ / "userinfo.ini").string()));
    Mod_Function::SavedUserList = {};

    mod_QuillonEx::QuillonExportTable table;
    table.GetEngineTime = TestEngineTime;
    table.BeginRender = TestBeginRender;
    table.EndRender = TestEndRender;
    mod_QuillonEx::SetExports(table);

    net_ = std::make_unique<NW_clsNetWork>();
    BindMsgRecvEx(net_.get());
    Mod_MsgFunc::initMSG(*net_);
    SetLoginWindows(&windows_);

    ResetServices();
    HallServices& s = Services();
    // The recorders hold `this`, so they must not outlive the fixture; the ResetServices call in
    // TearDown removes them.
    auto note = [this](std::u16string what) { calls_.push_back(std::move(what)); };
    s.ShowRoomMsg = [note](const std::u16string& t) { note(u"ShowRoomMsg:" + t); };
    s.SetRoomMsgTag = [note](const std::u16string& t) { note(u"Tag:" + t); };
    s.ShowGoldLabel = [this](const std::u16string& t) { goldLabels_.push_back(t); };
    s.ShowRoom = [note] { note(u"ShowRoom"); };
    s.Room_ButtonClick = [note](int16_t b) { note(u"Room_ButtonClick:" + platform::text::FromUtf8(std::to_string(b))); };
    s.PlaySound = [note](const std::u16string& n, int32_t, int32_t, int16_t k) {
        note(u"PlaySound:" + n + u":" + platform::text::FromUtf8(std::to_string(k)));
    };
    s.SetMainCaption = [note](const std::u16string& c) { note(u"Caption:" + c); };
    s.UIRender = [this] { ++uiRenders_; };
    // Makes a recorder that writes the service's name, a colon, and each field followed by a bar.
    // Fields "a" and "b" give "LastGameTip:a|b|", and no fields give "LastGameTip:".
    auto fieldsNote = [note](const char16_t* name) {
        return [note, name](const HallFields& f) {
            std::u16string t = std::u16string(name) + u":";
            for (const auto& x : f) t += x + u"|";
            note(t);
        };
    };
    s.chooseEnterGame = fieldsNote(u"chooseEnterGame");
    s.LastGameTip = fieldsNote(u"LastGameTip");
    s.GetRoomPrizePool = fieldsNote(u"GetRoomPrizePool");
    s.RoomGoodsList = fieldsNote(u"RoomGoodsList");
    s.GetGameIp = [note](const HallFields& f, bool check) {
        std::u16string t = check ? u"GetGameIp+check:" : u"GetGameIp:";
        for (const auto& x : f) t += x + u"|";
        note(t);
    };
    s.TellGameAboutPropChang = [note](const std::u16string& exe) { note(u"TellGameAboutPropChang:" + exe); };

    // Port 0 lets the system pick a free port, which is then handed to the session as the game
    // client's port.
    ASSERT_EQ(game_.Bind(0), platform::net::sckNoError);
    Mod_Function::GamePort = game_.LocalPort();
}

// Closes the log before reading it, so that all lines are on disk. An empty log counts as a
// failure, because a search in it would prove nothing.
void HallSession::ExpectNoSecretInTraceLog() {
    Mod_Game::CloseTraceLog();
    const std::string log = ReadFile(std::filesystem::path(Mod_Game::LogFolder) / "Room.log");
    ASSERT_FALSE(log.empty());
    std::vector<std::u16string> secrets = {kMachineCode, Mod_MD5::MD5Text(windows_.userPwd),
                                           Mod_MD5::MD5Text(Mod_MD5::MD5Text(windows_.userPwd)), myinfo.token};
    // A password of digits alone could stand in a number of the log by chance.
    if (windows_.userPwd.find_first_not_of(u"0123456789") != std::u16string::npos) secrets.push_back(windows_.userPwd);
    for (const auto& s : secrets) {
        // An empty string is found at position 0 of any text, so a session that never got a token
        // would fail without this check.
        if (!s.empty()) {
            EXPECT_EQ(log.find(platform::text::ToUtf8(s)), std::string::npos) << platform::text::ToUtf8(s);
        }
    }
    EXPECT_EQ(log.find("84;79;75;69;78"), std::string::npos);  // "TOKEN" as listed bytes
}

void HallSession::TearDown() {
    // Must stay ahead of the steps below, which clear LogFolder and delete the folder with the log
    // in it.
    ExpectNoSecretInTraceLog();
    for (int pid : pids_) platform::sys::TerminateProcess(pid);
    // The session's pointers to the windows and the network object are cleared before net_ is
    // destroyed, so nothing is left pointing at a dead object.
    SetLoginWindows(nullptr);
    BindMsgRecvEx(nullptr);
    net_.reset();
    peer_.Stop();
    ResetServices();
    mod_QuillonEx::ResetExports();
    Mod_Game::CloseTraceLog();
    Mod_Game::LogOn = false;
    Mod_Game::LogFolder.clear();
    platform::sys::SetTrapSink(nullptr);
    Mod_Function::GamePort = 0;
    NW_CmdTables::Clear();
    std::filesystem::remove_all(dir_);
    clock_.reset();
}

void HallSession::StartPeer() {
    ASSERT_TRUE(peer_.Start());
    Mod_Room::ServerPort = peer_.Port();
}

// Returns once LoginPending is back to 0, which does not mean that the peer has answered. Callers
// wait for the result themselves, for example for HallOnline or a tip.
void HallSession::LoginThroughPeer() {
    Mod_Room::BeginLoginRoom();
    Mod_Room::LockLoginForm();
    Mod_Room::HallMode = true;
    ASSERT_TRUE(PollUntil([&] {
        Mod_Room::ConnectRoom();
        return Mod_Room::LoginPending == 0;
    }));
}

void HallSession::LoggedIn() {
    StartPeer();
    // The answer is registered before the login starts, so the peer has it ready when the request
    // arrives. The token begins with "TOKEN" because the log check also searches for those letters
    // as listed bytes.
    peer_.On(10, 1, {PeerAction::SendFields(10, 1, "1;1;1;4;2;32;", {"0", "123456", "TOKEN0123456789TOKEN0123456789ab"})});
    LoginThroughPeer();
    ASSERT_TRUE(PollUntil([&] { return Mod_Room::HallOnline; }));
}

// A copy of sleep under the wanted name is enough, because the session looks for a game by its
// program name.
void HallSession::RunGameProgram(const std::string& name) {
    const auto path = dir_ / name;
    std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing);
    int pid = platform::sys::StartProcess(path.string(), {"60"});
    ASSERT_GT(pid, 0);
    // Stored before the wait, so that TearDown ends the process even when the checks below fail.
    pids_.push_back(pid);
    qxtest::StepUntil([&] { return platform::sys::IsProgramRunning(name); }, [this] { net_->Poll(2); }, qxtest::kStartBound);
    ASSERT_TRUE(platform::sys::IsProgramRunning(name)) << name << " not running";
}

// A datagram without content cannot be told from none at all: both give an empty string.
std::string HallSession::GameDatagram(int waitMs) {
    std::string d;
    return game_.Receive(d, nullptr, waitMs) ? d : std::string();
}

// A file that cannot be opened gives an empty string, not an error.
std::string HallSession::ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
