// The game window's procedures the start-up, the frame and the keyboard call. The table's own
// work (settings, synthesis recipes, the table window, notices, the exit question and its
// answer) comes with the game window; these are their first versions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cardgame/Mod_FunctionGoods.h"
#include "cardgame/rules/CardInfo.h"
#include "toolkit/controls/UI_clsToolTip.h"

namespace Mod_Function {

// The local-link socket bound to the first free port of 9000 to 9009 on 127.0.0.1; 0 when
// none of the ten can be bound.
uint16_t BindLocalPort();
constexpr uint16_t kFirstLocalPort = 9000;
constexpr uint16_t kLocalPortCount = 10;

// The shared tooltip the hover handlers place (black, frame ARGB(200,229,189,38), "雅黑" 9,
// 255 wide, hidden) and the comparison tips 1 and 2 (frame ARGB(200,153,204,255), size 10).
void CreateqrTooltip();
void CreateArmsCompareTips();
toolkit::UI_clsToolTip& CompareTips(int32_t index);  // 0 .. 2
void GetSetting();
void GetSynthesizeInfo();
// The table in its opening state: the permanent windows shown, the round's panels and dialogs
// hidden, the bet box ("1", or ChipCount when label 9 of the main bar pays it) and the task
// counters reset, the bottom-card task's notice panel (louver 1 of the game information area)
// added once, the table map loaded and the camera fixed.
void ShowGameForm();
void JadeTeXiao();
void UpdateFlapLouver(int16_t slot);

// The exit question "您确定退出游戏返回大厅吗？" with its tag; its first button leaves the game.
void ShowExitQuery(const std::u16string& tag);
// A button of the exit question window `form`: 1 leaves while its Tag is "ExitGame"; every
// button hides it and clears the Tag.
void ExitQuery_ButtonClick(int16_t form, int16_t bindex);
// Leaves the table once: IsExiting and ExitTime; the one-second slot ends the program later.
void ExitGame();
// Presses the cancel button of every open panel; asks the exit question when none was open.
void EscEvent();

// The game message window "ClientTip": shows `text`; the caller then names the kind of
// message with the window's tag (its button acts by it). The last text and tag are kept also
// while the window is not built.
// A box whose tag names a kind that ends the game ("1", "跳转失败", "被挤下线", "连接失败",
// "登陆失败", "重连失败", "重连登陆失败") stays while it shows: a later message is dropped.
void ShowGameMsg(const std::u16string& text);
void SetGameMsgTag(const std::u16string& tag);
extern std::u16string GameMsgText, GameMsgTag;
extern int32_t GameMsgCount;
// The box's OK (button 1): a game-ending kind leaves the table ("跳转失败" also hides the break
// window), "抽奖" hides the lottery window; then the box is hidden.
void GameMsg_ButtonClick(int16_t bindex);

// The local link to the platform client: the port announcement (9,9) after a login (stamps
// LoginHallTime) and the room jump request (4,1). Nothing is sent while the platform client's
// program does not run.
void SendLoginHall();
void SendJump();
// The own gold shown on the table (first version: reports to the dispatch probe,
// Mod_RecMsg::Probe, with the value as text).
void RefreshGameInfo(double gold);
// Empties the round history (comes with the history window).
void ClearHistory();
// Every sound of the game: seat `id`, kind (1 phrase, 2 seat voice, 3 effect, 4 click), the
// sound list's section, and the call's numbers; target 1 music, 2 interface, else a game sound
// at the seat. The engine's number of a game sound that was started, else 0 (Mod_FunctionSound.h).
int32_t PlaySoundNew(int32_t id, uint8_t kind, const std::u16string& soundsrc, int16_t number, int16_t score,
                     int16_t cardType, int16_t attachCode, int16_t keyValue, int16_t loopFlag, uint8_t target);


// The jade multiple of the last card-type task message (0: none) and a prize count scaled by
// it: count × multiple when the multiple is above 0, else the count; a product beyond 16 bits
// is logged and gives 0.
extern int16_t JadeMultiple;
int16_t GetJadeNum(int16_t count);
// ---- the table window's procedures the session and the slots call -------------------------
// They come with the seat panels, the round, the history, the message area and the extras; until
// then each reports its call through CallProbe (name, arguments as texts) and keeps only the
// state named here.
extern std::function<void(std::string_view procedure, const std::vector<std::u16string>& args)> CallProbe;
// The seat panels' icons: trusteeship, state (0 trusteeship or away from LeaveState and
// IsTrusteeship, 1 double), cigarette; the alarm (`state` non-zero shows it and arms its sound:
// AlarmOn 1 and AlarmTime now, for the 100 ms slot). Nothing happens before the panels are built.
void SetTrusteeship(int32_t seat, int16_t state);
void SetPlayerState(int32_t seat, int16_t state);
void SetPlayerAlarm(int32_t seat, int16_t state);
// The turn timer on seat `id`'s panel: `state` 1 another seat calls a score (the call timer of
// MyTableInfo), 2 step time, 3 round-time reserve, 4 loot, 5 double (the seat's PlayerInfo
// times). The panel's Tag holds "<seat>_<kind>" while it runs; UpdateStepTimer advances every
// running one (the 100 ms slot), CloseStepTimer stops one. Nothing happens while the own
// panel is not built. Each also reports its call through CallProbe, as the first versions did.
void ShowStepTimer(int32_t id, uint8_t state);
void CloseStepTimer(int32_t id);
constexpr uint32_t kStepTimerOrange = 0xFFFF460Cu;
constexpr uint32_t kStepTimerRed = 0xFFFF0000u;
// A count-down in ms as shown: whole seconds (halves to even), from one minute "m:s" ("1:5").
std::u16string SecondToBreakTime(int32_t ms);
// Seconds as "m:s" from one minute ("1:5", "45"), or padded to two digits each ("01:05").
std::u16string SecondToBreakTime(int32_t seconds, bool padded);
// Fills seat `seat`'s panel from its PlayerInfo: name, figures, head picture, landlord mark.
void ShowPlayerInfo(int32_t seat);
// The bottom-cards window filled (hidden) with `count` of `cards` and the bottom-card task
// announced; the window hidden again; the other seats' panels emptied.
void ShowLittleCard(int32_t seat, const std::vector<CardInfo>& cards, uint8_t count);
void ClearLittleCard();
void ClearPlayerinfo();
// The ranking count-down; the break panel; the round record written and handed to the uploader.
void ShowSortTime();
void ShowMidBreak();
void WriteFuPan();
// One line of the message log (text box 1 of "聊天排行区"): kind 0 a seat's phrase, 1 system
// (red by default), 2 hint (yellow), 3 plain (green), 4 a seat's face; colour 0 the kind's
// default (kinds 0 and 4 always white); other kinds append nothing.
void AddMsgToShowMessage(int32_t seat, const std::u16string& text, int16_t kind, int32_t color);
// The break window's buttons: 1 continue (ready with the carried coins), 2 leave, 3 jump to the
// linked gold room, 4 top-up, 5 cash-out; and its jump offer (points room, linked room, gold
// above the linked room's threshold).
void MidBreak_ButtonClick(int16_t bindex);
void ShowJumpOffer();
// The carried-coins question's buttons (1 OK, 2 plus 10000, 3 minus 10000, 4 cancel: the
// amount it opened with); the top-up and
// cash-out window opened in mode 1 (top-up) or 2 (cash-out), or closed when it shows, and its
// buttons (1 close, 2 minus, 3 plus, 4 OK).
void EnterFillMoney_ButtonClick(int16_t bindex);
void OpenFillMoney(uint8_t mode);
void GameFillMoney_ButtonClick(int16_t bindex);
// The round record emptied (hands, plays, bottom, results, the round's flags and the report
// flag; the seats, coins, naming numbers and files stay).
void CleanUpFuPan();
// The uploader "Reporter" of the platform folder (found whatever the letter case) started,
// minimised and not waited for, on the record folder and the upload name.
void UpLoadFtpFile(const std::string& folder, const std::string& uploadName);
// A button of the report question window.
void ImpeachQuery_ButtonClick(int16_t form, int16_t button);
// The small bottom-card strip.
void ShowLittlePai();
// The result panel with the record `index` of the round history, rebuilt from "战绩" (the own
// side won) or "战绩灰"; the record's win or lose effect and sound; the panel's buttons (1
// closes it and asks for the break). An index outside the history does nothing.
void ShowResultByindex(int32_t index);
void PlayResultAnimation(int32_t index);
void Result_ButtonClick(int16_t index);
// The result panel closed by the player (its continue button, a button of the break window):
// hidden, and no longer waiting to be shown again when a jade effect ends.
void CloseResult();
// A click on one of the result panel's pictures: reported through CallProbe (the pictures do
// nothing yet).
void Result_PictureMouseClick(int16_t index);
// The history list's page shown and the pages of ten rounds; the list refreshed (it comes with
// the history window: until then the call is reported through CallProbe).
extern int16_t HistoryPage, HistoryPageCount;
void ShowHistoryList();
// The table window closed and the game ended, right before the program ends: every window of
// the table hidden (none destroyed) and the carried-coins countdown stopped; the connection
// closed, then the table emptied (record, seat panels, card desk, ranking list, break timer).
// Each step runs under the trap, so that one failing window keeps no other from closing.
void CloseGameForm();
void EndGame();
void GameCleanUp();
// The 100 ms slot's per-tick updaters, in the order the slot runs them (with UpdatePrizePoll
// after UpdateMainSort and UpdateSmokePrize last, Mod_FunctionGoods.h).
void UpdateCallProgressBars();
void UpdataSortTime();
void SortPrizeFormControl();
void UpdateStepTimer();
void UpdateMainSort();
void UpdateSortition();

// ---- the deal and the bidding ----------------------------------------------------------------
// The call-score window "叫分" for the own call: pictures 1-3 offer the scores above the highest
// call so far, button 1 passes, bar 1 counts the call time down (UpdateCallProgressBars, above).
void ShowCall();
// A click on picture `pindex` (1-3: that score) or button `bindex` (1: pass) sends the call;
// the window stays until the server answers.
void Call_PictureClick(int16_t pindex);
void Call_ButtonClick(int16_t bindex);
// Every raised own card put down; the own hand written to the trace log.
void ResetMyCard();
void PrintMycard();
// The text in the seat's speech bubble (state 1 in the round); an empty chat line or word shows none.
void ShowBubble(int32_t seat, const std::u16string& text, uint8_t state);
// The round multiple: 2 to the power of doubles, bombs and rockets, times the bottom-card
// factor and the table's multiple where they are above 1.
double countMultiple(bool flag);

// ---- the own hand and the plays ------------------------------------------------------------------
// A button of the operation bar "游戏操作" by its Tag: "出牌" play (1), hint (2), pass (3), each
// only in the own turn; "抢地主" and "加倍" send yes (1) or no (3) and close the bar.
void Operate_ButtonClick(int16_t bindex);
// The first own card (among CardCount) of that colour and value; -1 none.
int16_t FindCardByValueAndColor(int32_t color, int32_t value);
// Removes the own cards at the hand indexes of a card index list (byte 0 the count); the rest
// close up in order. Indexes beyond the hand's slots are left out.
void DeleteCardByIndex(const std::vector<uint8_t>& list);
// The last-round window "上一轮" filled with every seat's play of the previous circuit.
void ShowLastCard();
// The effect, the sound and the bomb or rocket count of the last play's type; the round
// multiple into label 9 of the information bar.
void PlayCardAnimation(int32_t seat);
// A short notice on the play notice window "出牌提示"; the last one is kept.
void ShowPlayTip(const std::u16string& message);
extern std::u16string PlayTipText;
// A button of the second operation bar "游戏操作1": 1 trusteeship, 2 the last round (open or
// close), 3 the hand's sort order, 4 the report cost.
void Trusteeship_ButtonClick(int16_t bindex);

// How often each was asked for (the window's events are tested by them).
extern int32_t ExitQueryCount, EscEventCount;

// ---- hit tests by control name (Mod_FunctionSelect.cpp) -------------------------------------
// The key of what a press at (x, y) hits: "<form>_<Kind><index>", "Form<form>" (which sets
// Mod_EngineOper::CaptureFormIndex to the window) or "". A pixel-picked button is named when its
// own test answers a click with the double-click flag off.
std::u16string TheSelect(float x, float y);
void GetFormIndex(const std::u16string& key, int16_t& form, int16_t& index, std::u16string& kind);
// "Menu<n>" of a shown pop-up menu under the point; the game client opens none, so "".
std::u16string SelectMenu(float x, float y);
// Whether the message box window (FormNames.MsgBox, never built here) holds the point.
bool IsSelectMsgBox(int32_t& x, int32_t& y);
// The permanent table windows, which a press neither brings to the front nor hit-tests as windows.
bool IsFormBottom(int16_t& form);

// ---- label layouts (Mod_FunctionLabels.cpp) --------------------------------------------------
// The jade task notice's label at 14 right of the window and 28 below its top for a one-line
// caption, 23 for more lines; the report cost question's at 46 and 30 / 49.
void LabelsFormat2(int16_t& form, int16_t& labelsIndex, int16_t& unused);
void ExitFormFormat(int16_t& form, int16_t& labelsIndex, int16_t& unused);

}  // namespace Mod_Function
