/*
 * Reads the line-based text description of packs and definition files into a Description.
 * ParseDescription splits a line into a keyword, an optional bare name and key=value arguments,
 * then appends a record to the parent record opened by an earlier line. Pointers to the open
 * records carry that nesting from line to line, so the order of statements matters. Block
 * references go through ParseRef and pictures through ParseImage, which draws them or reads them
 * from disk. The helpers report bad input by throwing, and ParseDescription turns that into its
 * error text.
 */
#include "tools/packwriter/DescriptionParser.h"

#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tools/packwriter/ImageMaker.h"

namespace qx::packwriter {

namespace {
// Derives from runtime_error, not logic_error, so the one thrown inside the try block of Num
// passes that function's own handler untouched.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Base 0 lets stoll pick the base from the prefix: "16" and "0x10" both give 16, and a leading
// zero means octal, so "010" gives 8. Empty, non-numeric and 64-bit overflowing text makes stoll
// throw a logic_error, which becomes a ParseError here.
int64_t Num(const std::string& s) {
    try {
        size_t used = 0;
        int64_t v = std::stoll(s, &used, 0);
        // stoll stops at the first character it can't use, so "12ab" would pass as 12 without this
        // test.
        if (used != s.size()) throw ParseError("bad number '" + s + "'");
        return v;
    } catch (const std::logic_error&) {
        throw ParseError("bad number '" + s + "'");
    }
}

// Empty parts in the middle are kept, but a separator at the end adds none: "a::b" gives three
// parts and "a:" gives one. An empty string gives no parts.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep)) parts.push_back(cur);
    return parts;
}

std::vector<int64_t> Nums(const std::string& s) {
    std::vector<int64_t> v;
    for (const std::string& p : Split(s, ',')) v.push_back(Num(p));
    return v;
}

// Drops '_' and '-' first, so they can group digits freely: "01_02-ff" gives the bytes 01 02 ff.
// Empty text gives no bytes. A pair that doesn't start as a hex number makes stoul throw a
// standard exception instead of a ParseError.
std::vector<uint8_t> Hex(const std::string& s) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : s)
        if (c != '_' && c != '-') digits += c;
    if (digits.size() % 2) throw ParseError("odd hex length");
    for (size_t i = 0; i < digits.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Writes the low `count` bytes of v, most significant first, by filling from the end while
// shifting v down. With from 2, count 4 and v 0x1234, bytes 2 to 5 become 00 00 12 34. Higher bits
// of v are dropped.
void PutBE(uint8_t* ref, int from, int count, uint64_t v) {
    for (int i = count - 1; i >= 0; --i, v >>= 8) ref[from + i] = static_cast<uint8_t>(v);
}

// Encodes a textual reference into 16 bytes. All are zeroed first, because each form sets only
// some of them. Apart from "hex", which fills from byte 0 with raw data, every form puts its own
// tag number in byte 0, and the positions after it differ from form to form.
void ParseRef(const std::string& spec, uint8_t ref[16]) {
    std::vector<std::string> p = Split(spec, ':');
    for (int i = 0; i < 16; ++i) ref[i] = 0;
    const std::string& k = p[0];
    // Counts the form name as a part too, so need(3) asks for two arguments. It must run before
    // the first p[n] it covers.
    auto need = [&](size_t n) {
        if (p.size() < n) throw ParseError("short reference '" + spec + "'");
    };
    if (k == "hex") {
        need(2);
        std::vector<uint8_t> b = Hex(p[1]);
        if (b.size() > 16) throw ParseError("reference longer than 16 bytes");
        for (size_t i = 0; i < b.size(); ++i) ref[i] = b[i];
    } else if (k == "icon") {
        need(3);
        ref[0] = 64;
        ref[1] = static_cast<uint8_t>(Num(p[1]));
        PutBE(ref, 2, 4, static_cast<uint64_t>(Num(p[2])));
        // The fourth part is optional; without it bytes 8 and 9 stay zero, the same as giving 0.
        // Bytes 6 and 7 are zero in either case.
        if (p.size() > 3) PutBE(ref, 8, 2, static_cast<uint64_t>(Num(p[3])));
    } else if (k == "k16") {
        need(2);
        ref[0] = 16;
        PutBE(ref, 1, 5, static_cast<uint64_t>(Num(p[1])));
    } else if (k == "k32" || k == "k128") {
        need(2);
        ref[0] = k == "k32" ? 32 : 128;
        PutBE(ref, 1, 4, static_cast<uint64_t>(Num(p[1])));
    } else if (k == "k8") {
        need(3);
        ref[0] = 8;
        PutBE(ref, 1, 2, static_cast<uint64_t>(Num(p[1])));
        uint64_t n = static_cast<uint64_t>(Num(p[2]));
        // The number takes four bytes, with its top bit cleared: 0x81020304 is stored as 01 02 03
        // 04 in bytes 3 to 6.
        ref[3] = static_cast<uint8_t>((n >> 24) & 0x7F);
        PutBE(ref, 4, 3, n & 0xFFFFFF);
    } else if (k == "k4") {
        need(2);
        ref[0] = 4;
        // Starts at byte 2, unlike the k16 and k32 forms, and leaves byte 1 zero.
        PutBE(ref, 2, 6, static_cast<uint64_t>(Num(p[1])));
    } else if (k == "k2") {
        need(5);
        ref[0] = 2;
        // Four two-byte values at bytes 4, 6, 8 and 10, each cut to 12 bits: 0x1234 is stored as
        // 02 34.
        for (int i = 0; i < 4; ++i) PutBE(ref, 4 + i * 2, 2, static_cast<uint64_t>(Num(p[1 + i])) & 0xFFF);
    } else {
        throw ParseError("unknown reference form '" + spec + "'");
    }
}

using Args = std::map<std::string, std::string>;

// The default applies only when the key is absent. A key with an empty value, as in "x=", reaches
// Num and is an error.
int64_t Get(const Args& a, const std::string& key, int64_t def) {
    auto it = a.find(key);
    return it == a.end() ? def : Num(it->second);
}
std::string GetS(const Args& a, const std::string& key, const std::string& def = "") {
    auto it = a.find(key);
    return it == a.end() ? def : it->second;
}
}  // namespace

