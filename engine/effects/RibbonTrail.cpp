/*
 * Keeps each trail as a ring of slots in one shared element array and turns the rings into strips
 * that face the eye. AttachNode hands a node a free chain, NodeUpdated lays elements behind the
 * node as it moves, and DetachNode gives the chain back. The head steps down through the slots and
 * the tail gives way once the ring is full, so Next leads from the newest element to the oldest.
 * Vertices are numbered by slot, which ties FillIndexBuffer to FillVertexBuffer. Both fills belong
 * after the updates, since each added element makes the indices stale.
 */
#include "engine/effects/RibbonTrail.h"

#include <algorithm>
#include <cmath>

#include "engine/core/device/RenderDevice.h"
#include "engine/effects/BillboardParticle.h"
#include "engine/effects/Particle.h"

namespace quillon {

namespace gfx = platform::gfx;

// Alpha sits in the top byte: 0x80FF0000 gives a = 128/255, about 0.5, with r = 1 and g = b = 0.
RibbonElement RibbonElement::Make(const Vector3& p, float width, float texCoord, uint32_t argb) {
    RibbonElement e;
    e.position = p;
    e.width = width;
    e.texCoord = texCoord;
    e.r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    e.g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    e.b = static_cast<float>(argb & 0xFF) / 255.0f;
    e.a = static_cast<float>(argb >> 24) / 255.0f;
    return e;
}

RibbonTrail::RibbonTrail(uint32_t chains, uint32_t elements) : chainCount(chains), elementsPerChain(elements) {
    BuildChains();
}

// A change to chainCount or elementsPerChain needs this call to resize the arrays. Nodes attached
// before are dropped from the map with their own fields untouched, and need AttachNode again.
void RibbonTrail::BuildChains() {
    chains.assign(chainCount, RibbonChain{});
    for (uint32_t i = 0; i < chainCount; ++i) chains[i].firstSlot = i * elementsPerChain;
    elements.assign(static_cast<size_t>(chainCount) * elementsPerChain, RibbonElement{});
    chainColours.assign(chainCount, 0);
    chainWidths.assign(chainCount, 10.0f);
    colourChanged.assign(chainCount, false);
    freeChains.clear();
    for (uint32_t i = 0; i < chainCount; ++i) freeChains.push_back(i);
    nodeChains.clear();
    buffersDirty = true;
    indicesDirty = true;
}

// With four slots the first element goes to slot 3, then 2, 1 and 0. The fifth wraps to slot 3,
// where the tail is, so the tail moves to slot 2 and the oldest element is overwritten.
void RibbonTrail::AddElement(uint32_t c, const RibbonElement& e) {
    if (c >= chainCount || elementsPerChain == 0) return;
    RibbonChain& ch = chains[c];
    if (ch.head == -1) {
        ch.head = ch.tail = static_cast<int32_t>(elementsPerChain - 1);
    } else {
        ch.head = static_cast<int32_t>(Prev(static_cast<uint32_t>(ch.head)));
        if (ch.head == ch.tail) ch.tail = static_cast<int32_t>(Prev(static_cast<uint32_t>(ch.tail)));
    }
    elements[ch.firstSlot + static_cast<uint32_t>(ch.head)] = e;
    indicesDirty = true;
}

// Leaves the chain without a node; callers that keep it attached set the node afterwards.
void RibbonTrail::ResetChain(uint32_t c, RibbonTrailNode* node) {
    RibbonChain& ch = chains[c];
    ch.head = ch.tail = -1;
    ch.node = nullptr;
    ch.resetPending = true;
    const RibbonElement e = RibbonElement::Make(node->position, chainWidths[c], 0.0f, chainColours[c]);
    // Two elements, because NodeUpdated measures from the one behind the head.
    AddElement(c, e);
    AddElement(c, e);
}

bool RibbonTrail::AttachNode(RibbonTrailNode* node) {
    if (!node || nodeChains.size() >= chainCount || freeChains.empty()) return false;
    // Taken from the front and returned at the back, so the chain that has been free longest is
    // used first.
    const uint32_t c = freeChains.front();
    freeChains.erase(freeChains.begin());
    ResetChain(c, node);
    chains[c].node = node;
    nodeChains[node] = c;
    node->chain = static_cast<int32_t>(c);
    node->active = true;
    return true;
}

void RibbonTrail::DetachNode(RibbonTrailNode* node) {
    if (!node) return;
    auto it = nodeChains.find(node);
    if (it != nodeChains.end()) {
        const uint32_t c = it->second;
        // Reads the node's position, so the node must still be alive when it is detached.
        ResetChain(c, node);
        freeChains.push_back(c);
        chains[c].node = nullptr;
        nodeChains.erase(it);
    }
    node->chain = -1;
    node->active = false;
}

void RibbonTrail::ResetChains() {
    for (auto& [node, c] : nodeChains) {
        ResetChain(c, node);
        chains[c].node = node;
    }
}

// New elements take the colour at once; those already laid are recoloured by the chain's next
// NodeUpdated.
void RibbonTrail::SetChainColour(int32_t c, uint32_t argb) {
    if (c < 0 || static_cast<uint32_t>(c) >= chainCount) return;
    chainColours[c] = argb;
    colourChanged[c] = true;
}

void RibbonTrail::SetChainColour(RibbonTrailNode* node, uint32_t argb) {
    auto it = nodeChains.find(node);
    if (it != nodeChains.end()) SetChainColour(static_cast<int32_t>(it->second), argb);
}

// Elements already in the chain keep the width they were made with.
void RibbonTrail::SetInitialWidth(uint32_t c, float width) {
    if (c < chainWidths.size()) chainWidths[c] = width;
}

void RibbonTrail::NodeUpdated(RibbonTrailNode* node, const Vector3& offset) {
    auto found = nodeChains.find(node);
    if (found == nodeChains.end() || elementsPerChain < 2) return;
    const uint32_t c = found->second;
    RibbonChain& ch = chains[c];
    const Vector3 p = node->position + offset;
    // Stays valid through AddElement, which overwrites slots and never resizes the vector.
    RibbonElement* slots = &elements[ch.firstSlot];
    if (ch.resetPending) {
        // ResetChain placed its elements without the offset; moving the whole slice to p keeps a
        // streak from stretching out of that spot.
        for (uint32_t i = 0; i < elementsPerChain; ++i) slots[i].position = p;
        ch.resetPending = false;
    }
    const float seg = segmentLength;
    // Bounded: each round adds an element a segment nearer; a far jump fills the chain at most
    // a few times over.
    for (uint32_t round = 0; round < 4 * elementsPerChain + 4; ++round) {
        RibbonElement& h = slots[ch.head];
        const RibbonElement& n = slots[Next(static_cast<uint32_t>(ch.head))];
        Vector3 d = p - n.position;
        bool done;
        if (d.SquaredLength() >= segmentLengthSquared) {
            const float len = d.Length();
            // Pins the old head one segment from its neighbour, then puts a new head at p. With
            // seg = 1, the neighbour at x = 0 and p at 2.5, round one pins 1 and leaves 1.5; round
            // two pins 2 and leaves 0.5, so the chain reads 2.5, 2, 1, 0.
            h.position = n.position + d * (seg / len);
            RibbonElement& oldHead = h;
            AddElement(c, RibbonElement::Make(p, chainWidths[c], 0.0f, chainColours[c]));
            d = p - oldHead.position;
            done = d.SquaredLength() <= segmentLengthSquared;
        } else {
            // A shorter move takes a slot too: old and new head both end at p, and the next call
            // measures from the old one.
            AddElement(c, RibbonElement::Make(p, chainWidths[c], 0.0f, chainColours[c]));
            h.position = p;
            done = true;
        }
        // In a full chain the last segment shrinks as the newest grows: with seg = 1 and d 0.25
        // long, the tail is set 0.75 from its neighbour. Otherwise the end would jump when its
        // slot is reused.
        if ((static_cast<uint32_t>(ch.tail) + 1) % elementsPerChain == static_cast<uint32_t>(ch.head)) {
            RibbonElement& t = slots[ch.tail];
            const RibbonElement& r = slots[Prev(static_cast<uint32_t>(ch.tail))];
            const Vector3 tr = t.position - r.position;
            const float trLen = tr.Length();
            if (trLen > 1e-6f) t.position = r.position + tr * ((seg - d.Length()) / trLen);
        }
        if (done) break;
    }
    if (colourChanged[c]) {
        const RibbonElement colour = RibbonElement::Make(Vector3::ZERO, 0, 0, chainColours[c]);
        // Starts behind the head, which was just made from chainColours.
        uint32_t e = static_cast<uint32_t>(ch.head);
        do {
            e = Next(e);
            slots[e].r = colour.r;
            slots[e].g = colour.g;
            slots[e].b = colour.b;
            slots[e].a = colour.a;
        } while (e != static_cast<uint32_t>(ch.tail));
        colourChanged[c] = false;
    }
}

bool RibbonTrail::MakeBuffers() {
    if (!buffersDirty) return vb_ && ib_;
    vb_.reset();
    ib_.reset();
    RenderDevice* device = RenderDevice::Instance();
    gfx::IDevice* d = device ? device->GetDevice() : nullptr;
    const uint32_t slots = chainCount * elementsPerChain;
    if (!d || slots == 0) return false;
    // Each slot needs two vertices of 24 bytes and six 16-bit indices. After a failure
    // buffersDirty stays set, so the next fill tries again.
    if (gfx::Failed(d->CreateVertexBuffer(2 * slots * 24, gfx::Usage::WriteOnly, 0x142, gfx::Pool::Managed, vb_.put())) ||
        gfx::Failed(d->CreateIndexBuffer(6 * slots * 2, gfx::Usage::WriteOnly, gfx::Format::Index16, gfx::Pool::Managed,
                                         ib_.put()))) {
        vb_.reset();
        ib_.reset();
        return false;
    }
    buffersDirty = false;
    indicesDirty = true;
    return true;
}

void RibbonTrail::FillIndexBuffer() {
    if (!MakeBuffers() || !indicesDirty) return;
    void* data = nullptr;
    if (gfx::Failed(ib_->Lock(0, 0, &data, 0))) return;
    auto* out = static_cast<uint16_t*>(data);
    indexCount = 0;
    for (const RibbonChain& ch : chains) {
        if (ch.head == -1) continue;
        for (uint32_t e = static_cast<uint32_t>(ch.head); e != static_cast<uint32_t>(ch.tail); e = Next(e)) {
            const uint32_t n = Next(e);
            // Slot s owns vertices 2s and 2s + 1. With firstSlot 4, e = 1 and n = 2, a is 10 and b
            // is 12, giving triangles 10, 11, 12 and 11, 13, 12.
            const auto a = static_cast<uint16_t>(2 * (ch.firstSlot + e));
            const auto b = static_cast<uint16_t>(2 * (ch.firstSlot + n));
            const uint16_t six[6] = {a, static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(a + 1),
                                     static_cast<uint16_t>(b + 1), b};
            std::copy(six, six + 6, out + indexCount);
            indexCount += 6;
        }
    }
    ib_->Unlock();
    indicesDirty = false;
}

void RibbonTrail::FillVertexBuffer(const Vector3& eye, const Vector3& groupOrigin) {
    if (!MakeBuffers()) return;
    void* data = nullptr;
    if (gfx::Failed(vb_->Lock(0, 0, &data, 0))) return;
    auto* out = static_cast<BillboardVertex*>(data);
    const Vector3 o = worldSpace ? Vector3::ZERO : groupOrigin;
    for (RibbonChain& ch : chains) {
        const Vector3 e = ch.node ? eye - ch.node->position - o : eye;
        if (ch.head == -1 || ch.head == ch.tail) continue;
        const auto head = static_cast<uint32_t>(ch.head), tail = static_cast<uint32_t>(ch.tail);
        const bool full = (tail + 1) % elementsPerChain == head;
        // Until the chain is full its tail stays on the last slot, so D is elementsPerChain - 1.
        // With four slots, two elements get 0 and 1/3, while a full chain gets 0, 0.25, 0.5 and
        // 0.75.
        const float D = full ? static_cast<float>(elementsPerChain)
                             : static_cast<float>(tail + (tail + 1) % elementsPerChain);
        RibbonElement* slots = &elements[ch.firstSlot];
        uint32_t k = 0;
        for (uint32_t s = head;; s = Next(s), ++k) {
            RibbonElement& el = slots[s];
            el.texCoord = static_cast<float>(k) / D;
            Vector3 t;
            // The ends have one neighbour in the strip, so they use a single difference; inner
            // elements span both neighbours.
            if (s == head) t = slots[Next(s)].position - el.position;
            else if (s == tail) t = el.position - slots[Prev(s)].position;
            else t = slots[Next(s)].position - slots[Prev(s)].position;
            const Vector3 v = e - el.position + o;
            Vector3 side = t.CrossProduct(v);
            side.Normalise();
            side = side * (el.width * 0.5f);
            const uint32_t colour = PackParticleColour(ParticleColour{el.r, el.g, el.b, el.a});
            const Vector3 p0 = el.position - side + o, p1 = el.position + side + o;
            out[2 * (ch.firstSlot + s)] = BillboardVertex{p0.x, p0.y, p0.z, colour, el.texCoord, 0.0f};
            out[2 * (ch.firstSlot + s) + 1] = BillboardVertex{p1.x, p1.y, p1.z, colour, el.texCoord, 1.0f};
            // Tested after the write, so that the tail gets its vertices too.
            if (s == tail) break;
        }
    }
    vb_->Unlock();
}

// The trail keeps ownership of both buffers. vertexCount covers all slots, filled or not.
RibbonTrail::Buffers RibbonTrail::GetBuffers() const {
    Buffers b;
    b.vertices = vb_.get();
    b.indices = ib_.get();
    b.indexCount = indexCount;
    b.vertexCount = 2 * chainCount * elementsPerChain;
    return b;
}

}  // namespace quillon
