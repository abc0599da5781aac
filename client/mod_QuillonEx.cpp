/*
 * Calls the engine library through a table of function pointers and keeps the state that belongs
 * to a running engine in one record. The first use of Exports fills the table and hands the
 * toolkit its hooks; after that each wrapper converts its texts to GBK and calls its entry through
 * Need. The engine is used in order: InitEngine, the sources, EndInitialize, BeginFrame for each
 * frame, then EndEngine. The toolkit reaches the same functions through the hooks, so both share
 * one device and one started guard.
 */
#include "client/mod_QuillonEx.h"

#include <cstdio>
#include <string>

#include "platform/system/ErrorTrap.h"
#include "platform/system/FileOps.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "platform/system/Library.h"
#include "platform/text/TextCodec.h"
#include "toolkit/core/UI_HostEngine.h"

namespace mod_QuillonEx {

namespace gfx = platform::gfx;
namespace txt = platform::text;

namespace {

// All state of the binding is in one record, so that ResetExports can return to the unbound start
// by assigning a fresh one.
struct BindingState {
    QuillonExportTable table;
    bool bound = false;
    // A counted reference; EngineDevice and HookDevice lend the bare pointer, which is good only
    // while this or another reference lives.
    DeviceRef EngineDevice;
    bool D3DXHelper = false;
    bool EngineInitialised = false;
    uint32_t DeviceState = kDeviceReady;
    // Remembers a loss across frames, so that the first usable frame after it can be reported as
    // kDeviceNotReset.
    bool DeviceWasLost = false;
    TextureRef PlaceholderTexture;
};

BindingState& State() {
    static BindingState state;
    return state;
}

// F is deduced from the table field, so the address is cast to that field's signature. Nothing
// checks the cast: name, field and the library's function must agree.
template <class F>
void BindExport(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(platform::sys::LibraryFunction(library, name));
}

void BindLibrary(BindingState& s) {
    // Set before the library is opened, so a failed load is not tried again on each call. The
    // table then stays null and Need raises error 453 until ResetExports or SetExports.
    s.bound = true;
    s.table = {};
    // Done before the load, so the toolkit has its hooks even when the library cannot be opened.
    BindToolkit();
    void* library = platform::sys::OpenLibrary("libQuillonEx.so", platform::sys::ProgramFolder());
    if (!library) {
        std::fprintf(stderr, "mod_QuillonEx: cannot load libQuillonEx.so: %s\n",
                     platform::sys::LibraryError().c_str());
        return;
    }
    QuillonExportTable& t = s.table;
    BindExport(library, t.BeginInitializeEx, "QL_BeginInitializeEx");
    BindExport(library, t.AddDeviceRef, "QL_AddDeviceRef");
    BindExport(library, t.EndInitialize, "QL_EndInitialize");
    BindExport(library, t.EndEngine, "QL_EndEngine");
    BindExport(library, t.AddSource2FilePath, "QL_AddSource2FilePath");
    BindExport(library, t.CreateMyFont, "QL_CreateMyFont");
    BindExport(library, t.CreateMyFontEx, "QL_CreateMyFontEx");
    BindExport(library, t.changeMap, "QL_changeMap");
    BindExport(library, t.GenerateTexture, "QL_GenerateTexture");
    BindExport(library, t.BeginRender, "QL_BeginRender");
    BindExport(library, t.GetPicture, "QL_GetPicture");
    BindExport(library, t.ReleasePicture, "QL_ReleasePicture");
    BindExport(library, t.SetNpcTag, "QL_SetNpcTag");
    BindExport(library, t.SetCursorTag, "QL_SetCursorTag");
    BindExport(library, t.SetClickerTag, "QL_SetClickerTag");
    BindExport(library, t.InitStarSource, "QL_InitStarSource");
    BindExport(library, t.MinMapInit, "QL_MinMapInit");
    BindExport(library, t.SetCursorType, "QL_SetCursorType");
    BindExport(library, t.DeviceWidth, "QL_DeviceWidth");
    BindExport(library, t.DeviceHeight, "QL_DeviceHeight");
    BindExport(library, t.SetGameStart, "QL_SetGameStart");
    BindExport(library, t.GetEngineTime, "QL_GetEngineTime");
    BindExport(library, t.SetCameraTrack, "QL_SetCameraTrack");
    BindExport(library, t.EndRender, "QL_EndRender");
    BindExport(library, t.PlayBGMSound, "QL_PlayBGMSound");
    BindExport(library, t.PlayUISound, "QL_PlayUISound");
    BindExport(library, t.SetVolume, "QL_SetVolume");
    BindExport(library, t.CloseUserSound, "QL_CloseUserSound");
    BindExport(library, t.Card_PlayGameSound, "QL_Card_PlayGameSound");
}

// The export, or error 453 (no such entry point) when the library lacks it.
template <class F>
F Need(F function, const char* name) {
    if (!function) throw platform::sys::VbError(453, std::string("Can't find DLL entry point ") + name);
    return function;
}

std::string Ansi(std::u16string_view text) { return txt::ToGbk(text); }

bool EndsWithSeparator(std::u16string_view path) {
    return !path.empty() && (path.back() == u'\\' || path.back() == u'/');
}

// Compares the last four characters with only A-Z lowered, so "data.VNP" counts as a pack. A path
// shorter than four characters cannot match.
bool HasPackExtension(std::u16string_view path) {
    if (path.size() < 4) return false;
    std::u16string tail(path.substr(path.size() - 4));
    for (char16_t& c : tail)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return tail == u".vnp" || tail == u".pdp";
}

// Toolkit hooks: thin adapters over the wrappers.
gfx::IDevice* HookDevice() { return State().EngineDevice.get(); }
bool HookInit(intptr_t window, int16_t width, int16_t height, int32_t windowed, std::u16string_view logFolder) {
    return InitEngine(window, width, height, windowed, logFolder);
}
bool HookEnd() { return EndEngine(); }
// No picture (also when the library lacks the export) paints nothing.
FIBITMAP* HookFirstImage(int32_t group, int32_t number) {
    if (group < 0 || group > 255) return nullptr;
    try {
        // The handle outlives this local set because GetPictureDibs keeps the picture itself. It
        // can be null: a picture without frames gives one entry with a null image.
        EnginePictureSet set = GetPictureDibs(group, number);
        return set.Images.empty() ? nullptr : set.Images[0];
    } catch (const platform::sys::VbError&) {
        return nullptr;
    }
}

}  // namespace

const QuillonExportTable& Exports() {
    BindingState& s = State();
    if (!s.bound) BindLibrary(s);
    return s.table;
}

void SetExports(const QuillonExportTable& table) {
    const QuillonExportTable copy = table;  // `table` may be the one in use
    // Runs while the old table is still in place, because kept pictures must go back through the
    // library that supplied them.
    ResetExports();
    BindingState& s = State();
    s.table = copy;
    s.bound = true;
    BindToolkit();
}

void ResetExports() {
    BindingState& s = State();
    // ReleaseKeptPictures calls Exports, which would load the library just to reset it if nothing
    // were bound yet.
    if (s.bound) ReleaseKeptPictures();
    s.EngineDevice.reset();
    s.PlaceholderTexture.reset();
    s = BindingState{};
}

void BindToolkit() {
    toolkit::UI_HostEngineFunctions f;
    f.InitEngine = HookInit;
    f.AddResourceFolder = AddResourceFolder;
    f.EndInitialize = EndInitialize;
    f.EngineDevice = HookDevice;
    f.EndEngine = HookEnd;
    f.FirstPictureImage = HookFirstImage;
    toolkit::SetHostEngine(f);
}

gfx::IDevice* EngineDevice() { return State().EngineDevice.get(); }
bool EngineInitialised() { return State().EngineInitialised; }
const TextureRef& PlaceholderTexture() { return State().PlaceholderTexture; }

bool InitEngine(intptr_t window, int16_t width, int16_t height, int32_t windowed, std::u16string_view logFolder) {
    BindingState& s = State();
    if (s.EngineInitialised) return false;
    // Set before the start is tried and left set when no device is obtained. Another InitEngine
    // then answers false until EndEngine or ResetExports clears the guard.
    s.EngineInitialised = true;
    s.D3DXHelper = true;
    // Only the value 1 asks for a window; any other number, -1 included, passes false.
    s.EngineDevice = BeginInitialize(window, windowed == 1, width, height, logFolder);
    return static_cast<bool>(s.EngineDevice);
}

DeviceRef BeginInitialize(intptr_t window, bool windowed, int32_t width, int32_t height,
                          std::u16string_view logFolder) {
    const QuillonExportTable& t = Exports();
    const std::string folder = Ansi(logFolder);
    void* device = Need(t.BeginInitializeEx, "QL_BeginInitializeEx")(window, windowed ? 1 : 0, width, height,
                                                                       folder.c_str());
    // The engine counts the reference it adds for us only when it has a device.
    Need(t.AddDeviceRef, "QL_AddDeviceRef")();
    // Takes over the reference that QL_AddDeviceRef has just counted, so no further one is added
    // here. A null device gives an empty DeviceRef.
    return DeviceRef(static_cast<gfx::IDevice*>(device));
}

DeviceRef GetDevice() {
    DeviceRef device = State().EngineDevice;  // a counted copy
    return device;
}

uint32_t GetDeviceState() { return State().DeviceState; }

void EndInitialize() {
    BindingState& s = State();
    // The engine's own initialisation is finished even without a device; only the placeholder
    // needs one.
    Need(Exports().EndInitialize, "QL_EndInitialize")();
    if (!s.EngineDevice) return;
    TextureRef texture;
    // The texture goes into a local first, so a failed creation leaves the stored placeholder as
    // it was.
    if (s.EngineDevice->CreateTexture(1, 1, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture.put()) ==
        gfx::kOk)
        s.PlaceholderTexture = texture;
}

bool AddSource2FilePath(std::u16string_view path, int32_t category, int32_t n1, int32_t n2, int32_t n3) {
    // Before a start the source is ignored without an error. The result is false on both paths, so
    // callers cannot tell from it whether the source was registered.
    if (!State().EngineInitialised) return false;
    const std::string ansi = Ansi(path);
    Need(Exports().AddSource2FilePath, "QL_AddSource2FilePath")(ansi.c_str(), category, n1, n2, n3);
    return false;
}

bool AddResourceFolder(std::u16string_view path) {
    // Fetched before the path is looked at, so a missing export raises error 453 even for a path
    // that would register nothing.
    auto add = Need(Exports().AddSource2FilePath, "QL_AddSource2FilePath");
    if (EndsWithSeparator(path)) {
        // The order of the rows is the order of registration: packs first, then the definition
        // files under cfg/.
        static constexpr struct {
            const char* sub;
            const char* pattern;
        } kPatterns[] = {{"", "*.vnp"},     {"", "*.pdp"},     {"cfg/", "*.cfg"}, {"cfg/", "*.pte"},
                         {"cfg/", "*.sdc"}, {"cfg/", "*.mmc"}, {"cfg/", "*.ptb"}};
        const std::string folder = txt::ToUtf8(path);
        const std::string onDisk = platform::sys::ResolvePath(folder);
        for (const auto& p : kPatterns) {
            const std::string dir = platform::sys::ResolvePath(onDisk + p.sub);
            for (const std::string& name : platform::sys::MatchFolder(dir, p.pattern)) {
                // A folder whose name happens to match, such as "old.vnp", is passed over.
                if (!platform::sys::IsRegularFile(dir + "/" + name)) continue;
                // The engine gets the path as the caller wrote it, not the resolved one used for
                // the search: "data\" with "a.pte" is registered as "data\cfg/a.pte".
                const std::string registered =
                    Ansi(std::u16string(path) + txt::FromUtf8(p.sub) + txt::FromUtf8(name));
                add(registered.c_str(), 0, 0, 0, 0);
            }
        }
    } else if (HasPackExtension(path)) {
        const std::string ansi = Ansi(path);
        add(ansi.c_str(), 0, 0, 0, 0);
    }
    return false;
}

bool CreateMyFont(int32_t fontId, std::u16string_view fontName, int32_t a, int32_t b) {
    const std::string name = Ansi(fontName);
    // Only an answer of 1 counts as success, here and in the other wrappers that return bool.
    return Need(Exports().CreateMyFont, "QL_CreateMyFont")(fontId, name.c_str(), a, b) == 1;
}

bool CreateMyFontEx(std::u16string_view fontFile, std::u16string_view fontName, int32_t a, int32_t b) {
    const std::string file = Ansi(fontFile), name = Ansi(fontName);
    return Need(Exports().CreateMyFontEx, "QL_CreateMyFontEx")(file.c_str(), name.c_str(), a, b) == 1;
}

bool ChangeMap(std::u16string_view mapFile, int32_t x, int32_t y) {
    const std::string file = Ansi(mapFile);
    return Need(Exports().changeMap, "QL_changeMap")(file.c_str(), x, y) == 1;
}

int32_t SetCameraTrack(int32_t value, int32_t mode) {
    return Need(Exports().SetCameraTrack, "QL_SetCameraTrack")(value, mode);
}

bool GenerateTexture(void* image, int32_t pitch, void* destination) {
    return Need(Exports().GenerateTexture, "QL_GenerateTexture")(image, pitch, destination) == 1;
}

// Derives the state from this frame's level and the remembered loss. Frames that test good, lost,
// lost, good, good give kDeviceReady, kDeviceLost, kDeviceLost, kDeviceNotReset, kDeviceReady.
void BeginFrame() {
    BindingState& s = State();
    // Without a device there is nothing to draw on: the frame counts as lost.
    const gfx::Result level = s.EngineDevice ? s.EngineDevice->TestCooperativeLevel() : gfx::kErrDeviceLost;
    if (level != gfx::kOk) {
        s.DeviceState = kDeviceLost;
        s.DeviceWasLost = true;
    } else if (s.DeviceWasLost) {
        s.DeviceWasLost = false;
        s.DeviceState = kDeviceNotReset;
    } else {
        s.DeviceState = kDeviceReady;
    }
    // Called on lost frames too; the state is stored first, so GetDeviceState already answers for
    // this frame.
    Need(Exports().BeginRender, "QL_BeginRender")();
}

bool EndEngine() {
    BindingState& s = State();
    // The engine must still be running when its pictures are given back, so this comes first. The
    // device and placeholder references follow, before QL_EndEngine, so that this module holds
    // nothing of the engine when it ends.
    ReleaseKeptPictures();
    s.EngineDevice.reset();
    s.D3DXHelper = false;
    // Cleared before the library call, so InitEngine can start again even if QL_EndEngine is
    // missing and Need throws.
    s.EngineInitialised = false;
    s.PlaceholderTexture.reset();
    return Need(Exports().EndEngine, "QL_EndEngine")() == 1;
}

}  // namespace mod_QuillonEx
