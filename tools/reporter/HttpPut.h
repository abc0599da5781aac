// One HTTP/1.1 PUT of a body to an "http://host[:port]/path" address over the platform's TCP
// connection, waiting at most a given time for the answer's status line.
#pragma once

#include <cstdint>
#include <string>

namespace reporter {

// The answer's status code, or -1 when the address is no http address, the connection fails or
// no status line comes within `timeoutMs`.
int HttpPut(const std::string& url, const std::string& body, uint32_t timeoutMs);

}  // namespace reporter
