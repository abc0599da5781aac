// The tasks the game server keeps for the player: the list (2,1), the progress of one task (2,2)
// and its end (2,3). The first three show on the game information panel, completed steps are
// gathered for the own panel's indicator and their gold goes into the last round's record. Id
// 257 carries the lottery's rounds counter instead.
#include <algorithm>
#include <cmath>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/clsIniFile.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace {

namespace text = platform::text;

constexpr char kTaskModule[] = "Mod_RecMsg";

// Field i of a message as a whole number; a missing field and a value that is not finite both give
// 0. The clamp comes before the cast because converting a double outside the 64-bit range is
// undefined, and 9.0e18 lies just inside it.
int64_t TaskField(const std::vector<std::u16string>& msg, size_t i) {
    if (i >= msg.size()) return 0;
    const double v = text::Val(msg[i]);
    return std::isfinite(v) ? static_cast<int64_t>(std::clamp(v, -9.0e18, 9.0e18)) : 0;
}

// The task with that id (the first from task 1), or null.
Mod_RecMsg::TaskRecord* FindTask(int64_t id) {
    // Slot 0 is the filler entry TaskList puts there, so the search starts at 1. The returned
    // pointer points into Tasks and is dead once TaskList refills the vector.
    auto& tasks = Mod_RecMsg::Tasks;
    for (size_t i = 1; i < tasks.size(); ++i)
        if (tasks[i].TaskId == id) return &tasks[i];
    return nullptr;
}

// The gold of a reward entry: "g500|..." gives 500; "g0" (any case), empty or no number, 0.
int32_t AwardGold(const std::u16string& value) {
    const std::u16string trimmed = text::Trim(value);
    if (trimmed.empty()) return 0;
    // Only the part before the first "|" counts, and its first character is dropped whatever it
    // is: "g500|x" becomes "g500", then "500".
    const std::u16string item = text::Trim(text::Split(trimmed, u"|")[0]);
    if (text::LCase(item) == u"g0" || item.size() < 2) return 0;
    const double v = text::Val(item.substr(1));
    // The bounds are tested before the cast, so a number too big for 32 bits gives 0 instead of an
    // undefined conversion. Halves round to even in the default mode: "g2.5" gives 2.
    return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<int32_t>(std::nearbyint(v)) : 0;
}

// "p/next" for tasks 1 and 2: steps of three.
std::u16string TaskStepText(int32_t p) {
    // 0 needs its own case: as a multiple of three it would come out as "0/0".
    if (p == 0) return u"0/3";
    // The goal is p itself when it is a multiple of three, otherwise the next one: 4 gives (4 / 3
    // + 1) * 3 = 6 and shows "4/6", while 6 shows "6/6".
    const int32_t next = p % 3 == 0 ? p : (p / 3 + 1) * 3;
    return text::CStr(p) + u"/" + text::CStr(next);
}

// Whether task 1 or 2 has news since ShowDoneTasks last copied Progress to SeenProgress: a
// multiple of three newly reached, or three or more steps gained. Progress 3 after 2 and 5 after 2
// count, 4 after 3 does not.
bool TaskAnnounced(const Mod_RecMsg::TaskRecord& t) {
    const int32_t p = t.Progress;
    return p > 0 && ((p % 3 == 0 && p > t.SeenProgress) || p - t.SeenProgress >= 3);
}

void TaskLabel(int16_t window, int32_t label, const std::u16string& caption) {
    if (window <= 0) return;
    auto& f = Mod_Form::Forms(window);
    if (f.Labels.UBound() >= label) f.Labels(label).Setcaption(caption);
}

// The gold of the task's step into the last round's record, and onto the result panel while it
// shows that round.
void RecordTaskGold(int64_t id, int32_t gold) {
    TableInfo& t = TableRecords::MyTableInfo;
    // HistoryCount is a count, so the last round sits at HistoryCount - 1. Without a recorded
    // round, or with an id outside 1 to 3, nothing is written.
    if (t.HistoryCount < 1 || t.History.size() < static_cast<size_t>(t.HistoryCount) || id < 1 || id > 3) return;
    t.History[static_cast<size_t>(t.HistoryCount - 1)].TaskRewards[static_cast<size_t>(id - 1)] = gold;
    const int16_t result = Mod_CreateForm::FormNames.Result;
    // The panel's tag is the zero-based index of the round it shows: tag "4" matches a
    // HistoryCount of 5.
    if (result <= 0 || text::Val(Mod_Form::Forms(result).DxForm().Tag()) + 1 != t.HistoryCount) return;
    int32_t label = 0;
    // Ids 1 to 3 go to labels 31, 33 and 35 in room type 1 and to 8, 9 and 10 in room type 2. In
    // other rooms label stays 0 and only the record changes.
    if (t.RoomType == 1) label = 29 + 2 * static_cast<int32_t>(id);
    else if (t.RoomType == 2) label = 7 + static_cast<int32_t>(id);
    if (label > 0) TaskLabel(result, label, (gold > 0 ? text::CStr(gold) : std::u16string(u"0")) + u"\u91d1");  // 金
}

}  // namespace

