// The launcher's HTTP texts: the request, header fields and package URLs.
#include <gtest/gtest.h>

#include "launcher/Mod_Http.h"

namespace {

TEST(HttpText, RequestLinesInOrderWithARangeOnlyForAnOffset) {
    const std::u16string ua =
        u"User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322; .NET CLR 2.0.50727)\r\n";
    const std::u16string common = u"Accept: */*\r\nCache-Control: no-cache\r\nConnection: Keep-Alive\r\n";
    EXPECT_EQ(Mod_Http::BuildGetRequest(u"quarn_manage/xml/publish/9/gameinfo.xml", u"127.0.0.3", 0),
              u"GET /quarn_manage/xml/publish/9/gameinfo.xml HTTP/1.1\r\n" + common +
                  u"Host: 127.0.0.3\r\nPragma: no-cache\r\n" + ua + u"\r\n");
    // The range is open-ended and counts from zero, so it asks for what follows the first 1048577
    // bytes.
    EXPECT_EQ(Mod_Http::BuildGetRequest(u"p/a.bin", u"h", 1048577),
              u"GET /p/a.bin HTTP/1.1\r\n" + common + u"Host: h\r\nPragma: no-cache\r\nRange: bytes=1048577-\r\n" + ua +
                  u"\r\n");
}

TEST(HttpText, HeaderFields) {
    const std::u16string head =
        u"HTTP/1.1 206 Partial Content\r\nServer: nginx/1.22\r\nContent-Length: 512\r\nLocation: http://H/P/a.BIN\r\n\r\n";
    struct Case {
        const char16_t* name;
        // "status_code" is no real header: it picks the number out of the status line. Field names
        // match in any case.
        const char16_t* value;
    } cases[] = {{u"status_code", u"206"},
                 {u"Content-Length", u"512"},
                 {u"server", u"nginx/1.22"},
                 {u"location", u"http://H/P/a.BIN"},  // the server's letters kept
                 {u"x-missing", u""}};
    for (const auto& c : cases) EXPECT_EQ(Mod_Http::GetHeaderField(head, c.name), c.value) << (const char*)c.name;
    // A field that is present but blank reads the same as a missing one, so callers cannot tell
    // them apart.
    EXPECT_EQ(Mod_Http::GetHeaderField(u"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n", u"content-length"), u"");
}

TEST(HttpText, SplitUrl) {
    struct Case {
        const char16_t* url;
        bool ok;
        const char16_t* host;
        int32_t port;
        const char16_t* path;
    } cases[] = {
        {u"http://h:8080/p/x.bin", true, u"h", 8080, u"p/x.bin"},
        {u"h/p", true, u"h", 80, u"p"},
        {u"HTTP://h/p", true, u"HTTP", 0, u"/h/p"},  // the prefix is dropped in lower case only
        {u"http://h:1:2/p", false, u"untouched", -1, u"p"},
        {u"http://h:abc/p", true, u"h", 0, u"p"},
        {u"http://h", true, u"h", 80, u""},
    };
    for (const auto& c : cases) {
        // Preset so that a refused URL shows it left both outputs alone; UrlPath still answers for
        // it.
        std::u16string host = u"untouched";
        int32_t port = -1;
        EXPECT_EQ(Mod_Http::SplitUrl(c.url, host, port), c.ok);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(Mod_Http::UrlPath(c.url), c.path);
    }
}

TEST(HttpText, HeadLengthNeedsTheBlankLine) {
    // 0 means the head is not complete yet. Below, 15 characters and two line ends make 19, which
    // is also where the body starts.
    EXPECT_EQ(Mod_Http::HeadLength("HTTP/1.1 200 OK\r\nA: b\r\n"), 0u);
    EXPECT_EQ(Mod_Http::HeadLength("HTTP/1.1 200 OK\r\n\r\nbody"), 19u);
}

}  // namespace
