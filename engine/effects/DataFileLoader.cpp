/*
 * Reads definition files into lookup tables and builds particle systems from templates on a worker
 * thread. AddDefinitionFile fills the tables; StartThread copies effect configs and records into
 * memory and then starts the loop. Callers post numbered load or release requests, Step turns them
 * into jobs and works on at most one per pass, and CollectResults hands finished systems to the
 * manager. mutex_ guards the request and done lists and cacheMutex_ the template cache. The
 * definition tables have no lock, so files must be added before the thread starts.
 */
#include "engine/effects/DataFileLoader.h"

#include "platform/gfx/BitmapLoader.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/core/resources/ByteReader.h"
#include "engine/core/resources/ResourceKey.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleSystemManager.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/system/Clock.h"

namespace quillon {

namespace {
DataFileLoader* g_loader = nullptr;
constexpr size_t kHeader = 104;
}  // namespace

DataFileLoader::DataFileLoader(platform::gfx::IDevice* device, std::function<uint32_t()> clock)
    : device_(device), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return platform::sys::timeGetTime(); };
    g_loader = this;
    SetCurrent(this);
}

DataFileLoader::~DataFileLoader() {
    // The thread must be joined first, because the job lists below are then walked without a lock.
    StopThread();
    // Releases still queued: their jobs' systems are the loader's to destroy.
    for (const LoaderRequest& r : requests_) {
        if (r.kind != 2) continue;
        auto it = jobsByNumber_.find(r.number);
        if (it != jobsByNumber_.end()) it->second->request.kind = 2;
    }
    requests_.clear();
    // A system already handed to the manager is left alone unless its release was requested; one
    // that was never collected has no other owner and is destroyed here.
    for (auto& [n, job] : jobsByNumber_)
        if (job->request.kind == 2 || !job->collected) DestroyJobSystem(job.get());
    for (auto& job : releasedJobs_) DestroyJobSystem(job.get());
    jobsByNumber_.clear();
    releasedJobs_.clear();
    jobList_.clear();
    doneList_.clear();
    {
        std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
        cache_.clear();
    }
    // A newer loader may have taken over the global pointer, so it is cleared only while it still
    // points here.
    if (g_loader == this) g_loader = nullptr;
    if (Current() == this) SetCurrent(nullptr);
}

DataFileLoader* DataFileLoader::Instance() { return g_loader; }

// Mode 7 reads the file as a sound list whatever its extension, while mode 6 chooses the reader by
// file type. The lower-case copy serves only that choice; the file is opened by the path as given.
void DataFileLoader::AddDefinitionFile(int mode, const std::string& path) {
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int32_t type = SourceFileManager::FileTypeOf(lower);
    if (mode == 7) {
        ReadSdc(path);
        return;
    }
    if (mode != 6) return;
    switch (type) {
        case FILE_CFG: ReadCfg(path); break;
        case FILE_PTE: ReadPte(path); break;
        case FILE_MMC: ReadMmc(path); break;
        case FILE_PTB: ReadPtb(path); break;
        default: break;
    }
}

// The directory of `count` 12-byte entries after the header; false when the file cannot hold it.
bool DataFileLoader::ReadDirectory(PackFile& file, uint32_t count, std::vector<uint8_t>& dir) {
    // The product is taken in 64 bits, since a count of 0x20000000 times 12 would wrap in 32 and
    // pass the test. The subtraction cannot go below zero because OpenDefinition has already read
    // a full header.
    if (static_cast<uint64_t>(count) * 12 > file.Size() - kHeader) return false;
    return file.ReadAt(kHeader, count * 12, dir);
}

