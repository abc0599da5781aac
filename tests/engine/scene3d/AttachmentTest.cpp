// Attachments: definition records, handles, group keys, binding to characters and putting
// them on a built figure; the shadow sprite's quad.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/resources/ResourceGroup.h"
#include "engine/scene3d/AttachmentManager.h"
#include "engine/scene3d/CharSprite3D.h"
#include "engine/scene3d/HardwareBuffer.h"
#include "engine/scene3d/ShadowSprite.h"
#include "tests/engine/scene3d/FigureFixture.h"

namespace quillon {
namespace {

// A definition record writer: groups of keys and effect records.
struct Record {
    // The record starts with a 20-byte header of zeros, in which Group later fills in bytes 4 to
    // 7.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(20, 0);
    uint32_t groups = 0;
    void U8(uint8_t v) { bytes.push_back(v); }
    // Low byte first: 0x01040300 is written as 00 03 04 01.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The bits are copied, not converted, so 1.0f goes out as 0x3F800000.
    void F(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    struct Effect {
        uint32_t particleTemplate = 0;
        uint8_t followsBone = 0, mode = 0;
        std::vector<std::pair<uint32_t, uint32_t>> bones;
    };
    // Appends one group: kind, target, a counted list of 8-byte keys, the effect count, six filler
    // bytes, then the effects. An effect takes 64 bytes plus 8 for each bone pair, so a group with
    // one key and one effect without bones is 2 + 4 + 8 + 4 + 6 + 64 = 88 bytes.
    void Group(uint8_t kind, uint8_t target, const std::vector<std::pair<uint32_t, uint32_t>>& keys,
               const std::vector<Effect>& effects) {
        ++groups;
        // The header count is rewritten on each call, so the record is complete after any number
        // of groups and needs no closing step.
        std::memcpy(&bytes[4], &groups, 4);
        U8(kind);
        U8(target);
        U32(static_cast<uint32_t>(keys.size()));
        for (auto [id, e] : keys) U32(id), U32(e);
        U32(static_cast<uint32_t>(effects.size()));
        for (int i = 0; i < 6; ++i) U8(0);
        for (const Effect& fx : effects) {
            U32(7);                                   // template id
            F(1), F(0), F(0), F(0);                   // rotation
            F(0.5f), F(1.0f), F(0);                   // position
            F(1), F(1), F(1);                         // scale
            U32(fx.particleTemplate);
            U8(fx.followsBone);
            U32(static_cast<uint32_t>(fx.bones.size()));
            U8(fx.mode);
            for (int i = 0; i < 10; ++i) U8(0);
            // The pairs come after the effect's fixed part, although their count stands before the
            // mode byte. A reader has to keep the count until it has passed the mode and the
            // filler.
            for (auto [action, bone] : fx.bones) U32(action), U32(bone);
        }
    }
};

TEST(AttachmentRecords, KeyValuesHandlesAndGroups) {
    // The kind goes in the top byte. Where target and e count, they fill the next two bytes: 1, 4,
    // 3 gives 0x01040300. Kind 1 with target 1 or 3 drops both, and e is cut to its low byte, so
    // 0x1FF becomes FF in the last case.
    struct {
        uint8_t kind, target;
        uint32_t e, value;
    } keys[] = {{1, 1, 9, 1u << 24}, {1, 3, 2, 1u << 24}, {1, 4, 3, 0x01040300u}, {2, 3, 2, 0x02030200u},
                {2, 0, 0x1FF, 0x0200FF00u}};
    for (auto k : keys) EXPECT_EQ(AttachmentManager::KeyValue(k.kind, k.target, k.e), k.value);

    AttachmentManager manager;
    Record r;
    r.Group(1, 1, {{60, 5}}, {{0, 0, 0, {}}});
    r.Group(2, 3, {{0, 2}, {7, 2}}, {{0, 1, 5, {{9, 1}, {3, 0}}}});
    r.Group(9, 1, {{60, 2}}, {{}});  // neither body nor part: no keys, deleted
    const int32_t h = manager.CreateAttachment(r.bytes.data(), static_cast<uint32_t>(r.bytes.size()), 60, 7, false);
    // Handles start at 2, which leaves 0 free to mean failure.
    EXPECT_EQ(h, 2);
    const Attachment* a = manager.Find(h);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->partId, 7);
    EXPECT_EQ(a->figureId, 60);
    EXPECT_EQ(a->groups.size(), 2u);
    ASSERT_EQ(a->bodyGroups.count({60, 1u << 24}), 1u);
    ASSERT_EQ(a->partGroups.size(), 1u) << "a part key with id 0 is skipped";
    // The pair is the part id and the key value: kind 2, target 3 and e 2 give 0x02030200.
    const AttachmentGroup* part = a->partGroups.at({7, 0x02030200u});
    ASSERT_EQ(part->effects.size(), 1u);
    const AttachmentEffect& fx = *part->effects[0];
    EXPECT_EQ(fx.followsBone, 1);
    EXPECT_EQ(fx.mode, 5);
    EXPECT_EQ(fx.boneByAction.at(9), 1u);
    EXPECT_EQ(fx.position[1], 1.0f);
    EXPECT_EQ(a->bodyGroups.at({60, 1u << 24})->effects[0]->mode, 1) << "mode 0 reads as 1";

