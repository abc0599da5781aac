/*
 * Turns the bytes of model files, link tables and animation files into objects, or returns null
 * when they do not fit. The loaders that take a pack file copy the range into memory and hand it
 * to the matching FromBytes function. A model is built in a fixed order, header, texture table,
 * then material directory, because each texture unit looks its textures up in the model while its
 * block is read. BlockReader walks the material, technique, pass and unit records, and a failure
 * at any depth drops the whole model.
 */
#include "engine/scene3d/ModelFile.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/core/resources/ByteReader.h"
#include "engine/core/resources/PackFile.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/scene/MathUtil.h"
#include "engine/scene3d/AnimationSerializer.h"
#include "engine/scene3d/DataStream.h"
#include "engine/scene3d/HardwareBufferManager.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/SkeletalAnimation.h"

namespace quillon {

namespace {

constexpr uint16_t kMagic = 769;
constexpr size_t kHeaderSize = 28;
constexpr size_t kDirectoryEntry = 10;
constexpr size_t kPassRecord = 100;

Colour4 ColourAt(const ByteReader& r, size_t o) { return {r.F32(o), r.F32(o + 4), r.F32(o + 8), r.F32(o + 12)}; }

// Reads the material blocks of one model: `r` is the whole model, `version` 2 or 3.
class BlockReader {
public:
    // Keeps references to the reader and the model, so both must outlive this object.
    BlockReader(const ByteReader& r, uint16_t version, Model& model) : r_(r), version_(version), model_(model) {}

    // A block is a technique count, then for each technique a pass count and its passes, packed
    // without gaps. ReadPass moves pos past what it consumed, which is how the next count is
    // found. On failure the material stays half filled and the caller discards it.
    bool ReadMaterial(size_t offset, Material& material) {
        size_t pos = offset;
        if (!r_.Has(pos, 2)) return false;
        const uint16_t techniques = r_.U16(pos);
        pos += 2;
        for (uint16_t t = 0; t < techniques; ++t) {
            Technique* technique = material.CreateTechnique(std::to_string(t));
            if (!r_.Has(pos, 2)) return false;
            const uint16_t passes = r_.U16(pos);
            pos += 2;
            for (uint16_t p = 0; p < passes; ++p) {
                Pass* pass = technique->CreatePass(std::to_string(p));
                if (!ReadPass(pos, *pass)) return false;
            }
        }
        return true;
    }

private:
    bool ReadPass(size_t& pos, Pass& pass) {
        if (!r_.Has(pos, kPassRecord)) return false;
        const size_t o = pos;
        pass.ambient = ColourAt(r_, o);
        pass.diffuse = ColourAt(r_, o + 16);
        pass.specular = ColourAt(r_, o + 32);
        pass.emissive = ColourAt(r_, o + 48);
        pass.shininess = r_.F32(o + 64);
        pass.sceneBlendSource = r_.U8(o + 68);
        pass.sceneBlendDest = r_.U8(o + 69);
        pass.depthCheck = r_.U8(o + 70) == 1;
        pass.depthWrite = r_.U8(o + 71) == 1;
        pass.depthFunction = r_.U8(o + 72);
        pass.alphaFunction = r_.U8(o + 73);
        pass.alphaReference = r_.U8(o + 74);
        pass.cullMode = r_.U8(o + 75);
        pass.fill = r_.U8(o + 76);
        pass.colourWrite = r_.U8(o + 77) == 1;
        const uint16_t units = r_.U16(o + 98);
        pos += kPassRecord;
        // The size is the stride to the next unit and, after the last one, to the next pass: a
        // pass with two units takes 100 + 2 * 116 = 332 bytes in version 2 and 100 + 2 * 182 = 464
        // in version 3.
        const size_t unitSize = version_ == 2 ? 116 : 182;
        for (uint16_t u = 0; u < units; ++u) {
            if (!r_.Has(pos, unitSize)) return false;
            TextureUnit* unit = pass.CreateTextureUnit(std::to_string(u));
            if (!ReadUnit(pos, *unit)) return false;
            pos += unitSize;
        }
        return true;
    }