// Returns null when the file cannot be opened, is shorter than the header, or has another version
// or kind; priority and count are then left unset. Both kinds are accepted alike, and a reader
// with a single kind passes it twice.
std::unique_ptr<PackFile> DataFileLoader::OpenDefinition(const std::string& path, int16_t version, int16_t kindA,
                                                         int16_t kindB, uint32_t& priority, uint32_t& count) {
    auto file = std::make_unique<PackFile>();
    uint8_t head[kHeader];
    if (!file->Open(path) || !file->ReadAt(0, head, kHeader)) return nullptr;
    ByteReader h(head, kHeader);
    int16_t kind = h.I16(0);
    if (h.I16(2) != version || (kind != kindA && kind != kindB)) return nullptr;
    priority = h.U32(8);
    count = h.U32(12);
    return file;
}

void DataFileLoader::ReadCfg(const std::string& path) {
    uint32_t priority, count;
    auto file = OpenDefinition(path, 2, 4, 49, priority, count);
    if (!file) return;
    uint64_t pos = kHeader;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t head[16];
        if (!file->ReadAt(pos, head, 16)) break;
        ByteReader h(head, 16);
        uint32_t id = h.U32(0), n = h.U32(4);
        // Records vary in length, so one that does not fit ends the whole read: the start of the
        // next is unknown. Records taken before it stay.
        if (static_cast<uint64_t>(n) * 12 > file->Size() - pos - 16) break;
        std::vector<uint8_t> body;
        if (!file->ReadAt(pos + 16, n * 12, body)) break;
        // Moved on before the priority test, so that a record skipped there does not hold up the
        // walk.
        pos += 16 + uint64_t(n) * 12;
        auto it = effectIndexes_.find(id);
        // Only a strictly higher priority replaces an entry. After priority 3 a file with 5 wins,
        // but a second file with 5 changes nothing.
        if (it != effectIndexes_.end() && !(it->second.priority < priority)) continue;
        EffectIndex e;
        e.file = file.get();
        e.priority = priority;
        e.values[0] = h.U32(8);
        e.values[1] = h.U32(12);
        ByteReader b(body.data(), body.size());
        for (uint32_t k = 0; k < n * 3; ++k) e.entries.push_back(b.U32(k * 4));
        effectIndexes_[id] = std::move(e);
    }
    // The index entries hold plain pointers to this file, so it has to be kept alive until Preload
    // has read them.
    cfgFiles_.push_back(std::move(file));
}

void DataFileLoader::ReadSdc(const std::string& path) {
    uint32_t priority, count;
    auto file = OpenDefinition(path, 1, 5, 48, priority, count);
    if (!file) return;
    std::vector<uint8_t> dir;
    if (!ReadDirectory(*file, count, dir)) return;
    ByteReader d(dir.data(), dir.size());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = d.U32(i * 12), off = d.U32(i * 12 + 4);
        auto pr = soundListPriority_.find(id);
        if (pr != soundListPriority_.end() && pr->second >= priority) continue;
        if (off == 0) continue;
        // Offsets count from 1, so 1 means the first byte of the file; 0 was skipped above as no
        // list.
        uint64_t pos = off - 1;
        uint8_t groups;
        if (!file->ReadAt(pos++, &groups, 1) || groups == 0) continue;
        SoundList list;
        bool ok = true;
        for (int g = 0; g < groups && ok; ++g) {
            uint8_t gh[4];
            if (!file->ReadAt(pos, gh, 4)) {
                ok = false;
                break;
            }
            pos += 4;
            SoundListGroup group;
            group.key = gh[0];
            group.key2 = gh[0];
            group.byte2 = gh[1];
            group.byte3 = gh[2];
            group.count = gh[3];
            group.entries.resize(group.count);
            for (auto& e : group.entries) {
                if (!file->ReadAt(pos, e.bytes, 6)) {
                    ok = false;
                    break;
                }
                pos += 6;
            }
            // An empty group is dropped, though its four header bytes have been passed. A list
            // whose groups are all empty is still stored.
            if (ok && group.count > 0) list.groups.push_back(std::move(group));
        }
        if (!ok) continue;  // a short list fails that list
        // List and priority are stored only after the whole list was read, so a broken list in a
        // file of higher priority does not displace a good one.
        soundLists_[id] = std::move(list);
        soundListPriority_[id] = priority;
    }
}

