// The login window, the tip box and the program's pictures on the headless display, in this
// process: the pictures' sizes, SaveFileFromRes, the loading and ready states, the boxes'
// cleaning, the login button's checks with their tips (Enter closes a tip, Esc does not), Esc
// and the lock, the remember tick and the remembered accounts, and the notice page's events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "hall/HallServices.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/ProgramResources.h"
#include "hall/RegistForm.h"
#include "hall/SystemLoginWindows.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "platform/window/Controls.h"
#include "platform/window/Headless.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Present.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

namespace {

namespace fs = std::filesystem;
namespace win = platform::window;
namespace hl = platform::window::headless;

TEST(ProgramPictures, EveryResourceDecodesAtItsSize) {
    struct Case {
        int id;
        uint32_t w, h;
    };
    const Case cases[] = {{288, 457, 294}, {289, 451, 111}, {301, 73, 32},  {302, 73, 32},  {303, 73, 32},
                          {304, 25, 25},   {305, 25, 25},   {311, 27, 23},  {401, 106, 26}, {402, 106, 26},
                          {403, 106, 26},  {404, 19, 19},   {405, 19, 19},  {408, 21, 21},  {409, 21, 21},
                          {411, 221, 126}, {412, 106, 26},  {413, 106, 26}, {414, 106, 26}, {415, 106, 26},
                          {416, 25, 25},   {417, 25, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto bytes = FindProgramResource(c.id, "gif");
        ASSERT_FALSE(bytes.empty());
        platform::gfx::Image image;
        platform::gfx::ImageInfo info;
        ASSERT_TRUE(platform::gfx::DecodeImage(bytes.data(), bytes.size(), image, &info));
        EXPECT_EQ(info.type, platform::gfx::ImageFileType::Gif);
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
    }
    EXPECT_TRUE(FindProgramResource(288, "BMP").empty());
    EXPECT_TRUE(FindProgramResource(999, "GIF").empty());
}

// The headless display, a temporary program folder (no picture file may appear there), the error traps
// recorded and the loop's flags back to their start.
class LoginWindowHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(win::SelectBackend(win::BackendKind::Headless));
        hl::Reset();
        dir_ = fs::temp_directory_path() / ("qx_login_" + std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        programFolder_ = Mod_Game::ProgramFolder;
        Mod_Game::ProgramFolder = dir_.string();
        platform::sys::SetTrapSink([this](const std::string& proc, const std::string& module, int, const std::string&) {
            traps_.push_back(proc + "/" + module);
        });
        Mod_Room::ResetSession();
        Mod_EngineOper::ResetLoopState();
        ResetServices();
    }
    void TearDown() override {
        windows_.reset();
        SetLoginWindows(nullptr);
        platform::sys::SetTrapSink(nullptr);
        Mod_Game::ProgramFolder = programFolder_;
        ResetServices();
        fs::remove_all(dir_);
    }
    // The login window loaded with a notice page at `notice` ("": a missing file).
    SystemLoginWindows& Loaded(const std::string& notice = "") {
        windows_ = std::make_unique<SystemLoginWindows>();
        const std::string url = notice.empty() ? "file://" + (dir_ / "none.html").string() : notice;
        windows_->Load(platform::text::FromUtf8(url));
        SetLoginWindows(windows_.get());
        win::ShowWindow(windows_->Splash().hWnd(), win::SW_SHOW);
        Pump();
        return *windows_;
    }
    SystemLoginWindows& Ready() {
        Loaded();
        windows_->ShowText();
        Pump();
        return *windows_;
    }
    static void Pump() {
        for (int i = 0; i < 4; ++i) win::PumpMessages();
    }
    void Type(win::HWND box, const std::u16string& text) {
        win::SetFocus(box);
        hl::InjectText(box, text);
        Pump();
    }
    void Key(win::HWND target, unsigned vk) {
        hl::InjectKey(target, vk, true);
        hl::InjectKey(target, vk, false);
        Pump();
    }
    // Tips shown while `action` runs; each is answered by `keys` (pressed on the box in turn)
    // and then Enter. `stillShown` gets whether the box was still up before the Enter.
    std::vector<std::u16string> Tips(const std::function<void()>& action, std::vector<unsigned> keys = {},
                                     bool* stillShown = nullptr) {
        std::vector<std::u16string> shown;
        windows_->Tip().OnShown = [&](const std::u16string& text) {
            shown.push_back(text);
            const win::HWND box = windows_->Tip().hWnd();
            for (unsigned k : keys) Key(box, k);
            if (stillShown) *stillShown = win::IsWindowVisible(box);
            hl::InjectKey(box, win::VK_RETURN, true);
            hl::InjectKey(box, win::VK_RETURN, false);
        };
        action();
        windows_->Tip().OnShown = nullptr;
        return shown;
    }

    fs::path dir_;
    std::string programFolder_;
    std::vector<std::string> traps_;
    std::unique_ptr<SystemLoginWindows> windows_;
};

TEST_F(LoginWindowHeadless, SaveFileFromResLoadsAPictureAndLeavesNoFile) {
    win::CreateParams p;
    p.width = 221;
    p.height = 123;
    const win::HWND window = win::CreateWindow(p);
    win::ControlParams c;
    c.kind = win::ControlKind::Image;
    c.parent = window;
    const win::HWND image = win::CreateControl(c);
    EXPECT_EQ(Mod_Function::SaveFileFromRes(412, u"GIF", image), 1);
    EXPECT_EQ(win::GetImageFile(image), "res:412.GIF");
    platform::gfx::Image tick;
    const auto tickBytes = FindProgramResource(412, "GIF");
    ASSERT_TRUE(platform::gfx::DecodeImage(tickBytes.data(), tickBytes.size(), tick));
    int shownW = 0, shownH = 0;
    ASSERT_TRUE(win::GetImagePixelsSize(image, &shownW, &shownH));
    EXPECT_EQ(shownW, static_cast<int>(tick.width));
    EXPECT_EQ(shownH, static_cast<int>(tick.height));
    EXPECT_TRUE(fs::is_empty(dir_)) << "no file is written into the program folder";
    EXPECT_TRUE(traps_.empty());

    // A window's background: the picture from the top-left corner, cut to the client area.
    EXPECT_EQ(Mod_Function::SaveFileFromRes(411, u"GIF", window), 1);
    win::Frame frame;
    ASSERT_TRUE(win::ReadBackFrame(window, &frame));
    EXPECT_EQ(frame.width, 221);
    EXPECT_EQ(frame.height, 123);
    platform::gfx::Image picture;
    const auto bytes = FindProgramResource(411, "GIF");
    ASSERT_TRUE(platform::gfx::DecodeImage(bytes.data(), bytes.size(), picture));
    for (int y : {0, 60, 122})
        for (int x : {0, 110, 220}) EXPECT_EQ(frame.At(x, y), picture.At(x, y) & 0xFFFFFF) << x << "," << y;

    // An unknown picture: logged, the control keeps what it showed, still 1.
    const std::string before = win::GetImageFile(image);
    EXPECT_EQ(Mod_Function::SaveFileFromRes(777, u"GIF", image), 1);
    EXPECT_EQ(win::GetImageFile(image), before);
    EXPECT_FALSE(traps_.empty());
    for (const auto& t : traps_) EXPECT_EQ(t, "SaveFileFromRes/Mod_Function");
    EXPECT_TRUE(fs::is_empty(dir_));
    win::DestroyWindow(window);
}

TEST_F(LoginWindowHeadless, LoadingStateIsInertUntilShowText) {
    SystemLoginWindows& w = Loaded();
    frmSplash& s = w.Splash();
    win::RECT r;
    win::GetClientRect(s.hWnd(), &r);
    EXPECT_EQ(r.Width(), 457);
    EXPECT_EQ(r.Height(), 294);
    EXPECT_TRUE(win::IsWindowVisible(s.Img_hide()));
    EXPECT_FALSE(win::IsWindowVisible(s.txt_username()));
    EXPECT_FALSE(win::IsWindowEnabled(s.btn_login()));
    EXPECT_EQ(s.LoginButtonTag, u"303");
    // Enter and Esc do nothing while loading.
    Key(s.hWnd(), win::VK_RETURN);
    Key(s.hWnd(), win::VK_ESCAPE);
    EXPECT_FALSE(Mod_EngineOper::ExitRequested);
    EXPECT_FALSE(Mod_Room::HallMode);

    w.ShowText();
    Pump();
    EXPECT_FALSE(win::IsWindowVisible(s.Img_hide()));
    for (win::HWND c : {s.txt_username(), s.txt_userpwd(), s.btn_login(), s.btn_close(), s.Img_Gou(), s.Lbl_Register()}) {
        EXPECT_TRUE(win::IsWindowVisible(c));
        EXPECT_TRUE(win::IsWindowEnabled(c));
    }
    EXPECT_FALSE(win::IsWindowVisible(s.userList()));
}

TEST_F(LoginWindowHeadless, BoxesDropWhatTheyDoNotTake) {
    struct Case {
        bool password;
        std::u16string typed, kept;
    };
    const Case cases[] = {
        {false, u"ab c", u"abc"},
        {false, u"ab中cd", u"abcd"},
        {false, u"12abc", u"abc"},
        {false, u"a_B9-x", u"a_B9x"},
        {false, u"abcdefghijklmnopq", u"abcdefghijklmnop"},
        {true, u"pass word!", u"password!"},
        {true, u"密码ab", u"ab"},
        {true, u"abcdefghijklmnopq", u"abcdefghijklmnop"},
    };
    SystemLoginWindows& w = Ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::text::ToUtf8(c.typed));
        const win::HWND box = c.password ? w.Splash().txt_userpwd() : w.Splash().txt_username();
        win::SetWindowText(box, u"");
        Pump();
        Type(box, c.typed);
        EXPECT_EQ(win::GetWindowText(box), c.kept);
        int start = -1, end = -1;
        win::GetEditSelection(box, &start, &end);
        EXPECT_EQ(end, static_cast<int>(c.kept.size())) << "caret at the end";
    }
}

