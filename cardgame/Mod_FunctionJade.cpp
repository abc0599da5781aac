// The round's card-type jade task (2,8) in its rank colour, and the jade reward (2,9): the effect
// window falls from above the screen onto its place, one step a frame, then bursts with three
// particle effects and shows the count. The one-second slot ends the effect 4000 ms later.
#include <string>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GetInfo.h"
#include "cardgame/Mod_RecMsg.h"
#include "client/Mod_Form.h"
#include "client/clsInterFace.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

namespace {

namespace text = platform::text;

// The particle effects of the reward: picture 3 the burst under the count, 4 and 5 beside it.
constexpr int32_t kJadeEffects[][2] = {{3, 14}, {4, 12}, {5, 13}};

}  // namespace

std::u16string GetJadeRank(int16_t rank) {
    static const char16_t* const kNames[] = {u"\u4e00\u9636", u"\u4e8c\u9636", u"\u4e09\u9636", u"\u56db\u9636",
                                             u"\u4e94\u9636", u"\u516d\u9636", u"\u4e03\u9636", u"\u516b\u9636",
                                             u"\u4e5d\u9636", u"\u5341\u9636"};  // 一阶 .. 十阶
    return rank >= 1 && rank <= 10 ? kNames[rank - 1] : kNames[0];
}

void LoadRewardPicture(toolkit::UI_clsPicture& pic, int32_t id) {
    // A picture the engine cannot give is logged; the control keeps what it showed.
    platform::sys::Trap("LoadRewardPicture", "Mod_Function", [&] {
        const mod_QuillonEx::EnginePictureSet set = mod_QuillonEx::GetPictureTextures(7, id);
        const auto side = [](const std::vector<float>& v) {
            return !v.empty() && v[0] >= 1.0f && v[0] <= 4096.0f ? static_cast<int32_t>(v[0]) : 1;
        };
        if (set.Textures.empty()) pic.LoadFromTexture(nullptr, 1, 1, 0, 0);
        else pic.LoadFromTexture(set.Textures[0], side(set.Width), side(set.Height), 0, 0);
    });
    pic.Setcanmove(toolkit::kFalse);
}

void JadeTeXiao() {
    const int16_t window = Mod_CreateForm::FormNames.jadePrize;
    if (window <= 0) return;
    auto& f = Mod_Form::Forms(window);
    if (!f.DxForm().Visible() || f.Labels(0).Zorder() <= 0) return;
    const double target = text::Val(f.Buttons(0).Tag());
    const double top = f.DxForm().Top();
    const double left = f.DxForm().Left();
    if (target >= top) {
        double step = 65;
        if (top < target - 500) step = 10;
        else if (top > target - 500 && top < target - 400) step = 15;
        else if (top > target - 400 && top < target - 300) step = 20;
        else if (top > target - 300 && top < target - 200) step = 30;
        InterFace().ControlMove(window, left, top + step);
        if (step < 65 || top + step <= target) return;
    }
    // Arrived (or passed the target): the burst and the count.
    InterFace().ControlMove(window, left, target);
    if (f.Pictures.UBound() >= 2) f.Pictures(2).SetVisible(toolkit::kTrue);
    for (const auto& [picture, effect] : kJadeEffects) {
        if (f.Pictures.UBound() < picture) continue;
        auto& p = f.Pictures(picture);
        p.SetVisible(toolkit::kTrue);
        p.LoadParticleEffect(effect, 0, 0);
        p.SetShowParticleEffect(toolkit::kTrue);
    }
    if (f.Labels.UBound() >= 1) f.Labels(1).SetVisible(toolkit::kTrue);
    f.Labels(0).SetZorder(0);
}

}  // namespace Mod_Function

