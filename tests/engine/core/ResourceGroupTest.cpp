/*
 * Checks how resource groups load pack pictures, share them between requesters and send out
 * notices. Engine writes a small pack to a temporary folder, creates a device and registers the
 * pack's two files; a test then asks a group for an icon on behalf of a Requester. The entry is
 * loaded and can be found by key once the request returns, while the notice waits in the queue
 * until Dispatch hands it to OnNotify. The ticket returned by the request later gives up that
 * claim. Engine must be declared before its Requesters, since they unregister from its queue when
 * destroyed.
 */
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/resources/NotificationQueue.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "platform/gfx/Device.h"
#include "tests/engine/core/Fixtures.h"

using namespace quillon;
using namespace quillon::test;
namespace gfx = platform::gfx;

namespace {
// Icons 1, 2 and 4 can load. Icon 3 pairs a good PNG with a bytes piece, so that one bad piece
// fails the whole icon. Icon 9 is left out on purpose: the tests use it as the missing one.
const char* kData = R"(
pack icons kind=64
  block ref=icon:4:1
    clip
      frame
        piece image=png:2x2:FF112233:80445566
        piece image=jpegmask:4x4:FFFFFFFF:64
  block ref=icon:4:2
    clip
      frame
        piece image=raw:4x4:FF00FF00
  block ref=icon:4:3
    clip
      frame
        piece image=png:2x2:FF000000
        piece image=bytes:99:00
  block ref=icon:4:4
    clip
      frame
        piece image=bmp:3x1:FF0A0B0C
  block ref=icon:4:5
    clip
      frame
        piece image=png:5000x1:FF0A0B0C
)";

class Requester : public NotificationHandler {
public:
    // Members are built in declaration order, so the vectors already exist when the queue first
    // learns of this object.
    explicit Requester(NotificationQueue& q) : q_(q), handle_(q.RegisterHandler(this)) {}
    ~Requester() { q_.UnregisterHandler(handle_); }
    // The three vectors grow together: index i in each of them belongs to the same notice.
    void OnNotify(const NotificationMessage& m, uint32_t extra) override {
        states.push_back(m.state);
        extras.push_back(extra);
        resources.push_back(m.resource);
    }
    int32_t GetNotifyHandle() const override { return handle_; }
    std::vector<int32_t> states;
    std::vector<uint32_t> extras;
    std::vector<void*> resources;

private:
    // Held by reference and used again in the destructor, so the queue must outlive the requester.
    NotificationQueue& q_;
    int32_t handle_;
};

struct Engine {
    TempDir dir;
    gfx::RefPtr<gfx::IDevice> device;
    NotificationQueue queue;
    SourceFileManager sources;
    std::unique_ptr<ResourceGroupManager> groups;
    Engine() {
        gfx::PresentParameters pp;
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 64;
        EXPECT_EQ(gfx::CreateDevice(0, 0, &pp, device.put()), gfx::kOk);
        // Takes the raw device pointer, so the device has to be created first.
        groups = std::make_unique<ResourceGroupManager>(device.get(), false);
        // The pack's name in the description, icons, gives the names of the two files added below,
        // which must exist on disk by then.
        WriteData(dir.Path(), kData);
        sources.AddSource(dir.File("icons.pdp").c_str(), 0, 0, 0, 0);
        sources.AddSource(dir.File("icons.vnp").c_str(), 0, 0, 0, 0);
    }
    // Drops the groups while the device, queue and sources are still alive, whatever order the
    // members are declared in.
    ~Engine() { groups.reset(); }
    static ResourceKey Icon(uint32_t n) {
        PictureRef r = IconRef(4, n);
        return ResourceKey::FromPictureRef(&r);
    }
};

// Reads one 32-bit texel of level 0. The pitch is in bytes and may exceed the width, so it is
// divided by 4 to step rows: with a pitch of 16, texel (3, 3) is at index 3 * 4 + 3 = 15.
uint32_t Texel(gfx::ITexture* t, uint32_t x, uint32_t y) {
    gfx::LockedRect lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, gfx::LockFlags::ReadOnly), gfx::kOk);
    uint32_t v = static_cast<const uint32_t*>(lr.bits)[y * (lr.pitch / 4) + x];
    t->UnlockRect(0);
    return v;
}
}  // namespace

