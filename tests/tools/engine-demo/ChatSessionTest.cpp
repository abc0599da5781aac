// The demo's chat window driven through a display server with xdotool and xclip (DemoSession):
// typing, the caret keys, selection with the mouse, the clipboard both ways, sending and
// recalling lines, a link clicked in the list.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/engine-demo/DemoSession.h"

namespace {

using qxtest::DemoSession;
using qxtest::DemoState;

TEST(ChatSession, TypedLineGoesToTheList) {
    DemoSession session;
    ASSERT_TRUE(session.Start("chat")) << session.Error();
    DemoState state = session.Type("Hello");
    ASSERT_TRUE(state.ok) << session.Error();
    EXPECT_EQ(state["text"], "Hello");
    EXPECT_EQ(state["caret"], "5");
    state = session.Keys({"Return"});
    EXPECT_EQ(state["text"], "");
    EXPECT_EQ(state["last"], "我：Hello");
}

}  // namespace