    // ReadPass has checked the whole unit, so the fixed offsets need no test here; the frame list
    // lies elsewhere in the model and is checked on its own.
    bool ReadUnit(size_t o, TextureUnit& unit) {
        // In version 3 id 0 means no texture; version 2 looks 0 up like any other id. An unknown
        // id adds no frame and is not an error.
        const uint32_t textureId = r_.U32(o + 4);
        if (!(version_ == 3 && textureId == 0))
            if (Texture* t = model_.FindTexture(textureId)) unit.frames.push_back(t);
        // Must follow the push above: the list is resized over the unit's own texture, which keeps
        // place 0 when the first listed id is unknown. A list of zero ids removes it.
        if (version_ == 3) {
            const uint32_t flag = r_.U32(o + 8), offset = r_.U32(o + 12);
            if (flag != 0 && offset != 0 && !ReadFrames(offset, unit)) return false;
        }
        unit.texCoordSet = r_.U8(o + 16);
        unit.addressU = r_.U8(o + 17);
        unit.addressV = r_.U8(o + 18);
        unit.addressW = r_.U8(o + 19);
        unit.borderColour = ColourAt(r_, o + 20);
        unit.minFilter = r_.U8(o + 36);
        unit.magFilter = r_.U8(o + 37);
        unit.mipFilter = r_.U8(o + 38);
        const uint8_t code = r_.U8(o + 39);
        unit.SetColourOperation(code);
        LayerBlendMode& c = unit.colourBlend;
        c.blendType = 0;
        c.operation = code;
        c.source1 = r_.U8(o + 40);
        c.source2 = r_.U8(o + 41);
        c.factor = r_.F32(o + 42);
        c.colourArg1 = ColourAt(r_, o + 46);
        c.colourArg2 = ColourAt(r_, o + 62);
        LayerBlendMode& a = unit.alphaBlend;
        a.blendType = 1;
        a.operation = r_.U8(o + 78);
        a.source1 = r_.U8(o + 79);
        a.source2 = r_.U8(o + 80);
        a.alphaArg2 = r_.F32(o + 81);
        a.factor = r_.F32(o + 85);
        a.alphaArg1 = r_.F32(o + 89);
        if (version_ == 3) ReadEffect(o, unit);
        return true;
    }

    void ReadEffect(size_t o, TextureUnit& unit) {
        const uint8_t kind = r_.U8(o + 93);
        uint32_t e[5];
        for (int i = 0; i < 5; ++i) e[i] = r_.U32(o + 94 + 4 * i);
        TextureEffect& fx = unit.textureEffect;
        static constexpr uint32_t kUvKind[6] = {0, 2, 3, 0, 4, 1};
        // Kinds 1, 2, 4 and 5 map to 2, 3, 4 and 1; the others return before the effect is
        // touched.
        if (kind == 0 || kind == 3 || kind > 5) return;
        fx = TextureEffect{};
        fx.set = true;
        fx.uvKind = kUvKind[kind];
        if (kind == 5) {
            fx.values[0] = e[2];
            fx.values[1] = e[3];
        }
        fx.speedMin = static_cast<float>(e[0]) * 0.001f;
        fx.speedMax = static_cast<float>(e[1]) * 0.001f;
    }

    bool ReadFrames(size_t offset, TextureUnit& unit) {
        if (!r_.Has(offset, 4)) return false;
        // The check below divides the room left instead of multiplying n, so a huge count cannot
        // wrap round. With n = 5 the record spans 4 + 20 + 29 = 53 bytes.
        const uint32_t n = r_.U32(offset);
        // n ids, the mode byte, low and high, 20 reserved bytes.
        if (n > (r_.Size() - offset - 4) / 4 || !r_.Has(offset + 4 + size_t(n) * 4, 1 + 8 + 20)) return false;
        // New places start empty; a listed id without a texture leaves its place as it was.
        unit.frames.resize(n, nullptr);
        for (uint32_t i = 0; i < n; ++i)
            if (Texture* t = model_.FindTexture(r_.U32(offset + 4 + size_t(i) * 4))) unit.frames[i] = t;
        const size_t tail = offset + 4 + size_t(n) * 4;
        const uint8_t mode = r_.U8(tail);
        unit.frameMode = mode >= 1 && mode <= 4 ? mode : 1;
        const uint32_t low = r_.U32(tail + 1), high = r_.U32(tail + 5);
        if (low == high) {
            unit.frameTime = low;
        } else {
            const double r = MathUtil::UnitRandom();
            // Computed in double so that low above high gives a negative span instead of wrapping:
            // 200 and 100 with r = 0.25 give 175. With 100 and 200, an r of 1.0 gives 199.
            const double v = double(low) + r * (double(high) - double(low));
            const uint32_t lo = std::min(low, high), hi = std::max(low, high);
            // The generator may answer 1.0: the time stays inside [low, high).
            unit.frameTime = v <= double(lo) ? lo : (v >= double(hi) ? (low < high ? hi - 1 : hi) : uint32_t(v));
        }
        return true;
    }

