// The main window as a framed, resizable window of the hall: its size bookkeeping, the resize
// pointers over the four frame strips, the edges that follow the pointer while a strip is
// held (never below 1024 x 728 pixels) and the layout fitted again on the release. Window
// geometry is in twips (15 a pixel).
#pragma once

#include <cstdint>

namespace frmMain {

// The window changed size since the hall was last laid out; its size (twips) at that layout,
// LastWidth 0 while not yet taken.
extern bool bSizeChanged;
extern int32_t LastWidth, LastHeight;

constexpr int32_t kLeastWidthTwips = 15360, kLeastHeightTwips = 10920;

struct TwipRect {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect&) const = default;
};
// One pointer move of an edge drag: the cursor at (cx, cy) twips moves the held edges in the
// order top, left, right, bottom, each from the geometry the one before left.
TwipRect DragEdges(TwipRect r, int32_t cx, int32_t cy, bool top, bool left, bool right, bool bottom);

// The resize pointer (a platform IDC_SIZE* id) for the point (design pixels) over the frame
// strips' bands; 0 outside every band.
int EdgeCursorAt(int32_t x, int32_t y);

// The main window's outer size and place in twips; moved and sized in one step.
void MainWindowSize(int32_t& width, int32_t& height);
TwipRect MainWindowRect();
void MoveMainWindow(int32_t x, int32_t y, int32_t width, int32_t height);

// Lays the window out again at the shape after the user changed its size (kind 1 the width
// changed more); nothing while minimised or maximised.
void ResizeFormat(uint8_t kind);

// The main window's events for the frame: the pointer over the strips and the held edges
// (x, y in design pixels), and the release that fits the size.
void EdgeMouseMove(int32_t x, int32_t y);
void EdgeMouseUp();
// Every value above back to its start (tests).
void ResetEdges();

}  // namespace frmMain
