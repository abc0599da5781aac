// The windows of the message area built on their first use: the phrases-and-faces window, the
// three face spots beside the seats, the round history, the ranking list and the notice louvers.
#include "cardgame/Mod_CreateForm.h"

#include "cardgame/Mod_FunctionChat.h"
#include "client/Mod_Form.h"

namespace Mod_CreateForm {

namespace {

// The window `name` built into `member`; the record when it was built.
Mod_Form::FormRecord* BuildHidden(int16_t& member, std::u16string_view name) {
    member = BuildGameForm(name);
    if (member <= 0) return nullptr;
    auto& f = Mod_Form::Forms(member);
    f.DxForm().SetVisible(toolkit::kFalse);
    return &f;
}

// List 1 of a paged window: the given row height, centred columns.
void PagedList(Mod_Form::FormRecord& f, int16_t rowHeight) {
    if (!f.ListBoxes.Holds(1) && f.ListBoxes.UBound() < 1) return;
    f.ListBoxes(1).SetItemHeight(rowHeight);
    f.ListBoxes(1).SetAlignment(1);
}

}  // namespace

void Create_LittleChat() {
    auto* f = BuildHidden(FormNames.LittleChat, u"\u77ed\u8bed\u8868\u60c5");  // 短语表情
    if (!f) return;
    if (f->ListBoxes.UBound() >= 1) f->ListBoxes(1).Setfontcolor(0xFFFF7000u);
    uint8_t page = 1;
    Mod_Function::InitLittleChat(page);
}

void Create_FaceShow() {
    BuildHidden(FormNames.FaceSelf, u"\u52a8\u6001\u8868\u60c5-\u81ea\u5df1");      // 动态表情-自己
    BuildHidden(FormNames.FaceLeft, u"\u52a8\u6001\u8868\u60c5-\u5de6\u73a9\u5bb6");  // 动态表情-左玩家
    BuildHidden(FormNames.FaceRight, u"\u52a8\u6001\u8868\u60c5-\u53f3\u73a9\u5bb6"); // 动态表情-右玩家
}

void Create_History() {
    if (auto* f = BuildHidden(FormNames.History, u"\u5386\u53f2")) PagedList(*f, 25);  // 历史
}

void Create_Sort() {
    if (auto* f = BuildHidden(FormNames.Sort, u"\u6392\u884c")) PagedList(*f, 23);  // 排行
}

void Create_FlapLouvers() {
    Mod_Form::CreateForm(Mod_Form::FrameFiles{}, 0);
    FormNames.FlapLouvers = Mod_Form::FormCount();
    auto& f = Mod_Form::Forms(FormNames.FlapLouvers);
    auto& w = f.DxForm();
    w.Setwidth(1);
    w.Setheight(1);
    w.SetLeft(500);
    w.SetTop(400);
    w.SetVisible(toolkit::kFalse);
    w.Setcanmove(toolkit::kFalse);
    for (int i = 1; i <= kLouverSlots; ++i) {
        Mod_Form::AddLouver(FormNames.FlapLouvers, 10, 10, 15, 100, toolkit::kFalse, 0xFFFF7000u, u"\u96c5\u9ed1", 16,  // 雅黑
                            toolkit::kTrue, toolkit::kTrue, 0);
        f.Louvers(i).Fade(100, 1500, 10000);
    }
}

}  // namespace Mod_CreateForm
