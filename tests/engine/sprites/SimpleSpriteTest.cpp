// The picture sprite's load-state machine against a fake resource group, its quads, its
// frame clock and the animated sprite's play-once rule.
#include <gtest/gtest.h>

#include "engine/core/scene/AnimatedSprite.h"
#include "engine/core/scene/SimpleSprite.h"
#include "engine/core/scene/SpriteEntity.h"
#include "platform/system/Clock.h"
#include "tests/engine/sprites/FakePictureSource.h"

namespace quillon::test {
namespace {

// Drives picture and animated sprites by hand through request, delivery and unload, with a fake
// source in place of the resource group. EnsureLoaded sends the request, which the source records;
// the test then hands OnNotify an answer with the sprite's ticket, and the next EnsureLoaded takes
// the picture and builds the quads. The recorded requests and releases show that what was asked
// for is given back once, by ticket. Frame choice is checked by advancing a test clock between
// construction and UpdateFrame.
const ResourceKey kKey(8, 0x1234);

class SimpleSpriteTest : public ::testing::Test {
protected:
    platform::sys::TestClock clock{5000};
    FakePictureSource source;
    // Two pieces of 10 x 20, the first at (5, 7) and the second 10 further right, at (15, 7), with
    // a duration of 100 per piece.
    FrameRecord frame = FakePictureSource::MakeFrame(2, 5, 7, 10, 20, 100);
    // Members are initialised in declaration order, so this must stay below source and frame,
    // which its initialiser uses.
    GroupEntry* entry = source.MakeEntry(kKey, &frame);

