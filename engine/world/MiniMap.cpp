/*
 * Draws a circular window onto a map picture, with a marker in the middle and small pictures for
 * other players. LoadPicture decodes a JPEG into texture_; after that GetDrawList drives the work
 * through Refresh, which regroups the visible players by kind about once a second and passes the
 * camera position to CenterOn. CenterOn shifts the texture coordinates and lets PlaceTags turn
 * picture pixels into screen points, the circle mask deciding which ones show. The mask and the
 * coordinates both follow the zoom, so ApplyZoom renews them together. redraw_ marks the cached
 * draw list as out of date.
 */
#include "engine/world/MiniMap.h"

#include <FreeImage.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/screen/RenderQueue2D.h"
#include "engine/core/resources/ImageUtil.h"
#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/world/MapFileHeader.h"
#include "engine/world/MiniMapPicture.h"
#include "engine/world/Player.h"
#include "engine/world/PlayerManager.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/system/Files.h"
#include "platform/text/TextCodec.h"

namespace quillon {

namespace gfx = platform::gfx;

namespace {

MiniMap* g_miniMap = nullptr;

// Owns a FreeImage bitmap for the length of a scope, so the early returns in LoadPicture and
// ExportPicture need no unload call. Copying is forbidden because two holders would unload the
// same bitmap twice.
struct BitmapHolder {
    FIBITMAP* bitmap = nullptr;
    explicit BitmapHolder(FIBITMAP* b) : bitmap(b) {}
    ~BitmapHolder() {
        if (bitmap) FreeImage_Unload(bitmap);
    }
    BitmapHolder(const BitmapHolder&) = delete;
    BitmapHolder& operator=(const BitmapHolder&) = delete;
    FIBITMAP* release() { return std::exchange(bitmap, nullptr); }
};

// Tag pictures are drawn without scaling: the texture is exactly the picture's size.
gfx::RefPtr<gfx::ITexture> TextureFromBitmap(gfx::IDevice* device, FIBITMAP* bitmap, int32_t width, int32_t height) {
    gfx::RefPtr<gfx::ITexture> texture;
    if (!device || !bitmap || width <= 0 || height <= 0) return texture;
    // The copy writes the whole bitmap: it must fit the texture.
    if (FreeImage_GetWidth(bitmap) > static_cast<unsigned>(width) ||
        FreeImage_GetHeight(bitmap) > static_cast<unsigned>(height)) {
        return texture;
    }
    if (!gfx::Succeeded(device->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, 0,
                                              gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture.put()))) {
        texture.reset();
        return texture;
    }
    gfx::LockedRect locked;
    if (!gfx::Succeeded(texture->LockRect(0, &locked, nullptr, 0))) {
        texture.reset();
        return texture;
    }
    // The size of the locked area goes along as pitch times height, because a row can take more
    // bytes than its pixels need.
    const bool copied = ImageUtil::CopyBitmapToBuffer(locked.bits, bitmap, locked.pitch,
                                                         static_cast<size_t>(locked.pitch) * static_cast<size_t>(height));
    // Unlocked before the result is tested, so that a failed copy does not release a texture that
    // is still locked.
    texture->UnlockRect(0);
    if (!copied) texture.reset();
    return texture;
}

}  // namespace

MiniMap* MiniMap::Instance() { return g_miniMap; }

