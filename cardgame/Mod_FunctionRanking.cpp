// The ranking window's pages and the own place's digit reveal in the chat and ranking area.
#include "cardgame/Mod_FunctionRanking.h"

#include <algorithm>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

int16_t MainSortState = 0, MainSortFirstPlace = 0;
uint32_t MainSortTime = 0;

namespace {

namespace text = platform::text;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Picture of the digit 0; digit d is picture 117 + d, so 9 is picture 126.
constexpr int32_t kFirstDigitPicture = 117;

// Gives null for a form number of 0 or one past the form count, so callers must test the result
// before use.
Mod_Form::FormRecord* RankForm(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

// The first frame's side as a whole number. A missing, NaN or out-of-range side becomes 1, which
// also keeps the float conversion within what an int32_t can hold.
int32_t DigitSide(const std::vector<float>& sides) {
    const float v = sides.empty() ? 1.0f : sides[0];
    return v >= 1.0f && v <= 4096.0f ? static_cast<int32_t>(v) : 1;
}

}  // namespace

int16_t SortPagesOf(int32_t total) {
    // A total of 0 gives -1 / 15, which truncates to 0, so an empty ranking still has page 1; 31
    // players give 30 / 15 + 1 = 3 pages.
    const int32_t pages = (std::max(total, 0) - 1) / kSortRowsAPage + 1;
    const int32_t kept = (static_cast<int32_t>(Mod_RecMsg::kSortListSize) - 1) / kSortRowsAPage + 1;
    return static_cast<int16_t>(std::clamp(pages, 1, kept));
}

std::u16string RankTotalText(int32_t total) {
    // Widened before the sign change, since the lowest 32-bit value has no positive counterpart. 7
    // becomes "0007" and -42 becomes "-0042".
    std::u16string digits = text::CStr(int64_t{total < 0 ? -int64_t{total} : int64_t{total}});
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), u'0');
    return total < 0 ? u"-" + digits : digits;
}

void ShowSortList() {
    using Mod_RecMsg::SortListItems;
    const int32_t page = std::max<int32_t>(Mod_RecMsg::SortPage, 1);
    const int32_t first = page * kSortRowsAPage - kSortRowsAPage;
    int32_t last = page * kSortRowsAPage - 1;
    // Page 2 covers entries 15 to 29; with a total of 20 it ends at 19. A total of 0 makes last -1
    // and the row loop does not run. The next line also keeps last inside the stored list,
    // whatever total was reported.
    if (Mod_RecMsg::SortListTotal < page * kSortRowsAPage) last = Mod_RecMsg::SortListTotal - 1;
    last = std::min<int32_t>(last, static_cast<int32_t>(SortListItems.size()) - 1);
    if (Mod_CreateForm::FormNames.Sort == 0) Mod_CreateForm::Create_Sort();
    auto* f = RankForm(Mod_CreateForm::FormNames.Sort);
    if (!f) return;
    const int16_t room = TableRecords::MyTableInfo.RoomType;
    if (f->Labels.UBound() >= 4) {
        if (room == 1) f->Labels(4).Setcaption(u"\u6392\u540d\u5206");  // 排名分
        else if (room == 2) f->Labels(4).Setcaption(u"\u79ef\u5206");   // 积分
    }
    if (f->ListBoxes.UBound() >= 1) {
        auto& list = f->ListBoxes(1);
        list.Clear();
        list.SetIsShowScrollBar(toolkit::kFalse);
        for (int32_t i = first; i <= last; ++i) {
            const Mod_RecMsg::MainSortEntry& e = SortListItems[static_cast<size_t>(i)];
            // An entry without a name still takes a blank row, so the rows after it keep their
            // position on the page.
            if (e.NickName.empty()) {
                list.add(u"", 0, u"", kWhite);
                list.AddColumnText(list.Count(), 1, u"", 0);
                list.AddColumnText(list.Count(), 2, u"", 0);
                continue;
            }
            list.add(text::CStr(int64_t{e.Place}), 0, text::CStr(int64_t{e.UserId}), kWhite);
            // Right after add, Count() stands for the row just added, so the columns must be
            // filled before the next add.
            list.AddColumnText(list.Count(), 1, e.NickName, 0);
            list.AddColumnText(list.Count(), 2, text::CStr(e.Value), 0);
        }
    }
    if (f->Labels.UBound() >= 1)
        f->Labels(1).Setcaption(text::CStr(int64_t{page}) + u"/" + text::CStr(int64_t{Mod_RecMsg::SortPageCount}));
}