TEST_F(LoginWindowHeadless, LoginChecksTipAndFocus) {
    SystemLoginWindows& w = Ready();
    frmSplash& s = w.Splash();
    bool stillShown = false;
    // An account of five characters.
    win::SetWindowText(s.txt_username(), u"abcde");
    win::SetWindowText(s.txt_userpwd(), u"secret");
    auto tips = Tips([&] { Key(s.hWnd(), win::VK_RETURN); }, {win::VK_ESCAPE}, &stillShown);
    EXPECT_EQ(tips, std::vector<std::u16string>{u"请检查用户名！"});
    EXPECT_TRUE(stillShown) << "Esc does not close the tip box";
    EXPECT_FALSE(win::IsWindowVisible(w.Tip().hWnd())) << "Enter does";
    EXPECT_EQ(win::GetFocus(), s.txt_username());
    EXPECT_FALSE(Mod_EngineOper::ExitRequested) << "the Esc went to the tip box";
    EXPECT_EQ(w.Tip().Tag, u"1");
    EXPECT_EQ(win::GetControlTextColor(w.Tip().Lbl_tip()), 0xDEEDFF);

    // A good account and a password of blanks.
    win::SetWindowText(s.txt_username(), u"abcdef");
    win::SetWindowText(s.txt_userpwd(), u"");
    tips = Tips([&] { Key(s.hWnd(), win::VK_RETURN); });
    EXPECT_EQ(tips, std::vector<std::u16string>{u"请检查密码！"});
    EXPECT_EQ(win::GetFocus(), s.txt_userpwd());
    EXPECT_EQ(w.Tip().ColourChanges, 1) << "two tips of type 1 set the colour once";
    EXPECT_FALSE(Mod_Room::HallMode);

    // An empty text or a hidden parent shows nothing.
    EXPECT_TRUE(Tips([&] { w.ShowTipMsg(u"", 1); }).empty());
    EXPECT_TRUE(Tips([&] { w.ShowTipMsg(u"x", 2); }).empty());
}

