// The engine object: the clock, the frame bookkeeping, the server-time offset, the last pick
// and the engine-wide switches, and the managers it creates and destroys in a fixed order.
// The first stage opens the render device on the client's window and makes the scene, the
// notification queue, the overlays and the resource managers; the second stage finishes the
// sources and starts the loader thread. The world managers join it as they are built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/EngineServices.h"
#include "engine/exports/QuillonExports.h"
#include "platform/gfx/Device.h"
#include "platform/window/Types.h"

namespace quillon {

class HighResTimer;
class SourceFileManager;
class DataFileLoader;
class ResourceGroupManager;
class FontManager;
class RenderQueue2D;
class GameCursor;
class ScreenLocker;
class RenderDevice;
class SceneManager;
class Camera;
class NotificationQueue;
class TextureSettings;
class MapManager;
class MiniMap;
class GoodsManager;
class PlayerManager;
class Root3D;
class ModelManager;
class ShaderRegistry;
class FlyCharManager;
class SoundManager;
class ParticleSystemManager;
class CardDesk;
class EffectManager;
class ScreenParticleEffectManager;

class EngineCore final : public EngineServices {
public:
    EngineCore();
    ~EngineCore();
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;
    static EngineCore* Instance();

    // The engine clock in milliseconds (0 at construction).
    int32_t GetTimeMs() override;

    // First stage: the texture settings, the render device on `window` (windowed from the low
    // byte of `windowed`), then the scene manager (its camera the main camera), the notification
    // queue, the overlays and the resource managers, and the scene's default light. Answers the
    // drawing device, or null when none could be opened (then nothing else is made).
    platform::gfx::IDevice* Init(platform::window::HWND window, uint32_t windowed, int32_t width, int32_t height);
    // The part of the first stage after the scene: the 2D render queue, the source file manager,
    // the definition-file loader, the resource group manager, the font manager, the map manager,
    // the goods manager, the game cursor, the screen locker, the player manager and the
    // floating-text manager, on the render device when one exists. Makes no second copies.
    void CreateResourceManagers();
    // Second stage: while the first stage is pending, finishes the sources, starts the loader
    // thread, brings the scene's nodes up to date and makes the sound manager; the cursor loads;
    // sets initialised.
    void EndInit();
    // Frame begin: clock, map effect, and (while the world renders) messages, the loader's
    // finished work, the scene and the lower overlays, then the mouse pick.
    void BeginRender();
    // Frame end: upper overlays and present, or the reset of a lost device; frames per second.
    // Answers the frame start.
    uint32_t EndRender();
    // A valid new size (or `force`) resets the device and resizes the scene and the locker.
    void ResizeScene(int32_t newWidth, int32_t newHeight, bool force);
    // The object under the game cursor, in the pick record.
    void UpdateMousePick();
    // A changed flag drops every player but the own avatar (which leaves the scene) and empties
    // the "player" group; the flag is stored and the current map name cleared in any case.
    void SetGameStart(uint8_t started);
    // The map manager loads `path` and centres the view on block (x, y); then the screen follows
    // (see OnMapChanged). True when a new map was loaded.
    bool ChangeMap(const std::string& path, int32_t x, int32_t y);
    // Destroys every manager that exists, in the fixed reverse order (also after a first stage
    // without the second, so that a new start makes no second copies). True when the engine was
    // initialised.
    bool Shutdown();

