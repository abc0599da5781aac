// The engine binding on a recording stand-in of the library's exports: the platform client's
// engine start (calls and their order, window placement), the start guard, the device state of
// each frame, resource registration, and engine pictures turned into textures and handles.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/hall/common/TempFolder.h"
#include "engine/core/resources/PictureRecords.h"
#include "hall/Mod_EngineOper.h"
#include "client/mod_QuillonEx.h"
#include "platform/gfx/Device.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/engine/support/HeadlessClientWindow.h"

namespace {

namespace gfx = platform::gfx;
namespace win = platform::window;

// What the stubs have seen and what they answer. The pictures belong to the test fixture, which
// frees them in TearDown.
struct Recorder {
    std::vector<std::string> calls;
    gfx::IDevice* device = nullptr;  // what QL_BeginInitializeEx answers (one reference kept here)
    int beginCount = 0;
    std::vector<quillon::Picture*> pictures;  // by picture number - 1
    std::vector<void*> released;
};
// The stubs are plain functions without a context argument, so they reach the running test's
// recorder through this pointer. It is set in SetUp and cleared in TearDown; a stub called outside
// that time would go through a null pointer.
Recorder* g_rec = nullptr;

// The engine's text arguments are GBK. They are recorded as UTF-8 so that they compare with the
// literals in this file, and a null pointer is recorded as empty text.
std::string Utf8(const char* gbk) { return platform::text::GbkToUtf8(gbk ? gbk : ""); }
void Record(const std::string& s) { g_rec->calls.push_back(s); }

// The window argument is not recorded, so the expected text does not depend on a handle. Starts
// are also counted apart from the calls, because tests clear the call list.
void* StubBegin(intptr_t, uint8_t windowed, int32_t w, int32_t h, const char* dir) {
    Record("BeginInitializeEx(" + std::to_string(windowed) + "," + std::to_string(w) + "," + std::to_string(h) + "," +
           Utf8(dir) + ")");
    ++g_rec->beginCount;
    return g_rec->device;
}
// Takes a real reference on the device, which lets a test follow the binding's ownership through
// the reference count.
int32_t StubAddRef() {
    Record("AddDeviceRef");
    return g_rec->device ? static_cast<int32_t>(g_rec->device->AddRef()) : 0;
}
void StubEndInit() { Record("EndInitialize"); }
int32_t StubEnd() {
    Record("EndEngine");
    return 1;
}
uint8_t StubSource(const char* path, int32_t c, int32_t a, int32_t b, int32_t d) {
    Record("AddSource2FilePath(" + Utf8(path) + "," + std::to_string(c) + "," + std::to_string(a) + "," +
           std::to_string(b) + "," + std::to_string(d) + ")");
    return 0;
}
int32_t StubFont(int32_t id, const char* key, int32_t a, int32_t b) {
    Record("CreateMyFont(" + std::to_string(id) + "," + Utf8(key) + "," + std::to_string(a) + "," + std::to_string(b) + ")");
    return 1;
}
void StubRender() { Record("BeginRender"); }
void StubNpc(int32_t k, int32_t n) { Record("SetNpcTag(" + std::to_string(k) + "," + std::to_string(n) + ")"); }
// The last argument is recorded as 0 or 1, whatever non-zero value is passed.
void StubCursorTag(const char* name, int32_t n, int32_t d) {
    Record("SetCursorTag(" + Utf8(name) + "," + std::to_string(n) + "," + std::to_string(d != 0) + ")");
}
void StubClicker(const char* name, int32_t n, int32_t d) {
    Record("SetClickerTag(" + Utf8(name) + "," + std::to_string(n) + "," + std::to_string(d != 0) + ")");
}
void StubStar(uint32_t n) { Record("InitStarSource(" + std::to_string(n) + ")"); }
// %g writes 867 where std::to_string would write 867.000000.
void StubMiniMap(float x, float y, int32_t s) {
    char text[64];
    std::snprintf(text, sizeof text, "MinMapInit(%g,%g,%d)", x, y, s);
    Record(text);
}
void StubCursorType(int32_t t) { Record("SetCursorType(" + std::to_string(t) + ")"); }
// The same size as in the expected start call and as the placed window, for which the mouse scale
// comes out as 1.
int32_t StubWidth() { return 1024; }
int32_t StubHeight() { return 728; }
void StubGameStart(uint8_t on) { Record("SetGameStart(" + std::to_string(on) + ")"); }
// FreeImage keeps the bottom row first, so row y of the destination comes from scan line h - 1 -
// y. Rows are placed by the destination's pitch, which may be larger than the w * 4 bytes copied;
// the image must have 32 bits per pixel.
int32_t StubGenerate(void* bitmap, int32_t pitch, void* destination) {
    auto* b = static_cast<FIBITMAP*>(bitmap);
    const unsigned w = FreeImage_GetWidth(b), h = FreeImage_GetHeight(b);
    for (unsigned y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(destination) + static_cast<size_t>(y) * pitch, FreeImage_GetScanLine(b, h - 1 - y), w * 4);
    return 1;
}
// The reference bytes of the latest picture request. A test clears them to see whether another
// request reaches the engine.
std::vector<uint8_t> g_lastRef;
// Reads the picture number from bytes 2 to 5, high byte first: 0, 0, 1, 2 is 258. Numbers start at
// 1, and 0 or a number past the list answers null. The file number in byte 1 plays no part.
void* StubGetPicture(const void* ref) {
    const auto* bytes = static_cast<const uint8_t*>(ref);
    g_lastRef.assign(bytes, bytes + 16);
    const uint32_t number = static_cast<uint32_t>(bytes[2]) << 24 | bytes[3] << 16 | bytes[4] << 8 | bytes[5];
    if (number == 0 || number > g_rec->pictures.size()) return nullptr;
    return g_rec->pictures[number - 1];
}
// Only notes the pointer. The picture stays in memory until TearDown, so a test can still compare
// it after its release.
void StubRelease(void* p) { g_rec->released.push_back(p); }

// Puts the stubs behind the binding for each test, with a real 64 x 64 device for them to hand
// out.
class EngineBinding : public ::testing::Test {
protected:
    void SetUp() override {
        win::SelectBackend(win::BackendKind::Headless);  // also under a display: the screen is set here
        g_rec = &rec;
        gfx::PresentParameters pp;
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 64;
        ASSERT_EQ(gfx::CreateDevice(0, 0, &pp, &rec.device), gfx::kOk);
        mod_QuillonEx::QuillonExportTable t;
        t.BeginInitializeEx = StubBegin;
        t.AddDeviceRef = StubAddRef;
        t.EndInitialize = StubEndInit;
        t.EndEngine = StubEnd;
        t.AddSource2FilePath = StubSource;
        t.CreateMyFont = StubFont;
        t.BeginRender = StubRender;
        t.SetNpcTag = StubNpc;
        t.SetCursorTag = StubCursorTag;
        t.SetClickerTag = StubClicker;
        t.InitStarSource = StubStar;
        t.MinMapInit = StubMiniMap;
        t.SetCursorType = StubCursorType;
        t.DeviceWidth = StubWidth;
        t.DeviceHeight = StubHeight;
        t.SetGameStart = StubGameStart;
        t.GenerateTexture = StubGenerate;
        t.GetPicture = StubGetPicture;
        t.ReleasePicture = StubRelease;
        mod_QuillonEx::SetExports(t);
        // These flags are static and would otherwise carry over from the test before.
        Mod_EngineOper::ExitRequested = false;
        Mod_EngineOper::EngineRunning = false;
    }
    void TearDown() override {
        // The stubs leave the binding first, since they need g_rec, which is cleared last.
        mod_QuillonEx::ResetExports();
        for (quillon::Picture* p : rec.pictures) {
            // Frames without an image have no bitmap to unload.
            for (int i = 0; p && i < p->pieceCount; ++i)
                if (p->frames[i].bitmap) FreeImage_Unload(p->frames[i].bitmap);
            if (p) delete[] p->frames;
            delete p;
        }
        // Gives back the reference from CreateDevice. A test that takes rec.device away has to
        // restore it for this.
        if (rec.device) rec.device->Release();
        win::headless::Reset();
        g_rec = nullptr;
    }
    // Picture number pictures.size() + 1 with frames of these sizes (0 x 0: no image); pixel
    // (x, y) of frame f is 0xFF000000 | f << 16 | y << 8 | x.
    int32_t AddPicture(const std::vector<std::pair<int, int>>& sizes) {
        auto* p = new quillon::Picture;
        p->pieceCount = static_cast<int32_t>(sizes.size());
        p->frames = new quillon::PictureFrame[sizes.size()];
        for (size_t f = 0; f < sizes.size(); ++f) {
            auto [w, h] = sizes[f];
            quillon::PictureFrame& frame = p->frames[f];
            // Offsets of f and 2 * f let a test tell from a result which frame it came from.
            frame.x = static_cast<float>(f);
            frame.y = 2.0f * static_cast<float>(f);
            frame.width = static_cast<float>(w);
            frame.height = static_cast<float>(h);
            // Such a frame keeps its offsets and its size of 0 but gets no image.
            if (w == 0) continue;
            frame.bitmap = FreeImage_Allocate(w, h, 32);
            // y counts from the top while FreeImage counts scan lines from the bottom, the same
            // turn as in StubGenerate.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(frame.bitmap, h - 1 - y))[x] =
                        0xFF000000u | static_cast<uint32_t>(f) << 16 | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
        }
        rec.pictures.push_back(p);
        // The size after adding is the new picture's number, since numbers start at 1.
        return static_cast<int32_t>(rec.pictures.size());
    }
    Recorder rec;
};

// The complete call list of a start, in the order the engine must receive it. Data must end with a
// slash, because the names are appended directly; the slash after the log folder is expected from
// the binding.
std::vector<std::string> StartCalls(const std::string& data, const std::string& log) {
    std::vector<std::string> c = {"BeginInitializeEx(1,1024,728," + log + "/)", "AddDeviceRef"};
    // The .vnp packs come first, sorted by name, then the .pdp pack, then the files of the cfg
    // folder in a fixed order of extensions that is not alphabetical.
    for (const char* p : {"a.vnp", "b.vnp", "a.pdp", "cfg/x.cfg", "cfg/x.pte", "cfg/x.sdc", "cfg/x.mmc", "cfg/x.ptb"})
        c.push_back("AddSource2FilePath(" + data + p + ",0,0,0,0)");
    c.push_back("AddSource2FilePath(" + data + "music/,7,0,0,0)");
    c.push_back("AddSource2FilePath(" + data + "fonts/simsun.ttc,12,1,0,0)");
    for (const char* n : {"0,17", "1,7", "2,7", "3,7", "4,7", "5,11", "6,11", "7,11", "8,12", "509,10", "510,19",
                          "511,19", "512,19", "513,19", "520,4"})
        c.push_back(std::string("SetNpcTag(") + n + ")");
    // Only the fifth cursor has its last argument set.
    for (const char* t : {"攻击,1,0", "自动行走,2,0", "手型,3,0", "普通,4,0", "组队,5,1"})
        c.push_back(std::string("SetCursorTag(") + t + ")");
    for (const char* s : {"SetClickerTag(clicker1,1,1)", "InitStarSource(3)", "CreateMyFont(1,screen,24,24)",
                          "MinMapInit(867,54,124)", "EndInitialize", "SetCursorType(1)", "SetGameStart(255)"})
        c.push_back(s);
    return c;
}

TEST_F(EngineBinding, EngineInitMakesTheStartCallsInOrderAndPlacesTheWindow) {
    const auto dir = ProcessTempPath("qx_engine_binding_data");
    // Removes what an earlier run may have left, since an extra pack would add a call.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "cfg");
    std::filesystem::create_directories(dir / "c.vnp");  // a folder is no pack
    // Created out of order, so the expected order cannot come from the order of creation.
    // notes.txt and the folder c.vnp must not appear among the calls.
    for (const char* f : {"b.vnp", "a.vnp", "a.pdp", "notes.txt", "cfg/x.ptb", "cfg/x.cfg", "cfg/x.mmc", "cfg/x.pte",
                          "cfg/x.sdc"})
        std::ofstream(dir / f) << "x";
    const std::string data = dir.string() + "/";

    // The window is centred on the whole screen, not on the work area: (1280 - 1024) / 2 = 128 and
    // (1024 - 728) / 2 = 148, where the work area of height 984 would give 128 for the top. A
    // screen just 1024 wide, or one lower than 728, is expected to give a maximised window.
    struct Case {
        int screenW, screenH;
        int left, top;
        bool maximised;
    } cases[] = {{1280, 1024, 128, 148, false}, {1600, 1200, 288, 236, false}, {1024, 768, 0, 0, true},
                 {1600, 720, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenW);
        // The list still holds the calls of the round before, its EndEngine included.
        rec.calls.clear();
        mod_QuillonEx::SetExports(mod_QuillonEx::Exports());  // a fresh start guard
        win::headless::SetScreen(c.screenW, c.screenH, {0, 0, c.screenW, c.screenH - 40});
        win::CreateParams p;
        // Differs from 1024 x 728, so the size checked below must come from EngineInit.
        p.width = 800;
        p.height = 600;
        p.style.caption = false;
        const win::HWND w = win::CreateWindow(p);
        ASSERT_NE(w, 0);
        ASSERT_TRUE(Mod_EngineOper::EngineInit(w, platform::text::FromUtf8(data), u"/tmp/log"));
        EXPECT_EQ(rec.calls, StartCalls(data, "/tmp/log"));
        win::RECT r{};
        win::GetWindowRect(w, &r);
        EXPECT_EQ(win::IsZoomed(w), c.maximised);
        // For the maximised cases only the zoomed state is checked; their left and top values are
        // not used.
        if (!c.maximised) {
            EXPECT_EQ(r.left, c.left);
            EXPECT_EQ(r.top, c.top);
            EXPECT_EQ(r.right - r.left, 1024);
            EXPECT_EQ(r.bottom - r.top, 728);
            EXPECT_FLOAT_EQ(Mod_EngineOper::MouseScaleX, 1.0f);
            EXPECT_FLOAT_EQ(Mod_EngineOper::MouseScaleY, 1.0f);
        }
        EXPECT_TRUE(Mod_EngineOper::EngineRunning);
        EXPECT_TRUE(mod_QuillonEx::PlaceholderTexture());
        win::DestroyWindow(w);
        // Returns the device reference that this round's start took.
        mod_QuillonEx::EndEngine();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(EngineBinding, EngineInitWithoutADeviceSkipsTheSetUpAndExitStopsIt) {
    // Takes the device out of the recorder, so that the begin stub answers null as a failed start
    // would.
    gfx::IDevice* keep = rec.device;
    rec.device = nullptr;
    const win::HWND w = qxtest::HeadlessClientWindow(1024, 728);
    EXPECT_TRUE(Mod_EngineOper::EngineInit(w, u"/nowhere/", u"/tmp/log"));
    // No source, font or cursor is registered without a device, yet the start still succeeds and
    // SetGameStart is still called.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"BeginInitializeEx(1,1024,728,/tmp/log/)", "AddDeviceRef",
                                                   "SetGameStart(255)"}));
    EXPECT_TRUE(Mod_EngineOper::EngineRunning);
    EXPECT_FALSE(mod_QuillonEx::PlaceholderTexture());
    rec.calls.clear();
    // A pending exit makes EngineInit answer false before the first engine call.
    Mod_EngineOper::ExitRequested = true;
    EXPECT_FALSE(Mod_EngineOper::EngineInit(w, u"/nowhere/", u"/tmp/log"));
    EXPECT_TRUE(rec.calls.empty());
    Mod_EngineOper::ExitRequested = false;
    win::DestroyWindow(w);
    // TearDown releases the device through the recorder, so it has to be back there.
    rec.device = keep;
}

