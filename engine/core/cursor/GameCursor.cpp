/*
 * Runs the mouse pointer, the selection markers hung on scene nodes and the effects shown at a
 * click. Tags are gathered first, and LoadAll then turns the cursor tags into images and builds
 * the markers. SetCursor and SetCursorType choose between the hardware and the drawn pointer by
 * what the image has, and GetDrawList follows that choice, taking the animation frame from the
 * queue's clock. The images belong to cursors_ and the marker entities to markers_; the current
 * and default pointers merely refer into those maps.
 */
#include "engine/core/cursor/GameCursor.h"

#include <cmath>
#include <cstring>

#include "engine/core/screen/RenderQueue2D.h"
#include "engine/core/screen/ScreenCamera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SceneObjectKey.h"
#include "engine/core/scene/SimpleSprite.h"
#include "engine/core/scene/SpriteEntity.h"
#include "platform/window/Cursor.h"

namespace quillon {

namespace gfx = platform::gfx;

namespace {
GameCursor* g_cursor = nullptr;
}  // namespace

GameCursor* GameCursor::Instance() { return g_cursor; }

GameCursor::GameCursor(RenderQueue2D& queue, const std::string& name) : ScreenElement(queue, name, 3) {
    g_cursor = this;
    vertexFormat_ = gfx::VertexRhwDiffuseTex1::kFvf;
    primitiveType_ = gfx::PrimitiveType::TriangleFan;
    colourMode_ = 1;
    alphaMode_ = 1;
    if (device_) {
        gfx::Caps caps;
        // MakeFrames builds surfaces only if this flag is set, so it has to be known before
        // LoadAll runs. Without a device or its caps the flag keeps its initial value.
        if (gfx::Succeeded(device_->GetDeviceCaps(&caps))) colourCursor_ = (caps.cursorCaps & gfx::Caps::CursorCapsColor) != 0;
    }
    ResetQuad();
    queue.AddElement(this);
    SetShown(true);
}

GameCursor::~GameCursor() {
    DestroyMarkers();
    // The pointers refer to images owned by cursors_, so they are dropped before the map frees
    // them.
    current_ = default_ = nullptr;
    cursors_.clear();
    if (g_cursor == this) g_cursor = nullptr;
}

void GameCursor::ResetQuad() {
    static constexpr float corners[4][2] = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
    static constexpr float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) quad_[i] = {corners[i][0], corners[i][1], 0.5f, 1.0f, 0u, uv[i][0], uv[i][1]};
    // The corners now sit at the origin; the flag makes the next drawn frame move them to the
    // pointer.
    positionChanged_ = true;
}

void GameCursor::AddCursorTag(const std::string& name, int32_t number, bool isDefault) {
    // Nothing is loaded yet, and a repeated name replaces the tag waiting under it.
    pendingCursors_[name] = {number, isDefault};
}

void GameCursor::AddClickerTag(const std::string& name, int32_t number, bool isDefault) {
    // Unlike the cursor tags, these stay after LoadAll, because SetClicker looks names up in them
    // later.
    clickerTags_[name] = {number, isDefault};
}

// Can run again after more tags were added: names already loaded are skipped. A tag whose picture
// fails is dropped with the rest of the pending list, so it has to be added anew for another try.
void GameCursor::LoadAll() {
    for (const auto& [name, tag] : pendingCursors_) {
        if (cursors_.count(name)) continue;
        std::unique_ptr<CursorImage> image = LoadCursorImage(name, tag.number);
        if (!image) continue;
        CursorImage* loaded = image.get();
        cursors_[name] = std::move(image);
        // The first image loaded serves as default until a tagged one arrives; among several
        // tagged ones the last loaded wins.
        if (tag.isDefault || !default_) default_ = loaded;
    }
    if (!current_ && default_) SetCursor(default_->name);
    cursorState_ = current_ ? CursorState(1) : NONE;
    pendingCursors_.clear();
    ResetQuad();

    // The first tag in the container's order becomes both the default and the current clicker.
    if (!clickerTags_.empty()) defaultClicker_ = currentClicker_ = clickerTags_.begin()->second.number;
    if (clickerHooks_.preload) {
        for (const auto& [name, tag] : clickerTags_) clickerHooks_.preload(tag.number);
    }
    LoadMarkers();
}

