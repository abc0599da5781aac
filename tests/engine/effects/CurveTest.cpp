/*
 * Checks parameter curves built from raw definition blocks: numbers, colours and vectors at given
 * positions, and the refusal of malformed blocks. The value tests go through Make, which reads and
 * then compiles a curve, while the refusal test adds records to a curve table as a loader would.
 * Random kinds draw from the shared generator in MathUtil, so tests that use them set its state
 * first to give the same draws on each run.
 */
#include <gtest/gtest.h>

#include "engine/core/scene/MathUtil.h"
#include "engine/effects/ParameterCurve.h"
#include "tests/engine/effects/EffectsRig.h"

using namespace quillon;
using namespace quillon::test;

namespace {

// Returns null when the block is refused. Compile has to come before the first evaluation, since
// random tables draw their values there.
std::unique_ptr<ParameterCurve> Make(const pw::Curve& c) {
    auto curve = std::make_unique<ParameterCurve>(c.id);
    if (!curve->Read(c.block.data(), c.block.size())) return nullptr;
    curve->Compile();
    return curve;
}

struct ScalarCase {
    const char* name;
    pw::Curve curve;
    std::vector<std::pair<float, float>> expect;  // (t, value)
};

}  // namespace

TEST(CurveTest, ScalarKindsEvaluateAsTheirTablesSay) {
    MathUtil::SetRandomStateForTest(7, 9);
    // Outside its pairs a table holds the nearest value: with 0.2 giving 1 and 0.8 giving 5, t = 0
    // gives 1 and 0.5 gives 3. A segment rescales t to its own span, so 0.75 in the segment from
    // 0.5 to 1 is its middle, 25. At t = 1 no segment matches and the result is 0.
    const ScalarCase cases[] = {
        {"constant", pw::ConstantCurve(1, 2.5f), {{0, 2.5f}, {0.7f, 2.5f}, {3, 2.5f}}},
        {"random min = max", pw::RandomCurve(2, 4, 4), {{0, 4}, {0.5f, 4}}},
        {"table single pair", pw::TableCurve(3, 3, {{0.5f, 3}}), {{0, 3}, {0.5f, 3}, {1, 3}}},
        {"table two pairs", pw::TableCurve(3, 3, {{0.2f, 1}, {0.8f, 5}}), {{0, 1}, {0.5f, 3}, {1, 5}, {0.2f, 1}}},
        {"table without pairs", pw::TableCurve(3, 3, {}), {{0.5f, 0}}},
        {"spline through a line", pw::TableCurve(4, 4, {{0.0f, 0}, {0.5f, 5}, {1.0f, 10}}), {{0.5f, 5}, {1.0f, 10}, {0.0f, 0}}},
        {"random table, equal tables", pw::RandomTableCurve(6, 6, {{0.5f, 2}}, {{0.5f, 2}}), {{0, 2}, {0.7f, 2}}},
        {"random spline, equal tables", pw::RandomTableCurve(7, 7, {{0.0f, 1}, {1.0f, 1}}, {{0.0f, 1}, {1.0f, 1}}),
         {{0.5f, 1}}},
        {"segmented, end exclusive",
         pw::SegmentedCurve(8, 8, {{1, 0.0f, 0.5f, {{0, 0}, {1, 10}}, {}}, {1, 0.5f, 1.0f, {{0, 20}, {1, 30}}, {}}}),
         {{0.25f, 5}, {0.5f, 20}, {0.75f, 25}, {1.0f, 0}}},
        {"segmented, zero-length segment gives u = 1",
         pw::SegmentedCurve(8, 8, {{1, 0.3f, 0.3f, {{0, 0}, {1, 7}}, {}}, {1, 0.3f, 1.0f, {{0, 1}, {1, 1}}, {}}}),
         {{0.5f, 1}}},
        {"segmented, unknown segment kind", pw::SegmentedCurve(8, 8, {{3, 0.0f, 1.0f, {{0, 9}}, {}}}), {{0.5f, 0}}},
        {"segmented stops at an empty segment",
         pw::SegmentedCurve(8, 8, {{1, 0.0f, 0.5f, {}, {}}, {1, 0.5f, 1.0f, {{0, 4}, {1, 4}}, {}}}), {{0.75f, 0}}},
        {"random segmented, equal tables",
         pw::SegmentedCurve(9, 9, {{1, 0.0f, 1.0f, {{0, 2}, {1, 6}}, {{0, 2}, {1, 6}}}}), {{0.5f, 4}}},
        {"gradient gives 0 as a number", pw::GradientCurve(5, {{0, 0xFF000000}}), {{0.5f, 0}}},
        {"path gives 0 as a number", pw::PathCurve(10, 10, {{0, 1, 2, 3}}), {{0.5f, 0}}},
    };
    for (const ScalarCase& c : cases) {
        auto curve = Make(c.curve);
        ASSERT_TRUE(curve) << c.name;
        // The points run in order on one curve, so the two-pair table's return to 0.2 after 1
        // shows that earlier calls leave nothing behind.
        for (auto [t, v] : c.expect) EXPECT_NEAR(curve->Evaluate(t), v, 1e-4f) << c.name << " at " << t;
    }
}