// Fails in two ways: false for an unknown form, missing parts or an empty result, and an exception
// for a malformed number, size or hex string. A direct caller has to handle both. `out` is reset
// once the spec has at least two parts, so values set in it earlier are lost.
bool ParseImage(const std::string& spec, ImageSpec& out, const std::string& baseDir) {
    std::vector<std::string> p = Split(spec, ':');
    if (p.size() < 2) return false;
    out = ImageSpec();
    const std::string& k = p[0];
    // Takes decimal sizes such as "16x8". A hexadecimal one can't work, since the 'x' of its
    // prefix is a separator as well: "0x10x8" splits into three parts and is rejected.
    auto size = [&](const std::string& s) {
        std::vector<std::string> wh = Split(s, 'x');
        if (wh.size() != 2) throw ParseError("bad size '" + s + "'");
        out.width = static_cast<int>(Num(wh[0]));
        out.height = static_cast<int>(Num(wh[1]));
    };
    // Reads the remaining parts as hexadecimal colours, with no prefix needed. MakeImage uses the
    // first two at most.
    auto colours = [&](size_t from) {
        std::vector<uint32_t> c;
        for (size_t i = from; i < p.size(); ++i) c.push_back(static_cast<uint32_t>(std::stoul(p[i], nullptr, 16)));
        return c;
    };
    if (k == "png" || k == "jpg" || k == "bmp" || k == "tga" || k == "raw") {
        if (p.size() < 3) return false;
        size(p[1]);
        // "raw" has no encoder of its own: it is drawn as a PNG and differs from "png" only in the
        // type number.
        std::string fmt = k == "raw" ? "png" : k;
        out.type = k == "png" ? 1 : k == "jpg" ? 2 : k == "bmp" ? 3 : k == "tga" ? 4 : 5;
        out.data = MakeImage(fmt, out.width, out.height, colours(2));
        return !out.data.empty();
    }
    if (k == "jpegmask") {
        if (p.size() < 4) return false;
        size(p[1]);
        out.type = 10;
        out.data = MakeImage("jpg", out.width, out.height, {static_cast<uint32_t>(std::stoul(p[2], nullptr, 16))});
        out.mask = MakeJpegMask(out.width, out.height, static_cast<uint8_t>(Num(p[3])));
        return !out.data.empty() && !out.mask.empty();
    }
    if (k == "art") {
        // Cuts the path from the whole spec rather than from the split parts, so a path that
        // contains ':' stays in one piece.
        std::string path = spec.substr(4);
        // Relative paths are taken from baseDir; one that starts with '/' is used unchanged.
        if (!path.empty() && path[0] != '/') path = baseDir + "/" + path;
        std::vector<uint8_t> text = ReadFileBytes(path);
        out.type = 1;
        // The size comes from the art itself: the longest row and the number of rows.
        out.data = MakeArtImage(std::string(text.begin(), text.end()), &out.width, &out.height);
        return !out.data.empty();
    }
    if (k == "file") {
        if (p.size() < 3) return false;
        out.type = static_cast<uint8_t>(Num(p[1]));
        // "file:" is five characters long, so the search from index 5 finds the colon after TYPE.
        // In "file:2:a/b.png" that is index 6, and the path starts at 7. The size check above
        // guarantees that this colon exists.
        std::string path = spec.substr(spec.find(':', 5) + 1);
        if (!path.empty() && path[0] != '/') path = baseDir + "/" + path;
        out.data = ReadFileBytes(path);
        // A file that can't be opened reads as empty, so this test reports it too. Width and
        // height aren't taken from the picture.
        return !out.data.empty();
    }
    if (k == "data") {  // a file stored as it stands (model, mesh, skeleton, animation files)
        std::string path = spec.substr(5);
        if (!path.empty() && path[0] != '/') path = baseDir + "/" + path;
        out.bare = true;
        out.data = ReadFileBytes(path);
        return !out.data.empty();
    }
    if (k == "bytes") {
        out.type = static_cast<uint8_t>(Num(p[1]));
        // The hex part may be left out, and an image without data still counts as success here,
        // unlike in the other forms.
        out.data = p.size() > 2 ? Hex(p[2]) : std::vector<uint8_t>();
        return true;
    }
    return false;
}