TEST_F(LoginWindowHeadless, LoginButtonStartsTheLoginAndLocks) {
    SystemLoginWindows& w = Ready();
    frmSplash& s = w.Splash();
    int built = 0;
    Services().CreateHallForms = [&] {
        ++built;
        return true;
    };
    win::SetWindowText(s.txt_username(), u"abcdef");
    win::SetWindowText(s.txt_userpwd(), u"secret");
    EXPECT_TRUE(Tips([&] { Key(s.hWnd(), win::VK_RETURN); }).empty());
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(Mod_Room::HallMode);
    EXPECT_FALSE(win::IsWindowEnabled(s.btn_login()));
    EXPECT_FALSE(win::IsWindowEnabled(s.txt_username()));
    EXPECT_EQ(s.LoginButtonTag, u"303");
    EXPECT_EQ(w.RegistTag(), u"1") << "the login's connection was opened";
    // Locked: Enter does nothing more, Esc still ends.
    Key(s.hWnd(), win::VK_RETURN);
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(Mod_EngineOper::ExitRequested);
    Key(s.hWnd(), win::VK_ESCAPE);
    EXPECT_TRUE(Mod_EngineOper::ExitRequested);

    // A hall window set that cannot be built ends the client.
    Mod_Room::ResetSession();
    Mod_EngineOper::ResetLoopState();
    SystemLoginWindows& again = Ready();
    Services().CreateHallForms = [] { return false; };
    win::SetWindowText(again.Splash().txt_username(), u"abcdef");
    win::SetWindowText(again.Splash().txt_userpwd(), u"secret");
    Key(again.Splash().hWnd(), win::VK_RETURN);
    EXPECT_TRUE(Mod_EngineOper::ExitRequested);
    EXPECT_FALSE(Mod_Room::HallMode);
}

