// A parameter curve of a particle system: maps a progress t (normally 0 to 1) to a number, a
// colour or a point. Eleven kinds: constant, random, key table, spline, colour gradient, random
// key table, random spline, segmented, random segmented, linear path and spline path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/scene/Spline.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

class ParameterCurve {
public:
    using Pairs = std::vector<std::pair<float, float>>;
    struct Segment {
        uint16_t kind = 0;  // 1 key table, 2 spline
        float start = 0.0f, end = 0.0f;
        Pairs p, q;        // read lists (q only for the random kind)
        Pairs table;       // compiled key table
        Spline spline;     // compiled spline
        bool compiled = false;
    };

    explicit ParameterCurve(uint32_t id) : id_(id) {}

    // Reads a curve block. False (and the curve is to be dropped) when the block's id is not
    // this curve's, its kind is outside 1 to 11, a count runs past the block, or the two tables
    // of a random kind differ in length.
    bool Read(const uint8_t* data, size_t size);
    // Builds the evaluation structures (the random kinds draw their points here, once).
    void Compile();

    float Evaluate(float t) const;
    uint32_t EvaluateColour(float t) const;
    Vector3 EvaluateVector(float t) const;

    uint32_t Id() const { return id_; }
    uint16_t Kind() const { return kind_; }
    float KeyScale() const { return keyScale_; }
    const std::vector<Segment>& Segments() const { return segments_; }

    // Key table evaluation (shared with the table segments).
    static float EvaluateTable(const Pairs& table, float x);

private:
    uint32_t id_;
    uint16_t kind_ = 0;
    float value_ = 0.0f, min_ = 0.0f, max_ = 0.0f;
    uint32_t kept_[2] = {0, 0};
    Pairs p_, q_;
    Pairs table_;
    Spline spline_;
    std::vector<std::pair<float, uint32_t>> gradient_;
    std::vector<std::pair<float, Vector3>> path_;
    float keyScale_ = 1.0f;
    std::vector<Segment> segments_;
};

using CurveTable = std::map<uint32_t, std::unique_ptr<ParameterCurve>>;

// Creates a curve with `id`, reads and compiles it and files it under the id; a curve that
// fails to read or whose id is taken is dropped. Answers whether it was filed.
bool AddCurveFromRecord(CurveTable& table, uint32_t id, const uint8_t* data, size_t size);

}  // namespace quillon