    const ByteReader& r_;
    uint16_t version_;
    Model& model_;
};

platform::gfx::IDevice* TextureDevice(platform::gfx::IDevice* device) {
    if (device) return device;
    if (RenderSystem* rs = RenderSystem::Instance()) return rs->GetDevice();
    if (HardwareBufferManager* m = HardwareBufferManager::Instance()) return m->GetDevice();
    return nullptr;
}

// The bytes of [offset, offset + length) of a pack file (to its end when length is 0).
bool ReadRange(PackFile& file, uint32_t offset, uint32_t length, std::vector<uint8_t>& out) {
    // This test keeps the subtraction below from wrapping. An offset equal to the size passes, and
    // with length 0 it asks for zero bytes.
    if (!file.IsOpen() || offset > file.Size()) return false;
    const uint64_t n = length ? length : file.Size() - offset;
    return file.ReadAt(offset, static_cast<size_t>(n), out);
}

}  // namespace

std::unique_ptr<Model> ModelFile::LoadFromBytes(const uint8_t* data, size_t size, platform::gfx::IDevice* device) {
    // Null data counts as zero bytes, so the header check refuses it.
    ByteReader r(data, data ? size : 0);
    if (!r.Has(0, kHeaderSize)) return nullptr;
    const uint16_t version = r.U16(2);
    if (r.U16(0) != kMagic || (version != 2 && version != 3)) return nullptr;
    const uint32_t count = r.U32(8);
    // A file of 58 bytes has room for (58 - 28) / 10 = 3 directory entries; a count of 4 is
    // refused.
    if (count > (r.Size() - kHeaderSize) / kDirectoryEntry) return nullptr;
    device = TextureDevice(device);

    auto model = std::make_unique<Model>();
    if (r.U32(20) != 0) {
        const size_t table = r.U32(24);
        if (!r.Has(table, 4)) return nullptr;
        const uint32_t t = r.U32(table);
        if (t > (r.Size() - table - 4) / 12) return nullptr;
        std::map<uint32_t, std::pair<uint32_t, uint32_t>> images;  // id -> (size, offset); the first stays
        for (uint32_t i = 0; i < t; ++i) {
            const size_t e = table + 4 + size_t(i) * 12;
            const uint32_t id = r.U32(e), length = r.U32(e + 4), offset = r.U32(e + 8);
            // Skipped before the range check, so such an entry may hold any offset and length.
            if (id == 0xFFFF) continue;
            if (!r.Has(offset, length)) return nullptr;
            images.emplace(id, std::make_pair(length, offset));
        }
        // Textures are made only after the whole table has passed, so a bad entry refuses the file
        // before any image is decoded.
        for (auto& [id, image] : images) {
            auto texture = std::make_unique<Texture>(device, std::to_string(id));
            // An image that does not decode leaves a texture without a device texture.
            texture->LoadFromMemory(data + image.second, image.first);
            model->AddTexture(id, std::move(texture));
        }
    }
    BlockReader blocks(r, version, *model);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = kHeaderSize + size_t(i) * kDirectoryEntry;
        const uint16_t id = r.U16(e);
        // The default entry's block offset is not read; GetDefaultMaterial later points the
        // placeholder at a real material.
        if (id == Model::kDefaultMaterialId) {
            model->AddPlaceholder();
            continue;
        }
        auto material = std::make_unique<Material>(std::to_string(id));
        // A block under a taken id is still read, and refuses the file when it is cut short,
        // before AddMaterial drops it.
        if (!blocks.ReadMaterial(r.U32(e + 6), *material)) return nullptr;
        model->AddMaterial(id, std::move(material));
    }
    return model;
}

std::unique_ptr<Model> ModelFile::Load(PackFile& file, uint32_t offset, uint32_t length, uint8_t /*flag*/) {
    std::vector<uint8_t> bytes;
    if (!ReadRange(file, offset, length, bytes)) return nullptr;
    return LoadFromBytes(bytes.data(), bytes.size());
}

