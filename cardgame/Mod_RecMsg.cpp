// The receive handlers' shared state: the probe every handler reports its call to, the task list,
// the completed task steps not yet shown and the ranking list's page.
#include "cardgame/Mod_RecMsg.h"

namespace Mod_RecMsg {

std::function<void(std::string_view handler, const Fields& msg)> Probe;

std::vector<TaskRecord> Tasks(1);
std::u16string TaskText;
int16_t SortPage = 1, SortPageCount = 1;

}  // namespace Mod_RecMsg
