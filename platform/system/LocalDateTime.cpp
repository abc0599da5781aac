/*
 * Splits the current time into local calendar fields; if the conversion fails, the result keeps
 * its all-zero defaults.
 */
#include "platform/system/LocalDateTime.h"

#include <algorithm>
#include <ctime>

namespace platform::sys {

LocalDateTime LocalDateTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    LocalDateTime out;
    if (::localtime_r(&now, &parts)) {
        // tm counts years from 1900, so 124 becomes 2024.
        out.year = parts.tm_year + 1900;
        out.month = parts.tm_mon + 1;
        out.day = parts.tm_mday;
        out.hour = parts.tm_hour;
        out.minute = parts.tm_min;
        out.second = std::min(parts.tm_sec, 59);  // a leap second reads as :59
    }
    return out;
}

}  // namespace platform::sys
