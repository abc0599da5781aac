// The demo's chat window driven through its own display server with xdotool and xclip
// (DemoSession), one session playing a table of steps: Latin and Chinese typing, the input
// method's hex entry, caret keys and Backspace, a mouse drag selection, the clipboard read and
// written by xclip (faces as "/key" both ways), Enter sending the line to the list, Up and Down
// recalling it, a link clicked in the list. Each step is checked against the window's fields;
// at the end the drawn window is compared with a committed picture (QX_UPDATE_GOLDEN=1 rewrites
// it).
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/toolkit/support/GoldenImage.h"
#include "tests/tools/engine-demo/DemoSession.h"

namespace {

using qxtest::DemoSession;
using qxtest::DemoState;

// The chat window on the demo's screen.
constexpr int kChatWinLeft = 548, kChatWinTop = 388, kChatWinWidth = 456, kChatWinHeight = 364;
constexpr int kPictureLevels = 4;  // the skin lets the table behind show through a little

// The point just right of where input cell `k` ends (k 0: the text's left edge), on the box's
// middle line: a press there puts the caret after cell k.
std::pair<int, int> AfterCell(const DemoState& s, int k) {
    const std::vector<int> box = s.Numbers("box"), edges = s.Numbers("edges");
    const int x = k == 0 ? box.at(0) : edges.at(static_cast<size_t>(k - 1));
    return {x + 1, box.at(1)};
}

struct ChatStep {
    const char* name;
    std::function<DemoState(DemoSession&, const DemoState&)> act;
    std::map<std::string, std::string> expect;
    const char* clipboard = nullptr;  // what xclip then reads, when checked
};

DemoState Drag(DemoSession& s, std::pair<int, int> from, std::pair<int, int> to) {
    s.MoveTo(from.first, from.second);
    s.Press();
    s.MoveTo(to.first, to.second);
    return s.Release();
}

DemoState Click(DemoSession& s, std::pair<int, int> at) {
    return s.Click(at.first, at.second);
}

const std::string kLinkContent = "0\x1c" "rules\x1c" "go\x1c[赛事规则]";

// Pixels of the chat window differing from the committed picture by more than kPictureLevels in
// a channel; -1 when a picture is missing.
int CompareChatWindow(const std::string& shotPath) {
    return toolkit::test::CompareShotRegion(shotPath, kChatWinLeft, kChatWinTop, kChatWinWidth, kChatWinHeight,
                                            std::string(QX_TEST_DATA_DIR) + "/demo_chat_session.png",
                                            {kPictureLevels, nullptr, "demo_chat_session_actual.png"});
}

TEST(ChatSession, RealInputEditsSendsAndRecalls) {
    DemoSession session;
    ASSERT_TRUE(session.Start("chat")) << session.Error();
    const ChatStep steps[] = {
        {"Latin text", [](DemoSession& s, const DemoState&) { return s.Type("Hi you"); },
         {{"text", "Hi you"}, {"caret", "6"}}},
        {"Chinese typed by xdotool", [](DemoSession& s, const DemoState&) { return s.Type("你好"); },
         {{"text", "Hi you你好"}, {"caret", "8"}}},
        {"Ctrl+Shift+U 554a: composing at the caret",
         [](DemoSession& s, const DemoState&) {
             s.Keys({"ctrl+shift+u"});
             return s.Type("554a");
         },
         {{"text", "Hi you你好"}, {"ime", "644,647"}}},
        {"space ends the composition with 啊", [](DemoSession& s, const DemoState&) { return s.Keys({"space"}); },
         {{"text", "Hi you你好啊"}, {"caret", "9"}, {"ime", "660,647"}}},
        {"Left, Left, Backspace", [](DemoSession& s, const DemoState&) { return s.Keys({"Left", "Left", "BackSpace"}); },
         {{"text", "Hi you好啊"}, {"caret", "6"}}},
        {"Right", [](DemoSession& s, const DemoState&) { return s.Keys({"Right"}); }, {{"caret", "7"}}},
        {"mouse drag from after cell 1 to after cell 4",
         [](DemoSession& s, const DemoState& at) { return Drag(s, AfterCell(at, 1), AfterCell(at, 4)); },
         {{"sel", "1,4"}, {"caret", "4"}}},
        {"Ctrl+C read back by xclip", [](DemoSession& s, const DemoState&) { return s.Keys({"ctrl+c"}); },
         {{"text", "Hi you好啊"}}, "i y"},
        {"xclip text pasted over the selection, a face as /key",
         [](DemoSession& s, const DemoState&) {
             if (!s.SetClipboard("好/1")) return DemoState{};
             return s.Keys({"ctrl+v"});
         },
         {{"text", "H好/1ou好啊"}, {"faces", "1"}, {"caret", "3"}, {"sel", "-1,-1"}}},
        {"a face selected by the mouse",
         [](DemoSession& s, const DemoState& at) { return Drag(s, AfterCell(at, 2), AfterCell(at, 3)); },
         {{"sel", "2,3"}}},
        {"a face copied comes out as /key", [](DemoSession& s, const DemoState&) { return s.Keys({"ctrl+c"}); },
         {{"sel", "2,3"}}, "/1"},
        {"End of the text by a click right of it",
         [](DemoSession& s, const DemoState& at) { return Click(s, AfterCell(at, 7)); }, {{"caret", "7"}}},
        {"Enter sends the line", [](DemoSession& s, const DemoState&) { return s.Keys({"Return"}); },
         {{"text", ""}, {"lines", "3"}, {"last", "我：H好/1ou好啊"}}},
        {"a second line",
         [](DemoSession& s, const DemoState&) {
             s.Type("again");
             return s.Keys({"Return"});
         },
         {{"text", ""}, {"lines", "4"}, {"last", "我：again"}}},
        {"Up recalls the newest", [](DemoSession& s, const DemoState&) { return s.Keys({"Up"}); },
         {{"text", "again"}}},
        {"Up again the one before", [](DemoSession& s, const DemoState&) { return s.Keys({"Up"}); },
         {{"text", "H好/1ou好啊"}}},
        {"Down", [](DemoSession& s, const DemoState&) { return s.Keys({"Down"}); }, {{"text", "again"}}},
        {"a link clicked in the list",
         [](DemoSession& s, const DemoState& at) {
             const std::vector<int> p = at.Numbers("linkat");
             return Click(s, {p.at(0), p.at(1)});
         },
         {{"link", kLinkContent}}},
    };
    DemoState state = session.Sync();
    ASSERT_TRUE(state.ok) << session.Error();
    for (const ChatStep& step : steps) {
        SCOPED_TRACE(step.name);
        state = step.act(session, state);
        ASSERT_TRUE(state.ok) << session.Error();
        if (std::getenv("QX_SESSION_TRACE")) {
            std::string all;
            for (const auto& [k, v] : state.fields) all += " " + k + "=" + v;
            std::printf("%s:%s\n", step.name, all.c_str());
        }
        for (const auto& [field, want] : step.expect) EXPECT_EQ(state[field], want) << field;
        if (step.clipboard) {
            EXPECT_EQ(session.Clipboard(), step.clipboard);
        }
    }
    const std::string shot = ::testing::TempDir() + "/demo_chat_session.png";
    ASSERT_TRUE(session.SaveFrame(shot));
    EXPECT_EQ(CompareChatWindow(shot), 0) << "the chat window differs from demo_chat_session.png";
    EXPECT_EQ(session.Stop(), 0) << "the demo did not end cleanly";
}

}  // namespace