// Appends to `out` without clearing it, so a second call adds to the first one's records. On
// failure the records built before the error stay in `out`, possibly with the last one half
// filled; the caller has to discard them.
bool ParseDescription(const std::string& text, Description& out, std::string* error, const std::string& baseDir) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // These point at the last element of vectors inside `out`. Appending to a vector may move its
    // elements, so after each emplace_back the pointer is taken again from back().
    PackSpec* pack = nullptr;
    BlockSpec* block = nullptr;
    ClipSpec* clip = nullptr;
    FrameSpec* frame = nullptr;
    DefinitionSpec* def = nullptr;
    CfgEffect* effect = nullptr;
    SdcList* list = nullptr;
    SdcGroup* group = nullptr;
    MmcTable* table = nullptr;
    MmcPartRow* partRow = nullptr;
    PteTemplate* tmpl = nullptr;
    bool inSection = false;
    try {
        while (std::getline(in, line)) {
            // Counted before blank and comment lines are skipped, so messages give the real line
            // of the text.
            ++lineNo;
            size_t hash = line.find('#');
            // Cuts at the first '#' wherever it stands, so a name, path or value can't contain
            // one.
            if (hash != std::string::npos) line.erase(hash);
            std::istringstream words(line);
            std::string keyword, word, name;
            if (!(words >> keyword)) continue;
            Args a;
            // Words end at white space, so values can't hold spaces. For "cfg a/b.cfg count=3" the
            // name is "a/b.cfg" and the arguments hold count as "3".
            while (words >> word) {
                size_t eq = word.find('=');
                if (eq == std::string::npos) {
                    if (!name.empty()) throw ParseError("unexpected '" + word + "'");
                    name = word;
                } else {
                    // Splits at the first '=', so a value may contain more of them. A repeated key
                    // keeps its last value. Keys that the statement doesn't look up are ignored,
                    // so a misspelled one silently leaves the default in place.
                    a[word.substr(0, eq)] = word.substr(eq + 1);
                }
            }
            // Guards the pointer uses that follow it: a statement without its parent throws here
            // instead of dereferencing null.
            auto require = [&](bool ok, const char* what) {
                if (!ok) throw ParseError(std::string("'") + keyword + "' outside " + what);
            };
            if (keyword == "pack") {
                if (name.empty()) throw ParseError("pack without a name");
                out.packs.emplace_back();
                pack = &out.packs.back();
                // A definition statement clears `pack` in turn, so at most one of `pack` and `def`
                // is set at a time.
                def = nullptr;
                pack->name = name;
                // Numbers are parsed as 64-bit and then narrowed by the cast, here and in the
                // statements below, without a range check. A clip code of 256, for example, is
                // stored as 0.
                pack->kind = static_cast<int16_t>(Get(a, "kind", 64));
                pack->priority = static_cast<uint32_t>(Get(a, "priority", 0));
                pack->version = static_cast<uint32_t>(Get(a, "version", 2));
                pack->marker = static_cast<uint16_t>(Get(a, "marker", 0));
                pack->pieceMarker = static_cast<uint16_t>(Get(a, "piecemarker", 0));
                pack->badSize = Get(a, "badsize", 0) != 0;
                pack->tableBase = static_cast<uint32_t>(Get(a, "tablebase", 1));
            } else if (keyword == "block") {
                require(pack && !def, "a pack");
                pack->blocks.emplace_back();
                block = &pack->blocks.back();
                ParseRef(GetS(a, "ref", "hex:00"), block->ref);
                // The new block has no clip yet, so a frame line has to wait for one instead of
                // joining a clip of the block before.
                clip = nullptr;
            } else if (keyword == "clip") {
                require(block && !def, "a block");
                block->clips.emplace_back();
                clip = &block->clips.back();
                clip->code = static_cast<uint8_t>(Get(a, "code", 0));
                clip->flag3D = static_cast<uint8_t>(Get(a, "3d", 0));
                clip->tableId = static_cast<uint32_t>(Get(a, "table", 0));
                // Either key turns the anchor on. If only one is given, the other's array keeps
                // its initial values; numbers beyond the sixth point or fourth box value are
                // ignored.
                if (a.count("anchor") || a.count("box")) {
                    clip->anchor = true;
                    std::vector<int64_t> pts = a.count("anchor") ? Nums(a["anchor"]) : std::vector<int64_t>();
                    for (size_t i = 0; i < pts.size() && i < 6; ++i) clip->points[i] = static_cast<int16_t>(pts[i]);
                    std::vector<int64_t> bx = a.count("box") ? Nums(a["box"]) : std::vector<int64_t>();
                    for (size_t i = 0; i < bx.size() && i < 4; ++i) clip->box[i] = static_cast<int16_t>(bx[i]);
                }
                // The first two numbers are the counts and the rest are the values: "1,2,7,8,9"
                // gives countA 1, countB 2 and the values 7, 8, 9. The counts aren't compared with
                // the number of values that follow. This key turns the anchor on even without
                // "anchor" or "box".
                if (a.count("extra")) {
                    std::vector<int64_t> e = Nums(a["extra"]);
                    if (e.size() < 2) throw ParseError("extra needs A,B");
                    clip->anchor = true;
                    clip->extras = true;
                    clip->countA = static_cast<uint8_t>(e[0]);
                    clip->countB = static_cast<uint8_t>(e[1]);
                    for (size_t i = 2; i < e.size(); ++i) clip->extraValues.push_back(static_cast<uint32_t>(e[i]));
                }
                // As with blocks, a piece line must not land in a frame of the previous clip.
                frame = nullptr;
            } else if (keyword == "frame") {
                // A definition statement clears `pack` and `block` but leaves `clip` and `frame`
                // set, so the test of `def` is what rejects a frame line inside a definition file.
                require(clip && !def, "a clip");
                clip->frames.emplace_back();
                frame = &clip->frames.back();
                frame->code = static_cast<uint32_t>(Get(a, "code", 0));
                frame->noHeader = Get(a, "noheader", 0) != 0;
                frame->left = static_cast<int16_t>(Get(a, "left", 0));
                frame->top = static_cast<int16_t>(Get(a, "top", 0));
                // -1 stands for an omitted key here and in the counts below, which keeps it
                // distinct from an explicit 0.
                frame->width = static_cast<int16_t>(Get(a, "width", -1));
                frame->height = static_cast<int16_t>(Get(a, "height", -1));
                frame->value = static_cast<int16_t>(Get(a, "value", 0));
                frame->u32 = static_cast<uint32_t>(Get(a, "u32", 0));
                frame->pieceCount = static_cast<int32_t>(Get(a, "pieces", -1));
                frame->listCount = static_cast<int32_t>(Get(a, "list", -1));
                if (a.count("bytes")) {
                    std::vector<int64_t> b = Nums(a["bytes"]);
                    for (size_t i = 0; i < b.size() && i < 4; ++i) frame->bytes[i] = static_cast<uint8_t>(b[i]);
                }
                if (a.count("shorts")) {
                    std::vector<int64_t> s = Nums(a["shorts"]);
                    for (size_t i = 0; i < s.size() && i < 4; ++i) frame->shorts[i] = static_cast<int16_t>(s[i]);
                }
            } else if (keyword == "piece") {
                require(frame && !def, "a frame");
                // Built as a local and appended last, so a bad image leaves no half-made piece in
                // the frame.
                PieceSpec p;
                p.x = static_cast<int16_t>(Get(a, "x", 0));
                p.y = static_cast<int16_t>(Get(a, "y", 0));
                p.layer = static_cast<int16_t>(Get(a, "layer", 0));
                p.width = static_cast<int16_t>(Get(a, "width", -1));
                p.height = static_cast<int16_t>(Get(a, "height", -1));
                p.dataLength = static_cast<int32_t>(Get(a, "datalen", -1));
                // Without an image key the piece gets type 99 and no data.
                if (!ParseImage(GetS(a, "image", "bytes:99"), p.image, baseDir))
                    throw ParseError("bad image '" + GetS(a, "image") + "'");
                // Must come after ParseImage, which resets the whole image and would wipe the
                // override.
                p.image.lengthOverride = static_cast<int32_t>(Get(a, "imagelen", -1));
                frame->pieces.push_back(std::move(p));
            } else if (keyword == "cfg" || keyword == "sdc" || keyword == "mmc" || keyword == "pte" ||
                       keyword == "ptb") {
                if (name.empty()) throw ParseError("definition file without a path");
                out.definitions.emplace_back();
                def = &out.definitions.back();
                // Pack statements such as block and clip are refused until the next pack line.
                pack = nullptr;
                block = nullptr;
                def->path = name;
                def->type = keyword;
                // Default kind and version for each keyword. The keys must match the keywords
                // tested in this branch, because at() throws for one that isn't in the map.
                static const std::map<std::string, std::pair<int, int>> kDefaults = {
                    {"cfg", {4, 2}}, {"sdc", {5, 1}}, {"mmc", {6, 2}}, {"pte", {19, 1}}, {"ptb", {21, 1}}};
                def->header.kind = static_cast<int16_t>(Get(a, "kind", kDefaults.at(keyword).first));
                def->header.version = static_cast<int16_t>(Get(a, "version", kDefaults.at(keyword).second));
                def->header.priority = static_cast<uint32_t>(Get(a, "priority", 0));
                def->header.countOverride = static_cast<int32_t>(Get(a, "count", -1));
            } else if (keyword == "effect") {
                require(def && def->type == "cfg", "a cfg file");
                def->effects.emplace_back();
                effect = &def->effects.back();
                effect->id = static_cast<uint32_t>(Get(a, "id", 0));
                if (a.count("values")) {
                    std::vector<int64_t> v = Nums(a["values"]);
                    for (size_t i = 0; i < v.size() && i < 2; ++i) effect->values[i] = static_cast<uint32_t>(v[i]);
                }
            } else if (keyword == "layer") {
                require(effect && def && def->type == "cfg", "an effect");
                effect->layers.push_back({static_cast<uint32_t>(Get(a, "n", 0)), Hex(GetS(a, "data"))});
            } else if (keyword == "list") {
                require(def && def->type == "sdc", "an sdc file");
                def->lists.emplace_back();
                list = &def->lists.back();
                list->id = static_cast<uint32_t>(Get(a, "id", 0));
            } else if (keyword == "group") {
                require(list && def && def->type == "sdc", "a list");
                list->groups.emplace_back();
                group = &list->groups.back();
                group->key = static_cast<uint8_t>(Get(a, "key", 0));
                group->b2 = static_cast<uint8_t>(Get(a, "b2", 0));
                group->b3 = static_cast<uint8_t>(Get(a, "b3", 0));
            } else if (keyword == "entry") {
                require(group && def && def->type == "sdc", "a group");
                SdcEntry e;
                e.bytes[0] = static_cast<uint8_t>(Get(a, "b0", 0));
                uint32_t sound = static_cast<uint32_t>(Get(a, "sound", 0));
                // Stores the sound number least significant byte first: 0x01020304 fills bytes 1
                // to 4 with 04 03 02 01. Byte 0 and byte 5 come from their own keys.
                for (int i = 0; i < 4; ++i) e.bytes[1 + i] = static_cast<uint8_t>(sound >> (8 * i));
                e.bytes[5] = static_cast<uint8_t>(Get(a, "flag", 0));
                group->entries.push_back(e);
            } else if (keyword == "redirects" || keyword == "parts") {
                require(def && def->type == "mmc", "an mmc file");
                def->tables.emplace_back();
                table = &def->tables.back();
                table->kind = static_cast<uint16_t>(Get(a, "kind", 0));
                // "parts" fixes the format at 1, whatever a format key says. Row lines look at
                // this value and not at the keyword.
                table->format = keyword == "parts" ? 1 : static_cast<uint8_t>(Get(a, "format", 0));
                // Stops an item line from joining the last row of an earlier table.
                partRow = nullptr;
            } else if (keyword == "row") {
                require(table && def && def->type == "mmc", "an mmc table");
                // Only format 1 rows can own items, so only they set partRow. An item line in a
                // table of another format therefore fails its check.
                if (table->format == 1) {
                    table->parts.emplace_back();
                    partRow = &table->parts.back();
                    partRow->r0 = static_cast<uint32_t>(Get(a, "r0", 0));
                    partRow->r1 = static_cast<uint32_t>(Get(a, "r1", 0));
                    partRow->r2 = static_cast<uint32_t>(Get(a, "r2", 0));
                } else {
                    table->redirects.push_back({static_cast<uint32_t>(Get(a, "v", 0)),
                                                static_cast<uint32_t>(Get(a, "s", 0)),
                                                static_cast<uint32_t>(Get(a, "t", 0))});
                }
            } else if (keyword == "item") {
                require(partRow && def && def->type == "mmc", "a part row");
                partRow->items.push_back({static_cast<int16_t>(Get(a, "value", 0)), static_cast<uint8_t>(Get(a, "key", 0))});
            } else if (keyword == "template") {
                require(def && def->type == "pte", "a pte file");
                def->templates.emplace_back();
                tmpl = &def->templates.back();
                tmpl->id = static_cast<uint32_t>(Get(a, "id", 0));
                tmpl->kind = static_cast<int32_t>(Get(a, "kind", 241));
                tmpl->tail = static_cast<uint32_t>(Get(a, "tail", 0));
                if (a.count("groups"))
                    for (int64_t v : Nums(a["groups"])) tmpl->groupLengths.push_back(static_cast<uint32_t>(v));
                if (a.count("body")) tmpl->body = Hex(a["body"]);
                // The new template has no section yet, so its mesh lines are refused until a
                // section line follows.
                inSection = false;
            } else if (keyword == "image") {
                require(tmpl && def && def->type == "pte", "a template");
                PteImage im;
                im.id = static_cast<uint16_t>(Get(a, "id", 0));
                im.type = static_cast<int16_t>(Get(a, "type", 2));
                // Without a spec the image has type 0 and no data. The type inside the spec is
                // separate from im.type, which comes from the statement's own key.
                if (!ParseImage(GetS(a, "spec", "bytes:0"), im.image, baseDir))
                    throw ParseError("bad image '" + GetS(a, "spec") + "'");
                tmpl->images.push_back(std::move(im));
            } else if (keyword == "section") {
                require(tmpl && def && def->type == "pte", "a template");
                tmpl->section = true;
                tmpl->sectionKind = static_cast<uint16_t>(Get(a, "kind", 1));
                if (a.count("extra")) tmpl->extra = Hex(a["extra"]);
                // Meshes are stored in the template itself; this flag just records that a section
                // line came first. A second section line in the same template replaces the kind
                // and keeps the meshes.
                inSection = true;
            } else if (keyword == "mesh") {
                require(tmpl && inSection, "a section");
                PteMesh m;
                m.id = static_cast<uint16_t>(Get(a, "id", 0));
                m.flag = static_cast<uint32_t>(Get(a, "flag", 1));
                m.body = Hex(GetS(a, "body"));
                tmpl->meshes.push_back(std::move(m));
            } else if (keyword == "record") {
                require(def && def->type == "ptb", "a ptb file");
                def->records.push_back({static_cast<uint32_t>(Get(a, "id", 0)), Hex(GetS(a, "data"))});
            } else {
                throw ParseError("unknown statement '" + keyword + "'");
            }
        }
    } catch (const ParseError& e) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + e.what();
        // The first error ends the parse; later lines aren't read.
        return false;
    } catch (const std::exception& e) {
        // Catches what the helpers don't convert, such as the invalid_argument that stoul throws
        // for a bad colour or hex digit.
        if (error) *error = "line " + std::to_string(lineNo) + ": " + e.what();
        return false;
    }
    return true;
}

}  // namespace qx::packwriter
