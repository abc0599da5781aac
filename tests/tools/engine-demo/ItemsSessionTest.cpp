// The demo's items window driven through its own display server with xdotool (DemoSession), one
// session playing a table of steps: the wheel and the scroll thumb move the ranking, a click
// selects a row and a letter jumps to the first player of that initial, a room is chosen from
// the combo's drop-down, the goods slot is dragged and a click on the skill slot starts its
// cooldown wipe. Each step is checked against the window's fields; the points are aimed from the
// geometry the window reports. At the end the drawn window is compared with a committed picture
// (QX_UPDATE_GOLDEN=1 rewrites it).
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

// The items window on the demo's screen, its rounded corners left out.
constexpr int kItemsInset = 8;
constexpr int kItemsShotLeft = 560 + kItemsInset, kItemsShotTop = 388 + kItemsInset;
constexpr int kItemsShotWidth = 440 - 2 * kItemsInset, kItemsShotHeight = 360 - 2 * kItemsInset;
constexpr int kItemsLevels = 4;  // the skin lets the table behind show through a little

// The middle of ranking row `row` as shown (1: the top one).
std::pair<int, int> RankRow(const DemoState& s, int row) {
    const std::vector<int> r = s.Numbers("rows");  // left, top, width, item height
    return {r.at(0) + r.at(2) / 2, r.at(1) + r.at(3) * (row - 1) + r.at(3) / 2};
}

// A point on the ranking's row `row`, where the wheel turns it.
std::pair<int, int> RankWheelAt(const DemoState& s, int row) {
    const std::vector<int> r = s.Numbers("rows");
    return {r.at(0) + r.at(2) / 2, r.at(1) + row * r.at(3)};
}

std::pair<int, int> ItemsPoint(const DemoState& s, const char* field, int dx = 0, int dy = 0) {
    const std::vector<int> p = s.Numbers(field);
    return {p.at(0) + dx, p.at(1) + dy};
}

DemoState ItemsClick(DemoSession& s, std::pair<int, int> at) {
    return s.Click(at.first, at.second);
}

DemoState ItemsDrag(DemoSession& s, std::pair<int, int> from, std::pair<int, int> to) {
    s.MoveTo(from.first, from.second);
    s.Press();
    s.MoveTo((from.first + to.first) / 2, (from.second + to.second) / 2);
    s.MoveTo(to.first, to.second);
    return s.Release();
}

// `turns` turns of the wheel (xdotool button 4 up, 5 down) with the pointer on ranking row `row`.
DemoState ItemsWheel(DemoSession& s, const DemoState& at, int row, const char* button, int turns) {
    const std::pair<int, int> p = RankWheelAt(at, row);
    s.MoveTo(p.first, p.second);
    DemoState state;
    // One turn a frame: the toolkit takes one wheel step per frame.
    for (int i = 0; i < turns; ++i) state = s.Xdotool({"click", button});
    return state;
}

struct ItemsStep {
    const char* name;
    std::function<DemoState(DemoSession&, const DemoState&)> act;
    std::map<std::string, std::string> expect;
};

// Pixels of the items window differing from the committed picture by more than kItemsLevels in
// a channel; -1 when a picture is missing.
int CompareItemsWindow(const std::string& shotPath) {
    return toolkit::test::CompareShotRegion(shotPath, kItemsShotLeft, kItemsShotTop, kItemsShotWidth, kItemsShotHeight,
                                            std::string(QX_TEST_DATA_DIR) + "/demo_items_session.png",
                                            {kItemsLevels, nullptr, "demo_items_session_actual.png"});
}