TEST(CurveTest, RandomKindsDrawBetweenTheirTablesOnceAndRandomDrawsEveryCall) {
    MathUtil::SetRandomStateForTest(11, 13);
    // With the two tables at 10 and 0, any value between them is a valid draw.
    auto table = Make(pw::RandomTableCurve(6, 6, {{0.5f, 10}}, {{0.5f, 0}}));
    ASSERT_TRUE(table);
    float a = table->Evaluate(0.0f);
    EXPECT_GE(a, 0.0f);
    EXPECT_LE(a, 10.0f);
    EXPECT_EQ(table->Evaluate(0.0f), a);  // drawn once, at compile

    auto random = Make(pw::RandomCurve(2, 0, 100));
    float x = random->Evaluate(0.5f), y = random->Evaluate(0.5f);
    // Two draws could in principle be equal; the fixed state makes the outcome repeatable.
    EXPECT_NE(x, y);
    EXPECT_GE(x, 0.0f);
    EXPECT_LT(x, 100.0f);
}

TEST(CurveTest, GradientsAndPathsInterpolate) {
    auto grad = Make(pw::GradientCurve(5, {{0.0f, 0xFF000000}, {1.0f, 0xFFFFFFFF}}));
    ASSERT_TRUE(grad);
    EXPECT_EQ(grad->EvaluateColour(0.5f), 0xFF808080u);  // 127.5 + 0.5 truncated
    EXPECT_EQ(grad->EvaluateColour(-1.0f), 0xFF000000u);
    EXPECT_EQ(grad->EvaluateColour(2.0f), 0xFFFFFFFFu);
    // A gradient without keys gives 0, transparent black.
    EXPECT_EQ(Make(pw::GradientCurve(5, {}))->EvaluateColour(0.5f), 0u);

    auto path = Make(pw::PathCurve(10, 10, {{0, 0, 0, 0}, {50, 10, 0, 0}, {100, 10, 20, 0}}));
    ASSERT_TRUE(path);
    EXPECT_FLOAT_EQ(path->KeyScale(), 100.0f);  // keys 0, 50, 100 become 0, 0.5, 1
    // 0.75 lies half way between the keys 0.5 and 1, so y is half of 20 while x stays at 10.
    Vector3 v = path->EvaluateVector(0.75f);
    EXPECT_NEAR(v.x, 10, 1e-5);
    EXPECT_NEAR(v.y, 10, 1e-5);
    Vector3 end = path->EvaluateVector(1.0f);
    EXPECT_NEAR(end.y, 20, 1e-5);

    auto spline = Make(pw::PathCurve(11, 11, {{0, 0, 0, 0}, {0.5f, 5, 5, 0}, {1, 10, 0, 0}}));
    ASSERT_TRUE(spline);
    // The spline passes through its middle key rather than merely near it.
    Vector3 mid = spline->EvaluateVector(0.5f);
    EXPECT_NEAR(mid.x, 5, 1e-4);
    EXPECT_NEAR(mid.y, 5, 1e-4);
    // A kind that holds no vectors answers with zero instead of failing.
    EXPECT_EQ(Make(pw::ConstantCurve(1, 1))->EvaluateVector(0.5f).x, 0.0f);
}

TEST(CurveTest, BadBlocksAreRefusedAndTheFirstIdWins) {
    pw::Curve wrongId = pw::ConstantCurve(1, 1);
    // The block now carries id 2 while the record is added under id 1.
    wrongId.block[0] = 2;
    pw::Curve kind0 = pw::ConstantCurve(1, 1);
    kind0.block[2] = 0;
    pw::Curve kind12 = pw::ConstantCurve(1, 1);
    // The highest kind used in these tests is 11, so 12 lies just past it.
    kind12.block[2] = 12;
    pw::Curve shortCount = pw::TableCurve(3, 3, {{0, 1}, {1, 2}});
    // One missing byte is enough: the last pair is no longer whole.
    shortCount.block.resize(shortCount.block.size() - 1);
    pw::Curve hugeCount = pw::TableCurve(3, 3, {{0, 1}});
    // The stored count now claims far more pairs than the single one that follows.
    hugeCount.block[12] = 0xFF, hugeCount.block[13] = 0xFF, hugeCount.block[14] = 0xFF;
    const pw::Curve refused[] = {
        wrongId,
        kind0,
        kind12,
        shortCount,
        hugeCount,
        pw::RandomTableCurve(6, 6, {{0, 1}, {1, 2}}, {{0, 1}}),  // tables of unequal length
        pw::RandomTableCurve(7, 7, {{0, 1}}, {{0, 1}, {1, 2}}),
        pw::SegmentedCurve(9, 9, {{1, 0, 1, {{0, 1}}, {{0, 1}, {1, 1}}}}),
    };
    for (size_t i = 0; i < std::size(refused); ++i) {
        // A fresh table for each block, so a refused curve left behind by one cannot hide in the
        // next check.
        CurveTable table;
        EXPECT_FALSE(AddCurveFromRecord(table, refused[i].id, refused[i].block.data(), refused[i].block.size())) << i;
        EXPECT_TRUE(table.empty()) << i;
    }
    CurveTable table;
    auto first = pw::ConstantCurve(4, 1.0f), second = pw::ConstantCurve(4, 2.0f);
    EXPECT_TRUE(AddCurveFromRecord(table, 4, first.block.data(), first.block.size()));
    // The second block is valid by itself and is refused only because id 4 is taken.
    EXPECT_FALSE(AddCurveFromRecord(table, 4, second.block.data(), second.block.size()));
    EXPECT_EQ(table[4]->Evaluate(0), 1.0f);
}