MiniMap::MiniMap(RenderQueue2D& queue) : ScreenElement(queue, "MiniMap", 0) {
    g_miniMap = this;
    vertexFormat_ = gfx::VertexRhwDiffuseTex1::kFvf;
    primitiveType_ = gfx::PrimitiveType::TriangleFan;
    colourMode_ = 1;
    alphaMode_ = 1;
    blend_ = 0;

    // The unit points lie in a square from 0 to 1: first the fan's hub, then the rim. The step is
    // a tenth of pi, so rim point 0 is at (1, 0.5), point 10 at (0, 0.5), and point 20 falls on
    // point 0 again to close the circle.
    unit_[0] = {0.5f, 0.5f};
    for (int32_t i = 0; i < kRimPoints; ++i) {
        const float angle = static_cast<float>(i) * 0.31415927f;
        unit_[i + 1] = {static_cast<float>(std::cos(static_cast<double>(angle)) / 2.0 + 0.5),
                        static_cast<float>(std::sin(static_cast<double>(angle)) / 2.0 + 0.5)};
    }
    for (auto& v : vertices_) v = {0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    BuildMask();

    // Without a device or a texture the object still exists, but LoadPicture then refuses every
    // picture and nothing is drawn.
    if (device_) {
        if (!gfx::Succeeded(device_->CreateTexture(kTextureSize, kTextureSize, 1, 0, gfx::Format::R5G6B5,
                                                   gfx::Pool::Managed, texture_.put()))) {
            texture_.reset();
        }
    }
    queue.AddElement(this);
}

MiniMap::~MiniMap() {
    mask_.clear();
    maskSide_ = 0;
    texture_.reset();
    marker_ = MiniMapMarker{};
    tags_.clear();
    npcTags_.clear();
    drawList_.clear();
    // Dropped without fclose, because the stream belongs to the map manager.
    file_ = nullptr;
    if (g_miniMap == this) g_miniMap = nullptr;
}

int32_t MiniMap::Now() const { return clock_ ? clock_() : queue_.Now(); }

// -- placement and zoom

void MiniMap::Init(float x, float y, int32_t size) {
    // The sizes come first: SetPosition scales the fan by baseSize_, and BuildMask reads both
    // baseSize_ and halfView_. At zoom 0 the view is as large as the overlay, one picture pixel to
    // one screen pixel.
    baseSize_ = viewSize_ = size;
    halfView_ = size / 2;
    zoom_ = 0.0f;
    SetPosition(x, y);
    BuildMask();
}

// Stretches the unit points to the overlay's square. With size 128 and x = 10 the rim runs from 10
// to 138 and the centre lies at 74. The zoom plays no part here, as it changes what is shown and
// not how large the overlay is.
void MiniMap::SetPosition(float x, float y) {
    x_ = x;
    y_ = y;
    for (int32_t i = 0; i < kVertexCount; ++i) {
        vertices_[i].x = static_cast<float>(baseSize_) * unit_[i].x + x;
        vertices_[i].y = static_cast<float>(baseSize_) * unit_[i].y + y;
    }
    centreX_ = x + static_cast<float>(baseSize_ / 2);
    centreY_ = y + static_cast<float>(baseSize_ / 2);
    PlaceMarker();
    // The marker's draw entry holds its point: the next frame rebuilds the list.
    redraw_ = true;
}

// Gives the marker's top left corner, so that its middle falls on the overlay's centre. It has to
// run again whenever the centre or the marker's size changes.
void MiniMap::PlaceMarker() {
    marker_.screenPoint = MiniMapPoint{centreX_ - static_cast<float>(marker_.halfWidth),
                                       centreY_ - static_cast<float>(marker_.halfHeight)};
}

void MiniMap::ZoomIn() { ApplyZoom(zoom_ + 1.0f); }

void MiniMap::ZoomOut() { ApplyZoom(zoom_ - 1.0f); }

// Turns the zoom step into the number of picture pixels across the circle. With base size 128,
// step 1 shows 64 pixels, 0 shows 128, -1 shows 256 and -2 shows 384. A step beyond either end
// only pins zoom_; the view already has that end's size, so nothing is rebuilt.
void MiniMap::ApplyZoom(float zoom) {
    if (zoom > 1.0f) {
        zoom_ = 1.0f;
        return;
    }
    if (zoom < -2.0f) {
        zoom_ = -2.0f;
        return;
    }
    zoom_ = zoom;
    if (zoom_ == 0.0f) {
        viewSize_ = baseSize_;
    } else if (zoom_ > 0.0f) {
        viewSize_ = static_cast<int32_t>(static_cast<float>(baseSize_) / (zoom_ + 1.0f));
    } else {
        viewSize_ = static_cast<int32_t>(static_cast<float>(baseSize_) * std::fabs(zoom_ - 1.0f));
    }
    // BuildMask takes its radius from halfView_, so this has to be current before the call.
    halfView_ = viewSize_ / 2;
    BuildMask();
    UpdateTextureCoords();
    // Tag points depend on the zoom: they are placed again with the next frame.
    redraw_ = true;
}

// Marks the picture pixels around the camera that fall inside the visible circle. The square is
// twice baseSize_ wide, and its radius is half the view, in picture pixels. Only the top left
// quarter is measured; the rest is mirrored from it.
void MiniMap::BuildMask() {
    // A size of 0 or less gives no mask: nothing lies inside it.
    const int32_t s = baseSize_ > 0 ? 2 * baseSize_ : 0;
    maskSide_ = s;
    mask_.assign(static_cast<size_t>(s) * static_cast<size_t>(s), 0);
    if (s == 0) return;
    const int32_t c = s / 2;
    const float r = static_cast<float>(halfView_);
    auto cell = [&](int32_t i, int32_t j) -> uint8_t& { return mask_[static_cast<size_t>(j) * s + i]; };
    for (int32_t i = 0; i <= c && i < s; ++i) {
        for (int32_t j = 0; j <= c && j < s; ++j) {
            const float dx = static_cast<float>(i - c), dy = static_cast<float>(j - c);
            if (std::sqrt(dx * dx + dy * dy) <= r) cell(i, j) = 1;
        }
    }
    // The lower rows copy the upper ones, left half only: with a side of 256, row 129 copies row
    // 126.
    for (int32_t j = c + 1; j < s; ++j) {
        for (int32_t i = 0; i <= c; ++i) cell(i, j) = cell(i, s - 1 - j);
    }
    // Now that the left half is complete over the full height, the right half can copy it.
    for (int32_t j = 0; j < s; ++j) {
        for (int32_t i = c + 1; i < s; ++i) cell(i, j) = cell(s - 1 - i, j);
    }
}

// The range check also covers an empty mask, whose side is 0.
uint8_t MiniMap::MaskAt(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= maskSide_ || row >= maskSide_) return 0;
    return mask_[static_cast<size_t>(row) * maskSide_ + column];
}