TEST_F(EngineBinding, SecondStartIsRefusedUntilTheEngineEnds) {
    // AddRef answers the new count, so subtracting 1 gives the count before the call; the Release
    // after it undoes the probe. The later checks read the count in the same way.
    const uint32_t before = rec.device->AddRef() - 1;
    rec.device->Release();
    EXPECT_TRUE(mod_QuillonEx::InitEngine(7, 1024, 728, 1, u"log"));
    gfx::IDevice* first = mod_QuillonEx::EngineDevice();
    EXPECT_EQ(first, rec.device);
    // The refused start does not reach the engine, so the begin count stays at 1 and the device
    // stays the same.
    EXPECT_FALSE(mod_QuillonEx::InitEngine(7, 1024, 728, 1, u"log"));
    EXPECT_EQ(rec.beginCount, 1);
    EXPECT_EQ(mod_QuillonEx::EngineDevice(), first);
    {
        auto extra = mod_QuillonEx::GetDevice();  // one more counted reference while it lives
        // One reference belongs to the binding and one to extra, which gives its own back at the
        // end of the block.
        EXPECT_EQ(rec.device->AddRef() - 1, before + 2);
        rec.device->Release();
    }
    EXPECT_TRUE(mod_QuillonEx::EndEngine());
    EXPECT_EQ(rec.device->AddRef() - 1, before);  // the binding's reference went back
    rec.device->Release();
    EXPECT_TRUE(mod_QuillonEx::InitEngine(7, 1024, 728, 1, u"log"));
    EXPECT_EQ(rec.beginCount, 2);
    // Sources reach the engine only after a start.
    mod_QuillonEx::EndEngine();
    rec.calls.clear();
    // The engine has ended, so the call is dropped before it reaches the stub.
    mod_QuillonEx::AddSource2FilePath(u"x.vnp", 0, 0, 0, 0);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(EngineBinding, FrameDeviceStateFollowsLossAndRecovery) {
    ASSERT_TRUE(mod_QuillonEx::InitEngine(7, 64, 64, 1, u"log"));
    // The steps run in order on one started engine, because the expected value also depends on the
    // frames before. A device that can be reset still counts as lost for that frame; the first
    // ready frame after it reports 0x88760869 once, and the next one is back to 0.
    struct Step {
        gfx::DeviceLostState state;
        uint32_t expected;
    } steps[] = {{gfx::DeviceLostState::Ready, 0},
                 {gfx::DeviceLostState::Lost, 0x88760868u},
                 {gfx::DeviceLostState::Lost, 0x88760868u},
                 {gfx::DeviceLostState::Resettable, 0x88760868u},
                 {gfx::DeviceLostState::Ready, 0x88760869u},
                 {gfx::DeviceLostState::Ready, 0},
                 {gfx::DeviceLostState::Ready, 0}};
    int frame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(frame++);
        // Set before the frame begins, because BeginFrame works out the state that is read
        // afterwards.
        rec.device->SetLostState(s.state);
        rec.calls.clear();
        mod_QuillonEx::BeginFrame();
        EXPECT_EQ(mod_QuillonEx::GetDeviceState(), s.expected);
        // BeginRender is called in each frame, also while the device is lost.
        EXPECT_EQ(rec.calls, std::vector<std::string>{"BeginRender"});
    }
}