    // The last argument decides where the 7 goes: with true it is stored as mountPartId, with
    // false as partId.
    EXPECT_EQ(manager.CreateAttachment(r.bytes.data(), static_cast<uint32_t>(r.bytes.size()), 60, 7, true), 3);
    EXPECT_EQ(manager.Find(3)->mountPartId, 7);
    // A record that ends inside a group makes nothing and takes no handle.
    EXPECT_EQ(manager.CreateAttachment(r.bytes.data(), static_cast<uint32_t>(r.bytes.size()) - 3, 60, 7, false), 0);
    EXPECT_EQ(manager.CreateAttachment(nullptr, 0, 60, 7, false), 0);
    // The refused record was cut in the closing filler of its last group, whose kind 9 is dropped
    // anyway, so skipped groups must be complete too. Neither failure used up a number, hence 4
    // follows 3.
    EXPECT_EQ(manager.CreateAttachment(r.bytes.data(), static_cast<uint32_t>(r.bytes.size()), 60, 7, false), 4);
    manager.DestroyAttachment(3);
    // An unknown handle is ignored, so of 2, 3 and 4 only 3 is gone and two remain.
    manager.DestroyAttachment(99);
    EXPECT_EQ(manager.Count(), 2u);
}

// Members are built in the order declared: the rig is up before Instance() is asked and before the
// characters exist, and it is destroyed after them. Keep it first.
struct Attachments : ::testing::Test {
    test::FigureRig rig;
    AttachmentManager& manager = *AttachmentManager::Instance();
    CharSprite3D first{"player", nullptr, 0}, second{"player", nullptr, 0};

