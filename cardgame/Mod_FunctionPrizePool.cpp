// The room's prize pool in "游戏信息": twelve digit slots (pictures 1-12, slot 1 leftmost, a
// picture's Goods_ID the digit picture of the left-aligned layout, 0 for none), their rolling
// animations 1-12 and the change effect (animation 14). The first amount is shown at once; a
// later one is loaded right-aligned and hidden behind the change effect, and the one-second slot
// (Mod_EngineOper) starts the roll over every digit place; UpdatePrizePoll then reveals the digits
// from the right and settles the number left-aligned. The amount also goes to the platform
// client as the 18-byte (1,2) datagram.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/Mod_Room.h"
#include "cardgame/rules/TableRecords.h"
#include "client/DoubleTo8Byte.h"
#include "client/LocalCmd.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "netclient/Mod_MD5.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

bool PrizePoolShown = false;

namespace {

namespace txt = platform::text;
namespace eo = Mod_EngineOper;
constexpr char kPoolModule[] = "Mod_Function";
constexpr int32_t kPoolSlots = 12;
constexpr int32_t kChangeEffect = 14;
constexpr int32_t kSettling = 200;

Mod_Form::FormRecord* PoolForm() {
    const int16_t form = Mod_CreateForm::FormNames.GameInfo;
    if (form <= 0 || form > Mod_Form::FormCount()) return nullptr;
    return &Mod_Form::Forms(form);
}

void LoadPoolPicture(toolkit::UI_clsPicture& picture, int32_t id) {
    const mod_QuillonEx::EnginePictureSet set = mod_QuillonEx::GetPictureTextures(7, id);
    if (!set.Textures.empty())
        picture.LoadFromTexture(set.Textures[0], static_cast<int32_t>(set.Width[0]), static_cast<int32_t>(set.Height[0]), 0, 0);
    picture.Setcanmove(toolkit::kFalse);
}

void PoolStep(const std::function<void()>& f) { platform::sys::Trap("ShowPrizePool", kPoolModule, f); }

// Slots from the most significant digit's (0 standing for slot 1) to 12 hidden.
void HideDigitPlaces(Mod_Form::FormRecord& info) {
    for (int32_t i = std::max<int32_t>(eo::PrizeRollFirstDigit, 1); i <= kPoolSlots; ++i)
        PoolStep([&] { info.Pictures(i).SetVisible(toolkit::kFalse); });
}

// The settled number: from slot 1 up to the first without a digit, each slot's digit picture.
void LaySettled(Mod_Form::FormRecord& info) {
    for (int32_t i = 1; i <= kPoolSlots; ++i) {
        if (!info.Pictures.Holds(i) || info.Pictures(i).Goods_ID() <= 0) break;
        PoolStep([&] {
            auto& p = info.Pictures(i);
            LoadPoolPicture(p, p.Goods_ID());
            p.SetVisible(toolkit::kTrue);
        });
    }
}

// The amount's digits, most significant first: the whole number (rounded, halves to even), its
// last twelve digits; none for 0. A negative amount keeps its digits without the sign.
std::vector<int32_t> PoolDigits(double amount) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", txt::RoundHalfEven(amount < 0 ? -amount : amount));
    std::string s = buffer;
    if (s == "0") return {};
    if (s.size() > static_cast<size_t>(kPoolSlots)) s = s.substr(s.size() - kPoolSlots);
    std::vector<int32_t> digits;
    for (char c : s) digits.push_back(c - '0');
    return digits;
}

}  // namespace

