// The 2D render queue: deferred showing and hiding, layer order against the client's drawing,
// the state cache and a lost device.
#include <string>
#include <vector>

#include "engine/core/screen/ScreenElement.h"
#include "tests/engine/screen/ScreenFixture.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;

// A solid square drawn as textured fans (one entry per copy).
class Patch : public ScreenElement {
public:
    // Registers itself with the queue but stays out of its layer until SetShown is called and a
    // lower pass runs. With copies above 1, one element yields several entries that share the same
    // texture and vertices.
    Patch(RenderQueue2D& queue, const std::string& name, int32_t layer, gfx::RefPtr<gfx::ITexture> texture, float x,
          float y, float size, int copies = 1)
        : ScreenElement(queue, name, layer), texture_(std::move(texture)), copies_(copies) {
        vertexFormat_ = gfx::VertexRhwDiffuseTex1::kFvf;
        const float c[4][2] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Corners run around the square so the four form a fan, in pre-transformed screen pixels:
        // x, y, depth 0.5, rhw 1, diffuse 0, then the texture coordinates.
        for (int i = 0; i < 4; ++i) quad_[i] = {c[i][0], c[i][1], 0.5f, 1.0f, 0u, uv[i][0], uv[i][1]};
        queue.AddElement(this);
    }
    // Rebuilds the list on each call, so entries never pile up over frames, and counts the calls
    // so a test can tell whether a pass asked for anything.
    bool GetDrawList() override {
        ++asked;
        drawList_.clear();
        for (int i = 0; i < copies_; ++i) {
            ScreenDrawEntry e;
            // The entry holds bare pointers to the texture and to quad_, so this element must
            // outlive the drawing of its list.
            e.texture = texture_.get();
            e.vertices = quad_;
            // Four fan vertices make two triangles.
            e.primitiveCount = 2;
            e.stride = sizeof(gfx::VertexRhwDiffuseTex1);
            drawList_.push_back(e);
        }
        return !drawList_.empty();
    }
    int asked = 0;

private:
    gfx::RefPtr<gfx::ITexture> texture_;
    gfx::VertexRhwDiffuseTex1 quad_[4]{};
    int copies_;
};

using RenderQueue2DTest = ScreenFixture;

TEST_F(RenderQueue2DTest, ShowAndHideTakeEffectAtTheLowerPassInTheOrderQueued) {
    auto tex = SolidTexture(4, 4, 0xFFFF0000u);
    Patch a(*queue, "A", 1, tex, 0, 0, 8), b(*queue, "B", 1, tex, 0, 0, 8);
    Patch duplicate(*queue, "A", 0, tex, 0, 0, 8);  // a taken name keeps its first element
    EXPECT_EQ(queue->FindElement("A"), &a);

    a.SetShown(true);
    // A repeated request must not put the element in its layer twice.
    a.SetShown(true);
    b.SetShown(true);
    // A name without an element is passed over and does not disturb the changes queued around it.
    queue->QueueLayerChange("nobody", true);
    EXPECT_TRUE(queue->GetLayer(1).empty()) << "nothing moves before the lower pass";
    queue->RenderLower(false);
    EXPECT_EQ(queue->GetLayer(1), (std::vector<ScreenElement*>{&a, &b}));

    // The pair does not cancel out: hiding takes A from the front and showing appends it, so {A,
    // B} becomes {B, A}.
    a.SetShown(false);
    a.SetShown(true);
    queue->RenderUpper(false);
    EXPECT_EQ(queue->GetLayer(1), (std::vector<ScreenElement*>{&a, &b})) << "the upper pass applies nothing";
    queue->RenderLower(false);
    EXPECT_EQ(queue->GetLayer(1), (std::vector<ScreenElement*>{&b, &a}));
}