TEST(ResourceGroupTest, ManagerKeepsGroupsByNameAndPriority) {
    ResourceGroupManager m;
    EXPECT_NE(m.FindGroup("Default"), nullptr);
    ResourceGroup* player = m.CreateGroup("player", 700, 7000);
    m.CreateGroup("map", 1000);
    m.CreateGroup("icon", 500, 5000);
    // Creating a name twice returns the existing group, and the new priority 1 is ignored: player
    // still sorts ahead of Default below.
    EXPECT_EQ(m.CreateGroup("player", 1), player);
    EXPECT_EQ(m.FindGroup("nothing"), nullptr);
    // Highest priority first. Default lands between player at 700 and icon at 500.
    EXPECT_EQ(m.GroupsByPriority(), (std::vector<std::string>{"map", "player", "Default", "icon"}));
    m.DestroyGroup("player");
    EXPECT_EQ(m.FindGroup("player"), player);  // only recorded
}

TEST(ResourceGroupTest, RequestsAreAnsweredAtTheNextDispatch) {
    Engine e;
    Requester a(e.queue), b(e.queue);
    ResourceGroup* g = e.groups->FindGroup("Default");
    uint64_t ta = g->RequestResource(&a, Engine::Icon(1), 0, 0, 11);
    // The same key from a second requester joins the first one's entry: one entry with a count of
    // 2, but a ticket of its own.
    uint64_t tb = g->RequestResource(&b, Engine::Icon(1), 0, 0, 22);
    EXPECT_NE(ta, 0u);
    EXPECT_NE(ta, tb);
    EXPECT_TRUE(a.states.empty());  // never inside the request
    GroupEntry* entry = g->FindEntry(Engine::Icon(1));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->count, 2);
    EXPECT_EQ(entry->state, GroupEntry::COMPLETE);
    EXPECT_EQ(g->EntryCount(), 1u);
    e.queue.Dispatch();
    // 4 is the number a requester receives for a COMPLETE entry.
    EXPECT_EQ(a.states, std::vector<int32_t>{4});
    EXPECT_EQ(b.states, std::vector<int32_t>{4});
    EXPECT_EQ(a.extras, std::vector<uint32_t>{11});
    EXPECT_EQ(a.resources[0], entry);
    // Compares addresses, not values: the frame points at the key inside its own entry.
    EXPECT_EQ(entry->frame->groupEntryKey, &entry->key);

    // Texels: colour from the picture, alpha from it or from the mask.
    ASSERT_EQ(entry->pieces.size(), 2u);
    gfx::ITexture* t0 = entry->pieces[0].texture;
    ASSERT_NE(t0, nullptr);
    EXPECT_EQ(Texel(t0, 0, 0), 0xFF112233u);
    EXPECT_EQ(Texel(t0, 1, 0), 0x80445566u);
    EXPECT_EQ(entry->pieces[0].uScale, 1.0f);
    uint32_t masked = Texel(entry->pieces[1].texture, 2, 2);
    // The mask value 64 is decimal and ends up in the top byte. JPEG is lossy, hence the tolerance
    // of 2.
    EXPECT_NEAR(static_cast<int>(masked >> 24), 64, 2);
    EXPECT_NEAR(static_cast<int>(masked & 0xFF), 255, 2);
}