    void SetUp() override {
        ASSERT_TRUE(first.Initialise());
        ASSERT_TRUE(second.Initialise());
    }
    // Composes look 60 and takes it through the load: the first EnsureLoaded sends the requests,
    // Dispatch delivers the answers, and the second EnsureLoaded builds the figure. Without the
    // dispatch in between the last check would fail.
    void Build(CharSprite3D& c, int32_t action) {
        c.BeginCompose(0);
        c.AddPart(60, 0, 3, 1, 0);
        c.Assemble(action, 1);
        c.EnsureLoaded();
        rig.queue.Dispatch();
        ASSERT_TRUE(c.EnsureLoaded());
    }
    // The figure id is fixed at 60 to match the body that Build composes. A part id other than 0
    // makes the attachment look for that part's slot instead of the body.
    int32_t Make(const Record& r, int32_t partId = 0) {
        return manager.CreateAttachment(r.bytes.data(), static_cast<uint32_t>(r.bytes.size()), 60, partId, false);
    }
};

TEST_F(Attachments, BodyGroupGoesOnTheBuiltFigure) {
    Record r;
    // The first effect needs no bone. The second follows one and names bone 1 for action 3 only,
    // so it can be active only while the figure plays action 3.
    r.Group(1, 1, {{60, 0}}, {{0, 0, 0, {}}, {0, 1, 0, {{3, 1}}}});
    const int32_t h = Make(r);
    Build(first, 9);
    ASSERT_TRUE(first.BindAttachment(h, true));
    Attachment& a = *manager.Find(h);
    EXPECT_EQ(a.attached, 1);
    EXPECT_EQ(a.owner, &first);
    EXPECT_EQ(a.targetKind, 1);
    EXPECT_EQ(a.bindingAction, 9);
    EXPECT_EQ(a.activeGroup->effects[0]->active, 1);
    EXPECT_EQ(a.activeGroup->effects[1]->active, 0) << "follows a bone only named for action 3";

    // Another character cannot take it, and says so.
    Build(second, 9);
    EXPECT_FALSE(second.BindAttachment(h, true));
    EXPECT_TRUE(second.Attachments().empty());
    EXPECT_EQ(a.owner, &first);
    EXPECT_FALSE(first.BindAttachment(999, true));

    // Rebuilt for action 3: taken off and put back on, now with the bone.
    first.BeginCompose(0);
    first.AddPart(60, 0, 3, 1, 0);
    first.Assemble(3, 1);
    first.EnsureLoaded();
    rig.queue.Dispatch();
    ASSERT_TRUE(first.EnsureLoaded());
    EXPECT_EQ(a.attached, 1);
    EXPECT_EQ(a.bindingAction, 3);
    EXPECT_EQ(a.activeGroup->effects[1]->active, 1);
    // The effect now hangs on bone 1, the bone its record pairs with action 3.
    EXPECT_EQ(first.MainSlot()->entity.GetAttachments().count(1), 1u);

    // The reference a is read after this call, so unbinding must clear the link and leave the
    // attachment itself with the manager.
    first.UnbindAttachment(h);
    EXPECT_EQ(a.attached, 0);
    EXPECT_EQ(a.owner, nullptr);
    EXPECT_TRUE(first.Attachments().empty());
}

TEST_F(Attachments, GroupsOfOtherKindsNeverAttachAndReleasedOnesLeaveTheOwnerAlone) {
    Record odd;
    // Kind 7 yields no keys, yet the record is well formed, so it still gets a handle that can be
    // bound.
    odd.Group(7, 1, {{60, 0}}, {{}});
    const int32_t none = Make(odd);
    Build(first, 9);
    EXPECT_TRUE(first.BindAttachment(none, true));
    EXPECT_EQ(manager.Find(none)->attached, 0);
    EXPECT_EQ(first.Attachments().size(), 1u) << "bound, not attached";

    // Destroying through the manager unbinds from the owner...
    manager.DestroyAttachment(none);
    EXPECT_TRUE(first.Attachments().empty());
    // ...unless the owner marked it released first.
    Record r;
    r.Group(1, 1, {{60, 0}}, {{}});
    const int32_t h = Make(r);
    ASSERT_TRUE(first.BindAttachment(h, true));
    // The flag makes DestroyAttachment skip the unbind, so the character's list keeps its one
    // entry.
    manager.Find(h)->released = 1;
    manager.DestroyAttachment(h);
    EXPECT_EQ(first.Attachments().size(), 1u);

    // Part attachments go with DestroyOwnedAttachments.
    const int32_t p = Make(r, 7);
    ASSERT_TRUE(first.BindAttachment(p, true));
    EXPECT_EQ(manager.Find(p)->attached, 0) << "no attached slot for part 7";
    first.DestroyOwnedAttachments();
    EXPECT_EQ(manager.Find(p), nullptr);
}

TEST(ShadowSpriteQuad, BuildOnDeliveryAndDraw) {
    test::FigureRig rig;
    ShadowSprite shadow;
    // rfind with position 0 tests only the start of the name; whatever follows the prefix is left
    // open.
    EXPECT_EQ(shadow.GetName().rfind("shadowSprite", 0), 0u);
    EXPECT_FALSE(shadow.LoadPicture(11)) << "no goods group: ticket 0";
    // The key is set although the load failed. Picture 11 starts at bit 16 and the 6 at bit 48,
    // which gives 0x00060000000B0000.
    EXPECT_EQ(shadow.GetPictureKey(), ResourceKey(64, ((uint64_t{6} << 32) | 11) << 16));

    // A delivery without pieces builds nothing; one with a texture builds the quad once.
    GroupEntry entry;
    FrameRecord frame;
    frame.width = 64;
    frame.height = 33;
    // The entry points at the local frame, so the width changed further down is what the last
    // delivery sees.
    entry.frame = &frame;
    NotificationMessage message;
    message.state = GroupEntry::COMPLETE;
    message.resource = &entry;
    shadow.OnNotify(message, 0);
    EXPECT_FALSE(shadow.IsBuilt());
    platform::gfx::RefPtr<platform::gfx::ITexture> texture;
    ASSERT_EQ(rig.device->CreateTexture(4, 4, 1, 0, platform::gfx::Format::A8R8G8B8, platform::gfx::Pool::Managed,
                                        texture.put()),
              platform::gfx::kOk);
    entry.pieces.resize(1);
    entry.pieces[0].texture = texture.get();
    message.state = GroupEntry::LOADING;
    shadow.OnNotify(message, 0);
    EXPECT_FALSE(shadow.IsBuilt()) << "only complete deliveries count";
    message.state = GroupEntry::COMPLETE;
    shadow.OnNotify(message, 0);
    ASSERT_TRUE(shadow.IsBuilt());
    float v[20];
    ASSERT_TRUE(shadow.GetVertexBuffer()->ReadData(0, sizeof v, v));
    // Four corners of x, y, z, u, v, centred on the origin. Width 64 gives 32 to each side; height
    // 33 is halved as an integer to 16. The v coordinate runs down while y runs up, so the top
    // corners have v 0.
    const float want[20] = {-32, 16, 0, 0, 0, 32, 16, 0, 1, 0, 32, -16, 0, 1, 1, -32, -16, 0, 0, 1};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(v[i], want[i]) << i;
    uint16_t idx[6];
    ASSERT_TRUE(shadow.GetIndexBuffer()->ReadData(0, sizeof idx, idx));
    // Two triangles, 0 1 2 and 3 0 2, share the diagonal from corner 0 to corner 2.
    const uint16_t wantIdx[6] = {0, 1, 2, 3, 0, 2};
    EXPECT_EQ(std::memcmp(idx, wantIdx, sizeof idx), 0);
    EXPECT_EQ(shadow.GetRenderOperation().indexCount, 6u);
    EXPECT_TRUE(shadow.GetRenderOperation().useIndexes);
    // A rebuild would move the left edge to -64, so finding -32 again proves that the first quad
    // was kept.
    frame.width = 128;
    shadow.OnNotify(message, 0);
    ASSERT_TRUE(shadow.GetVertexBuffer()->ReadData(0, sizeof v, v));
    EXPECT_EQ(v[0], -32.0f) << "built once";
}

}  // namespace
}  // namespace quillon