void DataFileLoader::ReadMmc(const std::string& path) {
    uint32_t priority, count;
    auto file = OpenDefinition(path, 2, 6, 6, priority, count);
    if (!file) return;
    std::vector<uint8_t> dir;
    if (!ReadDirectory(*file, count, dir)) return;
    ByteReader d(dir.data(), dir.size());
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t kind = d.U16(i * 12);
        uint8_t format = d.U8(i * 12 + 2);
        uint32_t off = d.U32(i * 12 + 4), rows = d.U32(i * 12 + 8);
        if (off == 0) continue;
        uint64_t pos = off - 1;
        if (format != 1) {
            if (pos > file->Size() || static_cast<uint64_t>(rows) * 12 > file->Size() - pos) continue;
            std::vector<uint8_t> body;
            if (!file->ReadAt(pos, rows * 12, body)) continue;
            ByteReader r(body.data(), body.size());
            for (uint32_t j = 0; j < rows; ++j) {
                uint32_t v = r.U32(j * 12), s = r.U32(j * 12 + 4), t = r.U32(j * 12 + 8);
                // A row v, s, t maps s to t under v. With kind 1 and the row 7, 10, 20,
                // MapPartId(1, 10, 7) gives 20, and FindLookRedirect turns the table id of 10 into
                // that of 20. emplace keeps the first row for a key, so priority plays no part
                // here.
                uint64_t key = ResourceKey::MakeTableId(kind, s, v);
                redirects_.emplace(key, std::make_pair(ResourceKey::MakeTableId(kind, t, v), t));
            }
            continue;
        }
        for (uint32_t j = 0; j < rows; ++j) {
            uint8_t rh[16];
            // A short row ends this table only, and the rows before it stay; the next directory
            // entry has its own offset and is still read.
            if (!file->ReadAt(pos, rh, 16)) break;
            ByteReader h(rh, 16);
            uint32_t r0 = h.U32(0), r1 = h.U32(4), k = h.U32(12);
            pos += 16;
            if (static_cast<uint64_t>(k) * 4 > file->Size() - pos) break;
            std::vector<uint8_t> items;
            if (!file->ReadAt(pos, k * 4, items)) break;
            pos += uint64_t(k) * 4;
            // Packs the key from the top as kind, 16 bits of r0, 32 bits of r1 and a free low byte
            // for the item. Kind 2, r0 3, r1 5 and item 7 give 0x0200030000000507. GetPartValue
            // must build its key in the same way.
            uint64_t rowKey = ((uint64_t(kind) * 65536 + (r0 & 0xFFFF)) * 4294967296ull + r1) * 256;
            ByteReader it(items.data(), items.size());
            for (uint32_t q = 0; q < k; ++q)
                partTable_.emplace(rowKey + (it.U16(q * 4 + 2) & 0xFF), it.I16(q * 4));
            // Gives item 0 of a filled row the value 0 instead of the 128 for a missing entry. It
            // runs after the items, so a value listed for item 0 stands.
            if (k >= 1 && r1 != 0) partTable_.emplace(rowKey, 0);
        }
    }
}

void DataFileLoader::ReadIndex12(const std::string& path, int16_t kindA, int16_t kindB,
                                 std::map<uint32_t, IndexEntry>& into, std::list<std::unique_ptr<PackFile>>& files) {
    uint32_t priority, count;
    auto file = OpenDefinition(path, 1, kindA, kindB, priority, count);
    if (!file) return;
    std::vector<uint8_t> dir;
    if (!ReadDirectory(*file, count, dir)) return;
    ByteReader d(dir.data(), dir.size());
    for (uint32_t i = 0; i < count; ++i) {
        // Nothing is read from the entry's offset yet; templates are fetched on demand by
        // LoadCachedObject and records by Preload.
        IndexEntry e{file.get(), priority, d.U32(i * 12 + 4), d.U32(i * 12 + 8)};
        uint32_t id = d.U32(i * 12);
        auto it = into.find(id);
        if (it == into.end())
            into.emplace(id, e);
        else if (it->second.priority < priority)
            it->second = e;
    }
    files.push_back(std::move(file));
}