// -- selection markers

void GameCursor::LoadMarkers() {
    // CreateMarker skips kinds that exist, so the old markers must go first for new ones to be
    // built.
    DestroyMarkers();
    for (int32_t kind : {6, 7, 8}) CreateMarker(kind);
    for (int32_t kind : {6, 7, 8}) {
        if (SpriteEntity* marker = GetMarker(kind)) {
            defaultMarker_ = marker;
            break;
        }
    }
}

void GameCursor::DestroyMarkers() {
    currentMarker_ = defaultMarker_ = nullptr;
    markers_.clear();  // each entity leaves its node before its sprite goes
}

void GameCursor::CreateMarker(int32_t kind) {
    if (markers_.count(kind)) return;
    // The marker kind sits above bit 16 and the constant 6 above bit 48: kind 7 gives
    // 0x0006000000070000. The cast to 32 bits keeps the kind from reaching the upper field.
    const ResourceKey key(64, (uint64_t{6} << 48) + (static_cast<uint64_t>(static_cast<uint32_t>(kind)) << 16));
    Marker marker;
    marker.sprite = std::make_unique<SimpleSprite>(key, "goods", 1, false, nullptr);
    // Centre the picture on the node it hangs under, whatever the placement of its pieces.
    const BoundingBox& box = marker.sprite->GetLocalBox();
    if (!box.IsNull()) {
        const Vector3 centre = (box.GetMinimum() + box.GetMaximum()) * 0.5f;
        // The box is measured in scene units and the offset in pixels, hence the divisions. Only x
        // changes sign: a centre of (10, -20) at one unit per pixel gives the offset (-10, -20).
        marker.sprite->SetOffset(-centre.x / SceneManager::UnitsPerPixelX(), centre.y / SceneManager::UnitsPerPixelY());
    }
    const std::string name =
        SceneObjectKey::ToName({static_cast<uint32_t>(key.kind), static_cast<int64_t>(key.id)}) + "_Selecter";
    marker.entity = std::make_unique<SpriteEntity>(name, marker.sprite.get());
    marker.entity->SetQueryFlags(8);
    marker.entity->SetDebugDisplay(false);
    marker.entity->SetVisible(false);
    markers_[kind] = std::move(marker);
}

SpriteEntity* GameCursor::GetMarker(int32_t kind) const {
    auto it = markers_.find(kind);
    return it == markers_.end() ? nullptr : it->second.entity.get();
}

// Hangs the marker of this kind, or the default one if the kind is unknown, under the node. A null
// node changes nothing, so the earlier selection stays.
void GameCursor::SelectObject(SceneNode* node, int32_t kind) {
    if (!node) return;
    SpriteEntity* marker = GetMarker(kind);
    if (!marker) marker = defaultMarker_;
    if (!marker) return;
    // Selecting the same node again is free. After UnSelect the marker has no parent, so this test
    // fails and it is attached anew.
    if (marker == currentMarker_ && marker->GetParentSceneNode() == node && marker->IsVisibleFlagSet()) return;
    if (currentMarker_ && currentMarker_->GetParentSceneNode())
        currentMarker_->GetParentSceneNode()->DetachObject(currentMarker_);
    // The wanted marker may still hang under another node, and it has to leave that one before it
    // is attached here.
    if (marker->GetParentSceneNode()) marker->GetParentSceneNode()->DetachObject(marker);
    node->AttachObject(marker);
    marker->SetVisible(true);
    currentMarker_ = marker;
}

// Takes the marker off its node and hides it, but leaves currentMarker_ set. Calling it twice is
// harmless, as the parent is checked first.
void GameCursor::UnSelect() {
    if (!currentMarker_) return;
    if (SceneNode* node = currentMarker_->GetParentSceneNode()) node->DetachObject(currentMarker_);
    if (SpriteBase* sprite = currentMarker_->GetSprite()) {
        if (SceneManager* scene = SceneManager::Instance()) scene->RemoveFromRenderGroup(sprite);
    }
    currentMarker_->SetVisible(false);
}