TEST_F(RenderQueue2DTest, LowerLayersSitUnderTheClientAndUpperLayersOverIt) {
    Patch mini(*queue, "MiniMap", 0, SolidTexture(4, 4, 0xFF0000FFu), 100, 100, 100);
    Patch locker(*queue, "ScreenLocker", 2, SolidTexture(4, 4, 0xFFFF0000u), 300, 100, 100);
    Patch cursor(*queue, "GameCursor", 3, SolidTexture(4, 4, 0xFF00FF00u), 350, 100, 100);
    // Shown from the top layer down, so the expected overlap can come only from the layer numbers,
    // not from the order of showing.
    for (Patch* p : {&cursor, &locker, &mini}) p->SetShown(true);  // shown before the first frame

    Gfx()->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000u, 1.0f, 0);
    queue->RenderLower(true);
    // The client's own window, drawn between the two passes.
    const gfx::Rect client{150, 150, 420, 180};
    Gfx()->Clear(1, &client, gfx::ClearFlags::Target, 0xFFFFFFFFu, 1.0f, 0);
    queue->RenderUpper(true);

    EXPECT_EQ(Pixel(120, 120), 0x0000FFu);
    EXPECT_EQ(Pixel(160, 160), 0xFFFFFFu) << "the mini map lies under the client";
    EXPECT_EQ(Pixel(320, 120), 0xFF0000u);
    EXPECT_EQ(Pixel(320, 160), 0xFF0000u) << "the locker lies over the client";
    EXPECT_EQ(Pixel(370, 120), 0x00FF00u) << "the cursor lies over the locker";
    // x 410 is past the locker's right edge at 400 but inside both the client and the cursor, so
    // this checks the cursor against the client alone.
    EXPECT_EQ(Pixel(410, 160), 0x00FF00u);
    EXPECT_EQ(Pixel(460, 120), 0x000000u);
}

TEST_F(RenderQueue2DTest, EntriesSharingTheirStatesWriteThemOnce) {
    auto tex = SolidTexture(4, 4, 0xFFFFFFFFu);
    Patch twice(*queue, "Twice", 2, tex, 0, 0, 8, 2);
    twice.SetShown(true);
    queue->RenderLower(true);
    // Read after the lower pass, which also applies the queued show, so the difference counts the
    // upper pass alone.
    const int32_t before = queue->GetStateWriteCount();
    queue->RenderUpper(true);
    EXPECT_EQ(queue->GetStateWriteCount() - before, 1);

    twice.SetColourMode(4);
    Patch other(*queue, "Other", 2, tex, 0, 0, 8, 1);
    other.SetShown(true);
    queue->RenderLower(true);
    const int32_t next = queue->GetStateWriteCount();
    queue->RenderUpper(true);
    EXPECT_EQ(queue->GetStateWriteCount() - next, 2) << "a different colour mode writes again";
}

TEST_F(RenderQueue2DTest, ALostDeviceDrawsNothingButStillAppliesShowChanges) {
    Patch p(*queue, "P", 0, SolidTexture(4, 4, 0xFFFF0000u), 0, 0, 8);
    p.SetShown(true);
    Gfx()->SetLostState(gfx::DeviceLostState::Lost);
    queue->RenderLower(true);
    queue->RenderUpper(true);
    // The pending show was still taken from the queue by the lower pass.
    EXPECT_EQ(queue->GetLayer(0).size(), 1u);
    EXPECT_EQ(p.asked, 0);
}

TEST_F(RenderQueue2DTest, AnElementThatGoesAwayLeavesTheQueue) {
    auto tex = SolidTexture(4, 4, 0xFFFF0000u);
    {
        // The inner scope destroys the patch while the queue lives on, after the lower pass has
        // placed it in layer 3, so both the name and the layer entry have to go.
        Patch gone(*queue, "Gone", 3, tex, 0, 0, 8);
        gone.SetShown(true);
        queue->RenderLower(false);
        ASSERT_EQ(queue->GetLayer(3).size(), 1u);
    }
    EXPECT_EQ(queue->FindElement("Gone"), nullptr);
    EXPECT_TRUE(queue->GetLayer(3).empty());
    Frame();  // draws nothing and does not touch the dead element
    // Pixel (2, 2) lies inside the 8 pixel square, so a leftover draw would show red here.
    EXPECT_EQ(Pixel(2, 2), 0u);
}

}  // namespace
}  // namespace quillon::test