// Lays the fan over the picture with the camera pixel at the hub. With the camera at 512 and a
// view of 128, u runs from 448 / 1024 = 0.4375 to 576 / 1024 = 0.5625.
void MiniMap::UpdateTextureCoords() {
    const float view = static_cast<float>(viewSize_);
    for (int32_t i = 0; i < kVertexCount; ++i) {
        vertices_[i].u = (cameraX_ + (unit_[i].x - 0.5f) * view) / static_cast<float>(kTextureSize);
        vertices_[i].v = (cameraY_ + (unit_[i].y - 0.5f) * view) / static_cast<float>(kTextureSize);
    }
}

// -- the picture

void MiniMap::ClearPicture() {
    // The scale and the picture size keep their old values; it is the cleared flag that stops
    // drawing and the null file that stops ExportPicture without a path.
    pictureLoaded_ = false;
    imageOffset_ = wholeOffset_ = 0;
    file_ = nullptr;
    sectionOffset_ = 0;
}

bool MiniMap::LoadPicture(int32_t sectionOffset, std::FILE* file) {
    // Cleared first, so that each early return below leaves the overlay undrawn instead of showing
    // the previous map.
    pictureLoaded_ = false;
    if (!texture_ || !file || sectionOffset <= 0) return false;
    file_ = file;
    sectionOffset_ = sectionOffset;
    MiniMapSection section;
    if (!ReadMiniMapSection(file, sectionOffset, section)) return false;
    scale_ = section.scale;
    pictureWidth_ = section.width;
    pictureHeight_ = section.height;
    imageOffset_ = section.imageOffset;
    wholeOffset_ = section.wholeOffset;
    // The scale is a divisor in CenterOn and Refresh, so 0 must not get through.
    if (scale_ == 0.0f || pictureWidth_ == 0 || pictureHeight_ == 0 || imageOffset_ == 0) return false;

    BitmapHolder jpeg(ReadMapJpeg(file, imageOffset_));
    if (!jpeg.bitmap) return false;
    // The texture is R5G6B5 as well, so whole rows can be copied byte for byte.
    BitmapHolder pixels(FreeImage_ConvertTo16Bits565(jpeg.bitmap));
    if (!pixels.bitmap) return false;

    gfx::LockedRect locked;
    if (gfx::Succeeded(texture_->LockRect(0, &locked, nullptr, 0))) {
        auto* bits = static_cast<uint8_t*>(locked.bits);
        // Cleared first so that a smaller picture leaves no remains of the last one beside it. It
        // goes row by row because the pitch may exceed the 2048 bytes of a row's pixels.
        for (int32_t row = 0; row < kTextureSize; ++row) {
            std::memset(bits + static_cast<size_t>(row) * locked.pitch, 0, kTextureSize * 2);
        }
        // The copy keeps inside both the picture and the texture, whatever the section says.
        const int32_t bitmapW = static_cast<int32_t>(FreeImage_GetWidth(pixels.bitmap));
        const int32_t bitmapH = static_cast<int32_t>(FreeImage_GetHeight(pixels.bitmap));
        int32_t w = pictureWidth_ > 0 ? pictureWidth_ : 0;
        if (w > bitmapW) w = bitmapW;
        if (w > kTextureSize) w = kTextureSize;
        const int32_t h = bitmapH < kTextureSize ? bitmapH : kTextureSize;
        for (int32_t row = 0; row < h; ++row) {
            // FreeImage stores the bottom row first, while the texture starts at the top: row 0
            // takes scan line bitmapH - 1.
            const uint8_t* src = FreeImage_GetScanLine(pixels.bitmap, bitmapH - 1 - row);
            std::memcpy(bits + static_cast<size_t>(row) * locked.pitch, src, static_cast<size_t>(w) * 2);
        }
        texture_->UnlockRect(0);
    }
    pictureLoaded_ = true;
    CenterOn(0.0f, 0.0f);
    // With -1 stored, even a camera at pixel 0, 0 counts as moved, so the next CenterOn computes
    // the coordinates again.
    cameraX_ = cameraY_ = -1.0f;
    return true;
}

