#include "hall/Mod_Events.h"

#include "hall/HallWindows.h"
#include "hall/Mod_RoomMsg.h"
#include "platform/text/TextCodec.h"

namespace Mod_Events {

namespace {

std::vector<std::u16string>& EventLog() {
    static std::vector<std::u16string> log;
    return log;
}

void Note(const char* handler, std::initializer_list<int64_t> args) {
    std::string line = std::string(handler) + ":";
    bool first = true;
    for (int64_t a : args) {
        if (!first) line += ",";
        line += std::to_string(a);
        first = false;
    }
    auto& log = EventLog();
    // A pointer resting on a window raises an event every frame: only the latest calls are kept.
    if (log.size() >= 4096) log.erase(log.begin(), log.begin() + 2048);
    log.push_back(platform::text::FromUtf8(line));
}

namespace eo = Mod_EngineOper;

}  // namespace

void Labels_Click(int16_t window, int16_t index) {
    Note("Labels_Click", {window, index});
    if (eo::MouseButton != 1) return;
    if (window == eo::MessageListForm && window > 0) Mod_Room::MessageList_LableClick(index);
}

void Labels_MouseMove(int16_t window, int16_t index) { Note("Labels_MouseMove", {window, index}); }

void ButtonClick(int16_t window, int16_t index) {
    Note("ButtonClick", {window, index});
    if (eo::MouseButton != 1 || window <= 0) return;
    if (window == eo::RoomMsgForm) Mod_Room::RoomMsg_ButtonClick(index);
    else if (window == eo::MessageListForm) Mod_Room::MessageList_ButtonClick(index);
    else if (window == eo::MessageDetailForm) Mod_Room::MessageDetail_ButtonClick(index);
}

void ButtonMouseMove(int16_t window, int16_t index) { Note("ButtonMouseMove", {window, index}); }
void PictureClick(int16_t window, int16_t index, int32_t x, int32_t y) { Note("PictureClick", {window, index, x, y}); }
void PictureMouseMove(int16_t window, int16_t index, int16_t button, int16_t shift, int32_t x, int32_t y) {
    Note("PictureMouseMove", {window, index, button, shift, x, y});
}
void ListBoxClick(int16_t window, int16_t index) { Note("ListBoxClick", {window, index}); }
void FormMouseMove(int16_t window, int16_t x, int16_t y) { Note("FormMouseMove", {window, x, y}); }
void FormClick(int16_t window) { Note("FormClick", {window}); }
void FormMouseDown(int16_t window, int32_t x, int32_t y) { Note("FormMouseDown", {window, x, y}); }
void FormMouseDCLICK(int16_t window, int32_t x, int32_t y) { Note("FormMouseDCLICK", {window, x, y}); }
void Animations_Click(int16_t window, int16_t index) { Note("Animations_Click", {window, index}); }
void Sim_AnimationOver(int16_t window, int16_t index) { Note("Sim_AnimationOver", {window, index}); }

const std::vector<std::u16string>& Recorded() { return EventLog(); }
void ClearRecorded() { EventLog().clear(); }

}  // namespace Mod_Events