TEST_F(EngineBinding, ResourceFolderRulesForFilesAndFolders) {
    // The extension is matched without regard to case. A .cfg path given directly registers
    // nothing, unlike x.cfg in the engine start.
    struct Case {
        std::u16string path;
        std::vector<std::string> registered;
    } cases[] = {{u"/data/Base.VNP", {"AddSource2FilePath(/data/Base.VNP,0,0,0,0)"}},
                 {u"/data/base.pdp", {"AddSource2FilePath(/data/base.pdp,0,0,0,0)"}},
                 {u"/data/base.cfg", {}},
                 {u"/data/folder", {}},
                 {u"/no/such/folder/", {}}};
    for (const Case& c : cases) {
        rec.calls.clear();
        // The answer is false in each case, also where a file was registered, so it does not tell
        // whether anything was added.
        EXPECT_FALSE(mod_QuillonEx::AddResourceFolder(c.path));
        EXPECT_EQ(rec.calls, c.registered) << platform::text::ToUtf8(c.path);
    }
}

TEST_F(EngineBinding, PictureReferenceBytes) {
    const auto ref = mod_QuillonEx::PictureRef(7, 258);
    // Byte 1 is the file and bytes 2 to 5 are the picture number, high byte first: 258 = 1 * 256 +
    // 2 gives 0, 0, 1, 2.
    const std::array<uint8_t, 16> expected{0x40, 7, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ref, expected);
    // A negative number keeps its two's complement bits, so its high byte is 0xFF.
    EXPECT_EQ(mod_QuillonEx::PictureRef(255, -1)[2], 0xFF);
    // The file has to fit into one byte; 256 and -1 are refused with an error instead of being
    // cut.
    EXPECT_THROW(mod_QuillonEx::PictureRef(256, 1), platform::sys::VbError);
    EXPECT_THROW(mod_QuillonEx::PictureRef(-1, 1), platform::sys::VbError);
}

