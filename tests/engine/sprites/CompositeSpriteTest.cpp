// The composite sprite: compositions (compose -> pending -> current), per-part answers, play
// modes and the cycle flag, the picking box and re-arming after an unload.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "engine/core/resources/ResourceKey.h"
#include "engine/core/scene/CompositeSprite.h"
#include "platform/system/Clock.h"
#include "tests/engine/sprites/FakePictureSource.h"

namespace quillon::test {
namespace {

// Sprites are never handed the picture source: constructing `source` installs it as the
// SpritePictureSource, and its destructor installs null again. The sprites are locals of the test
// bodies, so they are gone before the fixture's source, frames and clock are destroyed.
class CompositeSpriteTest : public ::testing::Test {
protected:
    platform::sys::TestClock clock{1000};
    FakePictureSource source;
    // Each record has its own allocation, so a pointer returned by Frame stays valid when the
    // vector grows.
    std::vector<std::unique_ptr<FrameRecord>> frames;

    // A frame of `count` 8 x 8 pieces at (x, y) on layer `layer`, 100 ms each.
    FrameRecord* Frame(int count, int16_t layer, int16_t x = 0, int16_t y = 0, int16_t duration = 100) {
        // The argument order changes here: Frame takes the layer second, MakeFrame takes it last,
        // after the duration.
        frames.push_back(std::make_unique<FrameRecord>(FakePictureSource::MakeFrame(count, x, y, 8, 8, duration, layer)));
        return frames.back().get();
    }

    // Runs one whole BeginCompose .. EndCompose bracket with uncoloured parts of key kind 8. It
    // requests nothing; a later EnsureLoaded, direct or through LoadAll, does that.
    void Compose(CompositeSprite& s, const std::vector<std::pair<uint64_t, FrameRecord*>>& parts,
                 PlayRecord play = {}, uint8_t mode = 0) {
        s.BeginCompose(mode);
        for (auto& [id, frame] : parts) {
            // AddPart can write another key into its argument, as the coloured part further down
            // shows, so each part gets a fresh local.
            ResourceKey key(8, id);
            s.AddPart(key, frame, 0, 0);
        }
        // Has to come before EndCompose, because a play record set outside the bracket is ignored.
        s.SetPlayRecord(play);
        s.EndCompose();
    }

    // Requests every pending part and answers each with its own entry (a `failIds` id fails).
    void LoadAll(CompositeSprite& s, const std::vector<uint64_t>& failIds = {}) {
        // The request list is shared by all sprites of a test and keeps growing. Starting from
        // this size answers just the requests made by the next EnsureLoaded and leaves older
        // tickets alone.
        const size_t before = source.requests.size();
        s.EnsureLoaded();
        for (size_t i = before; i < source.requests.size(); ++i) {
            const auto& r = source.requests[i];
            // An id that did not go through Parts yields a null frame here, and MakeEntry then
            // builds an entry without pieces.
            FrameRecord* frame = keyFrames[r.key.id];
            const bool fail = std::find(failIds.begin(), failIds.end(), r.key.id) != failIds.end();
            // A failing part still gets an entry whose own state is COMPLETE; the failure is
            // carried by the message state alone.
            GroupEntry* entry = source.MakeEntry(r.key, frame);
            s.OnNotify(FakePictureSource::Answer(entry, r.ticket, fail ? GroupEntry::MISSING : GroupEntry::COMPLETE), 0);
        }
        // The answers only bring the sprite to ANSWERED. This second call turns them into current
        // parts with quads and settles the sprite.
        s.EnsureLoaded();
    }

    std::map<uint64_t, FrameRecord*> keyFrames;  // the frame each part key delivers

