/*
 * Reads the back buffer into 24-bit pictures and compares them, pixel by pixel, with committed PNG
 * files. A comparison that differs is held in one shared slot. A test listener writes it to disk
 * if the test then fails, and a later match or the end of the test clears it, so that polling for
 * a picture leaves nothing behind once it succeeds. With the update switch set, the two checking
 * helpers rewrite the golden file instead of comparing.
 */
#include "tests/toolkit/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "tests/TestPaths.h"

namespace toolkit::test {

namespace {

struct Unload {
    void operator()(FIBITMAP* p) const { FreeImage_Unload(p); }
};
using Picture = std::unique_ptr<FIBITMAP, Unload>;

// The last comparison that found a difference, held until a test fails (then written out), a
// later comparison matches or the test ends.
struct DifferingComparison {
    std::string test;    // "Suite.Case"
    std::string name;    // the kept files' name
    std::string golden;  // the committed picture's path
    Picture seen;
    std::vector<uint8_t> marks;  // per pixel, rows from the top: kSame, kDiffering or kLeftOut; empty when not compared
};
// There is at most one held comparison. A new difference replaces the older one.
std::unique_ptr<DifferingComparison> g_differing;

enum : uint8_t { kSame, kDiffering, kLeftOut };

// The committed picture as 24 bits, decoded once while its file stays as it was: a wait compares
// every shot it takes with it. (The tests compare on their main threads.)
FIBITMAP* LoadGolden(const std::string& golden) {
    // A cached picture counts as current while both the write time and the size of its file are
    // unchanged, so a golden image rewritten during the run is read again.
    struct Decoded {
        std::filesystem::file_time_type written;
        std::uintmax_t size = 0;
        Picture picture;
    };
    static std::map<std::string, Decoded> decoded;
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(golden, ec);
    const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(golden, ec);
    // A missing file ends here, and callers treat the null as "no golden image".
    if (ec) return nullptr;
    auto it = decoded.find(golden);
    if (it != decoded.end() && it->second.written == written && it->second.size == size) return it->second.picture.get();
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, golden.c_str(), 0);
    if (!loaded) return nullptr;
    // Everything is brought to 24 bits because the comparison walks three bytes per pixel. The
    // conversion makes a new bitmap, so the loaded one is released at once.
    Picture picture(FreeImage_ConvertTo24Bits(loaded));
    FreeImage_Unload(loaded);
    if (!picture) return nullptr;
    // Clearing the map also destroys the pictures handed out before. A returned pointer belongs to
    // the cache: callers must not unload it or keep it across another LoadGolden call.
    if (decoded.size() >= 8) decoded.clear();  // a program's few pictures at a time
    Decoded& entry = decoded[golden];
    entry.written = written;
    entry.size = size;
    entry.picture = std::move(picture);
    return entry.picture.get();
}

// The committed picture greyed, its differing pixels red and the left-out ones blue.
Picture MarkDifferences(FIBITMAP* want, const std::vector<uint8_t>& marks) {
    const int w = static_cast<int>(FreeImage_GetWidth(want)), h = static_cast<int>(FreeImage_GetHeight(want));
    Picture marked(FreeImage_Allocate(w, h, 24));
    for (int y = 0; y < h; ++y) {
        // The marks count rows from the top while FreeImage counts from the bottom, hence h - 1 -
        // y here and wherever scan lines are read.
        const BYTE* b = FreeImage_GetScanLine(want, h - 1 - y);
        BYTE* m = FreeImage_GetScanLine(marked.get(), h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const BYTE* q = b + 3 * x;
            BYTE* o = m + 3 * x;
            // Dividing the sum by 6 gives half the average brightness, at most 765 / 6 = 127. That
            // keeps the red marks easy to see and leaves room for the 96 added to blue, which then
            // reaches 223 at most.
            const auto grey = static_cast<BYTE>((q[0] + q[1] + q[2]) / 6);
            const uint8_t mark = marks[static_cast<size_t>(y) * w + x];
            o[FI_RGBA_RED] = mark == kDiffering ? 255 : grey;
            o[FI_RGBA_GREEN] = mark == kDiffering ? 0 : grey;
            o[FI_RGBA_BLUE] = mark == kDiffering ? 0 : mark == kLeftOut ? static_cast<BYTE>(grey + 96) : grey;
        }
    }
    return marked;
}

// Writes the held comparison into shots/failed/<Suite.Case>/ at the test's next failure and names
// the files under it.
class KeepFailedComparison : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed() || !g_differing) return;
        // Moving the comparison out empties the slot, so a second failure in the same test does
        // not write the same pictures again.
        const std::unique_ptr<DifferingComparison> d = std::move(g_differing);
        namespace fs = std::filesystem;
        std::string folder = d->test;
        // Names of parameterised tests contain slashes, which would otherwise make nested folders.
        for (char& c : folder)
            if (c == '/') c = '_';
        std::error_code ec;
        const fs::path dir = fs::weakly_canonical(fs::path(QX_BIN_DIR) / ".." / "shots" / "failed" / folder, ec);
        fs::create_directories(dir, ec);
        // The golden image may be missing. Then just the seen picture is kept, and the same goes
        // for the marked picture when the sizes did not allow a comparison.
        FIBITMAP* want = LoadGolden(d->golden);
        Picture marked;
        if (want && !d->marks.empty()) marked = MarkDifferences(want, d->marks);
        std::string kept;
        // A null picture or a failed save is passed over, so the printed list names just the files
        // that were written.
        const auto keep = [&](FIBITMAP* p, const std::string& file, const char* what) {
            if (!p) return;
            const std::string path = (dir / file).string();
            if (!FreeImage_Save(FIF_PNG, p, path.c_str(), 0)) return;
            kept += std::string(kept.empty() ? "" : "\n") + "  " + what + ": " + path;
        };
        keep(d->seen.get(), d->name + ".png", "seen     ");
        keep(want, d->name + ".golden.png", "golden   ");
        keep(marked.get(), d->name + ".differing.png", "differing");
        if (!kept.empty()) std::printf("The pictures of that comparison:\n%s\n", kept.c_str());
        std::fflush(stdout);
    }
    // A difference that the test tolerated is dropped here, so it cannot be reported under a later
    // test's failure.
    void OnTestEnd(const ::testing::TestInfo&) override { g_differing.reset(); }
};

