// The hall's window set built from the small description data/hallset.xml (skin "ctl" of the
// controls fixture), with the engine's map and camera exports recorded and the hall's state
// fresh for every case. `Load` can leave a window out by renaming its element.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomMsg.h"
#include "hall/LoginStageWindows.h"
#include "client/Mod_Form.h"
#include "client/clsOperXML.h"
#include "client/mod_QuillonEx.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Headless.h"
#include "tests/TestPaths.h"
#include "tests/toolkit/controls/ControlsFixture.h"

namespace hall_test {

// Gives hall tests a known starting state and an engine that only takes notes. SetUp resets the
// shared tables and services, then installs two recording functions as engine exports. Load parses
// the window description into HallUiRoot, from which CreateHallForms builds the set, so it has to
// run first. Tests then read the results through Calls, Messages and Window.
struct EngineCalls {
    std::vector<std::string> maps;  // "path@x,y"
    std::vector<std::pair<int32_t, int32_t>> cameras;
};
// A static inside an inline function is one object for the whole program, so the recorders and the
// tests share the same lists.
inline EngineCalls& Calls() {
    static EngineCalls calls;
    return calls;
}
// Joins path and position into one text, such as "/inst/data/UI/dating.map@128,96", so that a test
// compares a single string.
inline int32_t RecordChangeMap(const char* path, int32_t x, int32_t y) {
    Calls().maps.push_back(std::string(path) + "@" + std::to_string(x) + "," + std::to_string(y));
    return 1;
}
inline int32_t RecordCamera(int32_t value, int32_t mode) {
    Calls().cameras.emplace_back(value, mode);
    return 1;
}

// A login window that records its tips; its account boxes hold `userName` and `userPwd`.
class StubLoginWindows final : public LoginStageWindows {
public:
    // Visibility, the account texts and the tips are the state kept here; the other overrides do
    // nothing or return a fixed answer.
    bool visible = false;
    std::u16string userName, userPwd;
    std::vector<std::u16string> tips;
    std::u16string UserNameText() override { return userName; }
    std::u16string UserPwdText() override { return userPwd; }
    void SetLoginInputEnabled(bool) override {}
    std::u16string LoginButtonTag() override { return u""; }
    void SetLoginButtonTag(const std::u16string&) override {}
    void LoadLoginButtonPicture(int) override {}
    void RepaintLoginButton() override {}
    bool LoginVisible() override { return visible; }
    void SetLoginVisible(bool v) override { visible = v; }
    void SetLoginCaption(const std::u16string&) override {}
    std::u16string LoginTag() override { return u""; }
    void SetLoginTag(const std::u16string&) override {}
    bool LoginInNormalState() override { return true; }
    void FocusLogin() override {}
    void FocusPassword() override {}
    void PasswordCaretToEnd() override {}
    std::u16string RememberTickTag() override { return u""; }
    std::u16string RegistTag() override { return u""; }
    void SetRegistTag(const std::u16string&) override {}
    bool RegistVisible() override { return false; }
    void SetRegistSubmit(int, bool) override {}
    void ShowTipMsg(const std::u16string& text, int16_t type) override {
        // The type follows the text after a "#", so a tip of type 1 is stored as "连接中#1".
        tips.push_back(text + u"#" + platform::text::FromUtf8(std::to_string(type)));
    }
};

class HallSetFixture : public toolkit::test::ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        Mod_Form::InitFormTable();
        Mod_EngineOper::ResetLoopState();
        // Set after the loop state is reset, so the reset cannot overwrite the size.
        Mod_EngineOper::ScreenWidth = 1024;
        Mod_EngineOper::ScreenHeight = 728;
        Mod_Room::ResetSession();
        Mod_Room::ResetMailbox();
        ResetServices();
        Mod_Events::ClearRecorded();
        // The lists outlive a case, so they are emptied here.
        Calls() = {};
        mod_QuillonEx::QuillonExportTable table;
        table.changeMap = RecordChangeMap;
        table.SetCameraTrack = RecordCamera;
        mod_QuillonEx::SetExports(table);
        Mod_Game::DataPath = u"/inst/data/";
        // Taking the boxes empties the store; any left by an earlier case would otherwise show up
        // in Messages().
        platform::window::headless::TakeMessageBoxes();
    }
    void TearDown() override {
        mod_QuillonEx::ResetExports();
        Mod_Game::HallUiRoot = {};
        ResetServices();
        Mod_EngineOper::ResetLoopState();
        Mod_Form::InitFormTable();
        // A test's stub is a local object, already destroyed when TearDown runs, so the pointer to
        // it must be dropped.
        SetLoginWindows(nullptr);
        ControlsFixture::TearDown();
    }
    // The fixture description with element `leaveOut` renamed so that no window has its name.
    static void Load(const std::string& leaveOut = "") {
        std::ifstream in(std::string(QX_TEST_DATA_DIR) + "/hallset.xml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string xml = text.str();
        if (!leaveOut.empty()) {
            // Both tags are renamed alike to keep the XML well formed. The trailing space or ">"
            // in the search stops a longer name with the same beginning from matching.
            for (const std::string& tag : {"<" + leaveOut + " ", "</" + leaveOut + ">"}) {
                const size_t at = xml.find(tag);
                // The character goes in after "<" or "</": "<签到 " becomes "<无签到 " and "</签到>"
                // becomes "</无签到>".
                if (at != std::string::npos) xml.insert(at + (tag[1] == '/' ? 2 : 1), "无");
            }
        }
        clsOperXML doc;
        Mod_Game::HallUiRoot = doc.LoadXMLString(platform::text::FromUtf8(xml));
    }
    // Reading also empties the store, so a second call returns only the boxes shown since the
    // first.
    static std::vector<std::u16string> Messages() {
        std::vector<std::u16string> texts;
        for (const auto& box : platform::window::headless::TakeMessageBoxes()) texts.push_back(box.text);
        return texts;
    }
    // Entry 0 is allowed too; it holds the controls that belong to the screen instead of a window.
    static Mod_Form::FormRecord& Window(int16_t w) { return Mod_Form::Forms(w); }
};

}  // namespace hall_test
