// The ranking certificate (1,12): filled with the own place, the best result so far and the
// prize of the grade, it slides in from the left edge 50 pixels a 100 ms run, stands, and slides
// out again, after which its button window "奖状操作" can bring it back.
#include <algorithm>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/clsIniFile.h"
#include "client/clsInterFace.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

// Runs the ranking certificate as a small state machine fed by a server message, two buttons and a
// repeated call. SortPrize stores the best results, looks up the prize text and calls
// ShowSortPrize, which fills the window, puts it just past the left edge and sets state 1.
// SortPrizeFormControl then moves it one step per call through 1 sliding in, 2 standing and 3
// sliding out, back to 0 idle. State and time have to change together, because each state measures
// its duration from that tick.
uint8_t SortPrizeState = 0;
uint32_t SortPrizeTime = 0;
// Non-zero lets state 2 end by itself after kStandTime; with 0 the certificate stands until its
// button 1 is clicked.
int16_t SortPrizeAutoClose = 0;

namespace {

namespace text = platform::text;

constexpr int32_t kChampionEmblem = 137, kRunnerUpEmblem = 142, kFirstCertificateDigit = 127;
constexpr int32_t kSlideStep = 50;
// Milliseconds. A slide still under way after kSlideLimit is put straight at its end position, so
// late or rare calls cannot leave the window halfway.
constexpr uint32_t kSlideLimit = 2000, kStandTime = 3000;

// The digits' distances from the window's left by their count: pictures 3 .. 6.
constexpr int32_t kDigitLefts[4][4] = {
    {0, 0, 0, 170}, {0, 0, 155, 176}, {0, 145, 166, 187}, {135, 155, 175, 195}};

// Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 gives
// 512.
uint32_t SlideTime(uint32_t then) { return platform::sys::timeGetTime() - then; }

// An index beyond the form's pictures is skipped, so a form with fewer pictures can still be
// filled.
void CertificatePicture(Mod_Form::FormRecord& f, int32_t i, bool shown) {
    if (f.Pictures.UBound() >= i) f.Pictures(i).SetVisible(shown ? toolkit::kTrue : toolkit::kFalse);
}

void CertificateLabel(Mod_Form::FormRecord& f, int32_t i, const std::u16string& caption) {
    if (f.Labels.UBound() >= i) f.Labels(i).Setcaption(caption);
}

// The count of times appears for places 1 and 2 alone: best 2 with times 3 gives "亚军(3)次", while
// best 5 gives "第5名" whatever the count.
std::u16string BestText(int32_t best, int32_t times) {
    if (best == 1) return u"\u51a0\u519b(" + text::CStr(times) + u")\u6b21";  // 冠军(n)次
    if (best == 2) return u"\u4e9a\u519b(" + text::CStr(times) + u")\u6b21";  // 亚军(n)次
    if (best == 0) return u"\u65e0";                                            // 无
    return u"\u7b2c" + text::CStr(best) + u"\u540d";                            // 第n名
}

void FillCertificate(Mod_Form::FormRecord& f, int32_t place, int32_t total, const std::u16string& prizeText) {
    const auto& d = f.DxForm();
    // The first two places use one emblem in picture 7 instead of digits, so the pictures of the
    // other layout have to be hidden; the window keeps what an earlier fill left in it.
    if (place == 1 || place == 2) {
        for (int32_t i : {3, 4, 5, 6, 1, 2}) CertificatePicture(f, i, false);
        if (f.Pictures.UBound() >= 7) {
            LoadRewardPicture(f.Pictures(7), place == 1 ? kChampionEmblem : kRunnerUpEmblem);
            f.Pictures(7).SetVisible(toolkit::kTrue);
        }
    } else {
        for (int32_t i : {1, 2}) CertificatePicture(f, i, true);
        // All digit pictures are hidden first, or a shorter number would keep digits of a longer
        // one shown before.
        for (int32_t i : {7, 3, 4, 5, 6}) CertificatePicture(f, i, false);
        // At most four digits, units in picture 6; a negative place has none to show.
        int64_t v = place > 0 ? place : 0;
        // Place 27 puts 7 in picture 6 (resource 134) and 2 in picture 5 (resource 129), leaving n
        // = 2. The slot limit also keeps n at 4 or less, the number of rows in kDigitLefts.
        int32_t slot = 6, n = 0;
        while (v != 0 && slot > 2) {
            const int32_t digit = static_cast<int32_t>(v % 10);
            v /= 10;
            if (f.Pictures.UBound() >= slot) {
                LoadRewardPicture(f.Pictures(slot), kFirstCertificateDigit + digit);
                f.Pictures(slot).SetVisible(toolkit::kTrue);
            }
            ++n;
            --slot;
        }
        // Positions need the final digit count, hence a second pass. For 27 the row is {0, 0, 155,
        // 176}: picture 5 goes to window left + 155 and picture 6 to + 176. With place 0 or below
        // n is 0 and the pass is skipped.
        for (int32_t k = 0; k < n; ++k) {
            const int32_t picture = 7 - n + k;
            if (f.Pictures.UBound() >= picture)
                f.Pictures(picture).SetLeft(static_cast<float>(d.Left() + kDigitLefts[n - 1][picture - 3]));
        }
    }
    // The best result comes from the table record, not from the parameters, so it must be stored
    // before the fill.
    const PlayerInfo& own = TableRecords::MyTableInfo.Players[0];
    CertificateLabel(f, 1, own.NickName);
    CertificateLabel(f, 3, text::CStr(place) + u"/" + text::CStr(total));
    CertificateLabel(f, 2, BestText(own.SortRank, own.SortWinTimes));
    CertificateLabel(f, 5, prizeText.empty() ? std::u16string(u"\u65e0") : prizeText);
}

void MoveCertificate(int16_t window, int32_t x) {
    InterFace().ControlMove(window, x, Mod_Form::Forms(window).DxForm().Top());
}

// The gold room's prize text from the ranking prize table: heading, amount and unit of every
// prize the grade has, joined by ",".
std::u16string GoldPrizeText(int32_t grade) {
    const int16_t table = Mod_CreateForm::FormNames.SortReward;
    if (table <= 0) return {};
    auto& f = Mod_Form::Forms(table);
    if (f.ListBoxes.UBound() < 2) return {};
    auto& headings = f.ListBoxes(1);
    auto& amounts = f.ListBoxes(2);
    if (headings.Count() < 1) return {};
    // Entry c of the split belongs to column c; entry 0 is not used, as the columns below start at
    // 1.
    const std::vector<std::u16string> units = text::Split(headings.GetItemKey(1), u"|");
    const std::u16string& columns = amounts.ColumnInfo();
    // The column count is the number of "|" in the column description, so two bars give columns 1
    // and 2.
    const int32_t n = static_cast<int32_t>(std::count(columns.begin(), columns.end(), u'|'));
    // The grade is used as a row number, starting at 1. Outside the table the text is empty, which
    // the certificate shows as "无".
    if (grade < 1 || grade > amounts.Count()) return {};
    std::u16string out;
    for (int32_t c = 1; c <= n; ++c) {
        const std::u16string amount = amounts.GetColumnText(static_cast<int16_t>(grade), static_cast<int16_t>(c));
        if (amount.empty() || amount == u"--") continue;
        out += headings.GetColumnText(1, static_cast<int16_t>(c)) + amount +
               (static_cast<size_t>(c) < units.size() ? units[static_cast<size_t>(c)] : std::u16string());
        if (c != n) out += u",";
    }
    return out;
}

}  // namespace