// With a null path it reads from the map manager's stream and leaves that open; with a path it
// opens its own stream and closes it on each way out. In the first case the size and scale are
// filled in even when false is returned.
bool MiniMap::ExportPicture(QlMapPictureInfo& info, const char* path) {
    int32_t wholeOffset = 0;
    std::FILE* file = nullptr;
    std::FILE* own = nullptr;
    MiniMapSection section;
    if (!path) {
        info.width = pictureWidth_;
        info.height = pictureHeight_;
        info.scale = scale_;
        if (!file_ || wholeOffset_ == 0) return false;
        file = file_;
        wholeOffset = wholeOffset_;
    } else {
        own = std::fopen(platform::sys::ResolvePath(platform::text::GbkToUtf8(path)).c_str(), "rb");
        if (!own) return false;
        uint8_t raw[MapFileHeader::kSize];
        uint8_t offsets[48];
        // The offset table follows the fixed-size header directly, so the two reads must stay in
        // this order. Each further step depends on ok, so a short or unfitting file is not read
        // any further.
        bool ok = std::fread(raw, 1, sizeof raw, own) == sizeof raw;
        if (ok) {
            const MapFileHeader header = MapFileHeader::Parse(raw);
            ok = header.version == 1 && header.width >= 0 && header.height >= 0 &&
                 std::fread(offsets, 1, sizeof offsets, own) == sizeof offsets;
        }
        const int32_t stored = ok ? static_cast<int32_t>(MapFileHeader::U32(offsets + 12)) : 0;
        // The table holds one-based offsets: a stored 101 means file position 100. The whole
        // picture's offset stays one-based, because ReadMapJpeg takes off the 1 itself.
        ok = ok && stored > 0 && ReadMiniMapSection(own, static_cast<int64_t>(stored) - 1, section) &&
             section.scale != 0.0f && section.width != 0 && section.height != 0 && section.wholeOffset != 0;
        if (!ok) {
            std::fclose(own);
            return false;
        }
        info.width = section.width;
        info.height = section.height;
        info.scale = section.scale;
        file = own;
        wholeOffset = section.wholeOffset;
    }
    BitmapHolder jpeg(ReadMapJpeg(file, wholeOffset));
    if (own) std::fclose(own);
    if (!jpeg.bitmap) return false;
    // The conversion yields a second bitmap, which passes to the caller; the holder still unloads
    // the decoded one.
    FIBITMAP* bitmap = FreeImage_ConvertTo32Bits(jpeg.bitmap);
    if (!bitmap) return false;
    info.bitmap = bitmap;
    return true;
}

// -- tags

void MiniMap::AddTagPicture(int32_t kind, gfx::RefPtr<gfx::ITexture> texture, int32_t width, int32_t height) {
    // Kind 0 replaces the single marker, whereas another kind appends a record. Adding the same
    // kind twice therefore gives two records, and both receive that kind's points and visibility.
    if (kind == 0) {
        marker_.kind = 0;
        marker_.texture = std::move(texture);
        marker_.width = width;
        marker_.height = height;
        marker_.halfWidth = width / 2;
        marker_.halfHeight = height / 2;
        marker_.visible = true;
        PlaceMarker();
    } else {
        MiniMapTag tag;
        tag.kind = kind;
        tag.texture = std::move(texture);
        tag.width = width;
        tag.height = height;
        tag.halfWidth = width / 2;
        tag.halfHeight = height / 2;
        tag.visible = true;
        tags_.push_back(std::move(tag));
    }
    redraw_ = true;
}

