// Hardware buffers on the device (usage, index width, data round trips, a buffer the device
// refused) and the surfaces that a device reset releases and restores.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene3d/DataStream.h"
#include "engine/scene3d/HardwareBufferManager.h"
#include "tests/engine/scene3d/RecordingDevice.h"

namespace quillon {
namespace {

namespace gfx = platform::gfx;
using test::RecordingDevice;

// Checks what the buffer manager asks of the device and how its buffers and surfaces behave when
// the device is missing or is reset. RecordingDevice logs creations and resets as text, and Take
// returns the log and empties it, so a call to Take before a step limits the next comparison to
// that step. Some tests pass a null device, which leaves the records without device objects. The
// last test reads byte ranges from a stream and needs no device.
TEST(HardwareBuffers, UsageBitsAndIndexWidthReachTheDevice) {
    RecordingDevice device(64, 64);
    HardwareBufferManager buffers(&device, gfx::Format::D24S8);
    device.Take();
    HardwareVertexBuffer* plain = buffers.CreateVertexBuffer(32, 10, 6, 0);
    HardwareVertexBuffer* dynamic = buffers.CreateVertexBuffer(32, 10, 14, 0);
    // The first argument chooses the width: 1 gives four bytes an index, 9 * 4 = 36, and 0 gives
    // two, 9 * 2 = 18. In the vertex buffers above, usage 14 is 6 plus the bit 8, which adds
    // Dynamic.
    HardwareIndexBuffer* wide = buffers.CreateIndexBuffer(1, 9, 0, 0);
    HardwareIndexBuffer* narrow = buffers.CreateIndexBuffer(0, 9, 0, 0);
    const std::vector<std::string> expected = {
        "VB 320 usage " + std::to_string(gfx::Usage::WriteOnly) + " pool 1",
        "VB 320 usage " + std::to_string(gfx::Usage::WriteOnly | gfx::Usage::Dynamic) + " pool 1",
        "IB32 36 usage 0 pool 1",
        "IB16 18 usage 0 pool 1",
    };
    EXPECT_EQ(device.Take(), expected);
    EXPECT_EQ(plain->GetSize(), 320u);
    EXPECT_EQ(dynamic->GetVertexSize(), 32u);
    EXPECT_EQ(wide->GetIndexSize(), 4u);
    EXPECT_EQ(wide->GetSize(), 36u);
    EXPECT_EQ(narrow->GetIndexSize(), 2u);
}

TEST(HardwareBuffers, WriteAndReadBackThroughLocks) {
    RecordingDevice device(64, 64);
    HardwareBufferManager buffers(&device, gfx::Format::D24S8);
    HardwareVertexBuffer* vb = buffers.CreateVertexBuffer(4, 8, 14, 0);
    const uint32_t values[4] = {1, 2, 3, 4};
    ASSERT_TRUE(vb->WriteData(8, sizeof values, values, false));
    uint32_t back[4] = {};
    ASSERT_TRUE(vb->ReadData(8, sizeof back, back));
    EXPECT_EQ(back[3], 4u);
    EXPECT_FALSE(vb->IsLocked());
    // An owned buffer made without registering.
    auto own = buffers.NewIndexBuffer(0, 3, 0, 0);
    const uint16_t idx[3] = {0, 1, 2};
    EXPECT_TRUE(own->WriteData(0, sizeof idx, idx, true));
}

TEST(HardwareBuffers, WithoutADeviceObjectLocksFailQuietly) {
    HardwareBufferManager buffers(nullptr, gfx::Format::D24S8);
    HardwareVertexBuffer* vb = buffers.CreateVertexBuffer(4, 8, 14, 0);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->GetDeviceBuffer(), nullptr);
    // With no device buffer behind the record, Lock gives null, and ReadData and WriteData have to
    // report that as false.
    EXPECT_EQ(vb->Lock(0, 4, 1), nullptr);
    uint32_t v = 0;
    EXPECT_FALSE(vb->ReadData(0, 4, &v));
    EXPECT_FALSE(vb->WriteData(0, 4, &v, true));
}

// A reset needs every default-pool object gone: the manager lets the surfaces go, the device
// resets, and the surfaces come back at their size; buffers and their contents stay as they are.
TEST(HardwareBuffers, ResetReleasesAndRestoresOnlySurfaces) {
    RecordingDevice device(64, 64);
    HardwareBufferManager buffers(&device, gfx::Format::D24S8);
    Surface* target = buffers.CreateSurface();
    Surface* depth = buffers.CreateSurface();
    ASSERT_TRUE(target->MakeRenderTarget(32, 16, 12, 1));
    ASSERT_TRUE(depth->MakeDepthStencil(32, 16));
    EXPECT_FALSE(target->MakeRenderTarget(32, 16, 12, 1)) << "one device surface per record";
    HardwareVertexBuffer* vb = buffers.CreateVertexBuffer(4, 4, 6, 0);
    const uint32_t marker = 0xA5A5A5A5u;
    ASSERT_TRUE(vb->WriteData(0, 4, &marker, false));

    gfx::PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 64;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = gfx::Format::D24S8;
    // The device refuses a reset while surfaces are held, so ReleaseAll has to run before Reset,
    // and RestoreAll after it.
    EXPECT_EQ(device.Reset(&params), gfx::kErrInvalidCall) << "surfaces still held";

    // Drops what the setup logged, so that the list compared below starts at the release.
    device.Take();
    buffers.ReleaseAll();
    EXPECT_TRUE(target->IsLost());
    EXPECT_EQ(target->GetDeviceSurface(), nullptr);
    EXPECT_EQ(depth->GetDeviceSurface(), nullptr);
    EXPECT_EQ(device.Reset(&params), gfx::kOk);
    buffers.RestoreAll();
    // The surfaces are made again after the reset, in the order of their creation and with the
    // size each record kept. No VB entry appears, so the vertex buffer was not rebuilt.
    EXPECT_EQ(device.Take(), (std::vector<std::string>{"RESET", "RT 32x16", "DS 32x16"}));
    EXPECT_FALSE(target->IsLost());
    ASSERT_NE(target->GetDeviceSurface(), nullptr);
    gfx::SurfaceDesc desc;
    target->GetDeviceSurface()->GetDesc(&desc);
    EXPECT_EQ(desc.format, gfx::Format::A8R8G8B8);
    EXPECT_EQ(desc.width, 32u);
    uint32_t back = 0;
    ASSERT_TRUE(vb->ReadData(0, 4, &back));
    EXPECT_EQ(back, marker);

    // A second restore without a release makes nothing.
    buffers.RestoreAll();
    EXPECT_TRUE(device.Take().empty());
}

TEST(HardwareBuffers, VertexDeclarationSizes) {
    HardwareBufferManager buffers(nullptr, gfx::Format::D24S8);
    VertexDeclaration* decl = buffers.CreateVertexDeclaration();
    EXPECT_EQ(decl->GetVertexSize(), 0u);
    decl->SetFormat(gfx::VertexXyzNormalTex1::kFvf);
    // Position and normal take 12 bytes each and one texture coordinate pair 8, which makes 32.
    EXPECT_EQ(decl->GetVertexSize(), 32u);
    VertexBinding* binding = buffers.CreateVertexBinding();
    EXPECT_TRUE(binding->GetBindings().empty());
}

TEST(DataStreamTest, ReadsARangeOrNothing) {
    std::istringstream file(std::string("0123456789"));
    // The arguments are length, then offset: four bytes from offset 3 are 3456.
    DataStream range(file, 4, 3);
    ASSERT_EQ(range.GetLength(), 4u);
    char buf[4];
    ASSERT_TRUE(range.Read(buf, 3));
    EXPECT_EQ(std::string(buf, 3), "345");
    // The refused read uses up nothing, otherwise the Skip of the last byte would not succeed.
    EXPECT_FALSE(range.Read(buf, 2)) << "only one byte left";
    EXPECT_TRUE(range.Skip(1));
    EXPECT_TRUE(range.Eof());

    // A range that runs past the end is refused as a whole and not cut to the bytes there are.
    DataStream pastEnd(file, 8, 6);  // the file has 4 bytes from offset 6
    EXPECT_EQ(pastEnd.GetLength(), 0u);
    EXPECT_TRUE(pastEnd.Eof());
}

}  // namespace
}  // namespace quillon
