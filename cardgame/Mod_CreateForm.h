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

// The windows every table needs; false when the description lacks the main button bar.
bool Create_GameForms();
// The information areas of the three room types (the gold room also its carried-coins window).
bool Create_GoldRoomInfo();
bool Create_ScoreRoomInfo();
bool Create_ArenaRoomInfo();
bool Create_BorderLeft();
bool Create_BorderTop();
bool Create_BorderRight();
bool Create_BorderBottom();
// Windows built by their first user.
void Create_ExitAffirm();
void Create_SmokeShop();
void Create_BetAffirm();
void Create_FillMoney();
// The message area's windows, built hidden on first use: "短语表情" (filled for page 1), the three
// face spots, "历史" and "排行" (list rows of 25 and 23 pixels, centred), and the notice louvers,
// a 1 x 1 window at (500, 400) without a description holding kLouverSlots fading panels.
void Create_LittleChat();
void Create_FaceShow();
void Create_History();
void Create_Sort();
void Create_FlapLouvers();
constexpr int kLouverSlots = 15;
// The rewards' windows: the certificate "奖状" with its button window "奖状操作" (both hidden), the
// rounds lottery "局数抽奖" (hidden), the jade task "翡翠任务" and the jade reward effect
// "获得翡翠效果" (hidden, fixed, emptied), the gold room's schedule "场次" (hidden).
void Create_SortPrize();
void Create_Sortition();
void Create_JadeTask();
void Create_JadeEffect();
void Create_SessionList();

// Builds the window `name` of the description into a new entry, hidden; its index or 0.
int16_t BuildGameForm(std::u16string_view name);

}  // namespace Mod_CreateForm
