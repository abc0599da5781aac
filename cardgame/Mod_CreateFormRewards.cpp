// The rewards' windows, each built hidden from the room type's description the first time it is
// needed (or with its room's windows) and left in its empty opening state.
#include "cardgame/Mod_CreateForm.h"

#include "client/Mod_Form.h"

namespace Mod_CreateForm {

namespace {

// Builds `name` into `member` unless it is built; the window hidden and fixed.
Mod_Form::FormRecord* BuildHidden(int16_t& member, std::u16string_view name) {
    if (member <= 0) member = BuildGameForm(name);
    if (member <= 0) return nullptr;
    auto& f = Mod_Form::Forms(member);
    f.DxForm().SetVisible(toolkit::kFalse);
    return &f;
}

}  // namespace

void Create_SortPrize() {
    BuildHidden(FormNames.SortPrize, u"\u5956\u72b6");                   // 奖状
    BuildHidden(FormNames.SortPrizeCtrl, u"\u5956\u72b6\u64cd\u4f5c");  // 奖状操作
}

void Create_Sortition() { BuildHidden(FormNames.Sortition, u"\u5c40\u6570\u62bd\u5956"); }  // 局数抽奖

void Create_JadeTask() {
    auto* f = BuildHidden(FormNames.JadeTask, u"\u7fe1\u7fe0\u4efb\u52a1");  // 翡翠任务
    if (!f) return;
    f->DxForm().Setcanmove(toolkit::kFalse);
    if (f->Labels.UBound() >= 1) f->Labels(1).Setcaption(u"");
}

void Create_JadeEffect() {
    auto* f = BuildHidden(FormNames.jadePrize, u"\u83b7\u5f97\u7fe1\u7fe0\u6548\u679c");  // 获得翡翠效果
    if (!f) return;
    f->DxForm().Setcanmove(toolkit::kFalse);
    f->DxForm().SetTag(u"");
    if (f->Labels.UBound() >= 1) f->Labels(1).Setcaption(u"");
    if (f->Pictures.UBound() >= 2) f->Pictures(2).SetVisible(toolkit::kFalse);
}

void Create_SessionList() { BuildHidden(FormNames.SessionList, u"\u573a\u6b21"); }  // 场次

}  // namespace Mod_CreateForm
