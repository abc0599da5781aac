// A 1024 x 768 scene with a recording device and helpers to hang sprites on nodes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "tests/engine/scene/SceneTestDoubles.h"

namespace quillon::test {

class SceneFixture : public ::testing::Test {
protected:
    struct Placed {
        SceneNode* node;
        FakeSprite* sprite;
        SpriteEntity* entity;
    };

    // A sprite of w x h pixels whose top-left corner is its node's position.
    Placed AddSprite(const std::string& name, float x, float y, uint8_t group = 0, float w = 32, float h = 48) {
        SceneNode* node = scene->GetRootSceneNode()->CreateChildSceneNode(name, Vector3(x, y, 0));
        sprites.push_back(std::make_unique<FakeSprite>(nextHandle++, Vector3(0, -h, -0.5f), Vector3(w, 0, 0.5f)));
        FakeSprite* sprite = sprites.back().get();
        sprite->Rename(name);
        entities.push_back(std::make_unique<SpriteEntity>(name, sprite));
        SpriteEntity* entity = entities.back().get();
        entity->SetRenderGroup(group);
        node->AttachObject(entity);
        return {node, sprite, entity};
    }

    // Centres the view on world (x, y).
    void MoveCamera(float x, float y) {
        scene->GetCamera()->SetPosition(Vector3(x, y, 0));
        scene->GetCamera()->MarkViewOutOfDate();
    }

    // The view covering pixel columns 0..1023 and rows 0..767.
    void LookAtScreenOrigin() { MoveCamera(512, -384); }

    void Frame() {
        device.log.clear();
        scene->UpdateAndRender();
    }

    // What the last frame drew: no scene begin, clear, end or particle pass entries.
    std::vector<std::string> Drawn() const {
        std::vector<std::string> out;
        for (const std::string& s : device.log)
            if (s != "begin" && s != "clear" && s != "end" && s.rfind("pass", 0) != 0) out.push_back(s);
        return out;
    }

    RecordingDevice device{1024, 768};
    std::unique_ptr<SceneManager> scene = std::make_unique<SceneManager>(1024.0f, 768.0f, &device);
    std::vector<std::unique_ptr<FakeSprite>> sprites;
    std::vector<std::unique_ptr<SpriteEntity>> entities;
    int32_t nextHandle = 1;
};

}  // namespace quillon::test