TEST(ResourceGroupTest, EntryStatesAndTheirNotifications) {
    Engine e;
    Requester r(e.queue);
    ResourceGroup* g = e.groups->CreateGroup("goods", 800, 5000);
    // No icon appears twice, so each case gets an entry of its own. Icon 1 can load with type 0,
    // so its failure here comes from load type 7.
    struct Case {
        uint32_t icon;
        int32_t loadType;
        int32_t state;
    } cases[] = {{9, 0, GroupEntry::MISSING}, {3, 0, GroupEntry::FAILED}, {2, 0, GroupEntry::COMPLETE},
                 {4, 1, GroupEntry::COMPLETE}, {1, 7, GroupEntry::FAILED},
                 {5, 0, GroupEntry::FAILED}};  // wider than the device's largest texture
    for (const Case& c : cases) {
        g->RequestResource(&r, Engine::Icon(c.icon), 0, c.loadType, 0);
        GroupEntry* entry = g->FindEntry(Engine::Icon(c.icon));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->state, c.state) << c.icon;
    }
    e.queue.Dispatch();
    // One dispatch delivers all six notices in request order: 2 for MISSING, 0 for FAILED and 4
    // for COMPLETE.
    EXPECT_EQ(r.states, (std::vector<int32_t>{2, 0, 4, 4, 0, 0}));

    // A raw texture file in the pack becomes a texture as it stands.
    GroupEntry* raw = g->FindEntry(Engine::Icon(2));
    ASSERT_NE(raw->pieces[0].texture, nullptr);
    EXPECT_EQ(Texel(raw->pieces[0].texture, 3, 3), 0xFF00FF00u);
    // Load type 1 keeps the bitmaps.
    GroupEntry* bitmaps = g->FindEntry(Engine::Icon(4));
    ASSERT_NE(bitmaps->pieces[0].colour, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(bitmaps->pieces[0].colour), 3u);

    // A missing frame is not searched again; later requests are answered at once.
    uint64_t readBefore = e.sources.PackBytesRead();
    g->RequestResource(&r, Engine::Icon(9), 0, 0, 0);
    // An unchanged byte counter shows that the pack was not read again, although the request still
    // raises the entry's count to 2.
    EXPECT_EQ(e.sources.PackBytesRead(), readBefore);
    EXPECT_EQ(g->FindEntry(Engine::Icon(9))->count, 2);
    e.queue.Dispatch();
    EXPECT_EQ(r.states.back(), 2);
}

TEST(ResourceGroupTest, RequestWithoutRequesterPostsNothing) {
    Engine e;
    ResourceGroup* g = e.groups->FindGroup("Default");
    // Without a requester there is nobody to notify, so the ticket is 0, yet the icon is loaded
    // and cached all the same.
    EXPECT_EQ(g->RequestResource(nullptr, Engine::Icon(1), 0, 0, 0), 0u);
    EXPECT_EQ(g->FindEntry(Engine::Icon(1))->state, GroupEntry::COMPLETE);
    EXPECT_EQ(e.queue.PendingCount(), 0u);
}

TEST(ResourceGroupTest, ReleasedTicketsAreNotNotified) {
    Engine e;
    Requester r(e.queue);
    ResourceGroup* g = e.groups->FindGroup("Default");
    uint64_t t = g->RequestResource(&r, Engine::Icon(1), 0, 0, 0);
    // Released before the dispatch, so the notice that was due must not arrive.
    g->ReleaseResource(Engine::Icon(1), t);
    e.queue.Dispatch();
    EXPECT_TRUE(r.states.empty());
    GroupEntry* entry = g->FindEntry(Engine::Icon(1));
    ASSERT_NE(entry, nullptr);  // stays cached
    EXPECT_EQ(entry->count, 0);
    g->ReleaseResource(Engine::Icon(1), t);  // twice: the count stays at 0
    EXPECT_EQ(entry->count, 0);
}

TEST(ResourceGroupTest, ClearNeverLeavesHoldersWithFreedTextures) {
    Engine e;
    Requester r(e.queue);
    ResourceGroup* g = e.groups->CreateGroup("player", 700, 7000);
    uint64_t held = g->RequestResource(&r, Engine::Icon(1), 0, 0, 0);
    uint64_t dropped = g->RequestResource(&r, Engine::Icon(2), 0, 0, 0);
    // Brings icon 2's count to 0, which is why the clear below keeps just one entry for a holder.
    g->ReleaseResource(Engine::Icon(2), dropped);
    GroupEntry* entry = g->FindEntry(Engine::Icon(1));
    gfx::ITexture* tex = entry->pieces[0].texture;
    g->Clear();
    EXPECT_EQ(g->EntryCount(), 0u);
    EXPECT_EQ(g->HeldAfterClear(), 1u);
    EXPECT_EQ(Texel(tex, 0, 0), 0xFF112233u);  // the holder's texture is still alive
    // A new request after the clear loads afresh.
    g->RequestResource(nullptr, Engine::Icon(1), 0, 0, 0);
    // The old entry is still held, so its address cannot have been reused and differing pointers
    // really mean a fresh load.
    EXPECT_NE(g->FindEntry(Engine::Icon(1)), entry);
    // Two entries now share this key. The ticket has to lead to the old, held one and not to the
    // fresh one.
    g->ReleaseResource(Engine::Icon(1), held);
    EXPECT_EQ(g->HeldAfterClear(), 0u);
    e.queue.Dispatch();
}
