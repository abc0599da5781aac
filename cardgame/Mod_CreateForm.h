// The game windows and their indexes in the forms table. Each creator builds its window from
// the room type's UI description (Mod_Game::UIRoot) and stores the index in its FormNames
// member; 0 while a window is not built.
#pragma once

#include <cstdint>
#include <string>

namespace Mod_CreateForm {

struct FormNamesRecord {
    int16_t GameInfo = 0, Main = 0, RightPlayerInfo = 0, SelfInfo = 0, LeftPlayerInfo = 0, Call = 0, Operate = 0,
            Trusteeship = 0, PlayTip = 0, MidBreak = 0, Prop = 0, SortPrizeCtrl = 0, SortPrize = 0, ShowMessageCtrl = 0,
            GameMsg = 0, PlayerMenu = 0, LittleChat = 0, jadeButton = 0, History = 0, Sort = 0, Result = 0, MsgBox = 0,
            Setting = 0, TableMatch = 0, SmokeShop = 0, LastRound = 0, ExitQuery = 0, ImpeachQuery = 0, Sortition = 0,
            FaceSelf = 0, FaceLeft = 0, FaceRight = 0, AffirmChip = 0, BianKuangLeft = 0, BianKuangTop = 0,
            BianKuangRight = 0, BianKuangBottom = 0, ChatSort = 0, JadeTask = 0, FlapLouvers = 0, jadePrize = 0,
            BottomCards = 0, ExchangDisplay = 0, TrusteeshipShow = 0, EnterFillMoney = 0, GameFillMoney = 0,
            SortReward = 0, SessionList = 0;
};
extern FormNamesRecord FormNames;

// The windows every table needs, each built anew in a new entry (a window built before is hidden
// and left behind); false when one of them but the bottom cards is missing.
bool Create_GameForms();
// The information areas of the three room types: the seat panels and the game information area
// keep their entries, the chat and ranking area gets a new one; the gold room also builds its
// carried-coins, ranking rewards and ranking periods windows once.
bool Create_GoldRoomInfo();
bool Create_ScoreRoomInfo();
bool Create_ArenaRoomInfo();
bool Create_BorderLeft();
bool Create_BorderTop();
bool Create_BorderRight();
bool Create_BorderBottom();
// Windows built by their first user (each only while its member is 0). A creator whose window
// the description lacks leaves the member 0 and makes no setting.
void Create_FillMoney();
void Create_FaceShow();
void Create_Sortition();
void Create_ExitAffirm();
void Create_ImpeachAffirm();
void Create_LastRound();
void Create_Exchange();
// The message area's windows: "短语表情" (filled for page 1), "历史" and "排行" (list rows of 25
// and 23 pixels, centred).
void Create_LittleChat();
void Create_History();
void Create_Sort();
void Create_Setting();
void Create_BetAffirm();
void Create_JadeTask();
// The notice louvers: a 1 x 1 window at (500, 400) without a description holding kLouverSlots
// fading panels.
void Create_FlapLouvers();
constexpr int kLouverSlots = 15;
// The jade reward effect "获得翡翠效果" with three more picture slots its particle effects play in.
void Create_JadeEffect();
void Create_SmokeShop();
void Create_TrusteeshipShow();

// The rounds lottery's rule, in the message panel's markup.
extern const char16_t kLotteryRule[];

// Builds the window `name` of the description into a new entry, hidden; its index or 0.
int16_t BuildGameForm(std::u16string_view name);

}  // namespace Mod_CreateForm
