// The demo's notice window driven through its own display server with xdotool (DemoSession):
// the pointer over each button, the goods slot and the rules' prize picture shows the shared tip,
// placed the way the hall's hover handlers place it, and the tip goes when the pointer leaves; a
// click on the rules' link or on the prize picture shows its hit text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/engine-demo/DemoSession.h"

namespace {

using qxtest::DemoSession;
using qxtest::DemoState;

std::vector<std::string> Items(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(item);
    return out;
}

std::vector<int> Box(const std::string& list) {
    std::vector<int> out;
    for (const std::string& v : Items(list)) out.push_back(std::atoi(v.c_str()));
    return out;
}

// Where the hall puts the tip over a control: right of a button's left edge or of a goods
// picture's right edge, above the control; at the top when it would be above the client area,
// left of the control when it would pass the client area's right side (1024 x 728).
std::vector<int> HallPlace(const std::vector<int>& control, int width, int height, bool button) {
    const int l = control[0], t = control[1], w = control[2];
    int left = button ? l + 10 : l + w + 10;
    int top = t - height;
    if (top < 0) top = 0;
    if (top + height > 728) top = t - height;
    if (left + width > 1024) left = l - width;
    return {left, top};
}

TEST(NoticeWindowSession, SharedTipOverControlsAndHitTextsOfClicks) {
    DemoSession session;
    ASSERT_TRUE(session.Start("notice")) << session.Error();
    const DemoState start = session.Sync();
    ASSERT_TRUE(start.ok) << session.Error();
    EXPECT_EQ(start["tip"], "hidden");
    const std::pair<int, int> away = {700, 120};  // nothing of the notice window there

    struct Hover {
        const char* control;
        bool button;
    };
    const Hover hovers[] = {{"claim", true}, {"help", true}, {"slot", false}, {"picture", false}};
    for (const Hover& h : hovers) {
        const std::vector<int> place = Box(start[h.control]);
        ASSERT_EQ(place.size(), 4u) << h.control;
        // The frame after a move shows what the pointer did (the move taken in before it).
        const DemoState over = session.MoveTo(place[0] + place[2] / 2, place[1] + place[3] / 2);
        ASSERT_TRUE(over.ok) << session.Error();
        // "L,T,W,H,what,CL,CT,CW,CH"
        const std::vector<std::string> tip = Items(over["tip"]);
        ASSERT_EQ(tip.size(), 9u) << h.control << ": " << over["tip"];
        EXPECT_EQ(tip[4], h.control);
        const std::vector<int> box = Box(over["tip"]);
        EXPECT_EQ(std::vector<int>(box.begin() + 5, box.end()), place) << h.control;
        EXPECT_GT(box[2], 8) << h.control;
        EXPECT_GT(box[3], 8) << h.control;
        EXPECT_EQ(std::vector<int>(box.begin(), box.begin() + 2), HallPlace(place, box[2], box[3], h.button))
            << h.control;
        if (std::string(h.control) == "slot") {
            EXPECT_EQ(box[1], 0) << "the goods tip is taller than the slot is low";
        }
        EXPECT_EQ(session.MoveTo(away.first, away.second)["tip"], "hidden") << h.control;
    }

    // Clicks in the rules: the link's key, the picture's key and place.
    const std::vector<int> link = Box(start["link"]);
    ASSERT_EQ(link.size(), 4u);
    EXPECT_EQ(session.Click(link[0] + link[2] / 2, link[1] + link[3] / 2)["hit"], "1 rules");
    const std::vector<int> picture = Box(start["picture"]);
    std::ostringstream want;
    want << "2 prize1 " << picture[0] << " " << picture[1] << " " << picture[0] + picture[2] << " "
         << picture[1] + picture[3];
    EXPECT_EQ(session.Click(picture[0] + picture[2] / 2, picture[1] + picture[3] / 2)["hit"], want.str());
    session.Stop();
}

}  // namespace
