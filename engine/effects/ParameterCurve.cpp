/*
 * Turns a binary curve block into values that can be sampled by a parameter. AddCurveFromRecord
 * runs Read, which checks the block and keeps its raw points, then Compile, which builds the
 * tables, splines or scaled path, and last files the curve under its id. Compile must run once,
 * after Read: it drops the raw pairs and adds end points to a gradient. Kinds 6, 7 and 9 draw
 * their random points there, so the shape is then fixed, while kind 2 draws on each evaluation.
 * Numbers, colours and vectors have separate evaluators, which give zero for kinds they do not
 * serve.
 */
#include "engine/effects/ParameterCurve.h"

#include <cmath>

#include "engine/core/resources/ByteReader.h"
#include "engine/core/scene/MathUtil.h"
#include "engine/effects/Particle.h"
#include "engine/effects/ParticleClock.h"

namespace quillon {

namespace {

// A bounded cursor over one curve block.
struct Cursor {
    ByteReader r;
    size_t pos = 0;
    bool ok = true;
    // A failure sticks: once ok is false, later reads return 0 and do not move the position.
    // Callers can therefore read several fields in a row and test ok once at the end.
    bool Need(size_t n) {
        if (!r.Has(pos, n)) ok = false;
        return ok;
    }
    // The position is moved first and the value read from just behind it, which lets one
    // expression do both.
    uint16_t U16() { return Need(2) ? (pos += 2, r.U16(pos - 2)) : 0; }
    uint32_t U32() { return Need(4) ? (pos += 4, r.U32(pos - 4)) : 0; }
    float F32() { return Need(4) ? (pos += 4, r.F32(pos - 4)) : 0.0f; }
    // n pairs of 8 bytes; the count is checked against the bytes left before anything is kept.
    bool ReadPairs(ParameterCurve::Pairs& out) {
        uint32_t n = U32();
        if (!ok || !Need(size_t(n) * 8)) return false;
        out.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            // The key is read in its own statement because the order in which function arguments
            // are evaluated is not fixed; two reads in one call could swap key and value.
            float k = F32();
            out.emplace_back(k, F32());
        }
        return ok;
    }
};

// A random draw between two values: low + r * (high - low), low from the second table.
float Between(float q, float p) { return MathUtil::RangeRandom(q, p); }

// Builds q.size() + 2 points, drawing each value between q (low) and p (high). Both lists must be
// non-empty and of equal size, since p is indexed by q's positions. With forcedEnds the extra
// points lie at keys 0 and 1; otherwise they are further draws from the first and last pairs.
ParameterCurve::Pairs DrawPoints(const ParameterCurve::Pairs& p, const ParameterCurve::Pairs& q, bool forcedEnds) {
    ParameterCurve::Pairs pts;
    pts.reserve(q.size() + 2);
    if (forcedEnds)
        pts.emplace_back(0.0f, Between(q.front().second, p.front().second));
    else {
        float k = Between(q.front().first, p.front().first);
        pts.emplace_back(k, Between(q.front().second, p.front().second));
    }
    for (size_t j = 0; j < q.size(); ++j) {
        float k = Between(q[j].first, p[j].first);
        pts.emplace_back(k, Between(q[j].second, p[j].second));
    }
    if (forcedEnds)
        pts.emplace_back(1.0f, Between(q.back().second, p.back().second));
    else {
        float k = Between(q.back().first, p.back().first);
        pts.emplace_back(k, Between(q.back().second, p.back().second));
    }
    return pts;
}

void BuildSpline(Spline& s, const ParameterCurve::Pairs& pts) {
    s.Clear();
    // Automatic tangents are off while points are added, so they are worked out once, by the call
    // after the loop.
    s.SetAutoCalculate(false);
    for (const auto& [k, v] : pts) s.AddPoint(Vector3(k, v, 0.0f));
    s.RecalcTangents();
}

float SplineAt(const Spline& s, float x) {
    if (s.GetNumPoints() == 0) return 0.0f;
    return s.InterpolateAtX(x).y;
}

}  // namespace