TEST(ItemsSession, RealInputScrollsChoosesDragsAndWipes) {
    DemoSession session;
    ASSERT_TRUE(session.Start("items")) << session.Error();
    const ItemsStep steps[] = {
        {"wheel down three turns over the ranking",
         [](DemoSession& s, const DemoState& at) { return ItemsWheel(s, at, 5, "5", 3); }, {{"first", "3"}, {"rank", "0"}}},
        {"wheel up one turn", [](DemoSession& s, const DemoState& at) { return ItemsWheel(s, at, 6, "4", 1); },
         {{"first", "2"}}},
        {"a click on the third row shown selects player 5",
         [](DemoSession& s, const DemoState& at) { return ItemsClick(s, RankRow(at, 3)); },
         {{"rank", "5"}, {"first", "2"}}},
        {"w jumps to the first W player, scrolled into view",
         [](DemoSession& s, const DemoState&) { return s.Keys({"w"}); }, {{"rank", "19"}, {"first", "9"}}},
        {"h: a later initial is found while the names before it have one",
         [](DemoSession& s, const DemoState&) { return s.Keys({"h"}); }, {{"rank", "8"}, {"first", "0"}}},
        {"the thumb dragged past the bottom of its slot, inside the list (the selection stays)",
         [](DemoSession& s, const DemoState& at) {
             const std::vector<int> r = at.Numbers("rows");
             return ItemsDrag(s, ItemsPoint(at, "thumb"), {ItemsPoint(at, "thumb").first, r.at(1) + 10 * r.at(3) - 24});
         },
         {{"first", "20"}, {"rank", "8"}}},
        {"a click on the combo opens its list; a press outside the ranking drops its selection",
         [](DemoSession& s, const DemoState& at) { return ItemsClick(s, ItemsPoint(at, "combo", 20, 8)); },
         {{"open", "1"}, {"room", "新手场"}, {"rank", "0"}}},
        {"the fourth room chosen closes the list",
         [](DemoSession& s, const DemoState& at) {
             const std::vector<int> combo = at.Numbers("combo"), drop = at.Numbers("drop");
             return ItemsClick(s, {combo.at(0) + 30, drop.at(0) + drop.at(1) * 3 + drop.at(1) / 2});
         },
         {{"open", "0"}, {"room", "高级场"}, {"first", "20"}}},
        {"the goods slot dragged 40 right and 30 up keeps its grab point",
         [](DemoSession& s, const DemoState& at) {
             return ItemsDrag(s, ItemsPoint(at, "slot", 10, 10), ItemsPoint(at, "slot", 50, -20));
         },
         {{"slot", "630,638"}}},
        {"a click on the skill slot starts the wipe",
         [](DemoSession& s, const DemoState& at) { return ItemsClick(s, ItemsPoint(at, "skillat")); }, {{"skill", "2"}}},
        {"half a second on (25 ms a frame) the wipe still runs",
         [](DemoSession& s, const DemoState&) {
             DemoState state;
             s.MoveTo(kItemsShotLeft - 40, kItemsShotTop);  // the cursor off the picture
             for (int i = 0; i < 20; ++i) state = s.Sync();
             return state;
         },
         {{"skill", "2"}}},
    };
    DemoState state = session.Sync();
    ASSERT_TRUE(state.ok) << session.Error();
    EXPECT_EQ(state["room"], "新手场");
    EXPECT_EQ(state["skill"], "0");
    for (const ItemsStep& step : steps) {
        SCOPED_TRACE(step.name);
        state = step.act(session, state);
        ASSERT_TRUE(state.ok) << session.Error();
        if (std::getenv("QX_SESSION_TRACE")) {
            std::string all;
            for (const auto& [k, v] : state.fields) all += " " + k + "=" + v;
            std::printf("%s:%s\n", step.name, all.c_str());
        }
        for (const auto& [field, want] : step.expect) EXPECT_EQ(state[field], want) << field;
    }
    const std::string shot = ::testing::TempDir() + "/demo_items_session.png";
    ASSERT_TRUE(session.SaveFrame(shot));
    EXPECT_EQ(CompareItemsWindow(shot), 0) << "the items window differs from demo_items_session.png";
    EXPECT_EQ(session.Stop(), 0) << "the demo did not end cleanly";
}

}  // namespace
