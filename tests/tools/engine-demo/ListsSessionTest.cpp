// The demo's lists window driven through a display server with xdotool (DemoSession): a click on
// a group's toggle closes and opens the group, clicks on a tree's box mark and on a name open
// nodes and select, the list view's scroll bar scrolls it, and the arrow keys play the mini game.
// The window tells where its marks are (its state fields), so the test follows the fonts' sizes.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/engine-demo/DemoSession.h"

namespace {

using qxtest::DemoSession;
using qxtest::DemoState;

// "x,y" into numbers; false when the field is empty.
bool ListsPoint(const std::string& field, int& x, int& y) {
    const size_t comma = field.find(',');
    if (comma == std::string::npos) return false;
    x = std::stoi(field.substr(0, comma));
    y = std::stoi(field.substr(comma + 1));
    return true;
}

DemoState ListsClick(DemoSession& session, const std::string& field) {
    int x = 0, y = 0;
    EXPECT_TRUE(ListsPoint(field, x, y)) << "no place in \"" << field << "\"";
    EXPECT_TRUE(session.MoveTo(x, y).ok) << "the move to " << field << ": " << session.Error();
    EXPECT_TRUE(session.Press().ok) << "the press at " << field << ": " << session.Error();
    return session.Release();
}

TEST(ListsSession, TogglesTreeScrollAndArrowKeys) {
    DemoSession session;
    ASSERT_TRUE(session.Start("lists")) << session.Error();
    DemoState state = session.Sync();
    ASSERT_TRUE(state.ok) << session.Error();
    EXPECT_EQ(state["group"], "open");
    EXPECT_EQ(state["rows"], "r1,r2");

    state = ListsClick(session, state["toggle"]);
    EXPECT_EQ(state["group"], "closed");
    state = ListsClick(session, state["toggle"]);
    EXPECT_EQ(state["group"], "open");

    state = ListsClick(session, state["mark"]);
    EXPECT_EQ(state["rows"], "r1,a,b,r2");
    EXPECT_EQ(state["tree"], "");  // a mark opens without selecting
    state = ListsClick(session, state["name"]);
    EXPECT_EQ(state["tree"], "b");  // the name selects and opens its node
    EXPECT_EQ(state["rows"], "r1,a,b,b1,r2");

    state = ListsClick(session, state["viewdown"]);  // the list view's down button
    EXPECT_EQ(state["offset"], "36");                // one step: 6 values of 6 px

    for (int i = 0; i < 400 && state["goal"] == "0"; ++i) state = session.Sync();
    ASSERT_NE(state["goal"], "0") << "no arrow reached the goal";
    ASSERT_FALSE(state["key"].empty());
    state = session.Keys({state["key"]});
    EXPECT_EQ(state["combo"], "1");
    EXPECT_EQ(state["goal"], "0");
    const std::string shot = testing::TempDir() + "/lists-session.png";
    EXPECT_TRUE(session.SaveFrame(shot));
}

}  // namespace
