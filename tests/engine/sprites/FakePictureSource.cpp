/*
 * Plays the picture source for sprites without loading anything. Request only hands out a ticket
 * and logs the call; the test then builds a frame with MakeFrame, wraps it with MakeEntry and
 * delivers it through Answer under that ticket. Release merely logs, so tests can count what a
 * sprite gives back.
 */
#include "tests/engine/sprites/FakePictureSource.h"

#include <algorithm>

namespace quillon::test {

bool FakePictureSource::Request(NotificationHandler*, const std::string& group, const ResourceKey& key,
                                uint64_t& ticket) {
    // An unknown group is refused before a ticket is used up, and it leaves no trace in the log.
    if (std::find(knownGroups.begin(), knownGroups.end(), group) == knownGroups.end()) return false;
    ticket = nextTicket++;
    requests.push_back({group, key, ticket});
    return true;
}

void FakePictureSource::Release(const std::string& group, const ResourceKey& key, uint64_t ticket) {
    releases.push_back({group, key, ticket});
}

const FrameRecord* FakePictureSource::FindPicture(ResourceKey& key) {
    auto it = pictures.find(key.id);
    return it == pictures.end() ? nullptr : it->second;
}

FrameRecord FakePictureSource::MakeFrame(int count, int16_t x, int16_t y, int16_t w, int16_t h, int16_t durationMs,
                                         int16_t layer) {
    FrameRecord f;
    f.pieceCount = count;
    f.headerValue = durationMs;
    for (int i = 0; i < count; ++i) {
        PiecePlacement p;
        // Pieces step 10 to the right: x 4 gives 4, 14, 24.
        p.x = static_cast<int16_t>(x + 10 * i);
        p.y = y;
        p.width = w;
        p.height = h;
        p.layer = layer;
        f.pieces.push_back(p);
    }
    return f;
}

GroupEntry* FakePictureSource::MakeEntry(const ResourceKey& key, FrameRecord* frame) {
    auto e = std::make_unique<GroupEntry>();
    e->key = key;
    e->state = GroupEntry::COMPLETE;
    e->frame = frame;
    e->pieceCount = frame ? static_cast<int32_t>(frame->pieces.size()) : 0;
    e->pieces.resize(e->pieceCount);
    for (PieceLoad& p : e->pieces) {
        p.uScale = 0.5f;
        p.vScale = 0.25f;
    }
    // The source owns the entry, so the returned pointer stays valid until the source is
    // destroyed, even after a release.
    entries_.push_back(std::move(e));
    return entries_.back().get();
}

NotificationMessage FakePictureSource::Answer(GroupEntry* entry, uint64_t ticket, int32_t state) {
    NotificationMessage m;
    m.state = state;
    m.ticket = ticket;
    m.resource = entry;
    return m;
}

}  // namespace quillon::test