std::unique_ptr<CursorImage> GameCursor::LoadCursorImage(const std::string& name, int32_t number) {
    // Same layout as the marker keys with 4 in the upper field: number 3 gives 0x0004000000030000.
    const ResourceKey key(64, (uint64_t{4} << 48) + (static_cast<uint64_t>(static_cast<uint32_t>(number)) << 16));
    CursorPicture picture;
    if (!pictures_ || !pictures_(key, picture) || picture.frames.empty()) return nullptr;
    auto image = std::make_unique<CursorImage>();
    image->name = name;
    image->key = key;
    image->hotspotX = picture.hotspotX;
    image->hotspotY = picture.hotspotY;
    // GetDrawList divides by the duration, so it must not be 0.
    image->frameDuration = picture.frameDuration ? picture.frameDuration : 100;
    image->frameCount = static_cast<uint32_t>(picture.frames.size());
    if (!MakeFrames(*image, picture, false)) return nullptr;
    return image;
}

namespace {

// Copies a frame into a locked 32 x 32 rectangle, scaled without filtering.
void CopyFrame(const CursorPicture::Frame& frame, const gfx::LockedRect& locked) {
    const uint32_t n = CursorImage::kSize;
    for (uint32_t y = 0; y < n; ++y) {
        // The pitch counts bytes and may exceed the 128 bytes of a row, so the row address is
        // formed on a byte pointer.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
        // Integer scaling keeps the index inside the source: for a side of 48, target 31 reads
        // source 46; for a side of 16, each source pixel is used twice.
        const uint32_t sy = y * frame.height / n;
        for (uint32_t x = 0; x < n; ++x) row[x] = frame.pixels[sy * frame.width + x * frame.width / n];
    }
}

}  // namespace

// Textures and surfaces each succeed as a whole: one failed creation or lock turns that sort off
// for the remaining frames, and its list is emptied at the end. A list marked as present therefore
// holds one entry per frame. With surfacesOnly the textures stay untouched.
bool GameCursor::MakeFrames(CursorImage& image, const CursorPicture& picture, bool surfacesOnly) {
    const uint32_t n = CursorImage::kSize;
    bool textures = !surfacesOnly && device_ != nullptr;
    bool surfaces = colourCursor_ && device_ != nullptr;
    if (!surfacesOnly) image.textures.clear();
    image.surfaces.clear();
    for (const CursorPicture::Frame& frame : picture.frames) {
        if (frame.width == 0 || frame.height == 0 || frame.pixels.size() < size_t{frame.width} * frame.height) {
            return false;  // a frame that cannot be decoded discards the cursor
        }
        if (textures) {
            gfx::RefPtr<gfx::ITexture> texture;
            gfx::LockedRect locked;
            if (gfx::Succeeded(device_->CreateTexture(n, n, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed,
                                                      texture.put())) &&
                gfx::Succeeded(texture->LockRect(0, &locked, nullptr, 0))) {
                CopyFrame(frame, locked);
                texture->UnlockRect(0);
                image.textures.push_back(texture);
            } else {
                textures = false;
            }
        }
        if (surfaces) {
            gfx::RefPtr<gfx::ISurface> surface;
            gfx::LockedRect locked;
            if (gfx::Succeeded(device_->CreateImageSurface(n, n, gfx::Format::A8R8G8B8, surface.put())) &&
                gfx::Succeeded(surface->LockRect(&locked, nullptr, 0))) {
                CopyFrame(frame, locked);
                surface->UnlockRect();
                image.surfaces.push_back(surface);
            } else {
                surfaces = false;
            }
        }
    }
    if (!surfacesOnly) {
        image.hasTextures = textures;
        if (!textures) image.textures.clear();
    }
    image.hasSurfaces = surfaces;
    if (!surfaces) image.surfaces.clear();
    // A surfaces-only pass succeeds even if no surface could be made; hasSurfaces then tells the
    // outcome.
    return surfacesOnly || image.hasTextures || image.hasSurfaces;
}