    // A sprite that has asked for its picture.
    std::unique_ptr<SimpleSprite> Requested(int32_t acquisitionMode = 0) {
        auto s = std::make_unique<SimpleSprite>(kKey, "Default", acquisitionMode, false, &frame);
        // The first call can only send the request, so it returns false; the ticket to answer with
        // exists from here on.
        EXPECT_FALSE(s->EnsureLoaded());
        return s;
    }
    std::unique_ptr<SimpleSprite> Loaded() {
        auto s = Requested();
        // The answer has to carry the ticket the sprite is waiting for, otherwise it is released
        // and the sprite stays in REQUESTED.
        s->OnNotify(FakePictureSource::Answer(entry, s->GetTicket()), 0);
        EXPECT_TRUE(s->EnsureLoaded());
        return s;
    }
};

TEST_F(SimpleSpriteTest, RequestDeliverAndBuildQuads) {
    for (int32_t mode : {1, 0}) {
        // The sprite of the previous pass gave its picture back when it was destroyed, so both
        // records are emptied before this pass counts them.
        source.requests.clear();
        source.releases.clear();
        auto s = Requested(mode);
        EXPECT_EQ(s->GetLoadState(), SimpleSprite::REQUESTED);
        ASSERT_EQ(source.requests.size(), 1u);
        EXPECT_EQ(source.requests[0].group, "Default");
        EXPECT_EQ(source.requests[0].key, kKey);
        EXPECT_EQ(s->GetTicket(), source.requests[0].ticket);
        // A second ask while waiting makes no second request.
        EXPECT_FALSE(s->EnsureLoaded());
        EXPECT_EQ(source.requests.size(), 1u);

        s->OnNotify(FakePictureSource::Answer(entry, s->GetTicket()), 0);
        // OnNotify alone stops at DELIVERED; it takes the following EnsureLoaded to reach SETTLED
        // and build the quads.
        EXPECT_EQ(s->GetLoadState(), SimpleSprite::DELIVERED);
        EXPECT_TRUE(s->EnsureLoaded());
        EXPECT_EQ(s->GetLoadState(), SimpleSprite::SETTLED);
        EXPECT_TRUE(s->IsLoadSettled());
        EXPECT_EQ(s->GetQuadsState(), SimpleSprite::QUADS_BUILT);
        EXPECT_TRUE(source.releases.empty());
    }
    auto s = Loaded();
    ASSERT_EQ(s->GetQuads().size(), 2u);
    // Piece 1 at (15, 7), 10 x 20: y upward.
    const SpriteQuad& q = s->GetQuads()[1];
    EXPECT_FLOAT_EQ(q.corners[0].x, 15);
    EXPECT_FLOAT_EQ(q.corners[0].y, -7);
    // Corner 3 lies diagonally opposite corner 0: x = 15 + 10 = 25 and y = -(7 + 20) = -27.
    EXPECT_FLOAT_EQ(q.corners[3].x, 25);
    EXPECT_FLOAT_EQ(q.corners[3].y, -27);
    EXPECT_FLOAT_EQ(q.corners[3].u, 0.5f);
    EXPECT_FLOAT_EQ(q.corners[3].v, 0.25f);
    EXPECT_FLOAT_EQ(q.offsetX, 15);
    EXPECT_FLOAT_EQ(q.offsetY, -7);
    EXPECT_EQ(q.source[2], 10);
    EXPECT_EQ(q.source[3], 20);
}

TEST_F(SimpleSpriteTest, StrayAnswersAreGivenBack) {
    auto s = Requested();
    const uint64_t awaited = s->GetTicket();
    // Another ticket: released, still waiting.
    s->OnNotify(FakePictureSource::Answer(entry, awaited + 7), 0);
    ASSERT_EQ(source.releases.size(), 1u);
    EXPECT_EQ(source.releases[0].ticket, awaited + 7);
    EXPECT_EQ(source.releases[0].key, kKey);
    EXPECT_EQ(s->GetLoadState(), SimpleSprite::REQUESTED);

    // Once settled, any answer is given back at once.
    s->OnNotify(FakePictureSource::Answer(entry, awaited), 0);
    EXPECT_TRUE(s->EnsureLoaded());
    s->OnNotify(FakePictureSource::Answer(entry, 555), 0);
    ASSERT_EQ(source.releases.size(), 2u);
    EXPECT_EQ(source.releases[1].ticket, 555u);
    EXPECT_TRUE(s->EnsureLoaded());
}

TEST_F(SimpleSpriteTest, FailuresStayUntilUnloadRearms) {
    struct Case {
        const char* what;
        bool withResource;
        int32_t state;
    };
    for (const Case& c : {Case{"missing picture", true, GroupEntry::MISSING},
                          Case{"failed piece", true, GroupEntry::FAILED}, Case{"no resource", false, 4}}) {
        SCOPED_TRACE(c.what);
        // The sprite of the previous case ended with its second request outstanding and gave it
        // back on destruction, so old entries would spoil the counts below.
        source.releases.clear();
        source.requests.clear();
        auto s = Requested();
        const uint64_t ticket = s->GetTicket();
        // A null resource must end in FAILED just as a MISSING or FAILED entry does, and the
        // ticket is released in all three cases.
        s->OnNotify(FakePictureSource::Answer(c.withResource ? entry : nullptr, ticket, c.state), 0);
        EXPECT_EQ(s->GetLoadState(), SimpleSprite::FAILED);
        ASSERT_EQ(source.releases.size(), 1u);
        EXPECT_EQ(source.releases[0].ticket, ticket);
        // A failed load is not retried by asking again: the request count stays at 1 until Unload
        // puts the sprite back to NOT_REQUESTED.
        EXPECT_FALSE(s->EnsureLoaded());
        EXPECT_EQ(source.requests.size(), 1u);

        s->Unload();
        EXPECT_EQ(s->GetLoadState(), SimpleSprite::NOT_REQUESTED);
        EXPECT_EQ(source.releases.size(), 1u);  // nothing held, nothing given back twice
        EXPECT_FALSE(s->EnsureLoaded());
        ASSERT_EQ(source.requests.size(), 2u);
        EXPECT_EQ(source.requests[1].key, kKey);
    }
}

TEST_F(SimpleSpriteTest, UnknownGroupFails) {
    SimpleSprite s(kKey, "NoSuchGroup", 1, false, &frame);
    // The group lookup fails inside EnsureLoaded itself, so the sprite is FAILED without an answer
    // having been delivered.
    EXPECT_FALSE(s.EnsureLoaded());
    EXPECT_EQ(s.GetLoadState(), SimpleSprite::FAILED);
}

TEST_F(SimpleSpriteTest, UnloadGivesBackAndRequestsAgain) {
    auto s = Loaded();
    const uint64_t ticket = s->GetTicket();
    EXPECT_EQ(ticket, 0u);  // the delivery record is cleared once taken
    // GetTicket is already 0 here, so the ticket that the release must carry is read from the
    // recorded request.
    const uint64_t shown = source.requests.back().ticket;
    s->Unload();
    ASSERT_EQ(source.releases.size(), 1u);
    EXPECT_EQ(source.releases[0].ticket, shown);
    EXPECT_EQ(s->GetQuadsState(), SimpleSprite::NO_QUADS);
    EXPECT_TRUE(s->GetQuads().empty());
    EXPECT_EQ(s->GetLoadState(), SimpleSprite::NOT_REQUESTED);
    EXPECT_FALSE(s->EnsureLoaded());
    EXPECT_EQ(source.requests.back().key, kKey);

    // Unloading while waiting gives back the outstanding request and re-arms it.
    const uint64_t pending = s->GetTicket();
    s->Unload();
    EXPECT_EQ(source.releases.back().ticket, pending);
    EXPECT_EQ(s->GetLoadState(), SimpleSprite::NOT_REQUESTED);
}

TEST_F(SimpleSpriteTest, DestructionGivesBackWhatIsHeld) {
    { auto s = Requested(); }
    // Closing the scope destroyed a sprite that was still waiting; the next one is destroyed while
    // holding its picture. Each gives back one thing, under the ticket of its own request.
    ASSERT_EQ(source.releases.size(), 1u);
    EXPECT_EQ(source.releases[0].ticket, source.requests[0].ticket);
    { auto s = Loaded(); }
    ASSERT_EQ(source.releases.size(), 2u);
    EXPECT_EQ(source.releases[1].ticket, source.requests[1].ticket);
}

TEST_F(SimpleSpriteTest, FramesFollowTheClock) {
    struct Case {
        int pieces;
        int16_t duration;
        uint32_t total;
        uint32_t elapsed;
        int32_t frame;
    };
    // Elapsed time wraps at the total: 450 in a total of 300 is 150, which falls in frame 1.
    // Pieces with duration 0 still animate: four of them share a total of 1000, so 760 falls in
    // the fourth quarter, frame 3.
    for (const Case& c : {Case{3, 100, 300, 150, 1}, Case{3, 100, 300, 299, 2}, Case{3, 100, 300, 450, 1},
                          Case{4, 0, 1000, 760, 3}, Case{1, 100, 100, 50, 0}}) {
        FrameRecord f = FakePictureSource::MakeFrame(c.pieces, 0, 0, 4, 4, c.duration);
        SimpleSprite s(kKey, "Default", 0, false, &f);
        EXPECT_EQ(s.GetFrameCount(), c.pieces);
        EXPECT_EQ(s.GetTotalDuration(), c.total);
        // Time counts from the sprite's construction, so it must be built before the clock
        // advances; the time added by earlier cases then has no effect.
        clock.Advance(c.elapsed);
        s.UpdateFrame();
        EXPECT_EQ(s.GetCurrentFrame(), c.frame) << c.pieces << " pieces at " << c.elapsed;
    }
}

TEST_F(SimpleSpriteTest, BoxFromPiecesAndNoClockStart) {
    FrameRecord f = FakePictureSource::MakeFrame(2, -4, 6, 10, 20, 50);
    SimpleSprite s(kKey, "Default", 0, true, &f);
    // With the fourth argument true the start time is 0, although the clock already stands at
    // 5000.
    EXPECT_EQ(s.GetStartTime(), 0u);
    EXPECT_FALSE(s.GetLocalBox().IsNull());
    // The pieces start at x = -4 and x = 6 and are 10 wide, so the box spans -4 to 16. They cover
    // 6 to 26 downwards, which is -26 to -6 with y upward.
    EXPECT_NEAR(s.GetLocalBox().GetMinimum().x, -4, 1e-3);
    EXPECT_NEAR(s.GetLocalBox().GetMaximum().x, 16, 1e-3);
    EXPECT_NEAR(s.GetLocalBox().GetMinimum().y, -26, 1e-3);
    EXPECT_NEAR(s.GetLocalBox().GetMaximum().y, -6, 1e-3);
    EXPECT_NEAR(s.GetLocalBox2().GetMaximum().y, -6, 1e-3);
    FrameRecord empty;
    SimpleSprite none(kKey, "Default", 0, false, &empty);
    // A frame without pieces leaves the box null rather than a zero-sized box at the origin.
    EXPECT_TRUE(none.GetLocalBox().IsNull());
    EXPECT_NE(s.GetName(), none.GetName());
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // of the generated name.
    EXPECT_EQ(s.GetName().rfind("NoNameSSP", 0), 0u);
}

TEST_F(SimpleSpriteTest, PlayOnceHidesTheEntity) {
    FrameRecord f = FakePictureSource::MakeFrame(3, 0, 0, 4, 4, 100);
    for (int32_t mode : {1, 0}) {
        auto s = std::make_unique<AnimatedSprite>(kKey, "Default", 0, false, &f, mode);
        SpriteEntity entity("anim" + std::to_string(mode), s.get());
        clock.Advance(299);
        s->UpdateFrame();
        EXPECT_EQ(s->GetCurrentFrame(), 2);
        EXPECT_TRUE(entity.IsVisibleFlagSet());
        clock.Advance(101);
        // 400 has now passed of a total of 300. Mode 1 hides the entity and stays on the last
        // frame, 2; mode 0 wraps to 100 and shows frame 1.
        s->UpdateFrame();
        EXPECT_EQ(entity.IsVisibleFlagSet(), mode != 1) << "mode " << mode;
        EXPECT_EQ(s->GetCurrentFrame(), mode == 1 ? 2 : 1);
        // The entity was given a raw pointer to the sprite, and by scope order it would be
        // destroyed first. The reset makes the sprite go first, so that order is exercised as
        // well.
        s.reset();
    }
}

TEST_F(SimpleSpriteTest, AnimatedQuadsSitOnTheFrameAnchor) {
    FrameRecord f = FakePictureSource::MakeFrame(1, 2, 3, 4, 4, 100);
    f.width = 10;
    f.height = 20;
    f.headerShorts[0] = 4;
    f.headerShorts[2] = 6;
    AnimatedSprite s(kKey, "Default", 0, false, &f, 0);
    s.SetQuadOffset(1, 1);
    // This call only creates the ticket that the answer below needs, so its false result is not
    // checked.
    s.EnsureLoaded();
    s.OnNotify(FakePictureSource::Answer(source.MakeEntry(kKey, &f), s.GetTicket()), 0);
    ASSERT_TRUE(s.EnsureLoaded());
    // x = 2 + 10 - 4 + 1, y = 3 + 20 - 6 + 1, y upward.
    const SpriteQuad& q = s.GetQuads()[0];
    EXPECT_NEAR(q.corners[0].x, 9, 1e-3);
    EXPECT_NEAR(q.corners[0].y, -18, 1e-3);
    // The piece is 4 x 4, so the far corner is 9 + 4 = 13 and -18 - 4 = -22.
    EXPECT_NEAR(q.corners[3].x, 13, 1e-3);
    EXPECT_NEAR(q.corners[3].y, -22, 1e-3);
    EXPECT_EQ(q.source[2], 4);
    // An animation keeps its picture when unloaded.
    s.Unload();
    EXPECT_EQ(s.GetQuadsState(), SimpleSprite::QUADS_BUILT);
}

}  // namespace
}  // namespace quillon::test
