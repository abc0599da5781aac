// A material: techniques, each a list of passes, each a list of texture units. The render system
// draws with the first technique (RenderSystem's pass application).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene3d/LayerBlendMode.h"
#include "engine/scene3d/TextureUnit.h"

namespace quillon {

class Technique;

class Pass {
public:
    Pass(Technique* parent, const std::string& name);
    // An empty name becomes "TexUnitInteralName_" and the unit's number (count + 1).
    TextureUnit* CreateTextureUnit(const std::string& name);
    const std::string& GetName() const { return name_; }
    Technique* GetParent() const { return parent_; }
    const std::vector<std::unique_ptr<TextureUnit>>& GetTextureUnits() const { return units_; }

    uint16_t index = 0;  // the number the name parses to, else 0
    Colour4 ambient, diffuse, specular, emissive;
    float shininess = 50.0f;
    int32_t sceneBlendSource = 1, sceneBlendDest = 2;
    bool depthCheck = true, depthWrite = true;
    int32_t depthFunction = 4;
    bool colourWrite = true;
    int32_t alphaFunction = 2;
    uint32_t alphaReference = 128;
    int32_t cullMode = 1;
    bool lighting = true;
    int32_t shading = 1;
    int32_t fill = 3;
    bool secondDraw = true;

private:
    std::string name_;
    Technique* parent_ = nullptr;
    std::vector<std::unique_ptr<TextureUnit>> units_;
};

class Material;

class Technique {
public:
    Technique(Material* parent, const std::string& name) : name_(name), parent_(parent) {}
    // An empty name becomes "PassInteralName_" and the pass's number (count + 1).
    Pass* CreatePass(const std::string& name);
    const std::string& GetName() const { return name_; }
    Material* GetParent() const { return parent_; }
    const std::vector<std::unique_ptr<Pass>>& GetPasses() const { return passes_; }

private:
    std::string name_;
    Material* parent_ = nullptr;
    std::vector<std::unique_ptr<Pass>> passes_;
};

class Material {
public:
    explicit Material(const std::string& name = {}) : name_(name) {}
    // An empty name becomes "TechInteralName_" and the technique's number (count + 1).
    Technique* CreateTechnique(const std::string& name);
    const std::string& GetName() const { return name_; }
    const std::vector<std::unique_ptr<Technique>>& GetTechniques() const { return techniques_; }
    Technique* GetFirstTechnique() const { return techniques_.empty() ? nullptr : techniques_.front().get(); }

private:
    std::string name_;
    std::vector<std::unique_ptr<Technique>> techniques_;
};

// The 3D root's material registry; models keep their own materials, so it normally stays empty.
class MaterialManager {
public:
    Material* Register(std::unique_ptr<Material> material);
    size_t Count() const { return materials_.size(); }

private:
    std::vector<std::unique_ptr<Material>> materials_;
};

}  // namespace quillon