bool ParameterCurve::Read(const uint8_t* data, size_t size) {
    Cursor c{ByteReader(data, size)};
    uint16_t id = c.U16();
    kind_ = c.U16();
    // The block must carry the id the curve was made with, compared in its low 16 bits. Limiting
    // the kind to 1..11 is what lets the default case below stand for 10 and 11 alone.
    if (!c.ok || id != static_cast<uint16_t>(id_) || kind_ < 1 || kind_ > 11) return false;
    switch (kind_) {
        case 1:
            value_ = c.F32();
            break;
        case 2:
            min_ = c.F32();
            max_ = c.F32();
            break;
        case 3:
        case 4:
            // These two words come before the pairs, so they must be read to bring the cursor to
            // the pair count.
            kept_[0] = c.U32();
            kept_[1] = c.U32();
            c.ReadPairs(p_);
            break;
        case 5: {
            uint32_t n = c.U32();
            if (!c.ok || !c.Need(size_t(n) * 8)) return false;
            for (uint32_t i = 0; i < n; ++i) {
                float k = c.F32();
                gradient_.emplace_back(k, c.U32());
            }
            break;
        }
        case 6:
        case 7:
            kept_[0] = c.U32();
            kept_[1] = c.U32();
            if (c.ReadPairs(p_)) c.ReadPairs(q_);
            // DrawPoints walks both lists with one index, so unequal lengths are refused here.
            if (c.ok && p_.size() != q_.size()) return false;
            break;
        case 8:
        case 9: {
            // The minimum is 2 bytes for the kind, 4 each for start, end and pair count, and 4
            // more for the second count in kind 9. Three such segments need at least 54 bytes, so
            // a false count is refused before the loop.
            uint32_t s = c.U32();
            // A segment takes at least 14 bytes (18 for the random kind).
            if (!c.ok || !c.Need(size_t(s) * (kind_ == 8 ? 14 : 18))) return false;
            for (uint32_t i = 0; i < s && c.ok; ++i) {
                Segment seg;
                seg.kind = c.U16();
                seg.start = c.F32();
                seg.end = c.F32();
                if (c.ReadPairs(seg.p) && kind_ == 9) c.ReadPairs(seg.q);
                if (c.ok && kind_ == 9 && seg.p.size() != seg.q.size()) return false;
                segments_.push_back(std::move(seg));
            }
            break;
        }
        default: {  // 10, 11
            uint32_t n = c.U32();
            if (!c.ok || !c.Need(size_t(n) * 16)) return false;
            for (uint32_t i = 0; i < n; ++i) {
                float k = c.F32();
                float x = c.F32(), y = c.F32(), z = c.F32();
                path_.emplace_back(k, Vector3(x, y, z));
            }
            break;
        }
    }
    return c.ok;
}

void ParameterCurve::Compile() {
    switch (kind_) {
        case 3:
        case 4: {
            if (p_.empty()) break;
            Pairs pts;
            // The first and last values are carried out to keys 0 and 1: (0.2,5),(0.8,9) becomes
            // (0,5),(0.2,5),(0.8,9),(1,9).
            pts.emplace_back(0.0f, p_.front().second);
            pts.insert(pts.end(), p_.begin(), p_.end());
            pts.emplace_back(1.0f, p_.back().second);
            if (kind_ == 3)
                table_ = std::move(pts);
            else
                BuildSpline(spline_, pts);
            break;
        }
        case 5:
            if (!gradient_.empty()) {
                // Copies are needed, because the insert can move the storage and leave references
                // to the old elements invalid.
                auto first = gradient_.front(), last = gradient_.back();
                gradient_.insert(gradient_.begin(), {0.0f, first.second});
                gradient_.emplace_back(1.0f, last.second);
            }
            break;
        case 6:
        case 7: {
            if (q_.empty() || p_.empty()) break;
            Pairs pts = DrawPoints(p_, q_, true);
            if (kind_ == 6)
                table_ = std::move(pts);
            else
                BuildSpline(spline_, pts);
            break;
        }
        case 8:
        case 9:
            for (Segment& s : segments_) {
                if (s.p.empty() || (kind_ == 9 && s.q.empty())) break;
                Pairs pts;
                if (kind_ == 8) {
                    // The end points are repeated at their own keys, not at 0 and 1 as for kinds 3
                    // and 4.
                    pts.push_back(s.p.front());
                    pts.insert(pts.end(), s.p.begin(), s.p.end());
                    pts.push_back(s.p.back());
                } else {
                    pts = DrawPoints(s.p, s.q, false);
                }
                if (s.kind == 1)
                    s.table = std::move(pts);
                else
                    BuildSpline(s.spline, pts);
                s.compiled = true;
            }
            break;
        case 10:
            if (!path_.empty()) {
                // Dividing by the last key makes the path end at 1: keys 0, 5 and 10 become 0, 0.5
                // and 1. A last key of 0 is replaced by 1 to avoid dividing by zero.
                keyScale_ = path_.back().first;
                if (keyScale_ == 0.0f) keyScale_ = 1.0f;
                for (auto& pt : path_) pt.first /= keyScale_;
            }
            break;
        case 11:
            spline_.Clear();
            spline_.SetAutoCalculate(false);
            // Points go in path order, so spline segment i lies between path_[i] and path_[i + 1];
            // EvaluateVector relies on this when it passes its index on.
            for (const auto& pt : path_) spline_.AddPoint(pt.second);
            spline_.RecalcTangents();
            break;
        default:
            break;
    }
    p_.clear();
    q_.clear();
    for (Segment& s : segments_) {
        s.p.clear();
        s.q.clear();
    }
}