// Reads the pictures again and rebuilds the surfaces of cursors that had them. If that fails, the
// cursor stays loaded with whatever textures it has.
void GameCursor::RestoreAfterReset() {
    for (auto& [name, image] : cursors_) {
        if (!image->hasSurfaces) continue;
        CursorPicture picture;
        if (!pictures_ || !pictures_(image->key, picture) || !MakeFrames(*image, picture, true)) {
            image->hasSurfaces = false;
            image->surfaces.clear();
        }
    }
    cursorChanged_ = true;
}

int32_t GameCursor::CursorState(int32_t type) const {
    if (!current_) return NONE;
    if (type == 1) {
        // Type 1 has no fallback: a device with a colour cursor needs surfaces, any other needs
        // textures.
        if (colourCursor_) return current_->hasSurfaces ? HARDWARE : NONE;
        return current_->hasTextures ? DRAWN : NONE;
    }
    if (type == 2) {
        // Type 2 prefers the drawn pointer and turns to the hardware one only when the image has
        // no textures.
        if (current_->hasTextures) return DRAWN;
        if (colourCursor_ && current_->hasSurfaces) return HARDWARE;
        return NONE;
    }
    return NONE;
}

void GameCursor::SetCursor(const std::string& name) {
    // Asking for the current cursor again leaves its animation running instead of restarting it.
    if (current_ && current_->name == name) return;
    cursorChanged_ = true;
    auto it = cursors_.find(name);
    // An unknown name selects the default cursor; without a default the current one stays.
    CursorImage* image = it != cursors_.end() ? it->second.get() : default_;
    if (image) {
        current_ = image;
        current_->currentFrame = 0;
        current_->startTime = queue_.Now();
        // No frame index reaches this value, so the next hardware frame counts as new.
        shownFrame_ = UINT32_MAX;
    }
    cursorState_ = CursorState(cursorType_);
}

void GameCursor::SetCursorType(int32_t type) {
    cursorType_ = type;
    cursorState_ = current_ ? CursorState(type) : type;
    cursorChanged_ = true;
}

int32_t GameCursor::SetVisible(int32_t visible) {
    // Only the low byte counts: 256 hides the cursor, 257 shows it. An unchanged state returns the
    // argument, a changed one the result of the platform call.
    const bool v = (visible & 0xFF) != 0;
    if (v == visible_) return visible;
    visible_ = v;
    SetShown(v);
    return platform::window::ShowCursor(v);
}

void GameCursor::SetPosition(int32_t x, int32_t y) {
    // Set before the comparison, because a pointer first reported at (0, 0) equals the stored
    // place and would otherwise never count as reported.
    placed_ = true;
    const auto ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
    if (ux == x_ && uy == y_) return;
    x_ = ux;
    y_ = uy;
    positionChanged_ = true;
}

void GameCursor::GetPosition(int32_t& x, int32_t& y) const {
    x = static_cast<int32_t>(x_);
    y = static_cast<int32_t>(y_);
}

Vector3 GameCursor::GetWorldPixPos() const {
    float cx = 0, cy = 0, w = 0, h = 0;
    MainCameraPosition(cx, cy);
    ScreenDeviceSize(w, h);
    // The camera looks at the middle of the screen, and world y grows upward. With the camera at
    // (100, 50), a device of 800 x 600 and the pointer at (500, 200), the result is (200, 150).
    return Vector3(cx - w / 2 + static_cast<float>(x_), h / 2 + cy - static_cast<float>(y_), 0.0f);
}

bool GameCursor::DrawsOwnCursor() const {
    return cursorType_ != 3 && cursorState_ != NONE && current_ && (current_->hasSurfaces || current_->hasTextures);
}

