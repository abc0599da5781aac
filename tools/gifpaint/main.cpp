// qx-gifpaint: paints the platform client's system-window pictures (PictureSet.h) with captions
// from an installation font and writes them as GIF files (256-colour palettes) into a C++ source
// that the client compiles in as its resource table (hall/ProgramResources.h); with --gifs also
// as files <number>.gif, for looking at them.
//   qx-gifpaint --font FILE --source OUT.cpp [--gifs DIR]
#include <FreeImage.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/gifpaint/GlyphPainter.h"
#include "tools/gifpaint/PictureSet.h"

namespace {

// The canvas as GIF bytes: composed over black, quantised to a palette.
std::vector<uint8_t> GifBytes(const qx::skinpaint::Canvas& c) {
    // An empty vector means failure: a failed allocation, quantising or save leaves it without
    // bytes, and main tests for that.
    std::vector<uint8_t> bytes;
    FIBITMAP* rgb = FreeImage_Allocate(c.Width(), c.Height(), 24);
    if (!rgb) return bytes;
    const std::vector<uint32_t> px = c.Pixels();
    for (int y = 0; y < c.Height(); ++y) {
        // FreeImage keeps bitmaps bottom row first, so canvas row 0 goes to scanline Height() - 1;
        // without the flip the pictures would stand on their heads.
        BYTE* line = FreeImage_GetScanLine(rgb, c.Height() - 1 - y);
        for (int x = 0; x < c.Width(); ++x) {
            const uint32_t p = px[static_cast<size_t>(y) * c.Width() + x];
            const uint32_t a = p >> 24;
            // Scaling by alpha is the same as laying the pixel over black: 0x80FF0000 has alpha
            // 128, so red becomes 255 * 128 / 255 = 128. The FI_RGBA_ indices put each channel
            // where FreeImage expects it on this platform.
            line[x * 3 + FI_RGBA_RED] = static_cast<BYTE>(((p >> 16) & 0xFF) * a / 255);
            line[x * 3 + FI_RGBA_GREEN] = static_cast<BYTE>(((p >> 8) & 0xFF) * a / 255);
            line[x * 3 + FI_RGBA_BLUE] = static_cast<BYTE>((p & 0xFF) * a / 255);
        }
    }
    // GIF holds palette pictures, so the 24-bit bitmap is reduced to an 8-bit one, which is a new
    // bitmap with its own unload.
    FIBITMAP* indexed = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
    FreeImage_Unload(rgb);
    if (!indexed) return bytes;
    FIMEMORY* mem = FreeImage_OpenMemory();
    if (mem && FreeImage_SaveToMemory(FIF_GIF, indexed, mem, 0)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        // The acquired pointer belongs to the memory stream, so the bytes are copied out before
        // the stream is closed.
        if (FreeImage_AcquireMemory(mem, &data, &size)) bytes.assign(data, data + size);
    }
    if (mem) FreeImage_CloseMemory(mem);
    FreeImage_Unload(indexed);
    return bytes;
}

// Writes the bytes as adjacent string literals of 40 bytes a row, which the compiler joins into
// one array.
void WriteLiteral(std::ofstream& out, const std::vector<uint8_t>& bytes) {
    out << "    \"";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i && i % 40 == 0) out << "\"\n    \"";
        char buf[8];
        // The escape has exactly three octal digits, the most C++ reads, so no byte can run into
        // the next: 71 becomes \107.
        std::snprintf(buf, sizeof buf, "\\%03o", bytes[i]);
        out << buf;
    }
    out << "\"";
}

}  // namespace

int main(int argc, char** argv) {
    std::string font, source, gifs;
    // Options are read in pairs; an unknown name is skipped with its value, and a last word
    // without a value is not looked at.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--font") font = argv[i + 1];
        else if (a == "--source") source = argv[i + 1];
        else if (a == "--gifs") gifs = argv[i + 1];
    }
    if (font.empty() || source.empty()) {
        std::fprintf(stderr, "usage: qx-gifpaint --font FILE --source OUT.cpp [--gifs DIR]\n");
        return 2;
    }
    qx::gifpaint::GlyphPainter text(font);
    if (!text.Ok()) {
        std::fprintf(stderr, "qx-gifpaint: cannot open the font %s\n", font.c_str());
        return 1;
    }
    FreeImage_Initialise(FALSE);
    const auto pictures = qx::gifpaint::PaintPictures(text);
    std::ofstream out(source, std::ios::binary);
    out << "// Made by qx-gifpaint: the program's GIF resources.\n"
           "#include \"hall/ProgramResources.h\"\n\n"
           "namespace {\n";
    bool ok = true;
    for (const auto& [id, canvas] : pictures) {
        const std::vector<uint8_t> bytes = GifBytes(*canvas);
        // One failed picture does not stop the run: the others are still painted, and the exit
        // code becomes 1.
        if (bytes.empty()) {
            std::fprintf(stderr, "qx-gifpaint: picture %d could not be written\n", id);
            ok = false;
            continue;
        }
        out << "constexpr char kGif" << id << "[] =\n";
        WriteLiteral(out, bytes);
        out << ";\n";
        if (!gifs.empty()) {
            std::ofstream file(gifs + "/" + std::to_string(id) + ".gif", std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    // The map yields its numbers in ascending order, so the table is sorted by number. The size is
    // one less than the array's because the literal ends in a NUL that is not part of the GIF.
    out << "}  // namespace\n\nconst ProgramResource kProgramResources[] = {\n";
    for (const auto& entry : pictures)
        out << "    {" << entry.first << ", \"GIF\", kGif" << entry.first << ", sizeof kGif" << entry.first << " - 1},\n";
    out << "};\nconst size_t kProgramResourceCount = sizeof kProgramResources / sizeof kProgramResources[0];\n";
    FreeImage_DeInitialise();
    // Closing flushes the stream, so a late write error shows in the test of `out` below.
    out.close();
    return ok && out ? 0 : 1;
}
