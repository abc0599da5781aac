// The handlers that come with the round and the extras: until then each reports its call.
#include "cardgame/Mod_RecMsg.h"


namespace Mod_RecMsg {

std::function<void(std::string_view handler, const Fields& msg)> Probe;

std::vector<TaskRecord> Tasks(1);
std::u16string TaskText;
int16_t SortPage = 1, SortPageCount = 1;

namespace {

void Called(std::string_view handler, const Fields& msg) {
    if (Probe) Probe(handler, msg);
}

}  // namespace



}  // namespace Mod_RecMsg
