// What the engine's lower floors (scene, effects, world) ask of the running engine: its clock,
// its frame rate, its switches and the render device, scene and main camera it made. The engine
// object implements it and registers itself while it exists, so the floors never see the export
// layer above them.
#pragma once

#include <cstdint>

namespace quillon {

class Camera;
class RenderDevice;
class SceneManager;

class EngineServices {
public:
    // The running engine, or null before a start and after the stop.
    static EngineServices* Current();

    // The engine clock in milliseconds (0 at the engine's construction).
    virtual int32_t GetTimeMs() = 0;
    // Frames per second of the last measured second.
    virtual int32_t FramesPerSecond() const = 0;
    // The game-start flag the client set.
    virtual bool GameStarted() const = 0;
    // Whether players of `type` are hidden by the hidden-type mask.
    virtual bool IsPlayerTypeHidden(int32_t type) const = 0;
    // The managers, or null before the first stage and after the stop.
    virtual RenderDevice* GetRenderDevice() const = 0;
    virtual SceneManager* GetSceneManager() const = 0;
    virtual Camera* GetMainCamera() const = 0;

protected:
    EngineServices() = default;
    ~EngineServices() = default;
    // The engine object registers itself on construction and leaves on destruction.
    static void Register(EngineServices* engine);
    static void Unregister(EngineServices* engine);
};

// The running engine's clock in milliseconds, 0 without an engine.
uint32_t EngineTimeMs();

}  // namespace quillon