    // Registers which frame each id will deliver and returns the list, so that a call can be
    // nested directly in Compose.
    std::vector<std::pair<uint64_t, FrameRecord*>> Parts(std::vector<std::pair<uint64_t, FrameRecord*>> p) {
        for (auto& [id, f] : p) keyFrames[id] = f;
        return p;
    }
};

TEST_F(CompositeSpriteTest, ComposePendingCurrent) {
    CompositeSprite s("Default", 1, 0);
    // The first constructor argument is the group. It starts the generated name, and requests fail
    // if the source does not know it.
    EXPECT_EQ(s.GetName(), "Default_NoNameCSP_" + std::to_string(s.GetNotifyHandle()));
    // A sprite that has composed nothing counts as completed; the first composition clears the
    // flag.
    EXPECT_TRUE(s.IsCycleCompleted());
    Compose(s, Parts({{1, Frame(3, 2, 0, 0)}, {2, Frame(3, 0, 4, 4)}}));
    EXPECT_EQ(s.GetLoadState(), CompositeSprite::NOT_REQUESTED);
    EXPECT_EQ(s.GetPendingParts().size(), 2u);
    EXPECT_EQ(s.GetComposeParts().size(), 2u);  // the compose list stays filled
    EXPECT_TRUE(source.requests.empty());      // no entity: nothing requested yet
    EXPECT_FALSE(s.IsCycleCompleted());
    // Local box: union of the parts (pieces 10 apart, 8 wide; 3 pieces).
    EXPECT_NEAR(s.GetLocalBox().GetMinimum().x, 0, 1e-3);
    // Part 2 reaches furthest right: its third piece starts at 4 + 2 * 10 = 24 and is 8 wide,
    // giving 32.
    EXPECT_NEAR(s.GetLocalBox().GetMaximum().x, 32, 1e-3);
    // Frame y runs downward and box y upward, so part 2, at y 4 and 8 tall, ends at -(4 + 8) =
    // -12.
    EXPECT_NEAR(s.GetLocalBox().GetMinimum().y, -12, 1e-3);

    // The first call only sends the requests, so it returns false until the answers have arrived
    // and been processed.
    EXPECT_FALSE(s.EnsureLoaded());
    ASSERT_EQ(source.requests.size(), 2u);
    EXPECT_EQ(s.GetLoadState(), CompositeSprite::REQUESTED);
    // One answer is not enough.
    s.OnNotify(FakePictureSource::Answer(source.MakeEntry(ResourceKey(8, 1), keyFrames[1]), source.requests[0].ticket), 0);
    EXPECT_EQ(s.GetLoadState(), CompositeSprite::REQUESTED);
    s.OnNotify(FakePictureSource::Answer(source.MakeEntry(ResourceKey(8, 2), keyFrames[2]), source.requests[1].ticket), 0);
    // The last answer changes the state but builds nothing yet. The following EnsureLoaded moves
    // the pending parts to current and returns true because there is something to draw.
    EXPECT_EQ(s.GetLoadState(), CompositeSprite::ANSWERED);
    EXPECT_TRUE(s.EnsureLoaded());
    EXPECT_EQ(s.GetLoadState(), CompositeSprite::SETTLED);
    EXPECT_TRUE(s.GetPendingParts().empty());
    EXPECT_TRUE(s.IsFirstCycle());
    ASSERT_EQ(s.GetCurrentParts().size(), 2u);
    // Sorted by order value: layer 0 (key 2) before layer 2 (key 1).
    EXPECT_EQ(s.GetCurrentParts()[0].key.id, 2u);
    EXPECT_EQ(s.GetCurrentParts()[1].order, 10);
    EXPECT_EQ(s.GetFrameCount(), 3);
    // Three pieces at the frame header's 100 ms each, since the default play record sets no
    // duration of its own.
    EXPECT_EQ(s.GetTotalDuration(), 300u);
    const SpriteQuad& q = s.GetCurrentParts()[0].quads[1];
    // Quad 1 is the second piece of key 2: x is 4 + 10 = 14, and the downward y of 4 becomes -4.
    EXPECT_FLOAT_EQ(q.offsetX, 14);
    EXPECT_FLOAT_EQ(q.offsetY, -4);

    // A new composition loads while the old one stays on screen.
    Compose(s, Parts({{3, Frame(2, 0)}}));
    s.EnsureLoaded();
    EXPECT_EQ(s.GetLoadState(), CompositeSprite::REQUESTED);
    EXPECT_EQ(s.GetQuadsState(), CompositeSprite::QUADS_BUILT);
    EXPECT_EQ(s.GetCurrentParts().size(), 2u);
    const size_t releasedBefore = source.releases.size();
    // Index 2 is the third request of the test; the first two belong to the old composition and
    // stay in the list.
    s.OnNotify(FakePictureSource::Answer(source.MakeEntry(ResourceKey(8, 3), keyFrames[3]), source.requests[2].ticket), 0);
    EXPECT_TRUE(s.EnsureLoaded());
    ASSERT_EQ(s.GetCurrentParts().size(), 1u);
    EXPECT_EQ(s.GetCurrentParts()[0].key.id, 3u);
    // The two pictures of the old composition were given back.
    EXPECT_EQ(source.releases.size(), releasedBefore + 2);
}

TEST_F(CompositeSpriteTest, LayersOrderPartsAndSubPartsFollowTheirMain) {
    CompositeSprite s("Default", 0, 0);
    Compose(s, Parts({{1, Frame(1, 2)}, {2, Frame(1, 0)}, {3, Frame(1, 1)}}));
    LoadAll(s);
    std::vector<int32_t> orders;
    for (const CompositePart& p : s.GetCurrentParts()) orders.push_back(p.order);
    // The order value is five times the layer, so layers given as 2, 0, 1 come out sorted as 0, 5,
    // 10.
    EXPECT_EQ(orders, (std::vector<int32_t>{0, 5, 10}));

    // A coloured part adds the sub-parts its clip names, keyed by kind 32 with the main key's
    // direction and frame.
    ClipRecord clip;
    clip.extra[0] = 77;
    clip.extra[1] = 0;
    clip.extra[2] = 99;  // after the first 0: ignored
    FrameRecord* main = Frame(1, 1);
    main->clip = &clip;
    ResourceKey key = ResourceKey::MakeKind8Part(3, 4, 5, 6, 7);
    ResourceKey subKey = ResourceKey::MakeKind32(77, 6, 7);
    // The caller supplies no frame for the sub-part. AddPart gets it from the source's
    // FindPicture, which looks in this map by key id.
    source.pictures[subKey.id] = Frame(1, 3);
    CompositeSprite c("Default", 0, 0);
    c.BeginCompose(0);
    c.AddPart(key, main, 0xFF00FF00u, 0);
    c.EndCompose();
    EXPECT_EQ(key, subKey);  // the caller's key receives the sub-part's key
    ASSERT_EQ(c.GetPendingParts().size(), 2u);
    // The main part keeps its normal order, layer 1 * 5 = 5.
    EXPECT_EQ(c.GetPendingParts()[0].order, 5);
    // The colour passed to AddPart ends up on the sub-part, while the main part holds 0.
    EXPECT_EQ(c.GetPendingParts()[0].colour, 0u);
    // The sub-part lies 3 above its main instead of at the 15 that layer 3 gives a main part. It
    // therefore sorts after its own main but before any main part on layer 2, whose order is 10.
    EXPECT_EQ(c.GetPendingParts()[1].order, 8);
    EXPECT_EQ(c.GetPendingParts()[1].colour, 0xFF00FF00u);

    // Outside BeginCompose .. EndCompose parts and play records are ignored; a part without a
    // frame record is not added.
    ResourceKey k(8, 9);
    c.AddPart(k, Frame(1, 0), 0, 0);
    // The compose list survives EndCompose, so an unchanged count of 2 shows that the late part
    // was ignored.
    EXPECT_EQ(c.GetComposeParts().size(), 2u);
    c.BeginCompose(0);
    c.AddPart(k, nullptr, 0, 0);
    // Empty for two reasons: BeginCompose dropped the two earlier parts, and the null frame added
    // none.
    EXPECT_TRUE(c.GetComposeParts().empty());
}

TEST_F(CompositeSpriteTest, FailedPartsAreSkipped) {
    CompositeSprite s("Default", 0, 0);
    Compose(s, Parts({{1, Frame(2, 0)}, {2, Frame(2, 1)}}));
    LoadAll(s, {2});
    EXPECT_EQ(s.GetQuadsState(), CompositeSprite::QUADS_BUILT);
    // The failed part keeps its place in the list as answered but not valid, and without quads.
    // Code walking the current parts must therefore expect entries that have nothing to draw.
    ASSERT_EQ(s.GetCurrentParts().size(), 2u);
    EXPECT_TRUE(s.GetCurrentParts()[1].answered);
    EXPECT_FALSE(s.GetCurrentParts()[1].valid);
    EXPECT_TRUE(s.GetCurrentParts()[1].quads.empty());
    EXPECT_EQ(s.GetCurrentParts()[0].quads.size(), 2u);

    // Nothing drawable: no quads, settled.
    CompositeSprite none("Default", 0, 0);
    Compose(none, Parts({{3, Frame(2, 0)}}));
    LoadAll(none, {3});
    EXPECT_EQ(none.GetQuadsState(), CompositeSprite::NO_QUADS);
    EXPECT_EQ(none.GetLoadState(), CompositeSprite::SETTLED);
    // Unlike the mixed case above, a composition in which no part is valid leaves no current parts
    // at all.
    EXPECT_TRUE(none.GetCurrentParts().empty());

    // An unknown group fails the request until the next composition.
    CompositeSprite lost("Nowhere", 0, 0);
    Compose(lost, Parts({{4, Frame(1, 0)}}));
    // The source refuses the request because "Nowhere" is not among its known groups, so no answer
    // will ever arrive to move the state on.
    EXPECT_FALSE(lost.EnsureLoaded());
    EXPECT_EQ(lost.GetLoadState(), CompositeSprite::FAILED);
}

TEST_F(CompositeSpriteTest, EmptyCompositionShowsNothing) {
    CompositeSprite s("Default", 0, 0);
    Compose(s, {});
    EXPECT_TRUE(s.GetLocalBox().IsNull());
    // Both boxes are null, not zero-sized. Bounds mode 0 widens the picking box of a composition
    // with parts, but does not invent one for an empty composition.
    EXPECT_TRUE(s.GetLocalBox2().IsNull());
    EXPECT_FALSE(s.EnsureLoaded());
    // With no part to wait for, the first call goes straight to ANSWERED. The second settles, and
    // both return false since there are no quads.
    EXPECT_EQ(s.GetLoadState(), CompositeSprite::ANSWERED);
    EXPECT_FALSE(s.EnsureLoaded());
    EXPECT_EQ(s.GetQuadsState(), CompositeSprite::NO_QUADS);
    EXPECT_EQ(s.GetLoadState(), CompositeSprite::SETTLED);
    EXPECT_TRUE(source.requests.empty());
}

TEST_F(CompositeSpriteTest, StrayAnswersAreGivenBack) {
    CompositeSprite s("Default", 0, 0);
    GroupEntry* stray = source.MakeEntry(ResourceKey(8, 50), nullptr);
    s.OnNotify(FakePictureSource::Answer(stray, 4242), 0);  // nothing awaited
    ASSERT_EQ(source.releases.size(), 1u);
    EXPECT_EQ(source.releases[0].ticket, 4242u);
    Compose(s, Parts({{1, Frame(1, 0)}}));
    s.EnsureLoaded();
    // The sprite now awaits key 1 under a ticket counted up from 100, so 4343 matches no part
    // although the sprite is waiting.
    s.OnNotify(FakePictureSource::Answer(stray, 4343), 0);  // no part has that ticket
    ASSERT_EQ(source.releases.size(), 2u);
    // The release names the stray entry's own key, not that of the part being awaited.
    EXPECT_EQ(source.releases[1].key, ResourceKey(8, 50));
    // A stray answer must not count towards the outstanding parts, or the sprite would finish
    // without its picture.
    EXPECT_EQ(s.GetLoadState(), CompositeSprite::REQUESTED);
}

TEST_F(CompositeSpriteTest, PlayModesAndCycleFlag) {
    struct Case {
        int32_t mode;
        int pieces;
        uint32_t at;  // ms after the start
        int32_t frame;
        bool completed;
    };
    // Four pieces of 100 ms make a 400 ms cycle. Mode 0 loops: 450 wraps to 50, which is frame 0,
    // and a single piece never completes. Mode 1 stays on the last frame, mode 2 hides the sprite
    // from 400 on (399 is still frame 3), and mode 3 shows the last frame and completes at once.
    for (const Case& c : {Case{0, 4, 150, 1, false}, Case{0, 4, 450, 0, true}, Case{0, 1, 5000, 0, false},
                          Case{1, 4, 250, 2, false}, Case{1, 4, 400, 3, true}, Case{2, 4, 399, 3, false},
                          Case{2, 4, 400, CompositeSprite::kHiddenFrame, true}, Case{3, 4, 0, 3, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.at);
        CompositeSprite s("Default", 0, 0);
        PlayRecord play;
        play.playMode = c.mode;
        Compose(s, Parts({{1, Frame(c.pieces, 0)}}), play);
        LoadAll(s);
        EXPECT_EQ(s.GetPlayMode(), c.mode);
        // Holds for mode 3 as well: the flag is raised by UpdateFrame, not by loading.
        EXPECT_FALSE(s.IsCycleCompleted());
        // The clock has not moved since the composition, so this advance is exactly the time since
        // the start.
        clock.Advance(c.at);
        s.UpdateFrame();
        EXPECT_EQ(s.GetCurrentFrame(), c.frame);
        EXPECT_EQ(s.IsCycleCompleted(), c.completed);
        // Reported once per composition.
        if (c.completed) {
            s.ClearCycleCompleted();
            // In the looping case this goes from 450 to 1450 ms, past the cycle ends at 800 and
            // 1200, and the cleared flag must still stay down.
            clock.Advance(1000);
            s.UpdateFrame();
            EXPECT_FALSE(s.IsCycleCompleted());
        }
    }
}

TEST_F(CompositeSpriteTest, PlayRecordDefaultsAndKeepTime) {
    CompositeSprite s("Default", 0, 0);
    Compose(s, Parts({{1, Frame(5, 0, 0, 0, 0)}}));
    LoadAll(s);
    EXPECT_EQ(s.GetFrameCount(), 5);
    // Five pieces with a header duration of 0 would give an empty cycle, so the total falls back
    // to 1000.
    EXPECT_EQ(s.GetTotalDuration(), 1000u);
    const uint32_t start = s.GetStartTime();

    PlayRecord fixed;
    fixed.frameCount = 2;
    fixed.totalDuration = 0;
    fixed.keepTime = 1;
    clock.Advance(250);
    Compose(s, Parts({{2, Frame(5, 0)}}), fixed);
    LoadAll(s);
    // The record's count of 2 wins over the five pieces of the frame.
    EXPECT_EQ(s.GetFrameCount(), 2);
    // An explicit duration of 0 also gives 1000, not 2 * 100 from the header, so the fallback
    // covers the whole cycle and not one piece.
    EXPECT_EQ(s.GetTotalDuration(), 1000u);
    EXPECT_EQ(s.GetStartTime(), start);  // the animation clock carries on
    fixed.keepTime = 0;
    Compose(s, Parts({{3, Frame(5, 0)}}), fixed);
    LoadAll(s);
    // The clock last moved by the 250 ms above, so a composition without keepTime starts at
    // exactly that later time.
    EXPECT_EQ(s.GetStartTime(), start + 250);
}

TEST_F(CompositeSpriteTest, PickingBox) {
    // Bounds mode -1, or compose mode 1 even with bounds mode 0, gives the tight box of the parts.
    // Bounds mode 2 replaces only the x span with -16..16, and bounds mode 0 widens both axes.
    struct Case {
        int32_t boundsMode;
        uint8_t composeMode;
        float minX, maxX, minY, maxY;
    };
    // Parts span x 0..18 and y -8..0 (two 8 x 8 pieces 10 apart).
    for (const Case& c : {Case{0, 0, -16, 16, -18, 80}, Case{0, 1, 0, 18, -8, 0}, Case{2, 0, -16, 16, -8, 0},
                          Case{-1, 0, 0, 18, -8, 0}}) {
        SCOPED_TRACE(testing::Message() << "bounds " << c.boundsMode << " compose " << int(c.composeMode));
        CompositeSprite s("Default", 0, c.boundsMode);
        Compose(s, Parts({{1, Frame(2, 0)}}), {}, c.composeMode);
        // The box is ready as soon as EndCompose returns; nothing has been requested or loaded
        // here.
        const BoundingBox& b = s.GetLocalBox2();
        ASSERT_FALSE(b.IsNull());
        EXPECT_NEAR(b.GetMinimum().x, c.minX, 1e-3);
        EXPECT_NEAR(b.GetMaximum().x, c.maxX, 1e-3);
        EXPECT_NEAR(b.GetMinimum().y, c.minY, 1e-3);
        EXPECT_NEAR(b.GetMaximum().y, c.maxY, 1e-3);
    }
    // An explicit rectangle (y downward) wins over later compositions.
    CompositeSprite s("Default", 0, 0);
    // Left -10, top -40, right 10, bottom 5. Flipping y turns the top into maximum 40 and the
    // bottom into minimum -5.
    s.SetBoundsFromRect(-10, -40, 10, 5, 1);
    Compose(s, Parts({{1, Frame(2, 0)}}));
    EXPECT_NEAR(s.GetLocalBox2().GetMinimum().y, -5, 1e-3);
    EXPECT_NEAR(s.GetLocalBox2().GetMaximum().y, 40, 1e-3);
    // Without the explicit rectangle, this composition would give a maximum x of 16 and a maximum
    // y of 80.
    EXPECT_NEAR(s.GetLocalBox2().GetMaximum().x, 10, 1e-3);
}

TEST_F(CompositeSpriteTest, UnloadRearmsTheComposition) {
    CompositeSprite s("Default", 0, 0);
    Compose(s, Parts({{1, Frame(2, 0)}, {2, Frame(2, 1)}}));
    LoadAll(s);
    // Cleared so that the count below covers the releases made by Unload alone.
    source.releases.clear();
    s.Unload();
    EXPECT_EQ(source.releases.size(), 2u);
    EXPECT_EQ(s.GetQuadsState(), CompositeSprite::NO_QUADS);
    EXPECT_TRUE(s.GetCurrentParts().empty());
    EXPECT_EQ(s.GetLoadState(), CompositeSprite::NOT_REQUESTED);
    const size_t before = source.requests.size();
    // No Compose comes before this call: the sprite has kept its composition and requests both
    // parts again.
    LoadAll(s);
    ASSERT_EQ(source.requests.size(), before + 2);
    EXPECT_EQ(s.GetQuadsState(), CompositeSprite::QUADS_BUILT);

    // Unloading while parts are outstanding keeps the pending composition for a new request.
    Compose(s, Parts({{3, Frame(1, 0)}}));
    s.EnsureLoaded();
    s.Unload();
    EXPECT_EQ(s.GetLoadState(), CompositeSprite::NOT_REQUESTED);
    ASSERT_EQ(s.GetPendingParts().size(), 1u);
    EXPECT_FALSE(s.GetPendingParts()[0].answered);
    // With the ticket back at 0, an answer to the abandoned request matches no part and cannot be
    // taken for the new one.
    EXPECT_EQ(s.GetPendingParts()[0].ticket, 0u);
}

TEST_F(CompositeSpriteTest, AttachOnceAndForgetOnDestruction) {
    CompositeSprite owner("Default", 0, 0);
    // Held by unique_ptr so that the attached sprite can be destroyed before its owner.
    auto effect = std::make_unique<CompositeSprite>("Default", 0, -1);
    owner.AttachSprite(CompositeSprite::kOverList, effect.get(), 3);
    owner.AttachSprite(CompositeSprite::kOverList, effect.get(), 3);
    owner.AttachSprite(7, effect.get(), 3);
    // Neither the repeated attach nor the one to list 7 adds a second entry.
    EXPECT_EQ(owner.GetOverList().size(), 1u);
    EXPECT_EQ(effect->GetOwner(), &owner);
    EXPECT_EQ(effect->GetAttachParameter(), 3);
    effect.reset();
    // The owner was given a plain pointer, so the destroyed sprite has to leave the list or the
    // owner would keep a dangling one.
    EXPECT_TRUE(owner.GetOverList().empty());
}

}  // namespace
}  // namespace quillon::test
