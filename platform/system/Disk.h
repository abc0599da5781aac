// Free disk space.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::sys {

// Bytes that this user may still write on the file system holding `folder`. A folder that
// does not exist yet is measured at its nearest existing parent. -1 when nothing can be
// measured.
int64_t FreeDiskSpace(std::string_view folder);

}  // namespace platform::sys