// The registration window shows the registration state and hands its events to it: placed
// under the login window, typing cleaned, a box left with a refused text (the hint in the
// refusal colour, the cross), the sex choice, the submit button's state, the close button.
TEST_F(LoginWindowHeadless, RegistrationWindowShowsItsStateAndForwardsItsEvents) {
    SystemLoginWindows& w = Ready();
    frmRegistWindow& r = w.Regist();
    EXPECT_FALSE(w.RegistVisible());
    w.SetRegistVisible(true);
    frmRegist::InitData();
    frmRegist::SetFocus(1);
    Pump();
    ASSERT_TRUE(w.RegistVisible());
    win::RECT login{}, regist{};
    win::GetWindowRect(w.Splash().hWnd(), &login);
    win::GetWindowRect(r.hWnd(), &regist);
    EXPECT_EQ(regist.left - login.left, (457 - 333) / 2);
    EXPECT_EQ(regist.bottom, login.bottom);
    EXPECT_EQ(win::GetFocus(), r.TextBoxs(1));
    EXPECT_EQ(win::GetWindowText(r.Labels(10)), u"\uff08\u5b57\u6bcd\u5f00\u5934\uff0c6-16\u4e2a\u5b57\u7b26\uff09");

    Type(r.TextBoxs(1), u"12ab_C-d");
    EXPECT_EQ(win::GetWindowText(r.TextBoxs(1)), u"ab_Cd");
    EXPECT_EQ(frmRegist::TextBoxs(1).Text, u"ab_Cd");
    Key(r.TextBoxs(1), win::VK_TAB);
    EXPECT_EQ(win::GetFocus(), r.TextBoxs(2));
    EXPECT_EQ(win::GetWindowText(r.Labels(10)), u"\u8d26\u53f7\u6700\u5c11""6\u4e2a\u5b57\u7b26");  // 账号最少6个字符
    EXPECT_EQ(win::GetControlTextColor(r.Labels(10)), 0xFF1700);  // RGB(255, 23, 0)
    EXPECT_EQ(win::GetControlTextColor(r.Labels(11)), 0xFFEDCE);  // RGB(255, 237, 206)
    EXPECT_TRUE(win::IsWindowVisible(r.Pictures(1)));
    EXPECT_EQ(frmRegist::Pictures(1).Picture, 409);
    EXPECT_FALSE(win::IsWindowVisible(r.Pictures(2)));

    // Female, then male again.
    struct SexClick {
        int button;
        const char16_t *male, *female;
    };
    for (const SexClick& c : {SexClick{3, u"", u"1"}, SexClick{3, u"", u"1"}, SexClick{2, u"1", u""}}) {
        hl::InjectMouseButton(r.Buttons(c.button), hl::Button::Left, true, 3, 3);
        hl::InjectMouseButton(r.Buttons(c.button), hl::Button::Left, false, 3, 3);
        Pump();
        EXPECT_EQ(frmRegist::Labels(10).Tag, c.male) << c.button;
        EXPECT_EQ(frmRegist::Labels(11).Tag, c.female) << c.button;
    }
    // The submit button greyed takes no press.
    w.SetRegistSubmit(403, false);
    Pump();
    EXPECT_FALSE(win::IsWindowEnabled(r.Buttons(4)));
    hl::InjectMouseButton(r.Buttons(4), hl::Button::Left, true, 3, 3);
    Pump();
    EXPECT_EQ(frmRegist::Buttons(4).Picture, 403);
    w.SetRegistSubmit(401, true);
    Pump();
    EXPECT_TRUE(win::IsWindowEnabled(r.Buttons(4)));

    // The close button: the window reset and hidden, the login window's account box focused.
    hl::InjectMouseButton(r.Buttons(1), hl::Button::Left, true, 3, 3);
    hl::InjectMouseButton(r.Buttons(1), hl::Button::Left, false, 3, 3);
    Pump();
    EXPECT_FALSE(w.RegistVisible());
    EXPECT_EQ(win::GetWindowText(r.TextBoxs(1)), u"");
    EXPECT_EQ(win::GetFocus(), w.Splash().txt_username());
}

