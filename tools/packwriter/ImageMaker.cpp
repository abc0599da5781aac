/*
 * Draws small bitmaps in memory with FreeImage and returns them as encoded file bytes. The drawing
 * functions share one path: allocate a bitmap, fill its scan lines, encode it through Save and
 * unload it. Failure shows as an empty vector, and ParseImage relies on that. The bitmap belongs
 * to the function that allocated it, since Save only reads it.
 */
#include "tools/packwriter/ImageMaker.h"

#include <FreeImage.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <iterator>

namespace qx::packwriter {

namespace {
// Returns an empty vector if opening, encoding or acquiring fails.
std::vector<uint8_t> Save(FIBITMAP* dib, FREE_IMAGE_FORMAT fif, int flags) {
    std::vector<uint8_t> out;
    FIMEMORY* mem = FreeImage_OpenMemory();
    if (mem && FreeImage_SaveToMemory(fif, dib, mem, flags)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        // The acquired pointer refers to memory owned by the stream, so the bytes must be copied
        // before the stream is closed.
        if (FreeImage_AcquireMemory(mem, &data, &size)) out.assign(data, data + size);
    }
    if (mem) FreeImage_CloseMemory(mem);
    return out;
}
}  // namespace

std::vector<uint8_t> MakeImage(const std::string& format, int width, int height, const std::vector<uint32_t>& colours) {
    if (width <= 0 || height <= 0 || colours.empty()) return {};
    FIBITMAP* dib = FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!dib) return {};
    for (int y = 0; y < height; ++y) {
        // FreeImage stores scan lines bottom-up, so the top row is number height - 1.
        BYTE* row = FreeImage_GetScanLine(dib, height - 1 - y);  // y from the top
        for (int x = 0; x < width; ++x) {
            // With several colours the parity of x + y picks entry 0 or 1, starting with entry 0
            // at the top left; further entries are unused.
            uint32_t c = colours[colours.size() == 1 ? 0 : ((x + y) % 2)];
            // The FI_RGBA constants give each channel's byte position, which depends on the
            // platform. For 0x80FF0000 alpha is 0x80 and red 0xFF.
            row[x * 4 + FI_RGBA_RED] = static_cast<BYTE>(c >> 16);
            row[x * 4 + FI_RGBA_GREEN] = static_cast<BYTE>(c >> 8);
            row[x * 4 + FI_RGBA_BLUE] = static_cast<BYTE>(c);
            row[x * 4 + FI_RGBA_ALPHA] = static_cast<BYTE>(c >> 24);
        }
    }
    std::vector<uint8_t> out;
    if (format == "png") {
        out = Save(dib, FIF_PNG, 0);
    } else if (format == "tga") {
        out = Save(dib, FIF_TARGA, 0);
    } else if (format == "jpg" || format == "bmp") {
        // Drops the alpha channel, which JPEG can't hold. The conversion returns a second bitmap
        // that needs its own unload. An unknown format reaches none of these branches and yields
        // an empty result.
        FIBITMAP* rgb = FreeImage_ConvertTo24Bits(dib);
        if (rgb) {
            out = format == "jpg" ? Save(rgb, FIF_JPEG, JPEG_QUALITYSUPERB) : Save(rgb, FIF_BMP, 0);
            FreeImage_Unload(rgb);
        }
    }
    FreeImage_Unload(dib);
    return out;
}

std::vector<uint8_t> MakeArtImage(const std::string& art, int* width, int* height) {
    std::istringstream in(art);
    std::string line;
    std::map<char, uint32_t> palette;
    std::vector<std::string> rows;
    while (std::getline(in, line)) {
        // A carriage return left from a Windows line ending would count as a cell and widen the
        // picture by one.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Palette lines are accepted anywhere and apply to all rows, because drawing starts after
        // the whole text is read. A pixel row can't begin with this word.
        if (line.rfind("palette", 0) == 0) {
            std::istringstream p(line.substr(7));
            std::string entry;
            while (p >> entry)
                if (entry.size() > 2 && entry[1] == '=') palette[entry[0]] = static_cast<uint32_t>(std::stoul(entry.substr(2), nullptr, 16));
            continue;
        }
        // Blank lines between rows stay as transparent rows; those at the end are removed below.
        rows.push_back(line);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    int w = 0, h = static_cast<int>(rows.size());
    for (const std::string& r : rows) w = std::max(w, static_cast<int>(r.size()));
    if (w == 0 || h == 0) return {};
    FIBITMAP* dib = FreeImage_Allocate(w, h, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!dib) return {};
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint32_t c = 0;
            if (x < static_cast<int>(rows[y].size())) {
                auto it = palette.find(rows[y][x]);
                if (it != palette.end()) c = it->second;
            }
            row[x * 4 + FI_RGBA_RED] = static_cast<BYTE>(c >> 16);
            row[x * 4 + FI_RGBA_GREEN] = static_cast<BYTE>(c >> 8);
            row[x * 4 + FI_RGBA_BLUE] = static_cast<BYTE>(c);
            row[x * 4 + FI_RGBA_ALPHA] = static_cast<BYTE>(c >> 24);
        }
    }
    std::vector<uint8_t> out = Save(dib, FIF_PNG, 0);
    FreeImage_Unload(dib);
    // Set only once a bitmap was drawn; the early returns leave the caller's values alone.
    if (width) *width = w;
    if (height) *height = h;
    return out;
}

std::vector<uint8_t> MakeJpegMask(int width, int height, uint8_t alpha) {
    if (width <= 0 || height <= 0) return {};
    FIBITMAP* dib = FreeImage_Allocate(width, height, 8);
    if (!dib) return {};
    RGBQUAD* pal = FreeImage_GetPalette(dib);
    // A grey ramp makes each palette index equal its brightness, so alpha 128 is drawn as grey
    // 128.
    for (int i = 0; i < 256; ++i) pal[i].rgbRed = pal[i].rgbGreen = pal[i].rgbBlue = static_cast<BYTE>(i);
    for (int y = 0; y < height; ++y) {
        // No flip is needed, since all rows are the same.
        BYTE* row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x) row[x] = alpha;
    }
    std::vector<uint8_t> out = Save(dib, FIF_JPEG, JPEG_QUALITYSUPERB);
    FreeImage_Unload(dib);
    return out;
}

// A file that can't be opened gives an empty vector, just like an empty file. Binary mode keeps
// line endings from being translated.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qx::packwriter