void DataFileLoader::ReadPte(const std::string& path) { ReadIndex12(path, 19, 50, templateIndex_, pteFiles_); }
void DataFileLoader::ReadPtb(const std::string& path) { ReadIndex12(path, 21, 51, recordIndex_, ptbFiles_); }

bool DataFileLoader::FindEffectConfig(uint32_t effectId, const uint8_t** data, uint32_t* length,
                                      uint32_t pair[2]) const {
    // The layer sits in the low byte below the effect id, as Preload stores it. When the current
    // map layer has no config, layer 100 is tried as the common fallback.
    uint64_t base = static_cast<uint64_t>(effectId) << 8;
    auto it = effectConfigs_.find(base | static_cast<uint64_t>(static_cast<int64_t>(mapLayer_)));
    if (it == effectConfigs_.end()) it = effectConfigs_.find(base | 100);
    if (it == effectConfigs_.end()) return false;
    // The pointer leads into the table's own bytes, so it holds only while that entry is neither
    // replaced nor removed.
    if (data) *data = it->second.data();
    if (length) *length = static_cast<uint32_t>(it->second.size());
    if (pair) {
        auto ix = effectIndexes_.find(effectId);
        if (ix != effectIndexes_.end()) {
            pair[0] = ix->second.values[0];
            pair[1] = ix->second.values[1];
        }
    }
    return true;
}

bool DataFileLoader::FindRecordData(uint32_t id, const uint8_t** data, uint32_t* length) const {
    auto it = records_.find(id);
    if (it == records_.end()) return false;
    if (data) *data = it->second.data();
    if (length) *length = static_cast<uint32_t>(it->second.size());
    return true;
}

const SoundList* DataFileLoader::FindSoundList(uint32_t id) const {
    auto it = soundLists_.find(id);
    return it == soundLists_.end() ? nullptr : &it->second;
}

uint64_t DataFileLoader::FindLookRedirect(uint64_t id) const {
    auto it = redirects_.find(id);
    return it == redirects_.end() ? 0 : it->second.first;
}

uint32_t DataFileLoader::MapPartId(int32_t kind, uint32_t id, uint32_t selector) const {
    auto it = redirects_.find(ResourceKey::MakeTableId(kind, id, selector));
    // Without a redirect the id comes back unchanged, whereas FindLookRedirect answers 0.
    return it == redirects_.end() ? id : it->second.second;
}

int32_t DataFileLoader::GetPartValue(int32_t a, uint32_t b, uint32_t c, int32_t d) const {
    if (partTable_.empty()) return 128;
    uint64_t key = ((static_cast<uint64_t>(static_cast<int64_t>(a)) * 65536 + b) * 4294967296ull + c) * 256 +
                   static_cast<uint64_t>(static_cast<int64_t>(d));
    auto it = partTable_.find(key);
    return it == partTable_.end() ? 128 : it->second;
}

uint32_t DataFileLoader::PostLoadRequest(uint32_t templateId, uint32_t value1, uint32_t value2) {
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    // Numbers run from 1 to 2147483647 and then start at 1 again, so 0 is never given out.
    requestCounter_ = requestCounter_ >= 2147483647u ? 1 : requestCounter_ + 1;
    requests_.push_back({requestCounter_, 1, templateId, value1, value2});
    Wake();
    return requestCounter_;
}

void DataFileLoader::PostReleaseRequest(uint32_t number) {
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    LoaderRequest r;
    r.number = number;
    r.kind = 2;
    // Queued behind earlier requests, so a release posted after its load is also taken after it.
    requests_.push_back(r);
    Wake();
}

bool DataFileLoader::IsCached(uint32_t id) const {
    std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
    return cache_.count(id) != 0;
}

int32_t DataFileLoader::UseCount(uint32_t id) const {
    std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
    auto it = cache_.find(id);
    return it == cache_.end() ? -1 : it->second.useCount;
}

