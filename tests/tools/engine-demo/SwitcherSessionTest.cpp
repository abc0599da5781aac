// The default demo screen's window switcher driven through a display server with xdotool
// (DemoSession): its buttons and F1 to F5 bring each named window to the front, which then takes
// the mouse and the keys (a click on the lists window's group toggle closes the group), and
// "全部" brings the whole screen back.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/engine-demo/DemoSession.h"

namespace {

using qxtest::DemoSession;
using qxtest::DemoState;

DemoState SwitcherClick(DemoSession& session, const std::string& field) {
    const size_t comma = field.find(',');
    EXPECT_NE(comma, std::string::npos) << "no place in \"" << field << "\"";
    if (comma == std::string::npos) return {};
    return session.Click(std::stoi(field.substr(0, comma)), std::stoi(field.substr(comma + 1)));
}

TEST(SwitcherSession, ButtonsAndKeysBringEachWindowToTheFront) {
    DemoSession session;
    ASSERT_TRUE(session.Start("")) << session.Error();
    DemoState state = session.Sync();
    ASSERT_TRUE(state.ok) << session.Error();
    EXPECT_EQ(state["front"], "all");
    EXPECT_EQ(state["focus"], "1");  // the chat window's fields beside the panel

    // Each button, then the window in front answers for itself.
    const struct {
        const char* name;
        const char* field;  // one of that window's own fields
    } windows[] = {{"lists", "group"}, {"items", "rank"}, {"notice", "hit"}, {"chat", "caret"}};
    for (const auto& w : windows) {
        state = SwitcherClick(session, state[std::string("pick.") + w.name]);
        EXPECT_EQ(state["front"], w.name);
        EXPECT_EQ(state.fields.count(w.field), 1u) << w.name << " in front shows no " << w.field;
    }

    // F4 brings the lists window back as it was left; its group toggle takes the click.
    state = session.Keys({"F4"});
    ASSERT_EQ(state["front"], "lists");
    EXPECT_EQ(state["group"], "open");
    state = SwitcherClick(session, state["toggle"]);
    EXPECT_EQ(state["group"], "closed");
    const std::string shot = testing::TempDir() + "/switcher-session.png";
    EXPECT_TRUE(session.SaveFrame(shot));

    state = SwitcherClick(session, state["pick.all"]);
    EXPECT_EQ(state["front"], "all");
    state = session.Keys({"F3"});
    EXPECT_EQ(state["front"], "items");
    state = session.Keys({"F1"});
    EXPECT_EQ(state["front"], "all");
    EXPECT_EQ(session.Stop(), 0);
}

}  // namespace