namespace Mod_Function {

// Works by place in the list, not by task id, and needs places 1 to 3 filled, hence the size of 4
// with slot 0. With flag false only the captions are refreshed and the indicator keeps its state.
void ShowTasks(bool flag) {
    const auto& tasks = Mod_RecMsg::Tasks;
    if (tasks.size() < 4) return;
    const int16_t info = Mod_CreateForm::FormNames.GameInfo;
    const int32_t p3 = tasks[3].Progress;
    TaskLabel(info, 15, text::CStr(p3) + u"/" + text::CStr(p3 + 1));
    TaskLabel(info, 11, TaskStepText(tasks[1].Progress));
    TaskLabel(info, 13, TaskStepText(tasks[2].Progress));
    const int16_t self = Mod_CreateForm::FormNames.SelfInfo;
    if (self <= 0 || !flag) return;
    // One bit per task, kept in the indicator's tag: news on tasks 1 and 3 gives 1 + 4 = 5. Task 3
    // is measured against a fixed 2, not against SeenProgress.
    int32_t bits = 0;
    if (TaskAnnounced(tasks[1])) bits |= 1;
    if (TaskAnnounced(tasks[2])) bits |= 2;
    if (tasks[3].Progress >= 2) bits |= 4;
    auto& f = Mod_Form::Forms(self);
    if (f.Animations.UBound() < 5) return;
    auto& indicator = f.Animations(5);
    indicator.SetTag(bits ? text::CStr(bits) : std::u16string());
    indicator.SetVisible(bits ? toolkit::kTrue : toolkit::kFalse);
}

void ShowDoneTasks() {
    auto& tasks = Mod_RecMsg::Tasks;
    for (size_t i = 1; i <= 3 && i < tasks.size(); ++i) tasks[i].SeenProgress = tasks[i].Progress;
    std::vector<std::u16string> done = text::Split(Mod_RecMsg::TaskText, u";");
    // ChangeTaskState ends each text with ";", so the split leaves an empty last piece that would
    // otherwise take one of the three places.
    if (!done.empty() && done.back().empty()) done.pop_back();
    std::u16string shown;
    // Only the newest three are shown: of four texts the loop starts at index 1.
    for (size_t i = done.size() > 3 ? done.size() - 3 : 0; i < done.size(); ++i) {
        if (!shown.empty()) shown += u"<n>";
        shown += u"<c:255,255,255,0>" + done[i] + u"</c>";
    }
    ShowGameMsg(shown);
    Mod_RecMsg::TaskText.clear();
    const int16_t self = Mod_CreateForm::FormNames.SelfInfo;
    if (self > 0 && Mod_Form::Forms(self).Animations.UBound() >= 5)
        Mod_Form::Forms(self).Animations(5).SetVisible(toolkit::kFalse);
}

}  // namespace Mod_Function

namespace Mod_RecMsg {

void TaskList(const Fields& msg) {
    if (Probe) Probe("TaskList", msg);
    const int64_t n = TaskField(msg, 0);
    // Slot 0 stays a filler so that tasks count from 1. The refill also discards the progress and
    // seen marks of the former list.
    Tasks.assign(1, {});
    // The loop is bound by the fields received as well as by the announced count, so a count that
    // is too high adds no empty tasks.
    for (int64_t i = 1; i <= n && static_cast<size_t>(i) < msg.size(); ++i) {
        TaskRecord t;
        t.TaskId = static_cast<int32_t>(TaskField(msg, static_cast<size_t>(i)));
        Tasks.push_back(t);
    }
}

void ChangeTaskState(const Fields& msg) {
    if (Probe) Probe("ChangeTaskState", msg);
    const int64_t id = TaskField(msg, 0);
    // Tested before the lookup, because this id's second field is a count of rounds and not a
    // task's progress.
    if (id == Mod_Function::kSortitionTaskId) {
        Mod_Function::SortitionRoundsPlayed(TaskField(msg, 1));
        return;
    }
    TaskRecord* task = FindTask(id);
    if (!task) {
        Mod_Function::ShowTasks(false);
        return;
    }
    platform::sys::Trap("ChangeTaskState", kTaskModule, [&] {
        const int64_t p = TaskField(msg, 1);
        // Progress is stored in 8 bits, where 256 would turn into 0; the throw comes before the
        // assignment and so leaves the former value in place.
        if (p < 0 || p > 255) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
        task->Progress = static_cast<uint8_t>(p);
    });
    task->AwardNo = static_cast<int32_t>(TaskField(msg, 2));
    const std::string path = Mod_Game::GameIniPath + "award.ini";
    const std::u16string room = text::CStr(int64_t{TableRecords::MyTableInfo.RoomType});
    const std::u16string key = text::CStr(int64_t{task->AwardNo});
    // Cleared first, so that without award.ini the task does not keep the text and gold of an
    // earlier award.
    task->AwardText.clear();
    task->AwardGold = 0;
    if (platform::sys::FileExists(path)) {
        clsIniFile ini;
        ini.SetINIFileName(text::FromUtf8(path));
        // The room type is part of the section name and the award number is the key: room type 1
        // with award 5 reads key 5 of 描述1 and of 奖励金币1.
        task->AwardText = ini.GetIniKey(u"\u63cf\u8ff0" + room, key);                      // 描述
        task->AwardGold = AwardGold(ini.GetIniKey(u"\u5956\u52b1\u91d1\u5e01" + room, key));  // 奖励金币
    }
    const bool flag = task->AwardNo > 0;
    // Texts pile up here until ShowDoneTasks shows and clears them.
    if (flag) TaskText += task->AwardText + u";";
    RecordTaskGold(id, task->AwardGold);
    Mod_Function::ShowTasks(flag);
}

void TaskOver(const Fields& msg) {
    if (Probe) Probe("TaskOver", msg);
    const int64_t id = TaskField(msg, 0);
    if (id == Mod_Function::kSortitionTaskId) {
        Mod_Function::SortitionRoundsReached();
        return;
    }
    // An unknown id is ignored. The panel is not redrawn here; the new value appears with the next
    // ShowTasks.
    if (TaskRecord* task = FindTask(id)) task->Progress = 100;
}

}  // namespace Mod_RecMsg
