// The launcher's HTTP/1.1 texts: the GET request, a field of a response head and the host and
// port of a package URL.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Mod_Http {

// The request for `path` (no leading "/") on `host`; an offset above 0 asks for the bytes from
// that offset on ("Range: bytes=<offset>-"). Lines end in CR LF, the text in an empty line.
std::u16string BuildGetRequest(std::u16string_view path, std::u16string_view host, double offset);

// A field of a response head, "" when absent or empty. "status_code" gives the token after the
// protocol version of the status line; any other name the text after "<name>: " up to the end
// of its line. Letter case is ignored in the search; the value keeps the head's letters.
std::u16string GetHeaderField(std::u16string_view head, std::u16string_view name);

// "http://host:port/path" -> host, port. The prefix is dropped only in lower case; no port
// gives 80, a port that is not a number 0. False (host and port untouched) when the host part
// holds more than one ":".
bool SplitUrl(std::u16string_view url, std::u16string& host, int32_t& port);

// The path of a package URL: the text after the first "/" that follows the host and its
// optional port ("" when there is none).
std::u16string UrlPath(std::u16string_view url);

// Length of the response head in `bytes` (up to and including the first CR LF CR LF), 0 when
// the bytes hold no complete head.
size_t HeadLength(std::string_view bytes);

}  // namespace Mod_Http