TEST_F(LoginWindowHeadless, TickListAndDrag) {
    SystemLoginWindows& w = Ready();
    frmSplash& s = w.Splash();
    // The tick toggles its tag and picture.
    hl::InjectMouseButton(s.Img_Gou(), hl::Button::Left, true, 5, 5);
    hl::InjectMouseButton(s.Img_Gou(), hl::Button::Left, false, 5, 5);
    Pump();
    EXPECT_EQ(w.RememberTickTag(), u"1");
    EXPECT_NE(win::GetImageFile(s.Img_Gou()), "");
    hl::InjectMouseButton(s.Img_Gou(), hl::Button::Left, true, 5, 5);
    hl::InjectMouseButton(s.Img_Gou(), hl::Button::Left, false, 5, 5);
    Pump();
    EXPECT_EQ(w.RememberTickTag(), u"");
    EXPECT_EQ(win::GetImageFile(s.Img_Gou()), "");

    // Hover pictures of the buttons, and back on the window's surface.
    hl::InjectMouseMove(s.btn_login(), 3, 3);
    Pump();
    EXPECT_EQ(s.LoginButtonTag, u"302");
    hl::InjectMouseMove(s.btn_close(), 3, 3);
    Pump();
    EXPECT_EQ(s.CloseButtonTag, u"305");
    hl::InjectMouseMove(s.hWnd(), 100, 100);
    Pump();
    EXPECT_EQ(s.LoginButtonTag, u"301");
    EXPECT_EQ(s.CloseButtonTag, u"304");

    // A double click on the account box shows the list; a press on the surface hides it and
    // drags the window; the right button does not drag.
    hl::InjectMouseButton(s.txt_username(), hl::Button::Left, true, 3, 3, {}, 5000);
    hl::InjectMouseButton(s.txt_username(), hl::Button::Left, false, 3, 3, {}, 5010);
    hl::InjectMouseButton(s.txt_username(), hl::Button::Left, true, 3, 3, {}, 5100);
    hl::InjectMouseButton(s.txt_username(), hl::Button::Left, false, 3, 3, {}, 5110);
    Pump();
    EXPECT_TRUE(win::IsWindowVisible(s.userList()));
    hl::InjectMouseButton(s.hWnd(), hl::Button::Right, true, 100, 100);
    hl::InjectMouseButton(s.hWnd(), hl::Button::Right, false, 100, 100);
    Pump();
    EXPECT_FALSE(win::IsWindowVisible(s.userList()));
    EXPECT_EQ(hl::MoveDragCount(s.hWnd()), 0);
    hl::InjectMouseButton(s.hWnd(), hl::Button::Left, true, 100, 100);
    hl::InjectMouseButton(s.hWnd(), hl::Button::Left, false, 100, 100);
    Pump();
    EXPECT_EQ(hl::MoveDragCount(s.hWnd()), 1);

    // The remembered accounts: a row with a kept password fills it and ticks, one without
    // empties the box and clears the tick.
    s.Clear();
    s.AddItem(u"first1", 1);
    s.AddItem(u"second2", 2);
    EXPECT_EQ(s.ListCount(), 2);
    EXPECT_EQ(s.ItemData(1), 2);
    win::SetWindowText(s.txt_userpwd(), u"typed");
    w.Splash().SetGou(true);
    s.SetListIndex(1);
    Pump();
    EXPECT_EQ(w.UserNameText(), u"second2");
    EXPECT_EQ(w.UserPwdText(), u"");
    EXPECT_EQ(w.RememberTickTag(), u"");
}

