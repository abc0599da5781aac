/*
 * Checks a file by asking a library loaded at run time for its digest and comparing that text with
 * the expected one. The library handle and the function pointer are kept in two variables shared
 * by the calls. ReleaseLibrary clears both, which sends the next check through the binding steps
 * again.
 */
#include "launcher/Mod_Md5.h"

#include <cstring>

#include "launcher/Mod_Function.h"
#include "platform/system/Clock.h"
#include "platform/system/Library.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Md5 {

namespace {

using GetFileMd5 = int (*)(const char* path, char* out);

void* g_library = nullptr;
GetFileMd5 g_function = nullptr;

std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

}  // namespace

bool CheckFileMd5(std::u16string_view path, std::u16string_view expected) {
    using Mod_Function::LogDebug;
    LogDebug(u"开始验证" + std::u16string(path));
    const uint32_t start = platform::sys::timeGetTime();
    bool result = false;
    const std::string library = Mod_Function::AppPath() + "/" + kLibraryName;
    if (!Mod_Function::FileExists(library, platform::text::FromUtf8(kLibraryName))) {
        LogDebug(u"缺少md5验证库 Dorv.dll");
    } else if (!path.empty()) {
        // Handle and function are cached separately. If the lookup fails, g_function stays null,
        // so the next call tries again without reopening a library that did load.
        if (!g_function) {
            if (!g_library) g_library = platform::sys::OpenLibrary(library);
            if (g_library) {
                g_function = reinterpret_cast<GetFileMd5>(platform::sys::LibraryFunction(g_library, kFunctionName));
            }
            if (!g_function) {
                LogDebug(u"DV_GetFileMd5 错误号453:" + platform::text::FromUtf8(platform::sys::LibraryError()));
                return false;
            }
        }
        char digits[32];
        std::memset(digits, 0, sizeof digits);
        // The path goes out and the digest comes back as GBK bytes.
        const std::string gbkPath = platform::text::ToGbk(path);
        if (g_function(gbkPath.c_str(), digits) == 1) {
            // The length is given explicitly, so the 32 characters need no terminator after them.
            const std::u16string text = platform::text::FromGbk(std::string_view(digits, sizeof digits));
            // Both sides are lowered, so "AB12" and "ab12" compare equal.
            result = Lower(Mod_Function::Trim(text)) == Lower(std::u16string(expected));
        }
    }
    LogDebug(u"验证耗时：" + platform::text::CStr(static_cast<int64_t>(platform::sys::timeGetTime() - start)) + u"ms");
    return result;
}

void ReleaseLibrary() {
    // The platform layer has no unload; forgetting the binding makes the next check bind the
    // library of the current launcher folder again.
    g_library = nullptr;
    g_function = nullptr;
}

}  // namespace Mod_Md5