std::unique_ptr<Model> ModelFile::LoadResource(const ResourceKey& key) {
    SourceFileManager* sources = SourceFileManager::Instance();
    if (!sources) return nullptr;
    ResourceKey k = key;
    FrameRecord* frame = sources->GetPicture(SourceFileManager::INFINITE_WAIT, k, false);
    if (!frame || frame->pieces.empty() || !frame->clip || !frame->clip->pieceFile) return nullptr;
    // Only the frame's first piece is read; a dataLength of 0 makes Load read to the end of the
    // pack.
    const PiecePlacement& piece = frame->pieces[0];
    return Load(*frame->clip->pieceFile, piece.imageOffset, piece.dataLength);
}

std::unique_ptr<LinkTable> ModelFile::LoadLinkTableFromBytes(const uint8_t* data, size_t size) {
    ByteReader r(data, data ? size : 0);
    if (!r.Has(0, 8)) return nullptr;
    const uint32_t count = r.U32(4);
    if (count > (r.Size() - 8) / 14) return nullptr;
    auto table = std::make_unique<LinkTable>();
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = 8 + size_t(i) * 14;
        const uint16_t id = r.U16(e);
        const uint32_t value = r.U32(e + 2), dataOffset = r.U32(e + 6);
        // The data offset counts from 1 at the table's first byte.
        if (dataOffset == 0 || !r.Has(dataOffset - 1, 8)) return nullptr;
        const size_t d = dataOffset - 1;
        const uint32_t points = r.U32(d), aliases = r.U32(d + 4);
        const size_t room = r.Size() - d - 8;
        // Points take 64 bytes each and the aliases after them 8: with 200 bytes of room, 2 points
        // leave 72, enough for 9 aliases. The points are tested first, or the subtraction could
        // wrap.
        if (points > room / 64 || aliases > (room - size_t(points) * 64) / 8) return nullptr;
        auto set = std::make_unique<LinkPointSet>();
        for (uint32_t p = 0; p < points; ++p) {
            const size_t o = d + 8 + size_t(p) * 64;
            auto point = std::make_unique<LinkPoint>();
            point->bone = r.U32(o + 4);
            point->position = {r.F32(o + 8), r.F32(o + 12), r.F32(o + 16)};
            point->scale = {r.F32(o + 20), r.F32(o + 24), r.F32(o + 28)};
            point->orientation = Quaternion(r.F32(o + 32), r.F32(o + 36), r.F32(o + 40), r.F32(o + 44));
            // A repeated key keeps its first point, whereas a repeated alias code below takes the
            // last one.
            set->points.emplace(r.U32(o), std::move(point));
        }
        for (uint32_t a = 0; a < aliases; ++a) {
            const size_t o = d + 8 + size_t(points) * 64 + size_t(a) * 8;
            // Aliases are plain pointers to points the set owns, so all points must be read first.
            // A key without a point stores null and does not refuse the table.
            auto it = set->points.find(r.U32(o + 4));
            set->byCode[r.U32(o) & 0xFFu] = it == set->points.end() ? nullptr : it->second.get();
        }
        LinkTableEntry entry;
        entry.value = value;
        entry.set = std::move(set);
        // A repeated id keeps the first entry, though the later one has still been checked in
        // full.
        table->entries.emplace(id, std::move(entry));
    }
    return table;
}

std::unique_ptr<LinkTable> ModelFile::LoadLinkTable(PackFile& file, uint32_t offset, uint32_t length) {
    std::vector<uint8_t> bytes;
    if (!ReadRange(file, offset, length, bytes)) return nullptr;
    return LoadLinkTableFromBytes(bytes.data(), bytes.size());
}

std::unique_ptr<SkeletalAnimation> ModelFile::LoadAnimationFromBytes(const uint8_t* data, size_t size) {
    DataStream stream(data, size);
    auto animation = std::make_unique<SkeletalAnimation>();
    AnimationSerializer reader;
    if (!reader.ImportAnimation(stream, *animation)) return nullptr;
    return animation;
}

std::unique_ptr<SkeletalAnimation> ModelFile::LoadAnimation(uint32_t length, PackFile& file, uint32_t offset) {
    std::vector<uint8_t> bytes;
    // Unlike the model and link table loaders, this one refuses a zero length instead of reading
    // to the end of the file.
    if (length == 0 || !ReadRange(file, offset, length, bytes)) return nullptr;
    return LoadAnimationFromBytes(bytes.data(), bytes.size());
}

}  // namespace quillon