// `got` (and the marks of its comparison) held as the last differing comparison.
void HoldDiffering(FIBITMAP* got, const std::string& golden, const GoldenTolerance& tolerance, std::vector<uint8_t> marks) {
    // The static initialiser adds the listener once, at the first difference. That is early
    // enough, because the comparison returns before the test can report its failure. GoogleTest
    // owns the listener from then on.
    static const bool watching = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new KeepFailedComparison);
        return true;
    }();
    (void)watching;
    auto d = std::make_unique<DifferingComparison>();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    d->test = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside_a_test";
    d->name = tolerance.actualName;
    if (d->name.empty()) {
        // The name defaults to the golden file's own: "data/panel.png" gives "panel". Without a
        // slash find_last_of returns npos, and adding 1 wraps to 0, so the whole string is used.
        d->name = golden.substr(golden.find_last_of('/') + 1);
        if (d->name.size() > 4 && d->name.compare(d->name.size() - 4, 4, ".png") == 0) d->name.resize(d->name.size() - 4);
    }
    d->golden = golden;
    // A copy is kept because the callers unload their shot right after the comparison.
    d->seen.reset(FreeImage_Clone(got));
    d->marks = std::move(marks);
    g_differing = std::move(d);
}

}  // namespace

bool UpdatingGolden() {
    const char* update = std::getenv("QX_UPDATE_GOLDEN");
    // Just the exact value "1" switches rewriting on. An unset variable or another value means
    // compare.
    return update && std::string(update) == "1";
}

