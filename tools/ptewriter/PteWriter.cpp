/*
 * Builds a particle template file wholly in memory as bytes, with a separate step to put it on
 * disk. WriteFile calls WriteRecord for each template and lists the results in a directory;
 * WriteRecord lays out tables, groups, curves, resources and the extension in turn. Tables are
 * reserved as zeros and patched once the place of their data is known, so the order of the appends
 * is the file layout. Stored offsets count from 1: inside a record from its own start, in the
 * directory from the start of the file. The later functions fill templates with ready effects,
 * using the block helpers.
 */
#include "tools/ptewriter/PteWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>

#include "tools/packwriter/ImageMaker.h"

namespace qx::ptewriter {

// Shifting puts the low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void Out::U16(uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Out::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Out::F32(float v) {
    uint32_t u;
    // memcpy takes the float's bit pattern without breaking the aliasing rules: 1.0f becomes
    // 0x3F800000.
    std::memcpy(&u, &v, 4);
    U32(u);
}
// Overwrites bytes that are already there. It neither grows the buffer nor checks the position, so
// at + 1 must be below Size(); WriteRecord reserves the room with Zeros first.
void Out::PutU16(size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Out::PutU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The sub-record count is passed in because the head does not hold the sub-records. The order of
// the writes is the file layout, with height before width and no padding. The casts keep the bits
// of signed values, so a layer of -1 is stored as 0xFF.
Bytes GroupHead::Write(uint16_t n) const {
    Out o;
    o.U32(quota);
    o.F32(height);
    o.F32(width);
    o.V3(direction[0], direction[1], direction[2]);
    o.I32(frameDuration);
    o.U8(columns);
    o.U8(rows);
    o.U8(static_cast<uint8_t>(textureId));
    o.U8(static_cast<uint8_t>(layer));
    o.U8(blendCode);
    o.U8(static_cast<uint8_t>(facingMode));
    o.U8(frameMode);
    o.U8(static_cast<uint8_t>(parent));
    o.U32(startDelay);
    o.U8(srcBlend);
    o.U8(dstBlend);
    o.V3(orientation[0], orientation[1], orientation[2]);
    o.U16(static_cast<uint16_t>(frameDurationMin));
    o.U16(static_cast<uint16_t>(frameDurationMax));
    for (uint8_t s : stageOps) o.U8(s);
    o.U8(transformMode);
    o.U8(quadsPerParticle);
    o.U16(n);
    return o.b;
}

Bytes EmitterHeader::Write() const {
    Out o;
    o.V3(direction[0], direction[1], direction[2]);
    o.F32(spreadDegrees);
    o.U32(colourA);
    o.U32(colourB);
    o.V3(position[0], position[1], position[2]);
    o.F32(speedMin);
    o.F32(speedMax);
    o.U32(lifeMin);
    o.U32(lifeMax);
    o.U32(durationMin);
    o.U32(durationMax);
    o.U32(repeatDelayMin);
    o.U32(repeatDelayMax);
    o.U16(rate);
    o.U16(rotationMin);
    o.U16(rotationMax);
    o.F32(sizeMin);
    o.F32(sizeMax);
    o.U8(flatten);
    o.U32(lifetime);
    o.U8(directionFromPosition);
    // The fields above take 88 bytes; these zeros bring the header to 96, where Emitter appends
    // the tail that depends on the type.
    o.Zeros(8);
    return o.b;
}

// The writes up to worldSpace make up the 20 bytes that version 1 reads (4 + 12 + 4), so a new
// field placed before spinDelay would break that version.
Bytes ChunkSpec::Write() const {
    Out o;
    o.U8(renderKind);
    o.U8(meshId);
    o.U8(alphaTest);
    o.U8(blendingOff);
    o.V3(spin[0], spin[1], spin[2]);
    o.U8(alphaRef);
    o.U8(alphaFunc);
    o.U8(zWrite);
    o.U8(worldSpace);
    o.U16(spinDelay);
    o.U8(distortion);
    for (float f : meshOrientation) o.F32(f);
    o.V3(meshScale[0], meshScale[1], meshScale[2]);
    return o.b;
}

SubRecord Emitter(uint16_t type, const EmitterHeader& h, const Bytes& tail, int16_t number) {
    SubRecord s;
    // The class takes the top four bits and the type the lower twelve: type 2 gives 0x1002 here,
    // and type 14 gives 0x200E in Affector. The mask keeps a larger type from changing the class.
    s.code = static_cast<uint16_t>(0x1000 | (type & 0xFFF));
    s.number = number;
    s.block = h.Write();
    s.block.insert(s.block.end(), tail.begin(), tail.end());
    return s;
}

// Unlike an emitter block, this one has no common header: the bytes are stored as given.
SubRecord Affector(uint16_t type, const Bytes& block, int16_t number) {
    SubRecord s;
    s.code = static_cast<uint16_t>(0x2000 | (type & 0xFFF));
    s.number = number;
    s.block = block;
    return s;
}

namespace {
// Opens every curve block. The record's curve table repeats the id but not the kind, so the kind
// is stored only here.
Out CurveHead(uint16_t id, uint16_t kind) {
    Out o;
    o.U16(id);
    o.U16(kind);
    return o;
}
void PutPairs(Out& o, const Pairs& p) {
    // The count goes first, so an empty list still takes four bytes and two lists can follow one
    // another.
    o.U32(static_cast<uint32_t>(p.size()));
    for (auto [k, v] : p) {
        o.F32(k);
        o.F32(v);
    }
}
}  // namespace

Curve ConstantCurve(uint16_t id, float v) {
    Out o = CurveHead(id, 1);
    o.F32(v);
    return {id, o.b};
}

Curve RandomCurve(uint16_t id, float min, float max) {
    Out o = CurveHead(id, 2);
    o.F32(min);
    o.F32(max);
    return {id, o.b};
}

// Two zero words stand between the head and the pairs, so two pairs make a block of 4 + 8 + 4 + 16
// = 32 bytes. The kind is written as given, without a check that it suits this layout.
Curve TableCurve(uint16_t id, uint16_t kind, const Pairs& pairs) {
    Out o = CurveHead(id, kind);
    o.U32(0);
    o.U32(0);
    PutPairs(o, pairs);
    return {id, o.b};
}

Curve GradientCurve(uint16_t id, const std::vector<std::pair<float, uint32_t>>& keys) {
    Out o = CurveHead(id, 5);
    o.U32(static_cast<uint32_t>(keys.size()));
    for (auto [k, c] : keys) {
        o.F32(k);
        o.U32(c);
    }
    return {id, o.b};
}

// Each table carries its own count, so p and q may differ in length.
Curve RandomTableCurve(uint16_t id, uint16_t kind, const Pairs& p, const Pairs& q) {
    Out o = CurveHead(id, kind);
    o.U32(0);
    o.U32(0);
    PutPairs(o, p);
    PutPairs(o, q);
    return {id, o.b};
}

Curve SegmentedCurve(uint16_t id, uint16_t kind, const std::vector<SegmentSpec>& segments) {
    Out o = CurveHead(id, kind);
    o.U32(static_cast<uint32_t>(segments.size()));
    for (const SegmentSpec& s : segments) {
        o.U16(s.kind);
        o.F32(s.start);
        o.F32(s.end);
        PutPairs(o, s.p);
        // Only kind 9 stores the second table; with another kind, whatever q holds is left out.
        if (kind == 9) PutPairs(o, s.q);
    }
    return {id, o.b};
}

Curve PathCurve(uint16_t id, uint16_t kind, const std::vector<std::array<float, 4>>& points) {
    Out o = CurveHead(id, kind);
    o.U32(static_cast<uint32_t>(points.size()));
    for (const auto& p : points)
        for (float f : p) o.F32(f);
    return {id, o.b};
}

// The fixed header takes 16 bytes, and the two tables follow with 12 bytes an entry. With one
// resource and one curve they start at 16 and 28; for kind 242 two more words fill 40 to 47, and
// the groups start at 48.
Bytes WriteRecord(const Template& t) {
    Out r;
    r.I32(t.kind);
    r.U16(static_cast<uint16_t>(t.groups.size()));
    r.U16(static_cast<uint16_t>(t.resources.size()));
    r.U16(static_cast<uint16_t>(t.curves.size()));
    r.U32(0);  // extension offset
    r.U16(0);
    size_t resTable = r.Size();
    r.Zeros(t.resources.size() * 12);
    size_t curveTable = r.Size();
    r.Zeros(t.curves.size() * 12);
    size_t sectionLength = 0;
    if (t.kind == 242) {
        // Only kind 242 has these two words before the groups. The second receives the byte length
        // of the whole group section after the groups are written.
        r.U32(0);
        sectionLength = r.Size();
        r.U32(0);
    }
    size_t groupsStart = r.Size();
    for (const Group& g : t.groups) {
        r.Append(g.head.Write(static_cast<uint16_t>(g.subs.size())));
        size_t table = r.Size();
        r.Zeros(g.subs.size() * 12);
        for (size_t k = 0; k < g.subs.size(); ++k) {
            const SubRecord& s = g.subs[k];
            // Taken before the append, so that it marks the block's first byte.
            size_t at = r.Size();
            r.Append(s.block);
            size_t e = table + k * 12;
            r.PutU16(e, s.code);
            r.PutU16(e + 2, static_cast<uint16_t>(s.number));
            // An override changes only the table entry. The block is still written in full at its
            // real place, so the offsets of everything after it stay right.
            r.PutU32(e + 4, s.lengthOverride ? s.lengthOverride : static_cast<uint32_t>(s.block.size()));
            r.PutU32(e + 8, s.offsetOverride ? s.offsetOverride : static_cast<uint32_t>(at + 1));
        }
    }
    // This has to come before the curves are appended, because the length is measured up to the
    // current end of the record.
    if (t.kind == 242) r.PutU32(sectionLength, static_cast<uint32_t>(r.Size() - groupsStart));
    for (size_t i = 0; i < t.curves.size(); ++i) {
        size_t at = r.Size();
        r.Append(t.curves[i].block);
        // Bytes 2 and 3 of a curve entry stay zero; a resource entry holds its type there.
        size_t e = curveTable + i * 12;
        r.PutU16(e, t.curves[i].id);
        r.PutU32(e + 4, t.curves[i].offsetOverride ? t.curves[i].offsetOverride : static_cast<uint32_t>(at + 1));
        r.PutU32(e + 8, static_cast<uint32_t>(t.curves[i].block.size()));
    }
    for (size_t i = 0; i < t.resources.size(); ++i) {
        size_t at = r.Size();
        r.Append(t.resources[i].bytes);
        size_t e = resTable + i * 12;
        r.PutU16(e, t.resources[i].id);
        r.PutU16(e + 2, t.resources[i].type);
        r.PutU32(e + 4, static_cast<uint32_t>(at + 1));
        r.PutU32(e + 8, static_cast<uint32_t>(t.resources[i].bytes.size()));
    }
    // For another kind the extension flag is ignored and the header's extension offset stays 0.
    if (t.kind == 242 && t.extension) {
        size_t ext = r.Size();
        // Position 10 is the extension offset in the header, after the 4-byte kind and three
        // 2-byte counts.
        r.PutU32(10, static_cast<uint32_t>(ext + 1));
        r.U32(0);
        r.U16(t.version);
        size_t perGroupAt = r.Size();
        r.U32(0);
        size_t perGroupLen = r.Size();
        r.U32(0);
        r.U16(static_cast<uint16_t>(t.meshes.size()));
        size_t items = r.Size();
        r.Zeros(t.meshes.size() * 10);
        if (!t.chunks.empty()) {
            // Padding gives the chunks one size, so chunk i starts at i * longest: chunks of 20
            // and 51 bytes take 102 in all, the first followed by 31 zeros. Chunks match groups by
            // position only, and their number is not compared with the number of groups. With no
            // chunks, offset and length both stay 0.
            size_t longest = 0;
            for (const Bytes& c : t.chunks) longest = std::max(longest, c.size());
            r.PutU32(perGroupAt, static_cast<uint32_t>(r.Size() + 1));
            r.PutU32(perGroupLen, static_cast<uint32_t>(longest * t.chunks.size()));
            for (const Bytes& c : t.chunks) {
                r.Append(c);
                r.Zeros(longest - c.size());
            }
        }
        for (size_t m = 0; m < t.meshes.size(); ++m) {
            size_t at = r.Size();
            r.Append(t.meshes[m].body);
            r.PutU16(items + m * 10, t.meshes[m].id);
            // Since offsets count from 1, 0 is free to mark a mesh without a body.
            r.PutU32(items + m * 10 + 2, t.meshes[m].body.empty() ? 0 : static_cast<uint32_t>(at + 1));
            r.PutU32(items + m * 10 + 6, t.meshes[m].flag);
        }
    }
    return r.b;
}

Bytes WriteFile(const std::vector<Template>& templates, uint32_t priority, uint16_t kind) {
    Out o;
    o.U16(kind);
    o.U16(1);
    o.U32(0);
    o.U32(priority);
    o.U32(static_cast<uint32_t>(templates.size()));
    // The fields so far take 16 bytes, so 88 zeros fill the header up to the directory. With four
    // templates the first record lies at 104 + 48 = 152 and is listed as 153.
    o.Zeros(104 - o.Size());
    size_t dir = o.Size();
    o.Zeros(templates.size() * 12);
    for (size_t i = 0; i < templates.size(); ++i) {
        // Each record is built on its own, so its inner offsets need no change wherever it lands
        // in the file.
        Bytes rec = WriteRecord(templates[i]);
        size_t at = o.Size();
        o.Append(rec);
        o.PutU32(dir + i * 12, templates[i].id);
        o.PutU32(dir + i * 12 + 4, static_cast<uint32_t>(at + 1));
        o.PutU32(dir + i * 12 + 8, static_cast<uint32_t>(rec.size()));
    }
    return o.b;
}

// An existing file is emptied on opening. The stream creates no folders, so a path into a missing
// one gives false.
bool SaveFile(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

namespace {

// A soft round spot: 16 x 16, white, alpha falling off from the centre.
Bytes SpotTexture() {
    std::string art = "palette #=FFFFFFFF +=A0FFFFFF .=40FFFFFF\n";
    const char* rows[16] = {"................", "......++++......", "....++++++++....", "...++++##++++...",
                            "..+++######+++..", "..++########++..", ".+++########+++.", ".++##########++.",
                            ".++##########++.", ".+++########+++.", "..++########++..", "..+++######+++..",
                            "...++++##++++...", "....++++++++....", "......++++......", "................"};
    for (const char* r : rows) art += std::string(r) + "\n";
    return qx::packwriter::MakeArtImage(art);
}

// A lens for the distortion pass: 32 x 32, red and green pushing outward from the centre,
// strength (alpha) highest in a ring and 0 outside it.
Bytes LensTexture() {
    std::string art = "palette .=00808080 a=FF848480 b=FF7C8480 c=FF847C80 d=FF7C7C80\n";
    for (int y = 0; y < 32; ++y) {
        std::string row;
        for (int x = 0; x < 32; ++x) {
            // Doubling puts the centre between pixels 15 and 16, so dx and dy are odd and never 0,
            // and the four quarters come out equal. The limits 8 and 30 are doubled too: the ring
            // runs from 4 to 15 pixels. At x = 20, y = 16, dx is 9 and dy is 1, so r2 is 82 and
            // the pixel becomes 'a'.
            const int dx = 2 * x - 31, dy = 2 * y - 31;
            const int r2 = dx * dx + dy * dy;
            if (r2 > 30 * 30 || r2 < 8 * 8) {
                row += '.';
            } else {
                // The sign of dx picks red 84 or 7C and the sign of dy picks green 84 or 7C, four
                // steps either side of 80.
                row += dx >= 0 ? (dy >= 0 ? 'a' : 'c') : (dy >= 0 ? 'b' : 'd');
            }
        }
        art += row + "\n";
    }
    return qx::packwriter::MakeArtImage(art);
}

Bytes Floats(std::initializer_list<float> v) {
    Out o;
    for (float f : v) o.F32(f);
    return o.b;
}

// Three pairs of values, each led by a byte of 1, then two zero words: 35 bytes in all.
Bytes FadeBlock(float s0, float s1, uint32_t c0, uint32_t c1, uint32_t fadeIn, uint32_t fadeOut) {
    Out o;
    o.U8(1);
    o.F32(s0);
    o.F32(s1);
    o.U8(1);
    o.U32(c0);
    o.U32(c1);
    o.U8(1);
    o.U32(fadeIn);
    o.U32(fadeOut);
    o.U32(0);
    o.U32(0);
    return o.b;
}

// Common start of the effects here. Groups refer to the spot texture by its resource id, 1, in
// textureId. Since the extension is switched on, callers add one chunk for each group, in group
// order.
Template Base(uint32_t id) {
    Template t;
    t.id = id;
    t.kind = 242;
    t.resources.push_back({1, 0, SpotTexture()});
    t.extension = true;
    t.version = 3;
    return t;
}

// Sparks from a point in a set spread, fading from white to `fadeTo`; repeated after `repeat` ms
// when that is above 0. Layer 1 draws them among the map's objects, layer 3 over the interface.
struct BurstSpec {
    // Callers fill these members by position, so their order must not change. The two with
    // defaults stand last so that a caller can leave them out.
    uint32_t id;
    uint16_t side;
    float dx;
    float spread, speedMin, speedMax;
    uint32_t lifeMin, lifeMax, duration, repeat;
    uint16_t rate;
    uint32_t from, to, fadeTo;
    uint16_t quota = 80;
    int8_t layer = 1;
};

Template Burst(const BurstSpec& b) {
    Template t = Base(b.id);
    Group g;
    g.head.quota = b.quota;
    g.head.width = g.head.height = b.side;
    g.head.textureId = 1;
    g.head.blendCode = 2;
    g.head.layer = b.layer;
    EmitterHeader h;
    // Laid over the default direction (0, 1, 0): a dx of -0.6 gives (-0.6, 1, 0), which leans to
    // one side and is not normalised here.
    if (b.dx != 0) h.direction[0] = b.dx;
    h.spreadDegrees = b.spread;
    h.speedMin = b.speedMin;
    h.speedMax = b.speedMax;
    h.lifeMin = b.lifeMin;
    h.lifeMax = b.lifeMax;
    h.durationMin = h.durationMax = b.duration;
    h.repeatDelayMin = h.repeatDelayMax = b.repeat;
    h.rate = b.rate;
    h.colourA = b.from;
    h.colourB = b.to;
    h.sizeMin = 0.6f;
    h.sizeMax = 1.2f;
    g.subs.push_back(Emitter(2, h, Floats({0, 0, 0}), 1));
    // The fade-out of 400 stays below the shortest lifeMin that a caller passes, which is 500.
    g.subs.push_back(Affector(1, FadeBlock(1.0f, 0.3f, 0xFFFFFFFF, b.fadeTo, 0, 400), 2));
    // The group is copied here, so its sub-records must be complete by now.
    t.groups.push_back(g);
    t.chunks.push_back(ChunkSpec{}.Write());
    return t;
}

}  // namespace

std::vector<Template> SampleEffects() {
    std::vector<Template> out;
    // A burst: 60 sparks in 300 ms from a point, fading out (the period ends at 350 ms).
    out.push_back(Burst({1001, 12, 0.0f, 180, 80, 160, 600, 1000, 350, 0, 200, 0xFFFFE080, 0xFFFF8020, 0xFFFF6000}));
    {  // A fountain: a steady upward jet pulled down by gravity, coloured by a gradient.
        Template t = Base(1002);
        t.curves.push_back(GradientCurve(1, {{0.0f, 0xFF80C0FF}, {0.7f, 0xC04080FF}, {1.0f, 0x002040FF}}));
        Group g;
        g.head.quota = 200;
        g.head.width = g.head.height = 8;
        g.head.textureId = 1;
        g.head.layer = 1;
        EmitterHeader h;
        h.direction[0] = 0;
        h.direction[1] = 1;
        h.spreadDegrees = 12;
        h.speedMin = 140;
        h.speedMax = 180;
        h.lifeMin = 1800;
        h.lifeMax = 2200;
        // At 60 a second and at most 2.2 seconds of life, about 132 particles exist at once, under
        // the quota of 200.
        h.rate = 60;
        g.subs.push_back(Emitter(5, h, Floats({0, 0, 0, 0, 0, 1, 6}), 1));
        g.subs.push_back(Affector(14, Floats({120.0f}), 2));
        Out grad;
        // The first word equals the id of the gradient curve added above; change the two together.
        grad.U32(1);
        grad.U32(0);
        grad.U32(0);
        g.subs.push_back(Affector(7, grad.b, 3));
        t.groups.push_back(g);
        t.chunks.push_back(ChunkSpec{}.Write());
        out.push_back(t);
    }
    {  // A trail: a point travelling a looping path, leaving a ribbon and small sparks.
        Template t = Base(1003);
        // The first number of each point rises from 0 to 1000, and the last position equals the
        // first, so the loop closes without a jump.
        t.curves.push_back(PathCurve(1, 10, {{0, 0, 0, 0}, {250, 60, 40, 0}, {500, 0, 80, 0}, {750, -60, 40, 0},
                                             {1000, 0, 0, 0}}));
        Group g;
        g.head.quota = 100;
        g.head.width = g.head.height = 6;
        g.head.textureId = 1;
        g.head.blendCode = 2;
        g.head.layer = 1;
        EmitterHeader h;
        h.speedMin = 0;
        h.speedMax = 10;
        h.spreadDegrees = 180;
        h.lifeMin = 500;
        h.lifeMax = 700;
        h.rate = 30;
        h.durationMin = h.durationMax = 2000;
        h.repeatDelayMin = h.repeatDelayMax = 1;
        g.subs.push_back(Emitter(2, h, Floats({0, 0, 0}), 1));
        Out trail;
        trail.U32(1);
        trail.U32(16);
        trail.F32(120);
        trail.F32(6);
        // A default header is still passed, because every emitter block must begin with those 96
        // bytes before its own tail.
        g.subs.push_back(Emitter(13, EmitterHeader{}, trail.b, 2));
        Out path;
        path.U8(0);
        path.U32(1);
        path.U32(0);
        path.U32(0);
        g.subs.push_back(Affector(13, path.b, 3));
        g.subs.push_back(Affector(1, FadeBlock(1.0f, 0.2f, 0xFFFFFFFF, 0xFFFFFFFF, 0, 300), 4));
        t.groups.push_back(g);
        t.chunks.push_back(ChunkSpec{}.Write());
        out.push_back(t);
    }
    {  // A showcase: sparks drifting from a point (billboards), a ribbon behind a slow mover, and a
       // lens (one distortion quad) bending what lies behind it.
        Template t = Base(1004);
        // The lens group below selects this texture through textureId 2.
        t.resources.push_back({2, 0, LensTexture()});
        Group sparks;
        sparks.head.quota = 60;
        sparks.head.width = sparks.head.height = 10;
        sparks.head.textureId = 1;
        sparks.head.blendCode = 2;
        sparks.head.layer = 1;
        EmitterHeader h;
        h.spreadDegrees = 180;
        h.speedMin = 30;
        h.speedMax = 60;
        h.lifeMin = h.lifeMax = 1500;
        h.rate = 20;
        h.colourA = 0xFFFFE080;
        h.colourB = 0xFFFF8020;
        sparks.subs.push_back(Emitter(2, h, Floats({-60, 20, 0}), 1));
        sparks.subs.push_back(Affector(1, FadeBlock(1.0f, 0.5f, 0xFFFFFFFF, 0xFFFF6000, 0, 600), 2));
        t.groups.push_back(sparks);
        t.chunks.push_back(ChunkSpec{}.Write());

        Group ribbon;
        ribbon.head.quota = 4;
        ribbon.head.width = ribbon.head.height = 4;
        ribbon.head.textureId = 1;
        ribbon.head.blendCode = 2;
        ribbon.head.layer = 1;
        EmitterHeader r;
        // The slope carries the mover across the lens: from x = -120 to the lens centre at x = 70
        // it climbs 190 * 0.4 = 76, from y = -60 to 16, well within the lens's size of 96.
        r.direction[0] = 1;
        r.direction[1] = 0.4f;
        r.speedMin = r.speedMax = 80;
        r.lifeMin = r.lifeMax = 4000;
        r.rate = 2;
        r.durationMin = r.durationMax = 1200;
        r.colourA = r.colourB = 0xFF60C0FF;
        ribbon.subs.push_back(Emitter(2, r, Floats({-120, -60, 0}), 1));
        Out trail;
        trail.U32(2);
        trail.U32(16);
        trail.F32(160);
        trail.F32(10);
        ribbon.subs.push_back(Emitter(13, EmitterHeader{}, trail.b, 2));
        t.groups.push_back(ribbon);
        t.chunks.push_back(ChunkSpec{}.Write());

        Group lens;
        // A quota of 1 keeps this group to a single quad, which the long life then holds in place.
        lens.head.quota = 1;
        lens.head.width = lens.head.height = 96;
        lens.head.textureId = 2;
        lens.head.blendCode = 1;
        lens.head.layer = 1;
        EmitterHeader l;
        l.lifeMin = l.lifeMax = 60000;
        l.rate = 1;
        l.durationMin = l.durationMax = 900;
        lens.subs.push_back(Emitter(2, l, Floats({70, 0, 0}), 1));
        t.groups.push_back(lens);
        ChunkSpec distortion;
        // Only this third chunk turns distortion on. It must stay third, like its group, or the
        // sparks or the ribbon would get the setting instead.
        distortion.distortion = 1;
        t.chunks.push_back(distortion.Write());
        out.push_back(t);
    }
    return out;
}

std::vector<Template> JadeEffects() {
    std::vector<Template> out;
    // The first two differ only in id and the sign of dx, so they mirror each other. A burst of
    // 300 and a wait of 500 make the 800 ms period. At 120 a second a burst has 36 sparks; they
    // live up to 900 ms, so two bursts can overlap, and 72 still fits the default quota of 80.
    for (const BurstSpec& b : {BurstSpec{12, 10, -0.6f, 30, 60, 140, 500, 900, 300, 500, 120, 0xFF80FFA0, 0xFF10A040, 0xFF10A040},
                               BurstSpec{13, 10, 0.6f, 30, 60, 140, 500, 900, 300, 500, 120, 0xFF80FFA0, 0xFF10A040, 0xFF10A040},
                               BurstSpec{14, 10, 0.0f, 180, 60, 140, 500, 900, 300, 500, 120, 0xFFFFF0A0, 0xFFFFB020, 0xFFFFB020}})
        out.push_back(Burst(b));
    return out;
}

std::vector<Template> TableEffects() {
    // Gold sparks bursting from the centre in every direction, again every 450 ms, over the
    // interface: a server notice's screen effect, wherever the table's windows lie.
    std::vector<Template> out = {
        Burst({11, 16, 0.0f, 180, 100, 220, 600, 1000, 250, 450, 400, 0xFFFFF0A0, 0xFFFFB020, 0xFFFF6000, 160, 3})};
    // The returned vector lives until the loop ends, so its templates can be moved out instead of
    // copied.
    for (Template& t : JadeEffects()) out.push_back(std::move(t));
    return out;
}

}  // namespace qx::ptewriter