// Loads on first use and keeps the result, without changing the use count; TakeUpCachedObject does
// that. The lock is held during the file read, so other cache calls wait for it.
ParticleTemplate* DataFileLoader::LoadCachedObject(uint32_t id) {
    std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
    auto it = cache_.find(id);
    if (it != cache_.end()) return it->second.tmpl.get();
    auto ix = templateIndex_.find(id);
    if (ix == templateIndex_.end() || ix->second.length == 0) return nullptr;
    // The entry is made before the load. If that fails it stays with a null template, and later
    // calls return null without reading the file again.
    CachedTemplate& c = cache_[id];
    c.tmpl.reset(LoadTemplate(ix->second.file, id, ix->second.offset, ix->second.length));
    return c.tmpl.get();
}

void DataFileLoader::ReleaseCachedObject(uint32_t id) {
    std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
    auto it = cache_.find(id);
    if (it == cache_.end() || !it->second.tmpl || it->second.useCount <= 0) return;
    if (--it->second.useCount == 0) {
        it->second.expiry = Now() + kExpiryMs;
        // An expiry of 0 means none is running, so a sum that wraps to exactly 0 is moved to 1.
        if (it->second.expiry == 0) it->second.expiry = 1;
        ++expiryCounter_;
    }
}

void DataFileLoader::TakeUpCachedObject(uint32_t id) {
    std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
    auto it = cache_.find(id);
    if (it == cache_.end() || !it->second.tmpl) return;
    // Only the step from 0 to 1 user cancels a running expiry; a template that was never released
    // has none to cancel.
    if (++it->second.useCount == 1 && it->second.expiry != 0) {
        it->second.expiry = 0;
        --expiryCounter_;
    }
}

void DataFileLoader::PurgeCache() {
    std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
    if (expiryCounter_ <= 0 || cache_.empty()) return;
    uint32_t now = Now();
    for (auto it = cache_.begin(); it != cache_.end();) {
        CachedTemplate& c = it->second;
        // The signed difference survives the wrap of the clock: with expiry 0xFFFFFFF0 and now 5
        // it is 21, so the template goes. A template that was never taken up has expiry 0 and
        // stays.
        if (c.tmpl && c.useCount == 0 && c.expiry != 0 && static_cast<int32_t>(now - c.expiry) >= 0)
            it = cache_.erase(it);
        else
            ++it;
    }
}