// Takes the loose picture files first, then the numbered pictures registered through SetNpcTag. A
// picture that cannot be loaded is skipped and the rest carry on.
void MiniMap::LoadTagPictures() {
    SourceFileManager* sources = SourceFileManager::Instance();
    if (!device_ || !sources) return;

    if (const std::vector<LooseSource>* loose = sources->GetLooseSources(kTagCategory)) {
        for (const LooseSource& source : *loose) {
            // This range test relies on the image types standing next to each other in the
            // enumeration.
            if (source.type < FILE_PNG || source.type > FILE_TIF) continue;
            const int32_t kind = source.n1, width = source.n2, height = source.n3;
            if (width <= 0 || height <= 0) continue;
            gfx::RefPtr<gfx::ITexture> texture;
            const std::string file = platform::sys::ResolvePath(platform::text::GbkToUtf8(source.path));
            if (!gfx::Succeeded(gfx::CreateTextureFromFileEx(device_, file, static_cast<uint32_t>(width),
                                                             static_cast<uint32_t>(height), 1, 0,
                                                             gfx::Format::A8R8G8B8, gfx::Pool::Managed,
                                                             gfx::ImageFilter::None, gfx::ImageFilter::None, 0,
                                                             nullptr, texture.put())) ||
                !texture) {
                continue;
            }
            AddTagPicture(kind, std::move(texture), width, height);
        }
    }

    for (const auto& [kind, number] : npcTags_) {
        // The number goes into bytes 2 to 5 with its highest byte first: 0x01020304 becomes 1, 2,
        // 3, 4. The unsigned copy keeps the shifts independent of the sign.
        const uint32_t t = static_cast<uint32_t>(number);
        PictureRef ref;
        ref.bytes[0] = 64;
        ref.bytes[1] = 3;
        ref.bytes[2] = static_cast<uint8_t>(t >> 24);
        ref.bytes[3] = static_cast<uint8_t>(t >> 16);
        ref.bytes[4] = static_cast<uint8_t>(t >> 8);
        ref.bytes[5] = static_cast<uint8_t>(t);
        Picture* picture = sources->MakePicture(&ref);
        if (!picture) continue;
        if (picture->pieceCount > 0 && picture->frames && picture->frames[0].bitmap) {
            const PictureFrame& frame = picture->frames[0];
            const int32_t width = static_cast<int32_t>(frame.width);
            const int32_t height = static_cast<int32_t>(frame.height);
            gfx::RefPtr<gfx::ITexture> texture = TextureFromBitmap(device_, frame.bitmap, width, height);
            if (texture) AddTagPicture(kind, std::move(texture), width, height);
        }
        // Freed whether or not a tag came of it; the texture has its own copy of the pixels.
        SourceFileManager::FreePicture(picture);
    }
}

// The marker's kind is 0, so kind 0 shows or hides the avatar's marker. A kind without a record
// changes nothing.
void MiniMap::SetTagVisible(int32_t kind, bool visible) {
    if (kind == marker_.kind) marker_.visible = visible;
    for (MiniMapTag& tag : tags_) {
        if (tag.kind == kind) tag.visible = visible;
    }
    redraw_ = true;
}

// -- each frame

void MiniMap::CenterOn(float x, float y) {
    if (!pictureLoaded_ || scale_ == 0.0f) return;
    const float d = x / scale_;
    const float e = y / scale_;
    if (d != cameraX_ || e != cameraY_) {
        redraw_ = true;
        cameraX_ = d;
        cameraY_ = e;
        UpdateTextureCoords();
    }
    // Runs even when the camera stands still, because Refresh may have replaced the players'
    // points.
    PlaceTags();
}

