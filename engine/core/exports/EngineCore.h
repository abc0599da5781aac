// The engine object: the clock, the frame bookkeeping, the server-time offset, the last pick
// and the engine-wide switches, and the managers it creates and destroys in a fixed order.
// This is its first form: it owns the clock and the managers that need no render device
// (sources, definition-file loader, resource groups, fonts); the device, the scene and the
// world managers join it as they are built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/exports/QuillonExports.h"

namespace quillon {

class HighResTimer;
class SourceFileManager;
class DataFileLoader;
class ResourceGroupManager;
class FontManager;
class RenderQueue2D;
class GameCursor;
class ScreenLocker;

class EngineCore {
public:
    EngineCore();
    ~EngineCore();
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;
    static EngineCore* Instance();

    // The engine clock in milliseconds (0 at construction).
    int32_t GetTimeMs();

    // First stage, the part that needs no device: creates the source file manager, the
    // definition-file loader, the resource group manager and the font manager, in that order.
    void CreateResourceManagers();
    // Second stage: finishes the sources while the first stage is pending; sets initialised.
    void EndInit();
    // Destroys every manager that exists, in the fixed reverse order (also after a first stage
    // without the second, so that a new start makes no second copies). True when the engine was
    // initialised.
    bool Shutdown();

    // The screen overlays: the 2D render queue on the render device (when one exists), the game
    // cursor and the screen locker. Made by the first stage; the cursor loads in the second.
    void CreateScreenManagers();
    RenderQueue2D* GetRenderQueue2D() const { return queue2D_.get(); }
    GameCursor* GetGameCursor() const { return cursor_.get(); }
    ScreenLocker* GetScreenLocker() const { return locker_.get(); }

    // Frame begin, step of the map effect: while an effect waits, the queue draws it; when it
    // has ended the world comes back and a pending caption shows (when the game is started).
    void RenderMapEffectStep();
    // World rendering off, effect waiting, and the queue's map effect starts.
    void PlayMapEffect();
    // What a map change decides for the screen (after the map manager loaded `path`, whose
    // display name is `mapTitle`): the caption goes; with the game started, a change to another
    // map plays the transition and shows the caption after it, any other load shows it at once.
    void OnMapChanged(const std::string& path, const std::string& mapTitle);
    // The map caption: the map's title in the font "screencaption", red.
    void ShowMapCaption();

    bool Initialised() const { return initialised_; }
    bool FirstStagePending() const { return firstStagePending_; }
    void SetFirstStagePending(bool pending) { firstStagePending_ = pending; }

    // Server time offset (server minus engine time, ms).
    double serverOffset = 0.0;
    int32_t frameRateTarget = 25;
    int32_t frameTip = 25;
    int32_t framesPerSecond = 40;
    int32_t frameCount = 0;
    uint32_t frameStart = 0;
    uint32_t fpsWindowStart = 0;
    int32_t pickType = 0;
    bool pickValid = false;
    QlPlayerTag pick{};
    int32_t width = -1;
    int32_t height = -1;
    bool worldRendering = true;
    uint8_t gameStarted = 0;
    bool skipNextEffect = false;
    bool effectWaiting = false;
    bool captionPending = false;
    uint32_t hiddenPlayerTypes = 0;
    std::string mapName;
    std::string mapTitle;

private:
    std::unique_ptr<HighResTimer> timer_;
    std::unique_ptr<SourceFileManager> sources_;
    std::unique_ptr<DataFileLoader> loader_;
    std::unique_ptr<ResourceGroupManager> groups_;
    std::unique_ptr<FontManager> fonts_;
    std::unique_ptr<RenderQueue2D> queue2D_;
    std::unique_ptr<GameCursor> cursor_;
    std::unique_ptr<ScreenLocker> locker_;
    bool initialised_ = false;
    bool firstStagePending_ = false;
};

}  // namespace quillon
