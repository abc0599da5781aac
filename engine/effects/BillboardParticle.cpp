/*
 * Rebuilds a particle's quad vertices from scratch on each Update: it moves the particle, lays the
 * corners out around the origin, scales them, turns them, shifts them to the position and last
 * applies the world matrix if there is one. The order matters because scaling and turning work
 * about the origin. Corners run top left, top right, bottom right, bottom left in each group of
 * four, and the texture coordinates and GetNormal rely on that order. With two quads, the second
 * group holds a quad crossing the first.
 */
#include "engine/effects/BillboardParticle.h"

#include <cmath>

#include "engine/effects/RibbonTrail.h"

namespace quillon {

void BillboardParticle::Reset() {
    Particle::Reset();
    quadCount = 1;
    static const float kCorner[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    // All eight vertices are cleared, room for two quads, but only the first four get corners
    // because the count goes back to one.
    for (int i = 0; i < 8; ++i) vertices[i] = BillboardVertex{};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = kCorner[i][0];
        vertices[i].y = kCorner[i][1];
        vertices[i].z = -2000.0f;
    }
    gravity = 0.0f;
    dropDistance = 0.0f;
    OnFrameChanged();
}

// Sets all three times to the same moment, so a reused particle carries over no time from its
// previous life.
void BillboardParticle::SetBirthTime(uint32_t t) {
    birthTime = t;
    lastUpdate = t;
    frameTime = t;
}

void BillboardParticle::OnFrameChanged() {
    // Derived from opposite corners 0 and 2, so it has to be called again whenever cornerUV
    // changes. With u from 0 to 0.25 the half width is 0.125.
    halfFrameWidth = (cornerUV[2][0] - cornerUV[0][0]) * 0.5f;
    halfFrameHeight = (cornerUV[2][1] - cornerUV[0][1]) * 0.5f;
}

void BillboardParticle::LayoutCorners(float w, float h) {
    const float hw = w * 0.5f, hh = h * 0.5f;
    float left = -hw, right = hw, top = hh, bottom = -hh;
    // The mode picks which point of the quad sits on the particle's position; the default is the
    // centre. With w = 2 and h = 4, mode 3 spans x from 0 to 2 and y from -4 to 0, so the position
    // is the top left corner.
    switch (anchorMode) {
        case 1: left = 0; right = w; break;
        case 2: left = -w; right = 0; break;
        case 3: left = 0; right = w; top = 0; bottom = -h; break;
        case 4: left = -w; right = 0; top = 0; bottom = -h; break;
        case 5: top = 0; bottom = -h; break;
        case 6: left = 0; right = w; top = h; bottom = 0; break;
        case 7: left = -w; right = 0; top = h; bottom = 0; break;
        case 8: top = h; bottom = 0; break;
        default: break;
    }
    const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = xs[i];
        vertices[i].y = ys[i];
        vertices[i].z = 0.0f;
    }
    if (quadCount > 1) AddCrossQuads(hw);
}

void BillboardParticle::AddCrossQuads(float hw) {
    const float pi = 3.14159265358979f;
    for (int k = 1; k < quadCount; ++k) {
        // Spreads the quads evenly over half a turn. For two quads theta is 90 degrees, so dx and
        // dz both equal hw: a centred quad's left edge moves to x = 0, z = hw and its right edge
        // to x = 0, z = -hw, at right angles to the first.
        const float theta = static_cast<float>(k) * pi / static_cast<float>(quadCount);
        const float dx = hw * (1.0f - std::cos(theta)), dz = hw * std::sin(theta);
        for (int i = 0; i < 4; ++i) {
            BillboardVertex v = vertices[i];
            const bool left = i == 0 || i == 3;
            v.x = left ? v.x + dx : v.x - dx;
            v.z = left ? dz : -dz;
            vertices[4 * k + i] = v;
        }
    }
}

// The size vector scales the laid-out quads component-wise.
void BillboardParticle::ApplySize(const Vector3& scale) {
    // Starting from a fresh layout keeps the scale from building up from one frame to the next.
    LayoutCorners(width, height);
    for (int i = 0; i < quadCount * 4; ++i) {
        vertices[i].x *= scale.x;
        vertices[i].y *= scale.y;
        vertices[i].z *= scale.z;
    }
}

namespace {
void RotateAll(BillboardVertex* v, int n, const Quaternion& q) {
    for (int i = 0; i < n; ++i) {
        Vector3 r = q.Rotate(Vector3(v[i].x, v[i].y, v[i].z));
        v[i].x = r.x;
        v[i].y = r.y;
        v[i].z = r.z;
    }
}
}  // namespace