namespace Mod_RecMsg {

namespace {

namespace text = platform::text;

constexpr char16_t kJadeTitle[] = u"\u7fe1\u7fe0\u4efb\u52a1";  // 翡翠任务
constexpr char16_t kNoRankTag[] = u"<c:255,255,255,0>";

// A field as a 16-bit number; one outside the range is the overflow error (logged, `out` kept).
void Field16(const char* proc, const Fields& msg, size_t i, int16_t& out) {
    if (i >= msg.size()) return;
    platform::sys::Trap(proc, "Mod_RecMsg", [&] {
        const double v = text::Val(msg[i]);
        if (v < -32768.5 || v >= 32767.5) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
        out = static_cast<int16_t>(v < 0 ? v - 0.5 : v + 0.5);
    });
}

}  // namespace

void RevJadeMsg(const Fields& msg) {
    if (Probe) Probe("RevJadeMsg", msg);
    constexpr char kProc[] = "RevJadeMsg";
    int16_t task = 0, rank = 0;
    Field16(kProc, msg, 0, task);
    Field16(kProc, msg, 1, rank);
    Field16(kProc, msg, 2, Mod_Function::JadeMultiple);
    if (rank > 6) rank = 6;
    std::vector<std::u16string> fields(4);
    platform::sys::Trap(kProc, "Mod_RecMsg", [&] {
        if (task < 0 || task > 255) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
        Mod_GetInfo::GetJadeInfo(static_cast<uint8_t>(task), fields);
    });
    const std::u16string taskText = fields.size() > 1 ? fields[1] : std::u16string();
    auto& n = Mod_CreateForm::FormNames;
    if (n.JadeTask <= 0) Mod_CreateForm::Create_JadeTask();
    if (n.JadeTask <= 0) return;
    auto& f = Mod_Form::Forms(n.JadeTask);
    f.DxForm().SetTag(text::CStr(task));
    f.DxForm().SetVisible(toolkit::kFalse);
    if (f.Labels.UBound() < 2) return;
    auto& label = f.Labels(1);
    if (rank >= 1) {
        label.Setcaption(Mod_Game::ColorTags[static_cast<size_t>(rank - 1)] + taskText + u"</c>");
        f.Labels(2).Setcaption(Mod_Function::GetJadeRank(rank) + kJadeTitle);
    } else {
        label.Setcaption(kNoRankTag + taskText + u"</c>");
        f.Labels(2).Setcaption(kJadeTitle);
    }
    int16_t form = n.JadeTask, index = 1, unused = 0;
    Mod_Function::LabelsFormat2(form, index, unused);
    label.SetVisible(toolkit::kTrue);
    if (Mod_Game::bRestoredAfterLandlord) f.DxForm().SetVisible(toolkit::kTrue);
}

void JadePrizeRev(const Fields& msg) {
    if (Probe) Probe("JadePrizeRev", msg);
    constexpr char kProc[] = "JadePrizeRev";
    int32_t count = 0;
    platform::sys::Trap(kProc, "Mod_RecMsg", [&] {
        const double v = msg.size() > 1 ? text::Val(msg[1]) : 0;
        if (v < -2147483648.5 || v >= 2147483647.5) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
        count = static_cast<int32_t>(v);
    });
    auto& n = Mod_CreateForm::FormNames;
    if (n.jadePrize <= 0) Mod_CreateForm::Create_JadeEffect();
    if (n.jadePrize <= 0) return;
    auto& f = Mod_Form::Forms(n.jadePrize);
    auto& d = f.DxForm();
    // The window's place is its top at rest. While an earlier reward still falls, the window
    // stands somewhere above that place, perhaps off the screen: the place taken then is kept.
    const bool falling = d.Visible() && f.Labels(0).Zorder() > 0;
    if (!falling) f.Buttons(0).SetTag(text::CStr(int64_t{d.Top()}));
    f.Labels(0).SetZorder(1);
    d.SetTag(u"");
    d.SetVisible(toolkit::kTrue);
    InterFace().ControlMove(n.jadePrize, d.Left(), -d.height());
    Mod_EngineOper::PressedControlName = u"Form" + text::CStr(int64_t{n.jadePrize});
    d.SetTag(text::CStr(int64_t{static_cast<int32_t>(platform::sys::timeGetTime())}));
    if (f.Labels.UBound() >= 1) {
        f.Labels(1).Setcaption(text::CStr(int64_t{count}));
        f.Labels(1).SetVisible(toolkit::kFalse);
    }
}

}  // namespace Mod_RecMsg
