#include "tools/gamepeer/GameRooms.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The value of attribute `name` in one element's text ("" when it has none). An attribute is
// found after a blank, so that "rid" is not read from "grid".
std::string Attribute(const std::string& element, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const size_t at = element.find(key);
    if (at == std::string::npos) return "";
    const size_t from = at + key.size(), to = element.find('"', from);
    return to == std::string::npos ? "" : element.substr(from, to - from);
}

}  // namespace

namespace GameRooms {

std::map<uint32_t, GameRoom> Parse(const std::string& text) {
    std::map<uint32_t, GameRoom> rooms;
    for (size_t at = text.find("<item"); at != std::string::npos; at = text.find("<item", at + 1)) {
        const size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        const std::string element = text.substr(at, end - at);
        const uint32_t rid = static_cast<uint32_t>(std::strtoul(Attribute(element, "rid").c_str(), nullptr, 10));
        if (rid == 0) continue;
        GameRoom room;
        room.type = std::atoi(Attribute(element, "rt").c_str());
        room.carryThreshold = static_cast<int64_t>(std::strtod(Attribute(element, "dbc").c_str(), nullptr));
        rooms[rid] = room;
    }
    return rooms;
}

bool Load(const std::string& path, std::map<uint32_t, GameRoom>* rooms) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *rooms = Parse(s.str());
    return true;
}

}  // namespace GameRooms