// Keeps the points that the mask lets through and converts them to screen positions. The factor is
// picture pixels per screen pixel. At zoom 1 it is 0.5, so with base size 128 and x_ = 0 a player
// 20 pixels right of the camera lands at 20 / 0.5 + 64 = 104, less half the tag's width.
void MiniMap::PlaceTags() {
    const float factor = zoom_ >= 0.0f ? 1.0f / (zoom_ + 1.0f) : std::fabs(zoom_ - 1.0f);
    const int32_t s = maskSide_;
    for (MiniMapTag& tag : tags_) {
        tag.screenPoints.clear();
        for (const MiniMapPoint& p : tag.worldPoints) {
            const float h = p.x - cameraX_;
            const float l = p.y - cameraY_;
            const float cx = static_cast<float>(s / 2) + h;
            const float cy = static_cast<float>(s / 2) + l;
            // Written as a negated test so that a NaN is dropped too, before the casts below,
            // which need a value in range.
            if (!(cx >= 0.0f && cy >= 0.0f && cx < static_cast<float>(s) && cy < static_cast<float>(s))) continue;
            if (!MaskAt(static_cast<int32_t>(cx), static_cast<int32_t>(cy))) continue;
            tag.screenPoints.push_back({h / factor + x_ + static_cast<float>(baseSize_ / 2) - tag.halfWidth,
                                        l / factor + y_ + static_cast<float>(baseSize_ / 2) - tag.halfHeight});
        }
    }
}

// Gathers the players at most once per kRefreshMs but follows the camera on each call, so the map
// scrolls smoothly while the tags' source positions may be up to a second old.
void MiniMap::Refresh() {
    const int32_t now = Now();
    if (now - lastRefresh_ >= kRefreshMs) {
        lastRefresh_ = now;
        struct Seen {
            float x, y;
            int32_t kind;
        };
        std::vector<Seen> seen;
        if (PlayerManager* players = PlayerManager::Instance()) {
            for (int32_t id : players->GetPlayerIds()) {
                // The own player is left out because the marker stands for it; the alias id counts
                // as the same player unless it is -1.
                if (id == players->GetOwnId() || (id != -1 && id == players->GetAliasId())) continue;
                Player* player = players->FindPlayer(id);
                if (!player || !player->visible || player->tagType == 0) continue;
                // World y is negated because picture rows run downwards. The camera's y below gets
                // the same treatment, or the two would not line up.
                seen.push_back({player->currentPos.x, -player->currentPos.y, player->tagType});
            }
        }
        if (!seen.empty() && scale_ != 0.0f) {
            for (MiniMapTag& tag : tags_) {
                tag.worldPoints.clear();
                for (const Seen& s : seen) {
                    if (s.kind == tag.kind) tag.worldPoints.push_back({s.x / scale_, s.y / scale_});
                }
            }
        }
        redraw_ = true;
    }
    if (SceneManager* scene = SceneManager::Instance()) {
        if (Camera* camera = scene->GetCamera()) {
            const Vector3& p = camera->GetPosition();
            CenterOn(p.x, -p.y);
        }
    }
}

// Refresh must come before the test of redraw_, since it may set it. An unchanged list is kept
// from the last frame. The entries hold plain pointers to the textures and to vertices_, so both
// have to outlive the list.
bool MiniMap::GetDrawList() {
    if (!pictureLoaded_) return false;
    Refresh();
    if (redraw_) {
        redraw_ = false;
        drawList_.clear();
        ScreenDrawEntry fan;
        fan.kind = ScreenDrawEntry::PRIMITIVE;
        fan.texture = texture_.get();
        fan.vertices = vertices_.data();
        // A fan of 22 points, the hub and 21 on the rim, makes 20 triangles.
        fan.primitiveCount = kRimPoints - 1;
        fan.stride = static_cast<int32_t>(sizeof(gfx::VertexRhwDiffuseTex1));
        drawList_.push_back(fan);
        auto sprite = [](gfx::ITexture* texture, const MiniMapPoint& at, int32_t width, int32_t height) {
            ScreenDrawEntry e;
            e.kind = ScreenDrawEntry::SPRITE;
            e.texture = texture;
            e.translationX = at.x;
            e.translationY = at.y;
            e.source = {0, 0, width, height};
            e.rotation = 0.0f;
            e.centreX = e.centreY = 0.0f;
            e.scaleX = e.scaleY = 1.0f;
            e.colour = 0xFFFFFFFFu;
            return e;
        };
        for (const MiniMapTag& tag : tags_) {
            if (!tag.visible) continue;
            for (const MiniMapPoint& p : tag.screenPoints) drawList_.push_back(sprite(tag.texture.get(), p, tag.width, tag.height));
        }
        // Queued after the map and the tags. screenPoint stays unset until PlaceMarker has run
        // once.
        if (marker_.visible && marker_.texture && marker_.screenPoint) {
            drawList_.push_back(sprite(marker_.texture.get(), *marker_.screenPoint, marker_.width, marker_.height));
        }
    }
    return true;
}

}  // namespace quillon