// Parses one record: a 16-byte header, 12 bytes per image, then for kind 242 the group table and
// an optional mesh section. Images and extra data are taken out while the full record is in
// memory, and only then is it cut down to the bytes kept. The caller owns the result.
ParticleTemplate* DataFileLoader::LoadTemplate(PackFile* file, uint32_t id, uint32_t offset, uint32_t length) {
    if (!file || offset == 0) return nullptr;
    std::vector<uint8_t> rec;
    if (!file->ReadAt(offset - 1, length, rec)) return nullptr;
    ByteReader r(rec.data(), rec.size());
    if (!r.Has(0, 16)) return nullptr;
    int32_t kind = r.I32(0);
    if (kind != 241 && kind != 242) return nullptr;
    auto t = std::make_unique<ParticleTemplate>();
    t->templateId = id;
    t->recordKind = kind;
    uint32_t sectionOff = kind == 242 ? r.U32(10) : 0;
    uint16_t imageCount = r.U16(6), groupCount = r.U16(8);
    if (!r.Has(16, size_t(imageCount) * 12)) return nullptr;

    uint32_t firstImageOffset = 0;
    for (uint16_t i = 0; i < imageCount; ++i) {
        size_t e = 16 + size_t(i) * 12;
        ParticleTemplateImage img;
        img.id = r.U16(e);
        img.type = r.I16(e + 2);
        uint32_t off = r.U32(e + 4);
        img.length = r.U32(e + 8);
        if (i == 0) firstImageOffset = off;
        // Image offsets count from 1 within the record. One that is 0 or runs past the end gives
        // no bytes, which fails a texture but leaves another image type without a bitmap.
        bool inRecord = off != 0 && r.Has(off - 1, img.length);
        const uint8_t* bytes = inRecord ? rec.data() + off - 1 : nullptr;
        if (img.type <= 1) {
            platform::gfx::ITexture* tex = nullptr;
            if (!bytes || !device_ ||
                platform::gfx::CreateTextureFromFileInMemoryEx(
                    device_, bytes, img.length, platform::gfx::kDefaultValue, platform::gfx::kDefaultValue, 1, 0,
                    platform::gfx::Format::Unknown, platform::gfx::Pool::Managed, platform::gfx::ImageFilter::Linear,
                    platform::gfx::ImageFilter::None, 0, nullptr, &tex) != platform::gfx::kOk ||
                !tex)
                return nullptr;  // a texture that cannot be made fails the template
            img.texture = tex;
        } else if (bytes && img.length > 0) {
            FIMEMORY* mem = FreeImage_OpenMemory(const_cast<uint8_t*>(bytes), img.length);
            if (mem) {
                FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(mem, 0);
                img.bitmap = platform::gfx::LoadBitmapFromMemory(fif, mem);
                FreeImage_CloseMemory(mem);
            }
        }
        // A repeated image id replaces the earlier image, whose texture and bitmap are freed here
        // because the assignment would only overwrite the pointers.
        auto old = t->images.find(img.id);
        if (old != t->images.end()) {
            if (old->second.texture) old->second.texture->Release();
            if (old->second.bitmap) FreeImage_Unload(old->second.bitmap);
        }
        t->images[img.id] = img;
    }

    if (kind == 242 && sectionOff != 0) {
        size_t s = sectionOff - 1;
        if (!r.Has(s, 16)) return nullptr;
        t->sectionKind = r.U16(s + 4);
        uint32_t extraOff = r.U32(s + 6), extraLen = r.U32(s + 10);
        uint16_t items = r.U16(s + 14);
        if (t->sectionKind < 1 || t->sectionKind > 3) return nullptr;
        if (!r.Has(s + 16, size_t(items) * 10)) return nullptr;
        for (uint16_t i = 0; i < items; ++i) {
            size_t e = s + 16 + size_t(i) * 10;
            uint16_t meshId = r.U16(e);
            uint32_t itemOff = r.U32(e + 2), itemLen = r.U32(e + 6);
            // Both offsets count from 1, so one is taken off to leave a file offset that also
            // counts from 1. A record at 1001 with an item at 21 gives 1021. An offset of 0 stays
            // 0.
            uint32_t absolute = itemOff ? offset + itemOff - 1 : 0;
            ParticleMesh* mesh = t->sectionKind == 3 ? ParticleMesh::ReadReference(itemLen, absolute, file)
                                                     : ParticleMesh::ReadFromFile(file, absolute, itemLen);
            // Only the low byte of the mesh id is the key, so 0x0103 and 0x0003 share slot 3 and
            // the later mesh replaces the earlier.
            if (mesh) t->meshes[static_cast<uint8_t>(meshId & 0xFF)].reset(mesh);
        }
        if (extraOff != 0 && extraLen != 0) {
            if (!r.Has(extraOff - 1, extraLen)) return nullptr;
            t->extraData.assign(rec.begin() + extraOff - 1, rec.begin() + extraOff - 1 + extraLen);
        }
    }

    uint64_t keep;
    if (kind == 241) {
        // Kind 241 keeps what lies before the first image's data: an offset of 501 keeps 500
        // bytes. Without images the whole record stays.
        keep = (imageCount == 0 || firstImageOffset == 0) ? length : firstImageOffset - 1;
    } else {
        size_t g = 16 + size_t(imageCount) * 12;
        if (!r.Has(g, size_t(groupCount) * 12 + 8)) return nullptr;
        uint64_t sum = 0;
        for (uint16_t i = 0; i < groupCount; ++i) sum += r.U32(g + size_t(i) * 12 + 8);
        uint32_t tail = r.U32(g + size_t(groupCount) * 12 + 4);
        // The 2 in the bracket stands for the 16-byte header and the 8 bytes after the group
        // table. Two images and three groups make 7 * 12 = 84 bytes of tables, to which the group
        // lengths and the tail are added.
        keep = sum + (uint64_t(imageCount) + groupCount + 2) * 12 + tail;
    }
    if (keep > rec.size()) return nullptr;  // the kept bytes must lie in the record
    rec.resize(static_cast<size_t>(keep));
    t->record = std::move(rec);
    return t.release();
}