// Expects vertices still centred on the origin, so it has to run before Place. Mode 0 spins the
// quad in its own plane, 1 and 2 point its up direction along the velocity, and 3 applies the
// given rotation q. Modes other than 0 then add the particle's own orientation, unless
// rotateTexture is set.
void BillboardParticle::Face(const Quaternion& q, float angle, int32_t mode) {
    const int n = quadCount * 4;
    const Vector3 up(0, 1, 0), down(0, -1, 0);
    if (mode == 3) {
        RotateAll(vertices, n, q);
    } else if (mode == 1 || mode == 2) {
        Vector3 d = velocity;
        // Mode 2 ignores depth motion, so the quad aligns with the velocity's direction in the xy
        // plane.
        if (mode == 2) d.z = 0.0f;
        d.Normalise();
        if (d == up || d.IsZeroLength()) {
            // Already facing along d (a particle at rest keeps its quad).
        } else if (!(d == down)) {
            Vector3 axis = d.CrossProduct(up);
            axis.Normalise();
            // The axis is d x up, about which a positive angle turns d towards up; the minus sign
            // turns up towards d instead. For d = (1, 0, 0) the axis is +z and -90 degrees takes
            // (0, 1, 0) to (1, 0, 0).
            RotateAll(vertices, n, Quaternion::FromAngleAxis(-d.AngleBetween(up), axis));
        } else {
            // Straight down is parallel to up, so the cross product is zero and gives no axis. A
            // half turn about z is used instead.
            RotateAll(vertices, n, Quaternion::FromAngleAxis(-3.14159265358979f, Vector3(0, 0, 1)));
        }
    }
    if (rotateTexture) {
        const float c = std::cos(angle), s = std::sin(angle);
        for (int i = 0; i < 4; ++i) {
            const float du = cornerUV[i][0] - halfFrameWidth, dv = cornerUV[i][1] - halfFrameHeight;
            const float u = du * c - dv * s + halfFrameWidth, v = du * s + dv * c + halfFrameHeight;
            for (int k = 0; k < quadCount; ++k) {
                vertices[4 * k + i].u = u;
                vertices[4 * k + i].v = v;
            }
        }
        // Returning here keeps the turned coordinates, which the plain copy at the end would
        // overwrite. It also skips the geometric spin and the orientation.
        return;
    }
    if (mode == 0) {
        if (angle != 0.0f) RotateAll(vertices, n, Quaternion::FromAngleAxis(angle, Vector3(0, 0, 1)));
    } else {
        RotateAll(vertices, n, orientation);
    }
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < quadCount; ++k) {
            vertices[4 * k + i].u = cornerUV[i][0];
            vertices[4 * k + i].v = cornerUV[i][1];
        }
}

void BillboardParticle::Place(const Vector3& offset) {
    for (int i = 0; i < quadCount * 4; ++i) {
        vertices[i].x += offset.x;
        vertices[i].y += offset.y;
        vertices[i].z += offset.z;
    }
}

// Turns vertices about the origin, not about the particle, so calling it after Place swings the
// particle's location too. The identity rotation returns early.
void BillboardParticle::ApplyOrientation(const Quaternion& q) {
    if (q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) return;
    for (int i = 0; i < quadCount * 4; ++i) {
        Vector3 v = q.Rotate(Vector3(vertices[i].x, vertices[i].y, vertices[i].z));
        vertices[i].x = v.x;
        vertices[i].y = v.y;
        vertices[i].z = v.z;
    }
}

void BillboardParticle::Initialise(uint8_t quads, const Vector3& direction, const ParticleColour& c, uint32_t lifeMs,
                                   const Vector3& s, float rot, float spd) {
    // Limits the count to the two quads the vertices are laid out for: 0 gives 1 and 5 gives 2.
    quadCount = quads > 1 ? 2 : 1;
    Particle::Initialise(quads, direction, c, lifeMs, s, rot, spd);
}

void BillboardParticle::Update(const Quaternion& groupOrientation, uint32_t now, int32_t facingMode, float scale) {
    ClampFarAway();
    // Move comes first in the condition so that it runs even for particles without gravity.
    if (Move(now, scale) && std::fabs(gravity) > 1e-6f) {
        // Uses the whole age instead of adding up steps, so the result does not depend on the
        // frame rate. With gravity 9.8, scale 1 and an age of 2000 ms the drop is 0.5 * 9.8 * 4 =
        // 19.6.
        float t = scale * static_cast<float>(now - birthTime) / 1000.0f;
        dropDistance = 0.5f * gravity * t * t;
    }
    // Size, then facing, then position: placing earlier would make the scaling and turning move
    // the particle itself.
    ApplySize(size);
    Face(groupOrientation, rotation, facingMode);
    Place(position);
    uint32_t packed = PackParticleColour(colour);
    for (int i = 0; i < quadCount * 4; ++i) {
        vertices[i].colour = packed;
        // Applied after placing, so the matrix acts on the particle's position as well as on its
        // shape.
        if (hasWorldMatrix) {
            Vector3 v = worldMatrix * Vector3(vertices[i].x, vertices[i].y, vertices[i].z);
            vertices[i].x = v.x;
            vertices[i].y = v.y;
            vertices[i].z = v.z;
        }
    }
    lastUpdate = now;
    if (trailNode) {
        trailNode->position = position;
        trailNode->changed = true;
    }
}

// Works from the first quad's vertices as they stand, so it reflects the latest Update. Right edge
// vector times up edge vector gives +z for an unturned quad of positive size.
Vector3 BillboardParticle::GetNormal() const {
    Vector3 a(vertices[1].x - vertices[0].x, vertices[1].y - vertices[0].y, vertices[1].z - vertices[0].z);
    Vector3 b(vertices[0].x - vertices[3].x, vertices[0].y - vertices[3].y, vertices[0].z - vertices[3].z);
    return a.CrossProduct(b).NormalisedCopy();
}

}  // namespace quillon
