// The names fuzz targets give their scratch files and folders: one per process, as two runs of
// a target may overlap, and of one length in every process, so that a run's path through the
// code under test does not change with the number of digits of the process id.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace qx::fuzz {

inline std::string ProcessScratchName(const std::string& stem) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010ld", static_cast<long>(::getpid()));
    return stem + digits;
}

}  // namespace qx::fuzz