void Sort_ButtonClick(int16_t bindex) {
    auto* f = RankForm(Mod_CreateForm::FormNames.Sort);
    if (!f) return;
    // A reference, so the steps below change the shared SortPage that ShowSortList reads. At the
    // first or last page the click does nothing.
    auto& page = Mod_RecMsg::SortPage;
    if (bindex == 1) {
        f->DxForm().SetVisible(toolkit::kFalse);
    } else if (bindex == 2 && page >= 2) {
        --page;
        ShowSortList();
    } else if (bindex == 3 && page < Mod_RecMsg::SortPageCount) {
        ++page;
        ShowSortList();
    }
}

// Splits the own place from the units leftwards: 207 puts 7 in picture 4, 0 in picture 3 and 2 in
// picture 2, leaving MainSortFirstPlace at 2. UpdateMainSort then uncovers them one by one.
void ShowMainSort() {
    auto* area = RankForm(Mod_CreateForm::FormNames.ChatSort);
    const int32_t own = TableRecords::MyTableInfo.Players[0].SeatValue3;
    int32_t r = std::max(own, 0);
    int32_t place = 4;
    // Stays 0 when there is no digit to show, which keeps all four animations hidden below.
    MainSortFirstPlace = 0;
    while (r != 0 && place >= 1) {
        const int32_t d = r % 10;
        r /= 10;
        if (area && area->Pictures.UBound() >= place) {
            const mod_QuillonEx::EnginePictureSet set = mod_QuillonEx::GetPictureTextures(7, kFirstDigitPicture + d);
            auto& pic = area->Pictures(place);
            pic.LoadFromTexture(set.Textures.empty() ? nullptr : set.Textures[0], DigitSide(set.Width), DigitSide(set.Height), 0, 0);
            pic.Setcanmove(toolkit::kFalse);
        }
        MainSortFirstPlace = static_cast<int16_t>(place);
        --place;
    }
    if (own > 0) {
        MainSortState = 1;
        MainSortTime = platform::sys::timeGetTime();
    }
    if (!area) return;
    // Runs after the loading loop: the pictures wait hidden while the animations turn from the
    // leftmost digit to the units. For 207 these are animations 2 to 4.
    for (int32_t i = 1; i <= 4; ++i) {
        if (area->Pictures.UBound() >= i) area->Pictures(i).SetVisible(toolkit::kFalse);
        if (area->Animations.UBound() >= i)
            area->Animations(i).SetVisible(MainSortFirstPlace > 0 && i >= MainSortFirstPlace ? toolkit::kTrue : toolkit::kFalse);
    }
}

void UpdateMainSort() {
    if (CallProbe) CallProbe("UpdateMainSort", {});
    if (MainSortState < 1 || MainSortState > 4) return;
    const uint32_t now = platform::sys::timeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps around to 0.
    if (now - MainSortTime <= 100) return;
    // Step 1 uncovers the units in picture 4, step 4 picture 1.
    const int32_t p = 5 - MainSortState;
    if (auto* area = RankForm(Mod_CreateForm::FormNames.ChatSort)) {
        if (area->Animations.UBound() >= p) area->Animations(p).SetVisible(toolkit::kFalse);
        if (area->Pictures.UBound() >= p) area->Pictures(p).SetVisible(toolkit::kTrue);
    }
    // Ends at the leftmost digit or after step 4. For 207 the steps 1, 2 and 3 uncover pictures 4,
    // 3 and 2, then the state returns to 0. It advances even when the area's form is absent, so
    // the reveal cannot hang.
    if (MainSortState < 4 && p != MainSortFirstPlace) {
        MainSortTime = now;
        ++MainSortState;
    } else {
        MainSortState = 0;
        MainSortTime = 0;
    }
}

}  // namespace Mod_Function
