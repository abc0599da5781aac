// The network class's error log "qrNet.ostrallog": appended GBK lines, in the program's folder
// unless a folder is set.
#pragma once

#include <string>
#include <string_view>

namespace NW_ErrorLog {

void SetFolder(const std::string& folder);  // "" = the program's folder
std::string Path();
// Appends one line (GBK bytes) and a line break.
void Append(std::string_view gbkLine);
// The current local date and time as "YYYY-MM-DD HH:MM:SS".
std::string Timestamp();

}  // namespace NW_ErrorLog
