/*
 * Starts the table, photographs regions of it and judges the shots by counting pixels. The waits
 * hand WaitShot a predicate that is asked about one shot after another: SettledShotWhen builds its
 * own around the caller's `ready`, while RestingSpot and NoSpot return predicates that remember
 * earlier shots. Shots are read as three bytes a pixel, and because FreeImage stores the bottom
 * row first, rows counted from the top are read as height - 1 - y. StartTable has to come first,
 * since it yields the window position that places everything else on the screen.
 */
#include "tests/tools/tolmar/TolmarTableShots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>


namespace qxtest {

// The square is half open, 44 pixels a side: x from 696 to 739 and y from 326 to 369.
bool UnderCursor(int x, int y) { return x >= kRestX - 4 && x < kRestX + 40 && y >= kRestY - 4 && y < kRestY + 40; }

// The size comes from `a` alone, so `b` must be at least as large. A pixel counts once however
// many channels differ, and a difference of exactly 2 levels is still ignored.
int ChangedOutsideCursor(FIBITMAP* a, FIBITMAP* b) {
    const int w = static_cast<int>(FreeImage_GetWidth(a)), h = static_cast<int>(FreeImage_GetHeight(a));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* pa = FreeImage_GetScanLine(a, h - 1 - y);
        const BYTE* pb = FreeImage_GetScanLine(b, h - 1 - y);
        for (int x = 0; x < w; ++x)
            if (!UnderCursor(x, y) && (std::abs(pa[3 * x] - pb[3 * x]) > 2 || std::abs(pa[3 * x + 1] - pb[3 * x + 1]) > 2 ||
                                       std::abs(pa[3 * x + 2] - pb[3 * x + 2]) > 2))
                ++n;
    }
    return n;
}

bool DrawnShot(FIBITMAP* shot) {
    const int w = static_cast<int>(FreeImage_GetWidth(shot)), h = static_cast<int>(FreeImage_GetHeight(shot));
    for (int y = 0; y < h; ++y) {
        const BYTE* p = FreeImage_GetScanLine(shot, y);
        for (int x = 0; x < 3 * w; ++x)
            if (p[x] > 16) return true;
    }
    return false;
}

// Nothing is clipped: the rectangle must lie inside both shots. With `lightOnly`, white text that
// appears in `b` counts, while text that gave way to a dark ground does not.
int ChangedIn(FIBITMAP* a, FIBITMAP* b, int x, int y, int w, int h, bool lightOnly) {
    const int height = static_cast<int>(FreeImage_GetHeight(a));
    int n = 0;
    for (int row = y; row < y + h; ++row) {
        const BYTE* pa = FreeImage_GetScanLine(a, height - 1 - row);
        const BYTE* pb = FreeImage_GetScanLine(b, height - 1 - row);
        for (int col = x; col < x + w; ++col) {
            const BYTE* qa = pa + 3 * col;
            const BYTE* qb = pb + 3 * col;
            const bool differs = std::abs(qa[0] - qb[0]) > 2 || std::abs(qa[1] - qb[1]) > 2 || std::abs(qa[2] - qb[2]) > 2;
            if (differs && (!lightOnly || (qb[0] > 200 && qb[1] > 200 && qb[2] > 200))) ++n;
        }
    }
    return n;
}

bool Changed(FIBITMAP* before, FIBITMAP* now) { return DifferingPixels(before, now) > 50; }

bool LitAt(FIBITMAP* shot, int x, int y) {
    const BYTE* p = FreeImage_GetScanLine(shot, static_cast<int>(FreeImage_GetHeight(shot)) - 1 - y) + 3 * x;
    return p[0] > 24 || p[1] > 24 || p[2] > 24;
}

// The FI_RGBA indices hide the byte order in memory: red 0x12, green 0x34 and blue 0x56 give
// 0x123456.
uint32_t PixelAt(FIBITMAP* shot, int x, int y) {
    const int h = static_cast<int>(FreeImage_GetHeight(shot));
    const BYTE* p = FreeImage_GetScanLine(shot, h - 1 - y) + 3 * x;
    return (uint32_t{p[FI_RGBA_RED]} << 16) | (uint32_t{p[FI_RGBA_GREEN]} << 8) | p[FI_RGBA_BLUE];
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24) return false;
    return true;
}

// The peer starts first because its port goes into the program's start line, and the display must
// exist before the program opens a window on it.
void StartTable(GamePeer& server, TolmarSession& s, int* wx, int* wy, std::function<int64_t()> clock) {
    ASSERT_TRUE(StartGamePeer(server, 7, std::move(clock)));
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(LineForGameServer(server.Port()))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    *wx = table->x;
    *wy = table->y;
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(*wx + kRestX), std::to_string(*wy + kRestY)}), 0);
}