TEST_F(EngineBinding, PictureTexturesOnePerFrameWithAnImage) {
    ASSERT_TRUE(mod_QuillonEx::InitEngine(7, 64, 64, 1, u"log"));
    mod_QuillonEx::EndInitialize();
    // The middle frame has no image, so positions in the result differ from frame numbers.
    const int32_t three = AddPicture({{4, 3}, {0, 0}, {5, 2}});
    const int32_t empty = AddPicture({});
    const int32_t tooBig = AddPicture({{4, 4}});
    rec.pictures.back()->frames[0].width = 2;  // the record says 2 x 4, the image is 4 x 4

    auto set = mod_QuillonEx::GetPictureTextures(7, three);
    ASSERT_EQ(set.Count, 2);
    EXPECT_EQ((std::vector<float>{4, 5}), set.Width);
    EXPECT_EQ((std::vector<float>{0, 2}), set.OffsetX);  // frames 1 and 3
    // Frame index 2 has the offset 2 * 2 = 4; the skipped frame would have given 2.
    EXPECT_EQ((std::vector<float>{0, 4}), set.OffsetY);
    // The pixels now live in the textures, so the picture goes back to the engine at once.
    EXPECT_EQ(rec.released, std::vector<void*>{rec.pictures[three - 1]});
    gfx::LockedRect locked{};
    ASSERT_EQ(set.Textures[1]->LockRect(0, &locked, nullptr, 0), gfx::kOk);
    // Row 1 starts one pitch after row 0, and the pitch need not equal the width times 4.
    const auto* row1 = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) + locked.pitch);
    EXPECT_EQ(row1[3], 0xFF020103u);  // frame index 2, y 1, x 3
    set.Textures[1]->UnlockRect(0);

    // A picture without frames, an unknown number and a size mismatch all end in the same way: one
    // entry with the shared placeholder texture, given as 1 x 1.
    for (int32_t number : {empty, 999, tooBig}) {
        SCOPED_TRACE(number);
        auto none = mod_QuillonEx::GetPictureTextures(7, number);
        ASSERT_EQ(none.Count, 1);
        EXPECT_EQ(none.Textures[0].get(), mod_QuillonEx::PlaceholderTexture().get());
        EXPECT_EQ(none.Width[0], 1);
        EXPECT_EQ(none.Height[0], 1);
    }
}

