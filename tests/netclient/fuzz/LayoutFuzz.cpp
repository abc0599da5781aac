// Fuzz target: a layout text and a body, split at the first '|'; decoded, and the decoded fields
// coded again by the same pairs. With no '|', the first two bytes name a command pair whose
// built-in receive layout decodes the rest.
#include "netclient/NW_BuiltinLayouts.h"
#include "netclient/NW_Mod_RecMsg.h"
#include "netclient/NW_Mod_SendMsg.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields;
    size_t bar = in.find('|');
    if (bar != std::string::npos && bar <= 256) {
        std::string layout = in.substr(0, bar);
        std::string body = in.substr(bar + 1) + std::string(1, '\0');
        NW_Mod_RecMsg::DecodeQuiet(layout, body, fields);
        std::string out;
        NW_Mod_SendMsg::EncodeFields(layout, fields, out);
        return 0;
    }
    if (size < 2)
        return 0;
    std::string layout;
    std::string body = in.substr(2) + std::string(1, '\0');
    if (NW_BuiltinLayouts::RecvLayout(data[0], data[1], body, layout) && !layout.empty())
        NW_Mod_RecMsg::DecodeQuiet(layout, body, fields);
    return 0;
}
