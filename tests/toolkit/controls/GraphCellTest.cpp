// The chart cell: shape geometry, random turns from the cell's own generator (the program's
// rand() sequence is left alone), line colours, line thickness on the device, and the z-order
// text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_clsGraphCell.h"

namespace toolkit::test {
namespace {

using GraphCellTest = ControlsFixture;

double Distance(const ColourVertex& a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

// The box of 60 x 40 at (100, 50) has its centre at (130, 70), and 24 separate lines of two ends
// make 48 vertices. The first one is at the top of the circle. The radius of 28.5 is more than
// half the height, so the circle reaches above and below the box.
TEST_F(GraphCellTest, CircleHasTwentyFourLinesOnItsRadius) {
    UI_clsGraphCell cell;
    cell.CreateCell(100, 50, 60, 40, 0xFFFF0000u, 3);
    ASSERT_EQ(cell.VertexCount(), 48);
    for (const auto& v : cell.DrawVertices()) EXPECT_NEAR(Distance(v, 130, 70), 28.5, 1e-3);
    EXPECT_NEAR(cell.DrawVertices()[0].x, 130, 1e-4);
    EXPECT_NEAR(cell.DrawVertices()[0].y, 70 - 28.5, 1e-4);
    // Moving does not rebuild.
    cell.SetLeft(110);
    EXPECT_NEAR(cell.DrawVertices()[0].x, 140, 1e-4);
}

TEST_F(GraphCellTest, TurnsComeFromTheCellsOwnGenerator) {
    std::srand(77);
    // The comma keeps the second number of the sequence. After seeding again and drawing one
    // number, the next rand() must still give that second number, which fails if building the
    // cells drew from or reseeded the program's sequence.
    const int expected = (std::rand(), std::rand());
    std::srand(77);
    std::rand();
    UI_clsGraphCell a, b;
    a.SeedRandom(1);
    b.SeedRandom(2);
    a.CreateCell(0, 0, 60, 60, 0xFFFFFFFFu, 1);
    b.CreateCell(0, 0, 60, 60, 0xFFFFFFFFu, 1);
    EXPECT_EQ(std::rand(), expected);
    ASSERT_EQ(a.VertexCount(), 6);
    ASSERT_EQ(b.VertexCount(), 6);
    // Same triangle, another angle: equal side lengths, other corners.
    auto side = [](const UI_clsGraphCell& c) {
        const auto& v = c.DrawVertices();
        return std::hypot(v[1].x - v[0].x, v[1].y - v[0].y);
    };
    EXPECT_NEAR(side(a), side(b), 1e-3);
    // Half the width, 30, is the distance from centre to corner, and an equilateral triangle in
    // such a circle has sides of 30 times the root of 3, about 51.96.
    EXPECT_NEAR(side(a), 30 * std::sqrt(3.0), 1e-3);
    EXPECT_GT(std::abs(a.DrawVertices()[0].x - b.DrawVertices()[0].x) + std::abs(a.DrawVertices()[0].y - b.DrawVertices()[0].y), 1e-3);
}

TEST_F(GraphCellTest, LineColoursNeedOnePerVertex) {
    UI_clsGraphCell cell;
    // Two colours cannot cover ten vertices, so the build paints them all in the cell's own
    // colour.
    cell.SetColor({0xFF00FF00u, 0xFF0000FFu});  // too short for a star's 10 vertices
    cell.CreateCell(0, 0, 40, 40, 0xFFFF0000u, 4);
    ASSERT_EQ(cell.VertexCount(), 10);
    for (const auto& v : cell.DrawVertices()) EXPECT_EQ(v.colour, 0xFFFF0000u);
    std::vector<uint32_t> ten;
    for (uint32_t i = 0; i < 10; ++i) ten.push_back(0xFF000000u | i);
    cell.SetColor(ten);
    cell.Setwidth(50);  // a build takes the colours
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(cell.DrawVertices()[i].colour, ten[i]);
    // Once a full set of line colours is in use, the cell's single colour no longer shows in the
    // vertices.
    cell.Setcolor(0xFF123456u);
    EXPECT_EQ(cell.DrawVertices()[0].colour, ten[0]);
}

TEST_F(GraphCellTest, LinesGrowDownwardWithLineWidth) {
    // A line covers lineWidth + 2 rows, so -1 is the thinnest case here with one row.
    struct Case { int32_t lineWidth; int thick; } cases[] = {{-1, 1}, {0, 2}, {2, 4}};
    for (const auto& c : cases) {
        UI_clsGraphCell cell;
        cell.CreateCell(100, 50, 80, 80, 0xFFFF0000u, 3);
        cell.SetLineWidth(c.lineWidth);
        ClearBackBuffer(0);
        Frame([&](const MouseInput&) { cell.Render(); });
        int red = 0;
        // The circle's centre is at (140, 90), so column 145 from y 40 to 99 crosses only the top
        // arc, which is nearly flat there. The bottom arc lies below the scan and is not counted.
        for (int y = 40; y < 100; ++y) red += (Pixel(145, y) >> 16) > 0x80 ? 1 : 0;
        EXPECT_EQ(red, c.thick) << c.lineWidth;
    }
}

TEST_F(GraphCellTest, ZorderReadsBackAsText) {
    UI_clsGraphCell cell;
    cell.SetZorder(u"3");
    EXPECT_EQ(cell.Zorder(), u"3");
    cell.SetZorder(u"-12");
    EXPECT_EQ(cell.Zorder(), u"-12");
}

}  // namespace
}  // namespace toolkit::test
