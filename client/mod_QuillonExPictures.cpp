// Engine pictures as textures or image handles (part of mod_QuillonEx).
#include <cstring>
#include <map>
#include <utility>

#include "client/mod_QuillonEx.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace mod_QuillonEx {

namespace gfx = platform::gfx;

namespace {

// The engine's picture record as the clients read it: a frame count, two values not used here,
// and the frame table (pointer-sized handles, so entries are as wide as the platform makes them).
struct EngineFrameEntry {
    FIBITMAP* Image;
    float OffsetX, OffsetY, Width, Height;
};
struct EnginePictureRecord {
    int32_t FrameCount;
    int32_t Value1, Value2;
    const EngineFrameEntry* Frames;
};

// Frames are numbered with 16-bit numbers; a larger count is no picture of this design.
constexpr int32_t kMostFrames = 32767;

void AppendPlaceholder(EnginePictureSet& set) {
    set.Textures.push_back(PlaceholderTexture());
    set.OffsetX.push_back(0);
    set.OffsetY.push_back(0);
    set.Width.push_back(1);
    set.Height.push_back(1);
    ++set.Count;
}

int32_t RoundedSize(float v) {
    const double r = platform::text::RoundHalfEven(v);
    return r < 0 || r > 4096 ? -1 : static_cast<int32_t>(r);
}

// One frame's texture with its pixels, or: placeholder (no texture made), or nothing (the copy
// failed; also when the image is larger than the texture the frame's size asks for).
void AppendFrameTexture(EnginePictureSet& set, const PictureFrameInfo& frame) {
    gfx::IDevice* device = EngineDevice();
    const int32_t w = RoundedSize(frame.Width), h = RoundedSize(frame.Height);
    TextureRef texture;
    if (!device || w <= 0 || h <= 0 ||
        device->CreateTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1, 0, gfx::Format::A8R8G8B8,
                              gfx::Pool::Managed, texture.put()) != gfx::kOk ||
        !texture) {
        AppendPlaceholder(set);
        return;
    }
    gfx::RefPtr<gfx::ISurface> surface;
    if (texture->GetSurfaceLevel(0, surface.put()) != gfx::kOk || !surface) return;
    gfx::LockedRect locked{};
    if (surface->LockRect(&locked, nullptr, 0) != gfx::kOk) return;
    const bool fits = frame.Image && FreeImage_GetWidth(frame.Image) <= static_cast<unsigned>(w) &&
                      FreeImage_GetHeight(frame.Image) <= static_cast<unsigned>(h);
    bool copied = false;
    try {
        copied = fits && GenerateTexture(frame.Image, locked.pitch, locked.bits);
    } catch (...) {
        surface->UnlockRect();
        throw;
    }
    surface->UnlockRect();
    if (!copied) return;
    set.Textures.push_back(texture);
    set.OffsetX.push_back(frame.OffsetX);
    set.OffsetY.push_back(frame.OffsetY);
    set.Width.push_back(frame.Width);
    set.Height.push_back(frame.Height);
    ++set.Count;
}

// The pictures GetPictureDibs handed out, by (group, number).
std::map<std::pair<int32_t, int32_t>, void*>& KeptPictures() {
    static std::map<std::pair<int32_t, int32_t>, void*> kept;
    return kept;
}

void* FetchPicture(int32_t group, int32_t number) {
    const std::array<uint8_t, 16> ref = PictureRef(group, number);
    auto get = Exports().GetPicture;
    if (!get) throw platform::sys::VbError(453, "Can't find DLL entry point QL_GetPicture");
    return get(ref.data());
}

}  // namespace

std::array<uint8_t, 16> PictureRef(int32_t group, int32_t number) {
    if (group < 0 || group > 255) throw platform::sys::VbError(platform::sys::err::kInvalidCall, "Invalid procedure call or argument");
    std::array<uint8_t, 16> ref{};
    const auto n = static_cast<uint32_t>(number);
    ref[0] = 64;
    ref[1] = static_cast<uint8_t>(group);
    ref[2] = static_cast<uint8_t>(n >> 24);
    ref[3] = static_cast<uint8_t>(n >> 16);
    ref[4] = static_cast<uint8_t>(n >> 8);
    ref[5] = static_cast<uint8_t>(n);
    return ref;
}

int32_t ReadPictureInfo(const void* picture, std::vector<PictureFrameInfo>* frames) {
    frames->clear();
    if (!picture) return 0;
    EnginePictureRecord record;
    std::memcpy(&record, picture, sizeof record);
    if (record.FrameCount > kMostFrames) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
    if (record.FrameCount <= 0 || !record.Frames) return record.FrameCount > 0 ? record.FrameCount : 0;
    for (int32_t i = 0; i < record.FrameCount; ++i) {
        const EngineFrameEntry& e = record.Frames[i];
        if (!e.Image) continue;
        frames->push_back({e.Image, e.OffsetX, e.OffsetY, e.Width, e.Height});
    }
    return record.FrameCount;
}

EnginePictureSet GetPictureTextures(int32_t group, int32_t number) {
    EnginePictureSet set;
    void* picture = FetchPicture(group, number);
    if (picture) {
        std::vector<PictureFrameInfo> frames;
        try {
            ReadPictureInfo(picture, &frames);
            for (const PictureFrameInfo& frame : frames) {
                // A frame that fails is skipped alone; the others are still made.
                platform::sys::Trap("GetPictureTextures", "mod_QuillonEx",
                                    [&] { AppendFrameTexture(set, frame); });
            }
        } catch (...) {
            if (Exports().ReleasePicture) Exports().ReleasePicture(picture);
            throw;
        }
        if (Exports().ReleasePicture) Exports().ReleasePicture(picture);
    }
    if (set.Count == 0) {
        set = EnginePictureSet{};
        AppendPlaceholder(set);
    }
    return set;
}

EnginePictureSet GetPictureDibs(int32_t group, int32_t number) {
    EnginePictureSet set;
    // The picture is kept until the engine ends: the image handles handed out stay valid, and
    // asking again does not fetch (and keep) another copy.
    auto& kept = KeptPictures();
    auto found = kept.find({group, number});
    void* picture = found != kept.end() ? found->second : FetchPicture(group, number);
    if (picture && found == kept.end()) kept.emplace(std::make_pair(group, number), picture);
    if (picture) {
        std::vector<PictureFrameInfo> frames;
        ReadPictureInfo(picture, &frames);
        for (const PictureFrameInfo& frame : frames) {
            set.Images.push_back(frame.Image);
            set.Textures.emplace_back();
            set.OffsetX.push_back(frame.OffsetX);
            set.OffsetY.push_back(frame.OffsetY);
            set.Width.push_back(frame.Width);
            set.Height.push_back(frame.Height);
            ++set.Count;
        }
    }
    if (set.Count == 0) {
        set = EnginePictureSet{};
        set.Images.push_back(nullptr);
        set.Count = 1;
    }
    return set;
}

void ReleaseKeptPictures() {
    auto& kept = KeptPictures();
    auto release = Exports().ReleasePicture;
    for (auto& [key, picture] : kept)
        if (release) release(picture);
    kept.clear();
}

}  // namespace mod_QuillonEx