float ParameterCurve::EvaluateTable(const Pairs& table, float x) {
    if (table.empty()) return 0.0f;
    if (table.size() < 2) return table.front().second;
    if (x <= table.front().first) return table.front().second;
    if (x >= table.back().first) return table.back().second;
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        // The strict lower bound means a span between two equal keys never matches, so the
        // division below cannot be by zero. In (0.2,5),(0.8,9), x = 0.5 gives u = 0.5 and the
        // result 7.
        if (table[i].first < x && x <= table[i + 1].first) {
            float u = (x - table[i].first) / (table[i + 1].first - table[i].first);
            return table[i].second + u * (table[i + 1].second - table[i].second);
        }
    }
    // A NaN parameter fails the comparisons above and ends here.
    return 0.0f;
}

float ParameterCurve::Evaluate(float t) const {
    switch (kind_) {
        case 1:
            return value_;
        case 2:
            return ParticleClock::Lerp(min_, max_);
        case 3:
        case 6:
            return EvaluateTable(table_, t);
        case 4:
        case 7:
            return SplineAt(spline_, t);
        case 8:
        case 9:
            for (const Segment& s : segments_) {
                // The end is exclusive, so where two segments meet, the later one takes over. The
                // first match wins, and a parameter in a gap gives 0.
                if (!(s.start <= t && t < s.end)) continue;
                // A segment narrower than about 0.00001 is read at its end instead of dividing by
                // a width near zero.
                float u = MathUtil::RealEqual(s.start, s.end, 0.00001f) ? 1.0f : (t - s.start) / (s.end - s.start);
                if (s.kind == 1) return EvaluateTable(s.table, u);
                if (s.kind == 2) return SplineAt(s.spline, u);
                return 0.0f;
            }
            return 0.0f;
        default:
            return 0.0f;
    }
}

uint32_t ParameterCurve::EvaluateColour(float t) const {
    if (gradient_.empty()) return 0;
    if (t <= gradient_.front().first) return gradient_.front().second;
    if (t >= gradient_.back().first) return gradient_.back().second;
    for (size_t i = 0; i + 1 < gradient_.size(); ++i) {
        float k0 = gradient_[i].first, k1 = gradient_[i + 1].first;
        if (!(k0 < t && t <= k1)) continue;
        float u = (t - k0) / (k1 - k0);
        if (!(u >= 0.0f && u <= 1.0f)) return 0;
        // The blend is done per channel on unpacked colours; interpolating the packed integers
        // would let one channel carry into the next.
        ParticleColour a = UnpackParticleColour(gradient_[i].second), b = UnpackParticleColour(gradient_[i + 1].second);
        ParticleColour m{a.r + u * (b.r - a.r), a.g + u * (b.g - a.g), a.b + u * (b.b - a.b), a.a + u * (b.a - a.a)};
        return PackParticleColour(m);
    }
    return 0;
}

Vector3 ParameterCurve::EvaluateVector(float t) const {
    if ((kind_ != 10 && kind_ != 11) || path_.empty()) return Vector3::ZERO;
    if (t <= path_.front().first) return path_.front().second;
    if (t >= path_.back().first) return path_.back().second;
    for (size_t i = 0; i + 1 < path_.size(); ++i) {
        float k0 = path_[i].first, k1 = path_[i + 1].first;
        if (!(k0 < t && t <= k1)) continue;
        float u = (t - k0) / (k1 - k0);
        if (kind_ == 10) return path_[i].second + (path_[i + 1].second - path_[i].second) * u;
        return spline_.InterpolateSegment(i, u);
    }
    return Vector3::ZERO;
}

bool AddCurveFromRecord(CurveTable& table, uint32_t id, const uint8_t* data, size_t size) {
    auto curve = std::make_unique<ParameterCurve>(id);
    if (!curve->Read(data, size)) return false;
    curve->Compile();
    // The first curve with an id stays, and a later one is refused and freed on return. The test
    // must come before table[id], which would itself create an entry.
    if (table.count(id)) return false;
    table[id] = std::move(curve);
    return true;
}

}  // namespace quillon
