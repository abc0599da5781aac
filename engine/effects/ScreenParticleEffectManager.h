// Particle effects that the clients place and draw in screen pixels inside their own interface
// drawing: attached particle systems (the particle manager neither steps nor draws them) each
// with the node that positions it, stepped and drawn when the owner draws it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/scene/Matrix4.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

class ScreenParticleEffectManager {
public:
    // The node of one effect: its world position and the matrix the system follows.
    struct Node {
        Vector3 position;
        bool needsUpdate = false;
        Matrix4 world = Matrix4::IDENTITY;
    };

    ScreenParticleEffectManager();
    ~ScreenParticleEffectManager();
    ScreenParticleEffectManager(const ScreenParticleEffectManager&) = delete;
    ScreenParticleEffectManager& operator=(const ScreenParticleEffectManager&) = delete;
    static ScreenParticleEffectManager* Instance();

    uint32_t Add(uint32_t templateId);
    void Delete(uint32_t instanceId);
    void DeleteAll();
    void SetPosition(uint32_t instanceId, int32_t x, int32_t y);
    void Render(uint32_t instanceId, int32_t x, int32_t y);

    const Node* Find(uint32_t instanceId) const;
    size_t Count() const { return nodes_.size(); }
    // Screen pixels as the exports take them: the low 16 bits, sign-extended.
    static int32_t ScreenCoordinate(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

private:
    std::map<uint32_t, std::unique_ptr<Node>> nodes_;
};

}  // namespace quillon