// Reads the configs and records into memory so that later lookups need no file. An entry that
// cannot be read is left out and the rest go on.
void DataFileLoader::Preload() {
    for (const auto& [id, e] : effectIndexes_) {
        for (size_t k = 0; k + 2 < e.entries.size(); k += 3) {
            uint32_t layer = e.entries[k], off = e.entries[k + 1], len = e.entries[k + 2];
            if (len == 0 || off == 0) continue;
            std::vector<uint8_t> bytes;
            if (!e.file->ReadAt(off - 1, len, bytes)) continue;
            effectConfigs_[(static_cast<uint64_t>(id) << 8) | layer] = std::move(bytes);
        }
    }
    // Cleared before the files, since its entries point into them. The template index and its
    // files stay, because templates are read later.
    effectIndexes_.clear();
    cfgFiles_.clear();
    for (const auto& [id, e] : recordIndex_) {
        if (e.length == 0 || e.offset == 0) continue;
        std::vector<uint8_t> bytes;
        if (e.file->ReadAt(e.offset - 1, e.length, bytes)) records_[id] = std::move(bytes);
    }
    recordIndex_.clear();
    ptbFiles_.clear();
}

void DataFileLoader::StartThread() {
    if (thread_.joinable()) return;
    // Done before the thread exists, because it fills and clears tables that have no lock.
    Preload();
    lastPurge_ = Now();
    stop_ = false;
    ended_ = false;
    thread_ = std::thread([this] { ThreadLoop(); });
}

void DataFileLoader::StopThread() {
    if (!thread_.joinable()) return;
    // Set before the wake, so that a waiting thread finds it when it tests its condition. A Step
    // under way finishes its current job first, and join waits for that.
    stop_ = true;
    Wake();
    thread_.join();
}

void DataFileLoader::Wake() {
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        // The flag outlives the signal: a request posted after the thread found its queue empty
        // but before it waits still ends the wait at once.
        wakePending_ = true;
    }
    wakeSignal_.notify_one();
}

