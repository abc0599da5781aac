// qx-screenshot: writes what the display ($DISPLAY) shows as a PNG.
//   qx-screenshot OUT.png               the whole screen
//   qx-screenshot OUT.png WINDOW        one top-level window (its id, decimal or 0x hex)
//   qx-screenshot OUT.png X Y W H       a region of the screen
// The pixels are read from the root window, so a window is taken as it shows on the screen,
// covered parts included.
#include <FreeImage.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool ParseInt(const char* text, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 0);
    if (!text[0] || *end) return false;
    *out = v;
    return true;
}

// Where window `id` lies on the screen, clipped to the screen.
bool WindowRegion(Display* d, Window id, int* x, int* y, int* w, int* h) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, id, &a)) return false;
    Window child = 0;
    if (!XTranslateCoordinates(d, id, DefaultRootWindow(d), 0, 0, x, y, &child)) return false;
    *w = a.width;
    *h = a.height;
    return true;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "qx-screenshot: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // An option (--help among them) is no file to write.
    if ((argc != 2 && argc != 3 && argc != 6) || argv[1][0] == '-')
        return Fail("usage: qx-screenshot OUT.png [WINDOW | X Y W H]");
    Display* d = XOpenDisplay(nullptr);
    if (!d) return Fail("cannot open the display");
    const int screenW = DisplayWidth(d, DefaultScreen(d));
    const int screenH = DisplayHeight(d, DefaultScreen(d));
    int x = 0, y = 0, w = screenW, h = screenH;
    if (argc == 3) {
        long id = 0;
        if (!ParseInt(argv[2], &id) || !WindowRegion(d, static_cast<Window>(id), &x, &y, &w, &h))
            return Fail(std::string("no window ") + argv[2]);
    } else if (argc == 6) {
        long v[4];
        for (int i = 0; i < 4; ++i)
            if (!ParseInt(argv[2 + i], &v[i])) return Fail(std::string("not a number: ") + argv[2 + i]);
        x = static_cast<int>(v[0]), y = static_cast<int>(v[1]), w = static_cast<int>(v[2]), h = static_cast<int>(v[3]);
    }
    // Clip to the screen: XGetImage refuses a region that leaves it.
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    if (x + w > screenW) w = screenW - x;
    if (y + h > screenH) h = screenH - y;
    if (w <= 0 || h <= 0) return Fail("the region lies off the screen");

    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return Fail("cannot read the screen");
    FIBITMAP* out = FreeImage_Allocate(w, h, 24);
    for (int row = 0; row < h; ++row) {
        BYTE* line = FreeImage_GetScanLine(out, h - 1 - row);
        for (int col = 0; col < w; ++col) {
            const unsigned long p = XGetPixel(image, col, row);
            line[3 * col + FI_RGBA_RED] = static_cast<BYTE>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            line[3 * col + FI_RGBA_GREEN] = static_cast<BYTE>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            line[3 * col + FI_RGBA_BLUE] = static_cast<BYTE>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        }
    }
    XDestroyImage(image);
    XCloseDisplay(d);
    const bool saved = FreeImage_Save(FIF_PNG, out, argv[1], PNG_Z_BEST_COMPRESSION);
    FreeImage_Unload(out);
    return saved ? 0 : Fail(std::string("cannot write ") + argv[1]);
}