std::u16string SortPrizeText(int32_t grade) {
    switch (TableRecords::MyTableInfo.RoomType) {
    case 1: return GoldPrizeText(grade);
    case 2: {
        const std::string path = Mod_Game::GameIniPath + "award.ini";
        if (!platform::sys::FileExists(path)) return {};
        clsIniFile ini;
        ini.SetINIFileName(text::FromUtf8(path));
        return ini.GetIniKey(u"\u6392\u540d\u5956\u52b1\u63cf\u8ff02", text::CStr(grade));  // 排名奖励描述2
    }
    default: return {};
    }
}

// Calling this during a slide restarts it from the left edge. With update 0 the first three
// parameters are ignored and the window keeps its last contents.
void ShowSortPrize(int32_t place, int32_t total, const std::u16string& prizeText, int16_t autoClose, int16_t update) {
    auto& n = Mod_CreateForm::FormNames;
    if (n.SortPrize <= 0) return;
    SortPrizeAutoClose = autoClose;
    auto& f = Mod_Form::Forms(n.SortPrize);
    // The fill comes before the move below, because the digits are placed relative to the window's
    // left at this moment.
    if (update) platform::sys::Trap("ShowSortPrize", "Mod_Function", [&] { FillCertificate(f, place, total, prizeText); });
    f.DxForm().SetVisible(toolkit::kTrue);
    MoveCertificate(n.SortPrize, -f.DxForm().width());
    SortPrizeState = 1;
    SortPrizeTime = platform::sys::timeGetTime();
    Mod_EngineOper::PressedControlName = u"Form" + text::CStr(int64_t{n.SortPrize});
    // The button window stays hidden while the certificate is out; the end of state 3 shows it
    // again.
    if (n.SortPrizeCtrl > 0) Mod_Form::Forms(n.SortPrizeCtrl).DxForm().SetVisible(toolkit::kFalse);
}

