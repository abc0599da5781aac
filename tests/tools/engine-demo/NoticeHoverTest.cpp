// The demo's notice window under real X input (its own Xvfb, xdotool): the pointer over each
// button, the goods slot and a prize picture of the rules shows the shared tip, placed the way
// the hall's hover handlers place it, and the tip goes when the pointer leaves; a click on the
// rules' link or on the prize picture shows its hit text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/engine-demo/NoticeSession.h"

namespace {

struct ShownTip {
    int left = 0, top = 0, width = 0, height = 0;
    std::string what;
    std::vector<int> control;  // left, top, width, height
};

// "tip L T W H what at CL CT CW CH" as the notice window says it.
bool ParseTip(const std::string& text, ShownTip& tip) {
    std::istringstream in(text);
    std::string word, at;
    tip.control.assign(4, 0);
    return static_cast<bool>(in >> word >> tip.left >> tip.top >> tip.width >> tip.height >> tip.what >> at >>
                             tip.control[0] >> tip.control[1] >> tip.control[2] >> tip.control[3]) &&
           word == "tip" && at == "at";
}

// Where the hall puts the tip over a control: right of a button's left edge, right of a goods
// picture's right edge, above the control; at the top when it would be above the client area,
// left of the control when it would pass the client area's right side (1024 x 728).
void ExpectHallPlace(const ShownTip& tip, bool button) {
    const int l = tip.control[0], t = tip.control[1], w = tip.control[2];
    int left = button ? l + 10 : l + w + 10;
    int top = t - tip.height;
    if (top < 0) top = 0;
    if (top + tip.height > 728) top = t - tip.height;
    if (left + tip.width > 1024) left = l - tip.width;
    EXPECT_EQ(tip.left, left) << tip.what;
    EXPECT_EQ(tip.top, top) << tip.what;
}

TEST(NoticeWindowInput, SharedTipOverControlsAndHitTextsOfClicks) {
    qxtest::NoticeSession session;
    ASSERT_TRUE(session.Start()) << session.Error();
    const std::vector<int> away = {700, 120};  // nothing of the notice window there

    struct Hover {
        const char* control;
        bool button;
    };
    const Hover hovers[] = {{"claim", true}, {"help", true}, {"slot", false}, {"picture", false}};
    for (const Hover& h : hovers) {
        const std::vector<int> place = session.Place(h.control);
        ASSERT_EQ(place.size(), 4u) << h.control;
        ASSERT_TRUE(session.MoveTo(place[0] + place[2] / 2, place[1] + place[3] / 2));
        ShownTip tip;
        ASSERT_TRUE(ParseTip(session.Await("tip "), tip)) << h.control;
        EXPECT_EQ(tip.what, h.control);
        EXPECT_EQ(tip.control, place) << h.control;
        EXPECT_GT(tip.width, 8) << h.control;
        EXPECT_GT(tip.height, 8) << h.control;
        ExpectHallPlace(tip, h.button);
        ASSERT_TRUE(session.MoveTo(away[0], away[1]));
        EXPECT_EQ(session.Await("tip "), "tip hidden") << h.control;
    }
    // The goods tip is taller than the slot is low: it starts at the top of the client area.
    const std::vector<int> slot = session.Place("slot");
    ASSERT_TRUE(session.MoveTo(slot[0] + 4, slot[1] + 4));
    ShownTip tip;
    ASSERT_TRUE(ParseTip(session.Await("tip "), tip));
    EXPECT_EQ(tip.top, 0);
    ASSERT_TRUE(session.MoveTo(away[0], away[1]));
    EXPECT_EQ(session.Await("tip "), "tip hidden");

    // Clicks in the rules: the link's key, the picture's key and place.
    const std::vector<int> link = session.Place("link");
    ASSERT_EQ(link.size(), 4u);
    ASSERT_TRUE(session.MoveTo(link[0] + link[2] / 2, link[1] + link[3] / 2));
    ASSERT_TRUE(session.Click());
    EXPECT_EQ(session.Await("hit "), "hit 1 rules");
    const std::vector<int> picture = session.Place("picture");
    ASSERT_TRUE(session.MoveTo(picture[0] + picture[2] / 2, picture[1] + picture[3] / 2));
    ASSERT_TRUE(session.Click());
    std::ostringstream want;
    want << "hit 2 prize1 " << picture[0] << " " << picture[1] << " " << picture[0] + picture[2] << " "
         << picture[1] + picture[3];
    EXPECT_EQ(session.Await("hit "), want.str());
    session.Stop();
}

}  // namespace
