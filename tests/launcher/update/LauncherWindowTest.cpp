// Runs only with a display (under Xvfb in the test run): the update window during a hall-mode
// package download shows its status text and its bar, compared with a committed image
// (QX_UPDATE_GOLDEN=1 rewrites it).
#include <FreeImage.h>

#include <cstdlib>

#include "platform/window/Present.h"
#include "tests/launcher/update/UpdateFixture.h"
#include "tests/launcher/update/UpdateTrees.h"
#include "tools/httppeer/HttpPeer.h"

// GTK, GLib and D-Bus keep allocations for the life of the process; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
           "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libfontconfig.so\nleak:libpango\nleak:libcairo\n";
}

namespace qxtest {
namespace {

class LauncherWindow : public UpdateRunTest {
protected:
    win::BackendKind Backend() const override { return win::BackendKind::Gtk; }
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no display";
        UpdateRunTest::SetUp();
    }
};

TEST_F(LauncherWindow, ShowsStatusAndBarDuringADownload) {
    platform::net::SetInternetConnectedForTest(true);
    httppeer::HttpPeer peer;
    ASSERT_TRUE(peer.Start("127.0.0.1"));
    Servers(std::vector<std::string>(10, "127.0.0.1"), peer.Port());
    const std::string blob = Noise(200000, 5);
    httppeer::Route descriptor;
    descriptor.body = TreeDescriptor({{"na", "p.pkg"}, {"leng", "200000"}, {"c", Md5Hex(blob)}, {"n", "1"},
                                      {"u1", "http://127.0.0.1:" + std::to_string(peer.Port()) + "/p.pkg"}});
    peer.SetRoute(PublishPath(std::to_string(kHallId) + "/1.0.0.4.xml"), descriptor);
    httppeer::Route package;
    package.act = httppeer::Act::Stall;
    package.body = blob;
    package.stallAfter = 100000;
    peer.SetRoute("/p.pkg", package);

    HallTarget("1.0.0.4");
    Begin();
    EXPECT_FALSE(win::IsWindowVisible(frmUpdate::hWnd));
    for (int t = 0; t < 10 && frmUpdate::ProcType != 4; ++t) Tick();
    ASSERT_EQ(frmUpdate::ProcType, 4);
    Tick(100);
    EXPECT_TRUE(win::IsWindowVisible(frmUpdate::hWnd));  // shown for the download
    // Each arrival is reported: the clock moves on by the progress interval after each one.
    double seen = frmUpdate::PatchOffset;
    for (int i = 0; i < 3000 && frmUpdate::PatchOffset < 100000; ++i) {
        frmUpdate::PumpOnce(2);
        if (frmUpdate::PatchOffset != seen) {
            seen = frmUpdate::PatchOffset;
            clock->Advance(100);
        }
    }
    ASSERT_EQ(frmUpdate::PatchOffset, 100000);
    for (int i = 0; i < 5; ++i) frmUpdate::PumpOnce(5);
    EXPECT_EQ(win::GetWindowText(frmUpdate::Label1), u"当前版本1.0.0.4, 正在更新...      97.66KB/195.31KB    0B/s");

    win::Frame shot;
    ASSERT_TRUE(win::ReadBackWindow(frmUpdate::hWnd, &shot));
    ASSERT_EQ(shot.width, frmUpdate::kWidth);
    ASSERT_EQ(shot.height, frmUpdate::kHeight);
    FIBITMAP* image = FreeImage_Allocate(shot.width, shot.height, 24);
    for (int y = 0; y < shot.height; ++y) {
        BYTE* row = FreeImage_GetScanLine(image, shot.height - 1 - y);
        for (int x = 0; x < shot.width; ++x) {
            const uint32_t p = shot.At(x, y);
            row[3 * x + FI_RGBA_RED] = (p >> 16) & 0xFF;
            row[3 * x + FI_RGBA_GREEN] = (p >> 8) & 0xFF;
            row[3 * x + FI_RGBA_BLUE] = p & 0xFF;
        }
    }
    const std::string golden = std::string(QX_TEST_DATA_DIR) + "/launcher_window.png";
    if (const char* update = std::getenv("QX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, image, golden.c_str(), 0));
        FreeImage_Unload(image);
        GTEST_SKIP() << "golden image rewritten";
    }
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, golden.c_str(), 0);
    ASSERT_NE(loaded, nullptr) << golden;
    FIBITMAP* want = FreeImage_ConvertTo24Bits(loaded);
    FreeImage_Unload(loaded);
    // The bar and the background are exact; glyph edges may differ by a little where the
    // font's smoothing differs, so a pixel counts only when a channel is off by more than 64.
    int differing = 0;
    for (int y = 0; y < shot.height; ++y) {
        const BYTE* a = FreeImage_GetScanLine(image, y);
        const BYTE* b = FreeImage_GetScanLine(want, y);
        for (int i = 0; i < 3 * shot.width; ++i)
            if (std::abs(int(a[i]) - int(b[i])) > 64) {
                ++differing;
                i += 2 - i % 3;
            }
    }
    EXPECT_LT(differing, 40) << "pixels differ from " << golden;
    if (differing >= 40) FreeImage_Save(FIF_PNG, image, (::testing::TempDir() + "/launcher_window_actual.png").c_str(), 0);
    // The bar: half of 668 pixels from x 10, the track after it.
    EXPECT_EQ(shot.At(10 + 333, 185), 0x3DA5F0u);
    EXPECT_EQ(shot.At(10 + 334, 185), 0x0C1218u);
    FreeImage_Unload(want);
    FreeImage_Unload(image);
}

}  // namespace
}  // namespace qxtest