FIBITMAP* BackBuffer(platform::gfx::IDevice* device, int w, int h) {
    namespace gfx = platform::gfx;
    gfx::RefPtr<gfx::ISurface> back;
    device->GetBackBuffer(0, gfx::BackBufferType::Mono, back.put());
    gfx::LockedRect locked;
    const gfx::Rect r{0, 0, w, h};
    back->LockRect(&locked, &r, 0);
    FIBITMAP* image = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        // Rows lie pitch bytes apart, which may be more than w * 4, so each row's start is
        // computed from the pitch.
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch);
        BYTE* row = FreeImage_GetScanLine(image, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            row[3 * x + FI_RGBA_RED] = (src[x] >> 16) & 0xFF;
            row[3 * x + FI_RGBA_GREEN] = (src[x] >> 8) & 0xFF;
            row[3 * x + FI_RGBA_BLUE] = src[x] & 0xFF;
        }
    }
    back->UnlockRect();
    // The caller owns the returned picture. The fourth byte of each back buffer pixel is dropped.
    return image;
}

// Returns the number of differing pixels, 0 for a match, or -1 when the golden image cannot be
// loaded or has another size. The shot must have 24 bits per pixel and remains the caller's.
int CompareWithGolden(FIBITMAP* got, const std::string& golden, const GoldenTolerance& tolerance) {
    FIBITMAP* want24 = LoadGolden(golden);
    if (!want24) {
        HoldDiffering(got, golden, tolerance, {});
        return -1;
    }
    const int w = static_cast<int>(FreeImage_GetWidth(got)), h = static_cast<int>(FreeImage_GetHeight(got));
    if (static_cast<int>(FreeImage_GetWidth(want24)) != w || static_cast<int>(FreeImage_GetHeight(want24)) != h) {
        HoldDiffering(got, golden, tolerance, {});
        return -1;
    }
    std::vector<uint8_t> marks(static_cast<size_t>(w) * h, kSame);
    int differing = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* a = FreeImage_GetScanLine(got, h - 1 - y);
        const BYTE* b = FreeImage_GetScanLine(want24, h - 1 - y);
        uint8_t* mark = marks.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const BYTE* p = a + 3 * x;
            const BYTE* q = b + 3 * x;
            // The skip function gets the position counted from the top left and the golden image's
            // pixel, not the shot's. Pixels it picks are marked but not counted.
            if (tolerance.skip && tolerance.skip(x, y, q)) {
                mark[x] = kLeftOut;
                continue;
            }
            // One channel beyond the tolerance is enough, and the break keeps a pixel from
            // counting more than once. With a tolerance of 2, values of 100 and 102 match while
            // 100 and 103 differ.
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > tolerance.levels) {
                    ++differing;
                    mark[x] = kDiffering;
                    break;
                }
        }
    }
    if (differing)
        HoldDiffering(got, golden, tolerance, std::move(marks));
    else
        g_differing.reset();
    return differing;
}

// Takes over the shot and unloads it on every path. The fatal check and the skip return from this
// function alone, so the calling test still runs its remaining lines.
void ExpectGolden(FIBITMAP* shot, const std::string& golden) {
    if (UpdatingGolden()) {
        const bool saved = FreeImage_Save(FIF_PNG, shot, golden.c_str(), 0);
        FreeImage_Unload(shot);
        ASSERT_TRUE(saved) << golden;
        GTEST_SKIP() << "golden image rewritten";
    }
    EXPECT_EQ(CompareWithGolden(shot, golden), 0) << "pixels differ from " << golden;
    FreeImage_Unload(shot);
}

int CompareShotRegion(const std::string& shotPath, int left, int top, int w, int h, const std::string& golden,
                      const GoldenTolerance& tolerance) {
    // A shot that cannot be read gives -1 without holding a comparison, as there is no picture to
    // keep.
    FIBITMAP* shot = FreeImage_Load(FIF_PNG, shotPath.c_str(), 0);
    if (!shot) return -1;
    FIBITMAP* shot24 = FreeImage_ConvertTo24Bits(shot);
    FreeImage_Unload(shot);
    // The right and bottom edges are exclusive, so the copy is exactly w x h, the size the golden
    // image must have.
    FIBITMAP* got = FreeImage_Copy(shot24, left, top, left + w, top + h);
    FreeImage_Unload(shot24);
    // Rewriting reports 0, which callers read as a match.
    if (UpdatingGolden()) {
        FreeImage_Save(FIF_PNG, got, golden.c_str(), 0);
        FreeImage_Unload(got);
        return 0;
    }
    const int differing = CompareWithGolden(got, golden, tolerance);
    FreeImage_Unload(got);
    return differing;
}

}  // namespace toolkit::test
