// The game cursor: the top overlay (layer 3) showing the engine's animated cursor pictures,
// either through the device's hardware cursor (state 1) or drawn as a 32 x 32 quad (state 2).
// It keeps the mouse position in device pixels for picking, and plays the clicker effect where
// the user clicked on the map.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/cursor/CursorImage.h"
#include "engine/core/cursor/GameCursorLink.h"
#include "engine/core/screen/ScreenElement.h"
#include "engine/core/scene/Vector3.h"
#include "platform/gfx/GfxTypes.h"

namespace quillon {

class SceneNode;
class SimpleSprite;
class SpriteEntity;

class GameCursor : public ScreenElement, public GameCursorLink {
public:
    enum State : int32_t { HARDWARE = 1, DRAWN = 2, NONE = 3 };

    // Hands over the frames of cursor picture `key`; false when there is no such picture.
    using PictureSource = std::function<bool(const ResourceKey& key, CursorPicture& picture)>;
    // The effect manager's side of the clicker: add an effect (template number, map-position
    // target kind and packed block position) and preload an effect's particles.
    struct ClickerHooks {
        std::function<int32_t(int32_t number, int32_t targetKind, uint32_t packedPosition)> addEffect;
        std::function<void(int32_t number)> preload;
    };

    explicit GameCursor(RenderQueue2D& queue, const std::string& name = "GameCursor");
    ~GameCursor() override;
    static GameCursor* Instance();

    void SetPictureSource(PictureSource source) { pictures_ = std::move(source); }
    void SetClickerHooks(ClickerHooks hooks) { clickerHooks_ = std::move(hooks); }
    // Whether the device shows colour hardware cursors (read from its caps at construction).
    void SetColourCursor(bool colour) { colourCursor_ = colour; }
    bool HasColourCursor() const { return colourCursor_; }

    // -- registration before the second start stage
    void AddCursorTag(const std::string& name, int32_t number, bool isDefault);
    void AddClickerTag(const std::string& name, int32_t number, bool isDefault);
    // Second start stage: loads the pending cursors, sets up the clicker.
    void LoadAll();

    // -- cursor
    void SetCursor(const std::string& name);
    void SetCursorType(int32_t type);
    int32_t GetCursorType() const { return cursorType_; }
    int32_t GetCursorState() const { return cursorState_; }
    int32_t CursorState(int32_t type) const;
    const CursorImage* GetCurrentCursor() const { return current_; }
    const CursorImage* GetDefaultCursor() const { return default_; }
    size_t GetCursorCount() const { return cursors_.size(); }
    // Stores the flag and shows or hides the element and the system cursor; the system's new
    // cursor display count, or `visible` itself when unchanged.
    int32_t SetVisible(int32_t visible);
    bool IsVisible() const { return visible_; }
    // Frames of the loaded hardware cursors are made again after a device reset.
    void RestoreAfterReset();
    std::unique_ptr<CursorImage> LoadCursorImage(const std::string& name, int32_t number);

    // Stores the pointer's place in device pixels. The drawn cursor shows only once a place
    // was stored: before the pointer first moves over the window, and after it left, nothing
    // is drawn.
    void SetPosition(int32_t x, int32_t y);
    uint32_t GetX() const { return x_; }
    uint32_t GetY() const { return y_; }
    // The cursor's point in the world (engine coordinates, y upward).
    Vector3 GetWorldPixPos() const;

    // -- clicker
    // 1 when `name` is a registered clicker; otherwise the default number (if any) is current.
    int32_t SetClicker(const std::string& name);
    int32_t GetClickerNumber() const { return currentClicker_; }
    // Plays the current clicker at a world pixel position (y downward) or under the cursor.
    void ShowClicker(bool worldPosition, int32_t x, int32_t y, const std::string* name);

    // -- selection marker: a sprite of the "goods" group hung under the selected object
    // Makes the marker of `kind` (markers 6, 7 and 8 are made at the second start stage).
    void CreateMarker(int32_t kind);
    // Hangs the marker of `kind` (else the default one) under `node` and shows it.
    void SelectObject(SceneNode* node, int32_t kind);
    // Takes the current marker off its node and hides it.
    void UnSelect();
    SpriteEntity* GetMarker(int32_t kind) const;
    SpriteEntity* GetCurrentMarker() const { return currentMarker_; }
    SpriteEntity* GetDefaultMarker() const { return defaultMarker_; }

    // -- screen element
    bool GetDrawList() override;
    const platform::gfx::VertexRhwDiffuseTex1* GetQuad() const { return quad_; }

    // -- the window procedure's view
    void GetPosition(int32_t& x, int32_t& y) const override;
    void MoveTo(int32_t x, int32_t y) override { SetPosition(x, y); }
    // The drawn cursor is not left standing where the pointer went out; it shows again at the
    // pointer's next move over the window.
    void PointerLeft() override { placed_ = false; }
    // The stored position is the pointer's: it moved over the window and has not left since.
    bool PointerOver() const { return placed_; }
    bool IsShown() const override { return ScreenElement::IsShown(); }
    bool DrawsOwnCursor() const override;
    bool UsesDeviceCursor() const override { return cursorState_ == HARDWARE; }

private:
    struct Tag {
        int32_t number = 0;
        bool isDefault = false;
    };
    struct Marker {
        std::unique_ptr<SimpleSprite> sprite;
        std::unique_ptr<SpriteEntity> entity;
    };
    void LoadMarkers();
    void DestroyMarkers();
    bool MakeFrames(CursorImage& image, const CursorPicture& picture, bool surfacesOnly);
    void ResetQuad();

    bool colourCursor_ = false;
    int32_t cursorType_ = 3;
    int32_t cursorState_ = NONE;
    bool cursorChanged_ = true;
    bool positionChanged_ = true;
    std::map<std::string, std::unique_ptr<CursorImage>> cursors_;
    CursorImage* current_ = nullptr;
    CursorImage* default_ = nullptr;
    uint32_t x_ = 0, y_ = 0;
    bool placed_ = false;
    std::map<std::string, Tag> pendingCursors_;
    platform::gfx::VertexRhwDiffuseTex1 quad_[4]{};
    bool visible_ = true;
    std::map<std::string, Tag> clickerTags_;
    int32_t currentClicker_ = 0;
    int32_t defaultClicker_ = 0;
    uint32_t shownFrame_ = UINT32_MAX;
    PictureSource pictures_;
    ClickerHooks clickerHooks_;
    std::map<int32_t, Marker> markers_;
    SpriteEntity* currentMarker_ = nullptr;
    SpriteEntity* defaultMarker_ = nullptr;
};

}  // namespace quillon
