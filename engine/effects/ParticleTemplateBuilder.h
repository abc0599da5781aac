// Building a particle system from a loaded template record (kinds 241 and 242): its curves,
// its groups with their settings, emitters and affectors, and the parent links between groups.
// Every offset and length inside the record is checked; a record that points outside itself,
// or whose parameter blocks or per-group chunks are too short for their layout, is refused.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillon {

class ByteReader;
class ParticleEmitter;
class ParticleAffector;
class ParticleGroup;
class ParticleSystem;
class ParticleTemplate;

namespace ParticleTemplateBuilder {

constexpr size_t kRecordHead = 16;
constexpr size_t kGroupHead = 68;
constexpr size_t kSubRecord = 12;
constexpr size_t kEmitterHeader = 96;

// A new system, or null when the record is refused. `distortionShader`: whether the manager
// holds a distortion shader (groups that ask for distortion are otherwise not drawn).
ParticleSystem* Build(const ParticleTemplate& tmpl, uint32_t instanceId, uint32_t kind, bool distortionShader);

// The group's settings from its 68-byte head and its per-group chunk (or none).
void ConfigureGroup(ParticleGroup& group, const ByteReader& head, const uint8_t* chunk, size_t chunkSize,
                    uint16_t version, bool distortionShader);

// A new emitter / affector of `typeId` in `group` from its parameter block. *refused is set
// when the block is too short for the kind's layout; null also when the id has no creator.
ParticleEmitter* BuildEmitterFromRecord(ParticleGroup& group, int32_t typeId, const ByteReader& block, int16_t number,
                                        bool* refused);
ParticleAffector* BuildAffectorFromRecord(ParticleGroup& group, int32_t typeId, const ByteReader& block,
                                          int16_t number, bool* refused);

}  // namespace ParticleTemplateBuilder
}  // namespace quillon