int32_t GameCursor::SetClicker(const std::string& name) {
    auto it = clickerTags_.find(name);
    if (it != clickerTags_.end()) {
        currentClicker_ = it->second.number;
        return 1;
    }
    // An unknown name falls back to the default clicker; if that is 0, the current one stays.
    if (defaultClicker_ != 0) currentClicker_ = defaultClicker_;
    return 0;
}

// Adds the current clicker's effect on a map cell. Without worldPosition the x and y arguments are
// ignored and the pointer's own place is used.
void GameCursor::ShowClicker(bool worldPosition, int32_t x, int32_t y, const std::string* name) {
    if (name) SetClicker(*name);
    float px = static_cast<float>(x), py = static_cast<float>(y);
    if (!worldPosition) {
        const Vector3 p = GetWorldPixPos();
        px = p.x;
        py = p.y;
    }
    // Cells are 4 pixels wide and high, and rows count downward, so y is negated. Floor keeps -1
    // in cell -1 rather than in cell 0.
    const auto bx = static_cast<int32_t>(std::floor(px / 4.0f));
    const auto row = static_cast<int32_t>(std::floor(-py / 4.0f));
    // World (200, -150) is column 50, row 37 and packs to 0x00320025. The mask stops a negative
    // row from overwriting the column. Anchor kind 3 expects this layout.
    const uint32_t packed = (static_cast<uint32_t>(bx) << 16) | (static_cast<uint32_t>(row) & 0xFFFFu);
    if (clickerHooks_.addEffect) clickerHooks_.addEffect(currentClicker_, 3, packed);
}

// Returns true only when a quad was put in the list; a hardware pointer yields false, since the
// queue has nothing to draw for it.
bool GameCursor::GetDrawList() {
    drawList_.clear();
    if (!visible_ || cursorType_ == 3 || cursorState_ == NONE || !current_) return false;
    CursorImage& image = *current_;
    const int32_t elapsed = queue_.Now() - image.startTime;
    // With 4 frames of 100 ms, 250 ms shows frame 2 and 450 ms wraps to frame 0. A start time
    // ahead of the clock counts as 0 ms.
    const uint32_t frame =
        image.frameCount ? (static_cast<uint32_t>(elapsed < 0 ? 0 : elapsed) / image.frameDuration) % image.frameCount
                         : 0;
    image.currentFrame = frame;
    if (cursorState_ == HARDWARE && image.hasSurfaces) {
        if ((frame != shownFrame_ || cursorChanged_) && device_) {
            device_->ShowCursor(true);
            shownFrame_ = frame;
            cursorChanged_ = false;
        }
        return false;
    }
    if (cursorState_ == DRAWN && image.hasTextures && frame < image.textures.size()) {
        // Until the window reports the pointer, the stored place (0, 0) is no place of the
        // pointer: a picture there would sit over the window's top-left corner.
        if (!placed_) return false;
        if (positionChanged_) {
            // The hotspot must lie on the pointer: position (100, 80) with hotspot (5, 3) puts the
            // corner at (95, 77). The signed cast allows places left of or above the window.
            const float left = static_cast<float>(static_cast<int32_t>(x_) - image.hotspotX);
            const float top = static_cast<float>(static_cast<int32_t>(y_) - image.hotspotY);
            quad_[0].x = quad_[3].x = left;
            quad_[1].x = quad_[2].x = left + 32.0f;
            quad_[0].y = quad_[1].y = top;
            quad_[2].y = quad_[3].y = top + 32.0f;
            positionChanged_ = false;
        }
        ScreenDrawEntry entry;
        entry.kind = ScreenDrawEntry::PRIMITIVE;
        entry.texture = image.textures[frame].get();
        entry.vertices = quad_;
        // A fan over four corners makes two triangles.
        entry.primitiveCount = 2;
        entry.stride = sizeof(gfx::VertexRhwDiffuseTex1);
        drawList_.push_back(entry);
        return true;
    }
    // The chosen state has no usable frame here. With NONE set, later calls leave at the top until
    // the state is worked out again.
    cursorState_ = NONE;
    return false;
}

}  // namespace quillon