// The caller owns the returned shot and must unload it; `last` is a private clone, freed on both
// outcomes.
FIBITMAP* SettledShotWhen(TolmarSession& s, int x, int y, int w, int h, const std::function<bool(FIBITMAP*)>& ready,
                          int quietMs) {
    FIBITMAP* last = nullptr;
    auto since = std::chrono::steady_clock::now();
    FIBITMAP* got = s.WaitShot(x, y, w, h, [&](FIBITMAP* now) {
        const auto at = std::chrono::steady_clock::now();
        // `ready` is asked first, so a predicate that counts shots sees each one. While nothing
        // changes, `last` stays the first shot of the quiet spell, so a slow drift adds up against
        // it and restarts the clock.
        if (!ready(now) || !last || ChangedOutsideCursor(last, now) != 0) {
            if (last) FreeImage_Unload(last);
            last = FreeImage_Clone(now);
            since = at;
            return false;
        }
        return at - since >= std::chrono::milliseconds(quietMs);
    }, 30000);
    if (last) FreeImage_Unload(last);
    return got;
}

FIBITMAP* SettledShot(TolmarSession& s, int x, int y, int w, int h, FIBITMAP* before) {
    return SettledShotWhen(
        s, x, y, w, h, [before](FIBITMAP* now) { return before ? ChangedOutsideCursor(before, now) > 0 : DrawnShot(now); },
        600);
}

void ExpectGolden(FIBITMAP* shot, const std::string& name) { ExpectSessionGolden(shot, name); }

void Keep(FIBITMAP* shot, const std::string& name) { KeepSessionShot(shot, name); }

void KeepShot(FIBITMAP* shot, const std::string& name) {
    if (const char* dir = std::getenv("QX_SHOT_DIR")) FreeImage_Save(FIF_PNG, shot, (std::string(dir) + "/" + name).c_str(), 0);
}

// A pixel near several of the colours counts once. The mean is cut to whole pixels (x of 10 and 13
// gives 11), and with no match the position stays 0, 0, so check `count` first.
Spot FindColour(FIBITMAP* shot, const std::vector<uint32_t>& colours) {
    const int w = static_cast<int>(FreeImage_GetWidth(shot)), h = static_cast<int>(FreeImage_GetHeight(shot));
    Spot s;
    int64_t sx = 0, sy = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = PixelAt(shot, x, y);
            for (uint32_t c : colours)
                if (Near(p, c)) {
                    ++s.count;
                    sx += x;
                    sy += y;
                    break;
                }
        }
    if (s.count > 0) {
        s.x = static_cast<int>(sx / s.count);
        s.y = static_cast<int>(sy / s.count);
    }
    return s;
}

// Copies of the returned function share one run, so make a new one for each wait. With `shots` 3,
// a spot seen at x 100, 104, 104, 104, 104 gives runs 1, 0, 1, 2, 3: the move itself resets to 0.
std::function<bool(FIBITMAP*)> RestingSpot(std::vector<uint32_t> colours, int least, Spot* at,
                                           std::function<bool(const Spot&)> there, int shots) {
    auto run = std::make_shared<int>(0);
    auto last = std::make_shared<Spot>();
    return [colours = std::move(colours), least, at, run, last, there = std::move(there), shots](FIBITMAP* shot) {
        const Spot s = FindColour(shot, colours);
        // One shot there is the first of a run; each further one must find it in the same place.
        const bool here = s.count >= least && there(s);
        *run = here && (*run == 0 || (s.x == last->x && s.y == last->y)) ? *run + 1 : 0;
        *last = s;
        // Written for each shot, even one that fails the test, so `at` must outlive the predicate.
        if (at) *at = s;
        return *run >= shots;
    };
}

std::function<bool(FIBITMAP*)> NoSpot(std::vector<uint32_t> colours, int most) {
    auto run = std::make_shared<int>(0);
    return [colours = std::move(colours), most, run](FIBITMAP* shot) {
        *run = FindColour(shot, colours).count <= most ? *run + 1 : 0;
        return *run >= 3;
    };
}

// x and y are screen coordinates: add the window's position to a place on the table.
void ClickAt(TolmarSession& s, int x, int y, int button) {
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
    auto shots = std::make_shared<int>(0);
    // Only the passing of three shots matters, not their content; after a timeout the click is
    // still made.
    FIBITMAP* settled = s.WaitShot(x - 8, y - 8, 16, 16, [shots](FIBITMAP*) { return ++*shots >= 3; }, 2000);
    if (settled) FreeImage_Unload(settled);
    const std::string b = std::to_string(button);
    ASSERT_EQ(s.Xdotool({"mousedown", b, "sleep", "0.15", "mouseup", b}), 0);
}

}  // namespace qxtest
