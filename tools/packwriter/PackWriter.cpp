/*
 * Turns the plain structures of a description into byte buffers and writes them to disk. Both
 * builders append to a growing little-endian buffer, leave zeroed directories and slots behind,
 * and patch offsets and counts into them once the positions are known. Stored offsets are the real
 * distance plus 1, which leaves 0 for a part that is absent. BuildPack settles the table ids
 * before anything else, because a clip in the .vnp names its frame table in the .pdp by id.
 * WriteDescription runs the builders and stops at the first file it cannot write.
 */
#include "tools/packwriter/PackWriter.h"

#include <filesystem>
#include <fstream>

namespace qx::packwriter {

namespace {
// Values go out low byte first, whatever the host's own byte order. Callers remember positions as
// indexes into b, not pointers, because appending can reallocate it.
class Out {
public:
    std::vector<uint8_t> b;
    size_t Size() const { return b.size(); }
    void U8(uint8_t v) { b.push_back(v); }
    void U16(uint16_t v) { U8(v & 0xFF), U8(v >> 8); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Bytes(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); }
    void Zeros(size_t n) { b.insert(b.end(), n, 0); }
    // Overwrites four bytes that must already be there (at + 4 <= Size()). It neither grows the
    // buffer nor checks the range, so callers append zeros first and patch later.
    void PutU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void PutU16(size_t at, uint16_t v) {
        b[at] = v & 0xFF;
        b[at + 1] = v >> 8;
    }
};

// Both files of a pair open with these 88 bytes: 20 of fields, then 68 zeros. BuildPack patches
// the size at offset 4, so a field moved here means a change there too.
void IndexHeader(Out& o, uint16_t marker, int16_t kind, uint32_t version, uint32_t priority, uint32_t count) {
    o.U16(marker);
    o.I16(kind);
    o.U32(0);  // file size, patched at the end
    o.U32(version);
    o.U32(priority);
    o.U32(count);
    o.Zeros(68);
}

// A record is a 9-byte header (type and two lengths) followed by the bytes. The second length is 0
// except for type 10, whose mask follows the colour data.
void ImageRecord(Out& o, const ImageSpec& img) {
    if (img.bare) {
        o.Bytes(img.data);
        return;
    }
    o.U8(img.type);
    // The override changes the stored number alone; img.data still follows whole. Later offsets
    // are unaffected, since they come from the buffer's real size.
    uint32_t l1 = img.lengthOverride >= 0 ? static_cast<uint32_t>(img.lengthOverride)
                                          : static_cast<uint32_t>(img.data.size());
    o.U32(l1);
    o.U32(img.type == 10 ? static_cast<uint32_t>(img.mask.size()) : 0);
    o.Bytes(img.data);
    if (img.type == 10) o.Bytes(img.mask);
}

// Counts the image bytes without the 9-byte record header: for type 10, 500 bytes of colour and
// 200 of mask give 700. An image's lengthOverride plays no part here.
uint32_t PieceDataLength(const PieceSpec& p) {
    if (p.dataLength >= 0) return static_cast<uint32_t>(p.dataLength);
    return static_cast<uint32_t>(p.image.data.size() + (p.image.type == 10 ? p.image.mask.size() : 0));
}
}  // namespace

PackBytes BuildPack(const PackSpec& spec) {
    // Frame tables: one per clip with frames, ids from the pack's table base.
    struct Table {
        uint32_t id;
        const ClipSpec* clip;
    };
    // The pointers lead into spec, which stays unchanged for the whole call.
    std::vector<Table> tables;
    std::vector<std::vector<uint32_t>> clipTableIds(spec.blocks.size());
    uint32_t nextId = spec.tableBase;
    for (size_t bi = 0; bi < spec.blocks.size(); ++bi) {
        for (const ClipSpec& c : spec.blocks[bi].clips) {
            // An explicit id does not use up a number, while a clip without frames does, though it
            // gets no table. With tableBase 1 and clips asking for 0, 50 and 0, the ids are 1, 50
            // and 2.
            uint32_t id = c.tableId ? c.tableId : nextId++;
            clipTableIds[bi].push_back(id);
            if (!c.frames.empty()) tables.push_back({id, &c});
        }
    }

    // .pdp
    Out pdp;
    IndexHeader(pdp, spec.pieceMarker, spec.kind, spec.version, spec.priority, static_cast<uint32_t>(tables.size()));
    size_t entryAt = pdp.Size();
    pdp.Zeros(tables.size() * 12);
    for (size_t t = 0; t < tables.size(); ++t) {
        const ClipSpec& c = *tables[t].clip;
        size_t base = pdp.Size();
        pdp.PutU32(entryAt + t * 12, tables[t].id);
        // Directory offsets count from the start of the file, those inside a table from its base.
        // With a single table the directory is at 88 and the base at 100, stored as 101.
        pdp.PutU32(entryAt + t * 12 + 4, static_cast<uint32_t>(base + 1));
        pdp.U32(0);
        pdp.U32(static_cast<uint32_t>(c.frames.size()));
        size_t pairsAt = pdp.Size();
        pdp.Zeros(c.frames.size() * 8);
        for (size_t f = 0; f < c.frames.size(); ++f) {
            const FrameSpec& fr = c.frames[f];
            size_t listAt = pdp.Size();
            pdp.PutU32(pairsAt + f * 8, fr.code);
            // For one frame in that table the pairs begin at 108 and the piece list at 116, stored
            // as 116 - 100 + 1 = 17.
            pdp.PutU32(pairsAt + f * 8 + 4, static_cast<uint32_t>(listAt - base + 1));
            // The override affects just this number; the entries reserved and filled below follow
            // the real pieces.
            int16_t count = static_cast<int16_t>(fr.listCount >= 0 ? fr.listCount : static_cast<int>(fr.pieces.size()));
            pdp.I16(count);
            size_t piecesAt = pdp.Size();
            pdp.Zeros(fr.pieces.size() * 12);
            for (size_t p = 0; p < fr.pieces.size(); ++p) {
                const PieceSpec& ps = fr.pieces[p];
                size_t recAt = pdp.Size();
                ImageRecord(pdp, ps.image);
                size_t e = piecesAt + p * 12;
                pdp.PutU32(e, PieceDataLength(ps));
                pdp.PutU32(e + 4, static_cast<uint32_t>(recAt - base + 1));
                // A negative size falls back to the image's, which is 0 unless it was filled in.
                pdp.PutU16(e + 8, static_cast<uint16_t>(ps.width >= 0 ? ps.width : ps.image.width));
                pdp.PutU16(e + 10, static_cast<uint16_t>(ps.height >= 0 ? ps.height : ps.image.height));
            }
        }
    }
    // The size is known only now that the last record is in place.
    pdp.PutU32(4, static_cast<uint32_t>(pdp.Size()));

    // .vnp
    Out vnp;
    IndexHeader(vnp, spec.marker, spec.kind, spec.version, spec.priority, static_cast<uint32_t>(spec.blocks.size()));
    size_t vEntries = vnp.Size();
    vnp.Zeros(spec.blocks.size() * 24);
    for (size_t bi = 0; bi < spec.blocks.size(); ++bi) {
        const BlockSpec& blk = spec.blocks[bi];
        size_t base = vnp.Size();
        // The ref is stored twice, here in the directory and again at the head of the block. The
        // last 4 of the entry's 24 bytes stay zero.
        for (int i = 0; i < 16; ++i) vnp.b[vEntries + bi * 24 + i] = blk.ref[i];
        vnp.PutU32(vEntries + bi * 24 + 16, static_cast<uint32_t>(base + 1));
        for (int i = 0; i < 16; ++i) vnp.U8(blk.ref[i]);
        vnp.Zeros(8);
        vnp.I16(static_cast<int16_t>(blk.clips.size()));
        // A block holds all its clip records first, then the anchors and frame headers they point
        // to. A record's length varies (18 bytes plus 8 per frame), so the second pass needs the
        // positions noted here.
        std::vector<size_t> clipAt;
        for (size_t ci = 0; ci < blk.clips.size(); ++ci) {
            const ClipSpec& c = blk.clips[ci];
            clipAt.push_back(vnp.Size());
            vnp.U8(c.code);
            vnp.U8(c.flag3D);
            vnp.U32(clipTableIds[bi][ci]);
            vnp.U32(0);  // anchor offset, patched
            vnp.U32(0);  // anchor length
            vnp.U32(static_cast<uint32_t>(c.frames.size()));
            for (const FrameSpec& f : c.frames) {
                vnp.U32(f.code);
                vnp.U32(0);  // header offset, patched
            }
        }
        for (size_t ci = 0; ci < blk.clips.size(); ++ci) {
            const ClipSpec& c = blk.clips[ci];
            if (c.anchor) {
                size_t at = vnp.Size();
                for (int16_t v : c.points) vnp.I16(v);
                for (int16_t v : c.box) vnp.I16(v);
                vnp.Zeros(8);
                // Six points, four box values and 8 zeros make 28 bytes. Extras add 4 bytes and 4
                // more per value, so three values give 32 + 12 = 44.
                uint32_t len = 28;
                if (c.extras) {
                    // Both counts are written as given, not derived from the number of
                    // extraValues.
                    vnp.U8(c.countA);
                    vnp.U8(c.countB);
                    vnp.Zeros(2);
                    for (uint32_t v : c.extraValues) vnp.U32(v);
                    len = static_cast<uint32_t>(32 + 4 * c.extraValues.size());
                }
                // Offsets 6 and 10 follow the clip's code, flag and table id. A clip without an
                // anchor keeps 0 in both fields.
                vnp.PutU32(clipAt[ci] + 6, static_cast<uint32_t>(at - base + 1));
                vnp.PutU32(clipAt[ci] + 10, len);
            }
            for (size_t f = 0; f < c.frames.size(); ++f) {
                const FrameSpec& fr = c.frames[f];
                // Skips the 18 fixed bytes, the earlier pairs and this pair's code. With one
                // block, one clip without an anchor and one frame, the base is 112, the clip 138
                // and the slot 160; the header lands at 164, stored as 53.
                size_t slot = clipAt[ci] + 18 + f * 8 + 4;
                if (fr.noHeader) {
                    // Offset 1 would be the block's own start, where no frame header can lie, so
                    // it is free to mark a frame without one. The piece positions are skipped
                    // along with the header.
                    vnp.PutU32(slot, 1);
                    continue;
                }
                size_t at = vnp.Size();
                vnp.PutU32(slot, static_cast<uint32_t>(at - base + 1));
                int16_t w = fr.width, h = fr.height;
                // The default size is that of the first piece, not the extent of all of them; a
                // frame without pieces gets 0.
                if (w < 0) w = fr.pieces.empty() ? 0 : static_cast<int16_t>(fr.pieces[0].image.width);
                if (h < 0) h = fr.pieces.empty() ? 0 : static_cast<int16_t>(fr.pieces[0].image.height);
                // Kinds 8 and 16 carry the size at header offsets 12 and 14 instead of 6 and 8.
                // The other pair is written as zeros, so the header is 52 bytes either way.
                bool at12 = spec.kind == 8 || spec.kind == 16;
                vnp.I16(static_cast<int16_t>(fr.pieceCount >= 0 ? fr.pieceCount : static_cast<int>(fr.pieces.size())));
                vnp.I16(fr.left);
                vnp.I16(fr.top);
                vnp.I16(at12 ? 0 : w);
                vnp.I16(at12 ? 0 : h);
                vnp.I16(fr.value);
                vnp.I16(at12 ? w : 0);
                vnp.I16(at12 ? h : 0);
                vnp.U32(fr.u32);
                for (uint8_t v : fr.bytes) vnp.U8(v);
                vnp.Zeros(12);
                for (int16_t v : fr.shorts) vnp.I16(v);
                vnp.Zeros(8);
                // The triples carry no id: the n-th one belongs to the n-th entry of the frame's
                // piece list in the .pdp. Both loops must therefore keep the order of fr.pieces.
                for (const PieceSpec& p : fr.pieces) {
                    vnp.I16(p.x);
                    vnp.I16(p.y);
                    vnp.I16(p.layer);
                }
            }
        }
    }
    vnp.PutU32(4, static_cast<uint32_t>(vnp.Size() + (spec.badSize ? 1 : 0)));
    return {std::move(vnp.b), std::move(pdp.b)};
}

// The common header is 104 bytes: 16 of fields, with the count at offset 12, then 88 zeros. Each
// branch lays out its own type and sets count; a type with no branch yields the header alone.
std::vector<uint8_t> BuildDefinition(const DefinitionSpec& d) {
    Out o;
    o.I16(d.header.kind);
    o.I16(d.header.version);
    o.U32(0);
    o.U32(d.header.priority);
    size_t countAt = o.Size();
    o.U32(0);
    o.Zeros(88);
    uint32_t count = 0;
    if (d.type == "cfg") {
        count = static_cast<uint32_t>(d.effects.size());
        // All effect and layer records come before the first layer's data, so the offset slots
        // wait here. For one effect with one layer the records end at 104 + 16 + 12 = 132, and the
        // data's offset is stored as 133.
        std::vector<std::pair<size_t, const std::vector<uint8_t>*>> patches;
        for (const CfgEffect& e : d.effects) {
            o.U32(e.id);
            o.U32(static_cast<uint32_t>(e.layers.size()));
            o.U32(e.values[0]);
            o.U32(e.values[1]);
            for (const CfgLayer& l : e.layers) {
                o.U32(l.layer);
                patches.push_back({o.Size(), &l.data});
                o.U32(0);
                o.U32(static_cast<uint32_t>(l.data.size()));
            }
        }
        for (auto& [at, data] : patches) {
            o.PutU32(at, static_cast<uint32_t>(o.Size() + 1));
            o.Bytes(*data);
        }
    } else if (d.type == "sdc") {
        count = static_cast<uint32_t>(d.lists.size());
        size_t dir = o.Size();
        o.Zeros(d.lists.size() * 12);
        for (size_t i = 0; i < d.lists.size(); ++i) {
            o.PutU32(dir + i * 12, d.lists[i].id);
            o.PutU32(dir + i * 12 + 4, static_cast<uint32_t>(o.Size() + 1));
            // Group and entry counts take one byte each, so a list holds at most 255 groups and a
            // group at most 255 entries.
            o.U8(static_cast<uint8_t>(d.lists[i].groups.size()));
            for (const SdcGroup& g : d.lists[i].groups) {
                o.U8(g.key);
                o.U8(g.b2);
                o.U8(g.b3);
                o.U8(static_cast<uint8_t>(g.entries.size()));
                for (const SdcEntry& e : g.entries)
                    for (uint8_t v : e.bytes) o.U8(v);
            }
        }
    } else if (d.type == "mmc") {
        count = static_cast<uint32_t>(d.tables.size());
        size_t dir = o.Size();
        o.Zeros(d.tables.size() * 12);
        for (size_t i = 0; i < d.tables.size(); ++i) {
            const MmcTable& t = d.tables[i];
            // A directory row has the kind at 0, the format at 2, the position at 4 and the row
            // count at 8; byte 3 stays zero.
            o.PutU16(dir + i * 12, t.kind);
            o.b[dir + i * 12 + 2] = t.format;
            o.PutU32(dir + i * 12 + 4, static_cast<uint32_t>(o.Size() + 1));
            if (t.format == 1) {
                o.PutU32(dir + i * 12 + 8, static_cast<uint32_t>(t.parts.size()));
                for (const MmcPartRow& r : t.parts) {
                    o.U32(r.r0);
                    o.U32(r.r1);
                    o.U32(r.r2);
                    o.U32(static_cast<uint32_t>(r.items.size()));
                    for (const MmcItem& it : r.items) {
                        o.I16(it.value);
                        // The 8-bit key is widened to 16 bits, which makes an item 4 bytes.
                        o.U16(it.key);
                    }
                }
            } else {
                o.PutU32(dir + i * 12 + 8, static_cast<uint32_t>(t.redirects.size()));
                for (const MmcRedirect& r : t.redirects) {
                    o.U32(r.v);
                    o.U32(r.s);
                    o.U32(r.t);
                }
            }
        }
    } else if (d.type == "pte" || d.type == "ptb") {
        bool pte = d.type == "pte";
        count = static_cast<uint32_t>(pte ? d.templates.size() : d.records.size());
        size_t dir = o.Size();
        o.Zeros(count * 12);
        for (uint32_t i = 0; i < count; ++i) {
            size_t start = o.Size();
            uint32_t id;
            if (!pte) {
                id = d.records[i].id;
                o.Bytes(d.records[i].data);
            } else {
                const PteTemplate& t = d.templates[i];
                id = t.id;
                // A template is built in a buffer of its own, so its inner offsets count from its
                // own start and hold wherever it lands in the file.
                Out r;
                r.I32(t.kind);
                r.U16(0);
                r.U16(static_cast<uint16_t>(t.images.size()));
                r.U16(static_cast<uint16_t>(t.groupLengths.size()));
                // Sits at offset 10 of the 16-byte template header and stays 0 unless a kind 242
                // template has a section.
                r.U32(0);  // section offset (kind 242)
                r.U16(0);
                size_t imgTable = r.Size();
                r.Zeros(t.images.size() * 12);
                if (t.kind == 242) {
                    uint32_t sum = 0;
                    for (uint32_t len : t.groupLengths) {
                        r.U32(0);
                        r.U32(0);
                        r.U32(len);
                        sum += len;
                    }
                    r.U32(0);
                    r.U32(t.tail);
                    // Lengths 10 and 20 with a tail of 5 give two 12-byte rows, the closing pair 0
                    // and 5, and 35 zero bytes here.
                    r.Zeros(sum + t.tail);
                } else {
                    r.Bytes(t.body);
                }
                for (size_t k = 0; k < t.images.size(); ++k) {
                    const PteImage& im = t.images[k];
                    size_t at = r.Size();
                    // The bytes go in without a record header, because the table row already holds
                    // type and length.
                    r.Bytes(im.image.data);
                    r.PutU16(imgTable + k * 12, im.id);
                    r.PutU16(imgTable + k * 12 + 2, static_cast<uint16_t>(im.type));
                    r.PutU32(imgTable + k * 12 + 4, static_cast<uint32_t>(at + 1));
                    r.PutU32(imgTable + k * 12 + 8, static_cast<uint32_t>(im.image.data.size()));
                }
                if (t.kind == 242 && t.section) {
                    // The section opens with 16 fixed bytes: the extra data's offset is at 6, its
                    // length at 10 and the mesh count at 14. Rows of 10 bytes per mesh follow,
                    // then the extra data and the mesh bodies.
                    size_t sec = r.Size();
                    r.PutU32(10, static_cast<uint32_t>(sec + 1));
                    r.U32(0);
                    r.U16(t.sectionKind);
                    r.U32(0);  // extra offset
                    r.U32(static_cast<uint32_t>(t.extra.size()));
                    r.U16(static_cast<uint16_t>(t.meshes.size()));
                    size_t items = r.Size();
                    r.Zeros(t.meshes.size() * 10);
                    if (!t.extra.empty()) {
                        r.PutU32(sec + 6, static_cast<uint32_t>(r.Size() + 1));
                        r.Bytes(t.extra);
                    }
                    for (size_t m = 0; m < t.meshes.size(); ++m) {
                        size_t at = r.Size();
                        r.Bytes(t.meshes[m].body);
                        r.PutU16(items + m * 10, t.meshes[m].id);
                        // A mesh without bytes gets 0, not the position of whatever comes next.
                        r.PutU32(items + m * 10 + 2, t.meshes[m].body.empty() ? 0 : static_cast<uint32_t>(at + 1));
                        r.PutU32(items + m * 10 + 6, t.meshes[m].flag);
                    }
                }
                o.Bytes(r.b);
            }
            o.PutU32(dir + i * 12, id);
            o.PutU32(dir + i * 12 + 4, static_cast<uint32_t>(start + 1));
            o.PutU32(dir + i * 12 + 8, static_cast<uint32_t>(o.Size() - start));
        }
    }
    o.PutU32(countAt, d.header.countOverride >= 0 ? static_cast<uint32_t>(d.header.countOverride) : count);
    // o.b is a member, which a plain return would copy; the explicit move hands the buffer over.
    return std::move(o.b);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p(path);
    std::error_code ec;
    // An error here is not reported on its own; if the folder is missing as a result, the open
    // below fails.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Files written before a failure stay on disk. `error` may be null; otherwise it names the file
// that failed.
bool WriteDescription(const Description& d, const std::string& dir, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = "cannot write " + what;
        return false;
    };
    for (const PackSpec& p : d.packs) {
        PackBytes b = BuildPack(p);
        std::string base = dir + "/" + p.name;
        if (!WriteBytes(base + ".vnp", b.vnp)) return fail(base + ".vnp");
        if (!WriteBytes(base + ".pdp", b.pdp)) return fail(base + ".pdp");
    }
    for (const DefinitionSpec& s : d.definitions) {
        std::string path = dir + "/" + s.path;
        if (!WriteBytes(path, BuildDefinition(s))) return fail(path);
    }
    return true;
}

}  // namespace qx::packwriter
