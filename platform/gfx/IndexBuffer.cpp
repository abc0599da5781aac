/*
 * Implements the index buffer's lifetime, locking and description. The last Release deletes the
 * object, so it must be created with new and not touched after 0 is returned.
 */
#include "platform/gfx/IndexBuffer.h"

namespace platform::gfx {

IndexBuffer::IndexBuffer(DeviceLinkPtr link, uint32_t length, uint32_t usage, Format format, Pool pool)
    : ticket_(std::move(link), pool == Pool::Default), storage_(length), usage_(usage), format_(format), pool_(pool) {}

uint32_t IndexBuffer::Release() {
    // The count is kept in a local because refs_ dies with the object.
    uint32_t n = refs_.Sub();
    if (n == 0) delete this;
    return n;
}

Result IndexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    return storage_.Lock(offset, size, data, flags, usage_);
}

Result IndexBuffer::GetDesc(IndexBufferDesc* desc) {
    if (!desc) return kErrInvalidCall;
    desc->format = format_;
    desc->type = ResourceType::IndexBuffer;
    desc->usage = usage_;
    desc->pool = pool_;
    desc->size = storage_.length();
    return kOk;
}

}  // namespace platform::gfx