void SortPrizeFormControl() {
    if (CallProbe) CallProbe("SortPrizeFormControl", {});
    const int16_t window = Mod_CreateForm::FormNames.SortPrize;
    if (SortPrizeState == 0 || window <= 0) return;
    auto& f = Mod_Form::Forms(window);
    const int32_t designed = f.DesignLeft, width = f.DxForm().width(), left = f.DxForm().Left();
    switch (SortPrizeState) {
    case 1: {
        // The cap makes the last step land exactly on the designed position, which the test below
        // relies on: from 180 towards 200 it gives 200, not 230.
        const int32_t x = std::min(left + kSlideStep, designed);
        MoveCertificate(window, x);
        if (SlideTime(SortPrizeTime) > kSlideLimit || x == designed) {
            SortPrizeState = 2;
            SortPrizeTime = platform::sys::timeGetTime();
            // Matters when the time limit ended the slide before the position was reached.
            MoveCertificate(window, designed);
        }
        break;
    }
    case 2:
        if (SortPrizeAutoClose && SlideTime(SortPrizeTime) > kStandTime) {
            SortPrizeState = 3;
            SortPrizeTime = platform::sys::timeGetTime();
        }
        break;
    case 3: {
        // Mirror of state 1: with width 600, a left of -580 goes to -600, not -630, so the
        // equality below can be met.
        const int32_t x = std::max(left - kSlideStep, -width);
        MoveCertificate(window, x);
        if (SlideTime(SortPrizeTime) > kSlideLimit || x == -width) {
            SortPrizeState = 0;
            SortPrizeTime = 0;
            MoveCertificate(window, -width);
            if (Mod_CreateForm::FormNames.SortPrizeCtrl > 0)
                Mod_Form::Forms(Mod_CreateForm::FormNames.SortPrizeCtrl).DxForm().SetVisible(toolkit::kTrue);
        }
        break;
    }
    default: break;
    }
}

// A click during the slide in is accepted too, and the window leaves from where it is. In state 3
// it is ignored, so the time limit of the running slide is not extended.
void SortPrize_ButtonClick(int16_t index) {
    if (index != 1 || SortPrizeState == 3) return;
    SortPrizeState = 3;
    SortPrizeTime = platform::sys::timeGetTime();
}

void SortPrizeCtrl_ButtonClick(int16_t index) {
    if (index != 1) return;
    if (Mod_CreateForm::FormNames.SortPrizeCtrl > 0)
        Mod_Form::Forms(Mod_CreateForm::FormNames.SortPrizeCtrl).DxForm().SetVisible(toolkit::kFalse);
    // Replays the last certificate: the place, total and prize given here are not used because
    // update is false, and without auto close it stands until button 1.
    ShowSortPrize(0, 0, u"0", toolkit::kFalse, toolkit::kFalse);
}

}  // namespace Mod_Function

namespace Mod_RecMsg {

void SortPrize(const Fields& msg) {
    if (Probe) Probe("SortPrize", msg);
    // Five 32-bit numbers: place, total, grade, best place, best times.
    int32_t v[5] = {};
    // Missing fields stay 0. Clamping comes before the cast because converting an out-of-range
    // double to int32_t is undefined; 3000000000 becomes 2147483647.
    for (size_t i = 0; i < 5 && i < msg.size(); ++i)
        v[i] = static_cast<int32_t>(std::clamp(platform::text::Val(msg[i]), -2147483648.0, 2147483647.0));
    PlayerInfo& own = TableRecords::MyTableInfo.Players[0];
    // Stored before ShowSortPrize, whose fill reads both values back from this record.
    own.SortRank = v[3];
    own.SortWinTimes = v[4];
    const std::u16string prize = Mod_Function::SortPrizeText(v[2]);
    Mod_Function::ShowSortPrize(v[0], v[1], prize, toolkit::kTrue, toolkit::kTrue);
}

}  // namespace Mod_RecMsg
