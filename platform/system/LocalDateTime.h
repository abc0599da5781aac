// The local calendar date and time of the computer, to the second.
#pragma once

namespace platform::sys {

struct LocalDateTime {
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;
    int second = 0;
};

LocalDateTime LocalDateTimeNow();

}  // namespace platform::sys