void ShowPrizePool() {
    if (Mod_RecMsg::Probe) Mod_RecMsg::Probe("ShowPrizePool", {txt::CStr(TableRecords::MyTableInfo.PrizePool)});
    Mod_Form::FormRecord* info = PoolForm();
    if (!info) return;
    for (int32_t i = 1; i <= kPoolSlots; ++i)
        PoolStep([&] {
            info->Pictures(i).SetGoods_ID(0);
            info->Pictures(i).SetVisible(toolkit::kFalse);
            info->Animations(i).SetVisible(toolkit::kFalse);
        });
    const std::vector<int32_t> digits = PoolDigits(TableRecords::MyTableInfo.PrizePool);
    const int32_t count = static_cast<int32_t>(digits.size());
    for (int32_t k = 0; k < count; ++k) {
        const int32_t slot = kPoolSlots - count + 1 + k;
        PoolStep([&] {
            LoadPoolPicture(info->Pictures(slot), kDigitPicture + digits[static_cast<size_t>(k)]);
            info->Pictures(slot).SetVisible(toolkit::kFalse);  // loading shows it; it waits hidden
        });
        eo::PrizeRollFirstDigit = kPoolSlots - count + 1;
    }
    // An amount without digits has no place to roll: the roll then settles it empty at once
    // instead of revealing the earlier amount's pictures.
    if (count == 0) eo::PrizeRollFirstDigit = kPoolSlots + 1;
    for (int32_t k = 0; k < count; ++k)
        PoolStep([&] { info->Pictures(k + 1).SetGoods_ID(kDigitPicture + digits[static_cast<size_t>(k)]); });
    if (PrizePoolShown) {
        PoolStep([&] { info->Animations(kChangeEffect).SetVisible(toolkit::kTrue); });
        eo::PrizePoolShowTime = platform::sys::timeGetTime();
        return;
    }
    PoolStep([&] { info->Animations(kChangeEffect).SetVisible(toolkit::kFalse); });
    PrizePoolShown = true;
    HideDigitPlaces(*info);
    LaySettled(*info);
}

void UpdatePrizePoll() {
    if (CallProbe) CallProbe("UpdatePrizePoll", {});
    if (eo::PrizeRollStep == 0) return;
    Mod_Form::FormRecord* info = PoolForm();
    if (!info) return;
    const uint32_t t = platform::sys::timeGetTime();
    const uint32_t since = t - eo::PrizeRollTime;
    if (eo::PrizeRollStep < 100 && eo::PrizeRollFirstDigit > kPoolSlots) eo::PrizeRollStep = kSettling;
    if (eo::PrizeRollStep < 100 && ((eo::PrizeRollStep == 1 && since > 1000) || (eo::PrizeRollStep != 1 && since > 200))) {
        const int32_t slot = 13 - eo::PrizeRollStep;
        PoolStep([&] { info->Animations(slot).SetVisible(toolkit::kFalse); });
        PoolStep([&] { info->Pictures(slot).SetVisible(toolkit::kTrue); });
        eo::PrizeRollTime = t;
        ++eo::PrizeRollStep;
        if (eo::PrizeRollFirstDigit == 14 - eo::PrizeRollStep || eo::PrizeRollStep > kPoolSlots) eo::PrizeRollStep = kSettling;
        return;
    }
    if (eo::PrizeRollStep == kSettling && since > 200) {
        eo::PrizeRollStep = 0;
        HideDigitPlaces(*info);
        LaySettled(*info);
    }
}

std::string PrizePoolDatagram(double amount) {
    std::string d = LocalLink::EncodeLocalCmd(1, 2, std::string(8, '\0'));
    DoubleTo8Byte(amount, d, 10);
    return d;
}

void TellAboutPrizePool() {
    if (Mod_RecMsg::Probe) Mod_RecMsg::Probe("TellAboutPrizePool", {});
    if (!Mod_MD5::Exitproc(Mod_Game::HallExeName)) return;
    platform::sys::Trap("TellAboutPrizePool", kPoolModule, [] {
        const std::string d = PrizePoolDatagram(TableRecords::MyTableInfo.PrizePool);
        if (!Mod_Game::WinsockGold().SendTo(Mod_Game::HallUdpPort, d))
            throw platform::sys::VbError(10053, "the datagram was not sent");
    });
}

}  // namespace Mod_Function

namespace Mod_Room {

void GetRoomPrizePool(const std::vector<std::u16string>& msg) {
    if (Mod_RecMsg::Probe) Mod_RecMsg::Probe("GetRoomPrizePool", msg);
    if (msg.empty()) return;
    platform::sys::Trap("GetRoomPrizePool", "Mod_Room", [&] { TableRecords::MyTableInfo.PrizePool = platform::text::Val(msg[0]); });
    Mod_Function::ShowPrizePool();
}

}  // namespace Mod_Room
