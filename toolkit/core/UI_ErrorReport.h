// A value the toolkit refuses (an index out of range, a number that is no number) is ignored
// and reported through the program's error trap; the caller goes on.
#pragma once

#include <string>

namespace toolkit {

void ReportIgnored(const char* procedure, const char* module, int number, const std::string& description);

}  // namespace toolkit
