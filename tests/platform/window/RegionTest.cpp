#include "platform/window/Region.h"

#include <gtest/gtest.h>

using namespace platform::window;

TEST(Region, RoundRectCutsTheCornersOnly) {
    const Region r = Region::RoundRect(0, 0, 100, 60, 25, 25);
    EXPECT_EQ(r.Bounds(), (RECT{0, 0, 100, 60}));
    // Corners are outside, edge middles and the centre inside; right and bottom exclusive.
    struct Case { int x, y; bool in; };
    const Case cases[] = {
        {0, 0, false}, {99, 0, false}, {0, 59, false}, {99, 59, false}, {2, 2, false},
        {50, 0, true}, {0, 30, true}, {99, 30, true}, {50, 59, true}, {50, 30, true},
        {100, 30, false}, {50, 60, false}, {12, 0, true}, {4, 4, true},
    };
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.x, c.y), c.in) << c.x << "," << c.y;
    // Symmetric: each row's span mirrors left to right.
    for (const RECT& row : r.Rects()) EXPECT_EQ(row.left, 100 - row.right) << row.top;
}

TEST(Region, DegenerateShapes) {
    EXPECT_TRUE(Region::Rect(5, 5, 5, 10).Empty());
    EXPECT_TRUE(Region::RoundRect(0, 0, 0, 10, 5, 5).Empty());
    // No ellipse: a plain rectangle; an ellipse larger than the box is clamped to it.
    EXPECT_EQ(Region::RoundRect(0, 0, 10, 10, 0, 0).Rects().size(), 1u);
    const Region oval = Region::RoundRect(0, 0, 20, 20, 100, 100);
    EXPECT_TRUE(oval.Contains(10, 0));
    EXPECT_FALSE(oval.Contains(1, 1));
}

TEST(Region, MaskUnionAndOffset) {
    const uint8_t mask[] = {
        0, 1, 1, 0,
        0, 1, 1, 0,
        1, 0, 0, 1,
    };
    Region r = Region::FromMask(4, 3, mask);
    EXPECT_EQ(r.Rects().size(), 3u);  // the two equal rows merge
    EXPECT_TRUE(r.Contains(1, 1));
    EXPECT_FALSE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(3, 2));
    r.Union(Region::Rect(10, 10, 12, 12));
    r.Offset(5, 1);
    EXPECT_TRUE(r.Contains(6, 2));
    EXPECT_TRUE(r.Contains(16, 12));
    EXPECT_EQ(r.Bounds(), (RECT{5, 1, 17, 13}));
}