TEST_F(LoginWindowHeadless, NoticePageShownOrHiddenByItsEvents) {
    const fs::path page = dir_ / "notice.html";
    std::ofstream(page) << "<html><body>notice</body></html>";
    SystemLoginWindows& good = Loaded("file://" + page.string());
    EXPECT_FALSE(good.Splash().WebBrowser1()->Rendered());
    EXPECT_TRUE(good.Splash().WebBrowser1()->Visible());
    EXPECT_EQ(good.Splash().WebBrowser1()->CompletedCount(), 1);
    EXPECT_FALSE(good.Splash().NavigateError());

    // A page that fails stays hidden, also when its error document completes afterwards.
    SystemLoginWindows& bad = Loaded();
    EXPECT_TRUE(bad.Splash().NavigateError());
    EXPECT_EQ(bad.Splash().WebBrowser1()->CompletedCount(), 1);
    EXPECT_FALSE(bad.Splash().WebBrowser1()->Visible());
}

// The web engine's hundred libraries load with the first rendered page, not with the program: a
// headless login window and its notice page leave them out of the process.
TEST_F(LoginWindowHeadless, TheWebEngineLoadsOnlyForARenderedPage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build links the web engine at start";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer build links the web engine at start";
#endif
#endif
    const auto webEngineLoaded = [] {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.find("libwebkit2gtk") != std::string::npos || line.find("libplatform_webkit") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_FALSE(webEngineLoaded());
    const fs::path page = dir_ / "notice.html";
    std::ofstream(page) << "<html><body>notice</body></html>";
    SystemLoginWindows& w = Loaded("file://" + page.string());
    EXPECT_EQ(w.Splash().WebBrowser1()->CompletedCount(), 1);
    EXPECT_FALSE(webEngineLoaded());
}

TEST_F(LoginWindowHeadless, NoticeAddressFromSetting) {
    const std::string folder = dir_.string();
    EXPECT_EQ(NoticePageAddress(folder), platform::text::FromUtf8("file://" + folder + "/data/notice/index.html"));
    std::ofstream(dir_ / "setting.ini") << "[notice]\r\nurl= http://127.0.0.1:8080/n.html \r\n";
    EXPECT_EQ(NoticePageAddress(folder), u"http://127.0.0.1:8080/n.html");
}

}  // namespace
