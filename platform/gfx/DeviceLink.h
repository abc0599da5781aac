// What the objects made by a device share with it: the way back to the device (cleared when
// the device goes) and the count of live default-pool objects (a reset needs it to be zero).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/gfx/Device.h"

namespace platform::gfx {

struct DeviceLink {
    std::mutex mutex;
    IDevice* device = nullptr;  // guarded by mutex
    std::atomic<int32_t> defaultPoolObjects{0};

    Result GetDevice(IDevice** out) {
        if (!out) return kErrInvalidCall;
        std::lock_guard<std::mutex> lock(mutex);
        *out = device;
        if (!device) return kErrInvalidCall;
        device->AddRef();
        return kOk;
    }
};
using DeviceLinkPtr = std::shared_ptr<DeviceLink>;

// Reference count shared by the implementation classes.
class RefCount {
public:
    uint32_t Add() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Sub() { return refs_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<uint32_t> refs_{1};
};

// Keeps a default-pool object counted for its lifetime.
class DefaultPoolTicket {
public:
    DefaultPoolTicket(DeviceLinkPtr link, bool counted) : link_(std::move(link)), counted_(counted) {
        if (counted_) link_->defaultPoolObjects.fetch_add(1);
    }
    ~DefaultPoolTicket() {
        if (counted_) link_->defaultPoolObjects.fetch_sub(1);
    }
    DefaultPoolTicket(const DefaultPoolTicket&) = delete;
    DefaultPoolTicket& operator=(const DefaultPoolTicket&) = delete;
    const DeviceLinkPtr& link() const { return link_; }

private:
    DeviceLinkPtr link_;
    bool counted_;
};

}  // namespace platform::gfx
