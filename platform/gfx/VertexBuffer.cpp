/*
 * Implements a reference-counted buffer object over BufferStorage: Lock passes each request on
 * together with the usage fixed at creation, and GetDesc reports the creation values and the
 * storage's length.
 */
#include "platform/gfx/VertexBuffer.h"

namespace platform::gfx {

VertexBuffer::VertexBuffer(DeviceLinkPtr link, uint32_t length, uint32_t usage, uint32_t fvf, Pool pool)
    : ticket_(std::move(link), pool == Pool::Default), storage_(length), usage_(usage), fvf_(fvf), pool_(pool) {}

uint32_t VertexBuffer::Release() {
    uint32_t n = refs_.Sub();
    // The object is gone after this, so only the local `n` may be read.
    if (n == 0) delete this;
    return n;
}

Result VertexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    return storage_.Lock(offset, size, data, flags, usage_);
}

Result VertexBuffer::GetDesc(VertexBufferDesc* desc) {
    if (!desc) return kErrInvalidCall;
    desc->format = Format::VertexData;
    desc->type = ResourceType::VertexBuffer;
    desc->usage = usage_;
    desc->pool = pool_;
    desc->size = storage_.length();
    desc->fvf = fvf_;
    return kOk;
}

}  // namespace platform::gfx