void DataFileLoader::ThreadLoop() {
    // With work in hand the thread passes every millisecond; with nothing queued it waits for a
    // request instead of spinning an idle program's processor, at most a second, so that the
    // cache purge (every 10 s) keeps its pace and an idle program is not woken needlessly.
    constexpr auto kIdleWait = std::chrono::milliseconds(1000);
    while (!stop_) {
        Step(true);
        bool busy = !jobList_.empty();
        if (!busy) {
            std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
            // Step may leave requests behind when it could not get the lock in time, so the queue
            // is looked at again.
            busy = !requests_.empty();
        }
        {
            std::unique_lock<std::mutex> lock(wakeMutex_);
            if (!busy) wakeSignal_.wait_for(lock, kIdleWait, [this] { return wakePending_ || stop_; });
            wakePending_ = false;
        }
        if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ended_ = true;
}

void DataFileLoader::DestroyJobSystem(LoaderJob* job) {
    if (!job || !job->system) return;
    // Destroy comes before delete, and the pointer is cleared so that a second call for the same
    // job does nothing.
    ParticleSystem::Destroy(job->system);
    delete job->system;
    job->system = nullptr;
}

namespace {
// try_lock_for as repeated try_lock until the deadline: the same wait, and a lock that thread
// checkers see (the timed lock of the C library is invisible to ThreadSanitizer).
bool TryLockFor(std::recursive_timed_mutex& m, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Tried at least once, even with no wait. On true the caller holds the lock and has to
        // unlock it.
        if (m.try_lock()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
}
}  // namespace

void DataFileLoader::Step(bool pace) {
    // 1. Take the queued requests.
    for (;;) {
        // If the lock is not free within about a millisecond the pass goes on to its jobs, and the
        // requests wait for the next one. Each request is taken under a lock of its own, so
        // posters can get in between.
        if (!TryLockFor(mutex_, std::chrono::milliseconds(1))) break;
        if (requests_.empty()) {
            mutex_.unlock();
            break;
        }
        LoaderRequest r = requests_.front();
        requests_.pop_front();
        mutex_.unlock();
        if (r.kind == 1) {
            auto job = std::make_unique<LoaderJob>();
            job->request = r;
            jobList_.push_back(job.get());
            jobsByNumber_[r.number] = std::move(job);
        } else if (r.kind == 2) {
            auto it = jobsByNumber_.find(r.number);
            if (it != jobsByNumber_.end()) {
                std::unique_ptr<LoaderJob> job = std::move(it->second);
                jobsByNumber_.erase(it);
                {
                    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
                    // Taken off the done list under the lock, so CollectResults cannot hand out a
                    // system that is about to be destroyed.
                    doneList_.remove(job.get());
                }
                job->request.kind = 2;
                // A load not yet worked on keeps its place in the list; its kind is now 2, so it
                // is dropped there instead of being built. A finished job has left the list and is
                // queued again.
                if (std::find(jobList_.begin(), jobList_.end(), job.get()) == jobList_.end())
                    jobList_.push_back(job.get());
                // jobList_ holds plain pointers, so the job needs an owner until its release has
                // been worked off.
                releasedJobs_.push_back(std::move(job));
            }
        }
        if (pace) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Requests left in the queue at a stop are dealt with by the destructor.
        if (stop_) return;
    }

    // 2. Work on one job.
    if (!jobList_.empty()) {
        LoaderJob* job = jobList_.front();
        jobList_.pop_front();
        if (job->request.kind == 1) {
            if (job->state == 1) {
                job->state = 2;
                ParticleTemplate* tmpl = LoadCachedObject(job->request.templateId);
                ParticleSystemManager* manager = ParticleSystemManager::Instance();
                ParticleSystem* system =
                    tmpl && manager ? manager->BuildSystemFromTemplate(tmpl, job->request.value1, job->request.value2)
                                    : nullptr;
                if (system) {
                    job->system = system;
                    job->state = 3;
                    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
                    // A failed build ends in state 4 and never reaches the done list, so the
                    // manager is not told; the job stays registered until it is released.
                    if (job->request.kind == 1) doneList_.push_back(job);
                } else {
                    job->state = 4;
                }
            }
        } else {
            if (job->state > 2) job->state = 0;
            DestroyJobSystem(job);
            auto it = std::find_if(releasedJobs_.begin(), releasedJobs_.end(),
                                   [job](const std::unique_ptr<LoaderJob>& j) { return j.get() == job; });
            if (it != releasedJobs_.end()) releasedJobs_.erase(it);
        }
    }

    // 3. Purge the template cache every 10 s.
    uint32_t now = Now();
    // The unsigned difference stays right when the clock wraps past 0.
    if (now - lastPurge_ >= kPurgeIntervalMs) {
        lastPurge_ = now;
        PurgeCache();
    }
}

// Without a manager the finished jobs stay on the list for a later call. The lock is held during
// OnSystemLoaded, but it is recursive, so that call may post requests on the same thread.
void DataFileLoader::CollectResults() {
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    ParticleSystemManager* manager = ParticleSystemManager::Instance();
    if (!manager) return;
    for (LoaderJob* job : doneList_) {
        if (job->state > 2) {
            // From here on the destructor leaves the system alone unless a release is requested
            // for its number.
            job->collected = true;
            manager->OnSystemLoaded(job->request.number, job->system, job->request.templateId);
        }
    }
    doneList_.clear();
}

}  // namespace quillon
