/*
 * Answers the launcher's questions about versions, files and servers with free functions that
 * share three stores: the launcher folder, the log listener and the pump hook. Each store is a
 * static inside an accessor function, so it is built on first use and does not depend on the start
 * order of other source files. Version texts are cut by SplitDots and then read by FieldNumber,
 * which refuses bad fields, or by FieldLeading, which takes what it can. No lock guards the
 * stores, so a setter must not run while another thread reads them.
 */
#include "launcher/Mod_Function.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "launcher/Cls_IniFile.h"
#include "platform/system/Clock.h"
#include "platform/system/FileOps.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

namespace {

// ProgramFolder is asked once, on the first call; after that only SetAppPath changes the text.
// AppPath hands out a reference to this same string, so a reference kept by a caller shows the new
// folder after a change.
std::string& AppPathStore() {
    static std::string path = platform::sys::ProgramFolder();
    return path;
}

std::function<void(const std::u16string&)>& Listener() {
    static std::function<void(const std::u16string&)> listener;
    return listener;
}

std::function<void()>& Pump() {
    static std::function<void()> pump;
    return pump;
}

bool IsBlank(char16_t c) { return c == u' '; }

// Folds only A to Z, so the file name tests built on it do not depend on a locale; other letters
// must match exactly.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool SameNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// Gives one field more than there are dots: an empty text gives one empty field and "1." gives "1"
// and "". The fields are views into `text`, which must outlive them.
std::vector<std::u16string_view> SplitDots(std::u16string_view text) {
    std::vector<std::u16string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find(u'.', start);
        if (dot == std::u16string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

// A field of a version text: digits with blanks before and after them.
bool FieldNumber(std::u16string_view field, int64_t& value) {
    size_t i = 0;
    while (i < field.size() && IsBlank(field[i])) ++i;
    const size_t first = i;
    value = 0;
    while (i < field.size() && field[i] >= u'0' && field[i] <= u'9') {
        value = value * 10 + (field[i] - u'0');
        if (value > 1000000) value = 1000000;  // far beyond 255; stops growth
        ++i;
    }
    // A field without a digit is refused, and after the digits only blanks may follow: " 12 "
    // reads as 12, "1 2" fails.
    if (i == first) return false;
    while (i < field.size() && IsBlank(field[i])) ++i;
    return i == field.size();
}

// The leading digits of a field (blanks skipped), letters count 0.
int64_t FieldLeading(std::u16string_view field) {
    size_t i = 0;
    while (i < field.size() && IsBlank(field[i])) ++i;
    int64_t value = 0;
    while (i < field.size() && field[i] >= u'0' && field[i] <= u'9') {
        value = value * 10 + (field[i] - u'0');
        // The cap keeps a long run of digits from overflowing 64 bits, yet stays far above
        // INT32_MAX, so get_long still sees such a field as too large.
        if (value > (int64_t{1} << 40)) value = int64_t{1} << 40;
        ++i;
    }
    return value;
}

std::string Join(const std::string& folder, std::string_view part) {
    std::string path = folder;
    if (!part.empty() && part.front() != '/') path += '/';
    path += part;
    return path;
}

}  // namespace

const std::string& AppPath() { return AppPathStore(); }

// Trailing slashes go because callers append parts that begin with "/"; the size test keeps a lone
// "/" from becoming empty.
void SetAppPath(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    AppPathStore() = std::move(folder);
}

void LogError(std::u16string_view place, std::u16string_view detail, int number,
              std::u16string_view description) {
    std::u16string text(place);
    text += u" 出错：";
    text += platform::text::CStr(number);
    text += u":";
    text += description;
    text += u" ";
    text += detail;
    LogDebug(text);
}

void LogDebug(std::u16string_view text) {
    // Calling an empty std::function throws, hence the test; the text is copied only when somebody
    // listens.
    if (Listener()) Listener()(std::u16string(text));
}

void SetLogListener(std::function<void(const std::u16string&)> listener) {
    Listener() = std::move(listener);
}

bool isValidIP(std::u16string_view text) {
    const std::u16string trimmed = Trim(text);
    // "*.*.*.*": at least three dots; neither first nor last character a dot.
    size_t dots = 0;
    for (char16_t c : trimmed) dots += (c == u'.');
    // The dot count is tested first: three dots mean the trimmed text is not empty, so front() and
    // back() are valid.
    if (dots < 3 || trimmed.front() == u'.' || trimmed.back() == u'.') return false;
    const auto fields = SplitDots(text);
    // Five or more fields pass the dot test above and are refused here.
    if (fields.size() != 4) return false;
    for (auto field : fields) {
        int64_t value = 0;
        if (!FieldNumber(field, value) || value > 255) return false;
    }
    return true;
}

int32_t get_long(std::u16string_view text) {
    const auto fields = SplitDots(text);
    if (fields.size() < 3) return 0;
    int64_t parts[4] = {0, 0, 0, 0};
    if (fields.size() == 3) {
        // Three fields leave parts[0] at 0: "1.2.3" gives 1*65536 + 2*256 + 3 = 66051. With more
        // than four fields the rest is ignored.
        for (int i = 0; i < 3; ++i) parts[i + 1] = FieldLeading(fields[i]);
    } else {
        for (int i = 0; i < 4; ++i) parts[i] = FieldLeading(fields[i]);
    }
    int64_t value = 0;
    for (int64_t part : parts) {
        value = value * 256 + part;
        if (value > INT32_MAX) {
            LogDebug(u"get_long 错误号6:溢出");
            return 0;
        }
    }
    return static_cast<int32_t>(value);
}

std::u16string LongToVersion(int32_t number) {
    const uint32_t u = static_cast<uint32_t>(number);
    const int a = static_cast<int8_t>(u >> 24);
    std::u16string text = platform::text::CStr(int32_t{a});
    for (int shift : {16, 8, 0}) {
        text += u".";
        text += platform::text::CStr(static_cast<int32_t>((u >> shift) & 0xFF));
    }
    return text;
}

std::u16string FormatSize(double size) {
    static const struct { double unit; const char* name; } kUnits[] = {
        {1099511627776.0, "TB"}, {1073741824.0, "GB"}, {1048576.0, "MB"}, {1024.0, "KB"}};
    // The units run from large to small, so the first that fits wins. The choice is made before
    // rounding: 1048575 is below 1 MB and shows as "1024.00KB".
    for (const auto& u : kUnits) {
        if (size >= u.unit) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.2f%s", size / u.unit, u.name);
            return platform::text::FromUtf8(buffer);
        }
    }
    return platform::text::CStr(size) + u"B";
}

bool FileExists(const std::string& path, std::u16string_view name) {
    const std::string resolved = platform::sys::ResolvePath(path);
    if (!platform::sys::IsRegularFile(resolved)) return false;
    const size_t slash = resolved.rfind('/');
    const std::u16string found = FromPath(slash == std::string::npos ? resolved : resolved.substr(slash + 1));
    // The last component of the resolved path is compared, so `name` must be a bare file name
    // without folders.
    return SameNoCase(found, name);
}

bool FolderExists(const std::string& parent, std::u16string_view name) {
    // The two texts are joined as they are, so the separator must come with `parent` or `name`.
    const std::string resolved = platform::sys::ResolvePath(parent + PathText(name));
    if (!platform::sys::PathExists(resolved)) return false;
    const size_t slash = resolved.rfind('/');
    const std::u16string found = FromPath(slash == std::string::npos ? resolved : resolved.substr(slash + 1));
    return SameNoCase(found, name);
}

bool FileExistsArchive(const std::string& path) {
    return platform::sys::PathExists(platform::sys::ResolvePath(path));
}

double init_file(const std::string& path) {
    const std::string resolved = platform::sys::ResolvePath(path);
    if (!platform::sys::PathExists(resolved)) {
        // Opening the stream for writing creates the file. The result is 0 either way; only the
        // log text tells a failed creation from a new empty file.
        std::ofstream create(resolved, std::ios::binary);
        if (!create) {
            LogDebug(u"init_file 错误号53:文件未找到");
            return 0;
        }
        return 0;
    }
    std::ifstream in(resolved, std::ios::binary | std::ios::ate);
    if (!in) return 0;
    // The stream was opened at its end, so the position is the length. A length above INT32_MAX
    // counts as a failure and gives 0.
    const std::streamoff length = in.tellg();
    if (length < 0 || length > INT32_MAX) return 0;
    return static_cast<double>(length);
}

std::array<std::u16string, 10> ServerList;

void GetServerList() {
    // The whole table is reset first, so an entry since removed from update.ini falls back to its
    // default on the next call.
    ServerList = {u"127.0.0.1",          u"127.0.0.2",          u"update1.quarn.local",
                  u"update2.quarn.local", u"update3.quarn.local", u"update4.quarn.local",
                  u"update5.quarn.local", u"update6.quarn.local", u"update7.quarn.local",
                  u"update8.quarn.local"};
    // An installation may name its own servers in update.ini ([Update] Server1..Server10).
    const std::string path = AppPath() + "/update.ini";
    if (!FileExists(path, u"update.ini")) return;
    Cls_IniFile ini;
    ini.SetINIFileName(FromPath(path));
    for (size_t i = 0; i < ServerList.size(); ++i) {
        const std::u16string host = Trim(ini.GetIniKey(u"Update", u"Server" + platform::text::CStr(int32_t(i + 1))));
        // A missing or blank key keeps the default of that place; index 0 belongs to "Server1".
        if (!host.empty()) ServerList[i] = host;
    }
}

bool ReadLocalVersion(std::u16string_view folderPart, std::u16string& version) {
    const std::string path = Join(AppPath(), PathText(folderPart)) +
                             (PathText(folderPart).ends_with('/') ? "" : "/") + "ver.ini";
    if (!FileExists(path, u"ver.ini")) return false;
    Cls_IniFile ini;
    ini.SetINIFileName(FromPath(path));
    // The text is stored before it is checked, so after a false result `version` may hold an
    // invalid text.
    version = ini.GetIniKey(u"ver", u"ver");
    return isValidIP(version);
}

bool DeleteFileRetry(const std::string& path) {
    int failed = 0;
    while (FileExistsArchive(path)) {
        // A successful delete goes back to the loop test, which confirms that the file is gone; a
        // file missing from the start gives true at once.
        if (platform::sys::DeleteFile(platform::sys::ResolvePath(path))) continue;
        platform::sys::Sleep(100);
        ++failed;
        // The pump hook runs caller code in the middle of this loop, so whatever it handles must
        // cope with a delete still under way.
        DoEvents();
        if (failed >= 31) return false;
    }
    return true;
}

void DoEvents() {
    if (Pump()) Pump()();
}

void SetPumpHook(std::function<void()> pump) { Pump() = std::move(pump); }

std::u16string Trim(std::u16string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return std::u16string(text.substr(b, e - b));
}

std::string PathText(std::u16string_view text) {
    return platform::sys::NormalizeSlashes(platform::text::ToUtf8(text));
}

std::u16string FromPath(std::string_view path) { return platform::text::FromUtf8(path); }

bool LeadingNumber(std::u16string_view text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    const size_t first = i;
    int64_t v = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        v = v * 10 + (text[i] - u'0');
        // The limit is one above INT32_MAX so that "-2147483648" can pass; the sign is applied
        // later and the range test below refuses a positive 2147483648. Text after the digits is
        // ignored: "12abc" gives 12. `value` is written only on success.
        if (v > int64_t{INT32_MAX} + 1) return false;
        ++i;
    }
    if (i == first) return false;
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace Mod_Function