TEST_F(EngineBinding, PictureDibsKeepThePictureAndGiveOneNullEntryForNone) {
    const int32_t three = AddPicture({{4, 3}, {0, 0}, {5, 2}});
    auto set = mod_QuillonEx::GetPictureDibs(7, three);
    ASSERT_EQ(set.Count, 2);
    // The handles are the picture's own bitmaps and not copies, so the picture must not be
    // released while they are in use.
    EXPECT_EQ(set.Images[0], rec.pictures[0]->frames[0].bitmap);
    EXPECT_EQ(set.Images[1], rec.pictures[0]->frames[2].bitmap);
    EXPECT_TRUE(rec.released.empty());
    auto none = mod_QuillonEx::GetPictureDibs(7, 4242);
    // A caller can read the first entry without checking the count, but has to expect null there.
    EXPECT_EQ(none.Count, 1);
    ASSERT_EQ(none.Images.size(), 1u);
    EXPECT_EQ(none.Images[0], nullptr);
    // Asking again gives the kept picture's handles; the engine's end lets go of it once.
    g_lastRef.clear();
    EXPECT_EQ(mod_QuillonEx::GetPictureDibs(7, three).Images, set.Images);
    // No new reference was passed to the engine, so the second answer came from the kept picture.
    EXPECT_TRUE(g_lastRef.empty());
    mod_QuillonEx::EndEngine();
    EXPECT_EQ(rec.released, std::vector<void*>{rec.pictures[0]});
    // The second end finds nothing kept, so the picture is not released twice.
    mod_QuillonEx::EndEngine();
    EXPECT_EQ(rec.released.size(), 1u);
}

}  // namespace
