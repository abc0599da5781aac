/*
 * Composes and takes apart HTTP text without touching a connection, and keeps no state between
 * calls. SplitUrl and UrlPath cut a package URL into the pieces a request needs, and
 * BuildGetRequest joins path and host into its text. For the answer, HeadLength finds where the
 * head ends and GetHeaderField reads single values from it.
 */
#include "launcher/Mod_Http.h"

#include <cmath>
#include <cstdio>

#include "platform/text/StringOps.h"

namespace Mod_Http {

namespace {

std::u16string Lower(std::u16string_view text) { return platform::text::LCase(text); }

std::u16string_view WithoutPrefix(std::u16string_view url) {
    constexpr std::u16string_view kPrefix = u"http://";
    // substr shortens its count for a text shorter than the prefix, so a short `url` compares
    // unequal and stays whole.
    if (url.substr(0, kPrefix.size()) == kPrefix) url.remove_prefix(kPrefix.size());
    return url;
}

}  // namespace

std::u16string BuildGetRequest(std::u16string_view path, std::u16string_view host, double offset) {
    std::u16string r;
    // The "/" is added here, which is why UrlPath returns its text without one.
    r += u"GET /" + std::u16string(path) + u" HTTP/1.1\r\n";
    r += u"Accept: */*\r\n";
    r += u"Cache-Control: no-cache\r\n";
    r += u"Connection: Keep-Alive\r\n";
    r += u"Host: " + std::u16string(host) + u"\r\n";
    r += u"Pragma: no-cache\r\n";
    if (offset > 0) {
        char digits[32];
        // "%.0f" writes a large offset as plain digits without an exponent: 1048576 gives "Range:
        // bytes=1048576-". At 0 the line is left out and the whole file is requested.
        std::snprintf(digits, sizeof digits, "%.0f", std::floor(offset));
        std::u16string text;
        for (const char* p = digits; *p; ++p) text += static_cast<char16_t>(*p);
        r += u"Range: bytes=" + text + u"-\r\n";
    }
    r += u"User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322; "
         u".NET CLR 2.0.50727)\r\n";
    r += u"\r\n";
    return r;
}

std::u16string GetHeaderField(std::u16string_view head, std::u16string_view name) {
    const std::u16string text = Lower(head);
    const std::u16string lname = Lower(name);
    const bool status = lname == u"status_code";
    const std::u16string key = status ? u"http/1." : lname;
    const std::u16string terminator = status ? u" " : u"\r\n";
    const size_t at = text.find(key);
    if (at == std::u16string::npos) return {};
    // The 2 skips ": " after a field name, or the minor version digit and the blank after
    // "http/1.": in "HTTP/1.1 206 Partial Content" the value starts at 9 and ends at the next
    // blank, giving "206". The position is found in the lower-case copy but used on `head`, so
    // both must have the same length.
    const size_t begin = at + key.size() + 2;
    if (begin >= text.size()) return {};
    const size_t end = text.find(terminator, begin);
    // The value keeps its letters as the server wrote them (a redirect's path is case-sensitive).
    return end == std::u16string::npos ? std::u16string(head.substr(begin))
                                       : std::u16string(head.substr(begin, end - begin));
}

bool SplitUrl(std::u16string_view url, std::u16string& host, int32_t& port) {
    std::u16string_view rest = WithoutPrefix(url);
    // The path is cut off before the split, so a ":" in it does not count as a port separator.
    if (const size_t slash = rest.find(u'/'); slash != std::u16string_view::npos) rest = rest.substr(0, slash);
    const auto parts = platform::text::Split(rest, u":");
    if (parts.size() == 1) {
        host = parts[0];
        port = 80;
        return true;
    }
    if (parts.size() == 2) {
        host = parts[0];
        double value = 0;
        try {
            value = platform::text::Val(parts[1]);
        } catch (...) {
            value = 0;
        }
        // The range is tested before the cast, so 70000 gives 0 rather than a wrong port. The
        // result is still true; the caller has to look at `port`.
        port = (value >= 1 && value <= 65535) ? static_cast<int32_t>(value) : 0;
        return true;
    }
    return false;
}

std::u16string UrlPath(std::u16string_view url) {
    const std::u16string_view rest = WithoutPrefix(url);
    const size_t slash = rest.find(u'/');
    return slash == std::u16string_view::npos ? std::u16string() : std::u16string(rest.substr(slash + 1));
}

size_t HeadLength(std::string_view bytes) {
    const size_t at = bytes.find("\r\n\r\n");
    // The 4 counts the blank line itself, so the result is also the offset of the first body byte.
    return at == std::string_view::npos ? 0 : at + 4;
}

}  // namespace Mod_Http
