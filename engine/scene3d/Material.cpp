#include "engine/scene3d/Material.h"

#include <charconv>

namespace quillon {

namespace {
// The leading decimal number of a name (like the C library's reading of a number), else 0.
uint16_t ParseIndex(const std::string& name) {
    size_t i = 0;
    while (i < name.size() && (name[i] == ' ' || name[i] == '\t')) ++i;
    long value = 0;
    auto [ptr, ec] = std::from_chars(name.data() + i, name.data() + name.size(), value);
    (void)ptr;
    if (ec != std::errc()) return 0;
    return static_cast<uint16_t>(value);
}
}  // namespace

Pass::Pass(Technique* parent, const std::string& name) : index(ParseIndex(name)), name_(name), parent_(parent) {}

TextureUnit* Pass::CreateTextureUnit(const std::string& name) {
    const std::string n = name.empty() ? "TexUnitInteralName_" + std::to_string(units_.size() + 1) : name;
    units_.push_back(std::make_unique<TextureUnit>(this, n));
    return units_.back().get();
}

Pass* Technique::CreatePass(const std::string& name) {
    // The index is parsed from the name as given: an unnamed pass has index 0.
    const std::string n = name.empty() ? "PassInteralName_" + std::to_string(passes_.size() + 1) : name;
    passes_.push_back(std::make_unique<Pass>(this, n));
    if (name.empty()) passes_.back()->index = 0;
    return passes_.back().get();
}

Technique* Material::CreateTechnique(const std::string& name) {
    const std::string n = name.empty() ? "TechInteralName_" + std::to_string(techniques_.size() + 1) : name;
    techniques_.push_back(std::make_unique<Technique>(this, n));
    return techniques_.back().get();
}

Material* MaterialManager::Register(std::unique_ptr<Material> material) {
    materials_.push_back(std::move(material));
    return materials_.back().get();
}

}  // namespace quillon
