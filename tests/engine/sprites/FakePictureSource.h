// A resource group stand-in for sprite tests: records requests and releases, hands out
// tickets 100, 101, ... and builds delivered entries from frame records.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/resources/NotificationQueue.h"
#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/ResourceGroup.h"
#include "engine/core/scene/SpritePictureSource.h"

namespace quillon::test {

class FakePictureSource : public SpritePictureSource {
public:
    struct Call {
        std::string group;
        ResourceKey key;
        uint64_t ticket = 0;
    };

    FakePictureSource() { SpritePictureSource::Install(this); }
    ~FakePictureSource() override { SpritePictureSource::Install(nullptr); }

    bool Request(NotificationHandler*, const std::string& group, const ResourceKey& key, uint64_t& ticket) override;
    void Release(const std::string& group, const ResourceKey& key, uint64_t ticket) override;
    const FrameRecord* FindPicture(ResourceKey& key) override;

    // A frame of `count` pieces of w x h at (x + 10 i, y), header duration `durationMs`.
    static FrameRecord MakeFrame(int count, int16_t x, int16_t y, int16_t w, int16_t h, int16_t durationMs,
                                 int16_t layer = 0);
    // A loaded entry for `key` over `frame`, texture scales (0.5, 0.25).
    GroupEntry* MakeEntry(const ResourceKey& key, FrameRecord* frame);
    // The answer a group posts for `entry` (null: no resource).
    static NotificationMessage Answer(GroupEntry* entry, uint64_t ticket, int32_t state = GroupEntry::COMPLETE);

    std::vector<std::string> knownGroups{"Default"};
    std::map<uint64_t, const FrameRecord*> pictures;  // by key id
    std::vector<Call> requests;
    std::vector<Call> releases;
    uint64_t nextTicket = 100;

private:
    std::vector<std::unique_ptr<GroupEntry>> entries_;
};

}  // namespace quillon::test