    // The managers, or null before the first stage and after the stop.
    RenderDevice* GetRenderDevice() const override { return device_.get(); }
    SceneManager* GetSceneManager() const override { return scene_.get(); }
    Camera* GetMainCamera() const override { return mainCamera_; }
    NotificationQueue* GetNotificationQueue() const { return notifications_.get(); }
    DataFileLoader* GetDataFileLoader() const { return loader_.get(); }
    RenderQueue2D* GetRenderQueue2D() const { return queue2D_.get(); }
    GameCursor* GetGameCursor() const { return cursor_.get(); }
    ScreenLocker* GetScreenLocker() const { return locker_.get(); }
    MapManager* GetMapManager() const { return map_.get(); }
    MiniMap* GetMiniMap() const { return miniMap_.get(); }
    GoodsManager* GetGoodsManager() const { return goods_.get(); }
    PlayerManager* GetPlayerManager() const { return players_.get(); }
    Root3D* GetRoot3D() const { return root3D_.get(); }
    ModelManager* GetModelManager() const { return models_.get(); }
    // The registry id of the distortion shader, 0 when the device has none.
    int32_t GetDistortionShaderId() const { return distortionShader_; }
    FlyCharManager* GetFlyCharManager() const { return flyChars_.get(); }
    SoundManager* GetSoundManager() const { return sound_.get(); }
    ParticleSystemManager* GetParticleManager() const { return particles_.get(); }
    CardDesk* GetCardDesk() const { return desk_.get(); }
    EffectManager* GetEffectManager() const { return effects_.get(); }
    ScreenParticleEffectManager* GetScreenParticleEffects() const { return screenEffects_.get(); }

    // Frame begin, step of the map effect: while an effect waits, the queue draws it; when it
    // has ended the world comes back and a pending caption shows (when the game is started).
    void RenderMapEffectStep();
    // World rendering off, effect waiting, and the queue's map effect starts.
    void PlayMapEffect();
    // What a map change decides for the screen (after the map manager loaded `path`, whose
    // display name is `mapTitle`): the caption goes; outside a map the other players go; with the
    // game started, a change to another map plays the transition and shows the caption after it,
    // any other load shows it at once.
    void OnMapChanged(const std::string& path, const std::string& mapTitle);
    // The map caption: the map's title in the font "screencaption", red.
    void ShowMapCaption();

    bool Initialised() const { return initialised_; }
    bool FirstStagePending() const { return firstStagePending_; }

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
    // Bit 0, 1 or 2 of the hidden-type mask for types 0, 1 and 2; no other type is hidden.
    bool IsPlayerTypeHidden(int32_t type) const override {
        return type >= 0 && type <= 2 && ((hiddenPlayerTypes >> type) & 1u) != 0;
    }
    int32_t FramesPerSecond() const override { return framesPerSecond; }
    bool GameStarted() const override { return gameStarted != 0; }
    std::string mapName;
    std::string mapTitle;

private:
    void InstallDeviceHooks();
    void CreateSoundManager();

    std::unique_ptr<HighResTimer> timer_;
    std::unique_ptr<TextureSettings> textureSettings_;
    std::unique_ptr<RenderDevice> device_;
    std::unique_ptr<SceneManager> scene_;
    Camera* mainCamera_ = nullptr;
    std::unique_ptr<NotificationQueue> notifications_;
    std::unique_ptr<Root3D> root3D_;
    std::unique_ptr<ModelManager> models_;
    std::unique_ptr<ShaderRegistry> shaders_;
    int32_t distortionShader_ = 0;
    std::unique_ptr<SourceFileManager> sources_;
    std::unique_ptr<DataFileLoader> loader_;
    std::unique_ptr<ResourceGroupManager> groups_;
    std::unique_ptr<FontManager> fonts_;
    std::unique_ptr<RenderQueue2D> queue2D_;
    std::unique_ptr<MiniMap> miniMap_;
    std::unique_ptr<MapManager> map_;
    std::unique_ptr<GoodsManager> goods_;
    std::unique_ptr<GameCursor> cursor_;
    std::unique_ptr<ScreenLocker> locker_;
    std::unique_ptr<PlayerManager> players_;
    std::unique_ptr<FlyCharManager> flyChars_;
    std::unique_ptr<SoundManager> sound_;
    std::unique_ptr<ParticleSystemManager> particles_;
    std::unique_ptr<CardDesk> desk_;
    std::unique_ptr<EffectManager> effects_;
    std::unique_ptr<ScreenParticleEffectManager> screenEffects_;
    bool initialised_ = false;
    bool firstStagePending_ = false;
};

}  // namespace quillon
