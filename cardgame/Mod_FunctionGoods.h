// The goods at the table: the own goods (`MyGoods` of client/GoodsRecord.h with `MyGoodsCount`)
// and the bag "道具包" that shows them in stacks, the shop list (`ShopGoods`), the cigarettes
// (goods 1, the table's betting chips) with the stake confirmation, the seats' lit cigarettes,
// the cigarette shop "购烟" and the bet panel of "游戏功能" with its digit reveal, and the room's
// prize pool in "游戏信息" passed on to the platform client. All lists are indexed from 1
// (entry 0 unused); everything runs on the frame thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/GoodsRecord.h"
#include "client/SynthesizeFile.h"

namespace Mod_Function {

constexpr int32_t kCigaretteGoodsId = 1;
constexpr int32_t kGoodsStack = 999999;   // the most one bag slot holds
constexpr int32_t kBagSlots = 12;         // slots of a bag page
constexpr int32_t kBetPerCigarette = 200;
constexpr int32_t kShopMost = 999;        // the largest quantity the shop takes
constexpr int32_t kDigitPicture = 117;    // engine picture (kind 7) of the digit 0; 126 is 9

// ---- goods lists -------------------------------------------------------------------------------
extern int16_t MyGoodsCount;
// MyGoods cut into stacks of at most 999999 (the bag's slots), from 1.
extern std::vector<GoodsRecord> MyGoodsStacks;
// The shop's goods (id, price, name) of the last (3,4), from 1; the cigarette shop sells entry 1.
extern std::vector<GoodsRecord> ShopGoods;
extern int16_t ShopGoodsCount;
// Appends `record` to `stacks` as count \ 999999 full stacks and one of the rest, if any.
void AppendStacks(std::vector<GoodsRecord>& stacks, const GoodsRecord& record);
// The own cigarettes: the count of the first goods-1 entry of MyGoods, 0 when none.
int32_t OwnCigarettes();

// Page `page` of the bag (twelve slots from stack page × 12 − 11): icon, tooltip, goods id and
// count per slot. A page past the last goes down to the last one (`page` too); no stacks at all
// leave every slot hidden and the window's Tag empty.
void ShowGoodsList(int16_t& page);
// Names the shop's goods from items.ini ("未知" for an id it does not list).
void ShowShopGoodsList();
// The bag's buttons: 1 close, 2 previous page, 3 next page.
void Prop_ButtonClick(int16_t button);
// Button 5 of "游戏功能": the bag (built on first use) opens on its page, in front, or closes.
void ShowBag();

// ---- cigarettes and the bet panel ---------------------------------------------------------------
// Label 9 (own cigarettes), the low-stock hint, and at the first refresh the bet box and the
// automatic bet of a stake above 1 that the cigarettes cover.
void ShowTabelSmoke();
// The bet confirmation "下注确认提示": button 1 with a stake above 0 bets it (3,2), turns the
// bet button off and stores the stake for the account when it changed; every button hides it.
void AffirmChip_ButtonClick(int16_t button);
// Lights (lit non-zero) or puts out seat `seat`'s cigarette (0 own, 1 right, 2 left); a lit own
// cigarette shows the bet amount. Nothing before the own seat window exists.
void SetPlayerSmoke(int32_t seat, int16_t lit);
// Opens or closes the cigarette shop (created on first use), quantity 1.
void MySmoke_PictureClick(int16_t index);
// The shop's buttons: 1 plus, 2 minus, 3 buy, 4 close.
void SmokeShop_ButtonClick(int16_t button);
// The shop's gold cap: when `quantity` × `price` exceeds `gold`, the whole quotient of the gold
// and the price, both rounded (halves to even) first; a price that rounds to 0 divides the gold
// by the unrounded price (a price of 0 or less caps nothing). Else the quantity as it is.
double ShopGoldCap(double quantity, double gold, double price);
// The bet panel (pictures and animations 1-10 of "游戏功能"): `amount` left-aligned at once, or
// when animated right-aligned and hidden behind the intro, for the reveal; only the last ten
// digits; an amount of 0 or less empties it.
void ShowSmokePrize(double amount, int16_t animated);
// One step of the reveal (the 100 ms slot).
void UpdateSmokePrize();
// The end of the intro (animation 12 of "游戏功能"): hidden, and the reveal starts at slot 10.
void SmokePrizeIntroOver();
// Ends a running reveal at once with the digits left-aligned (the break window's buttons).
void FinishSmokePrize();
extern int16_t SmokePrizeSlot, SmokePrizeFirst, SmokePrizeSteps;
extern int32_t SmokePrizeTime;
// The intro of an animated amount runs: the 100 ms slot starts the reveal once it has played.
extern bool SmokeIntroOn;

// ---- the prize pool ------------------------------------------------------------------------------
// Lays MyTableInfo.PrizePool into the twelve digit slots of "游戏信息": the first amount at once,
// a later one behind the change effect (animation 14) until the one-second slot starts the roll
// (Mod_EngineOper's PrizePoolShowTime, PrizeRollStep, PrizeRollTime, PrizeRollFirstDigit hold
// the change, the roll step and its time, and the slot of the most significant digit).
void ShowPrizePool();
// One roll step (the 100 ms slot): units digit 1000 ms after the start, each further one 200 ms
// later, then the number settles left-aligned.
void UpdatePrizePoll();
// The 18-byte (1,2) datagram with the pool amount to the platform client, while it runs.
void TellAboutPrizePool();
// The 18-byte (1,2) datagram of `amount` (rounded, halves to even).
std::string PrizePoolDatagram(double amount);
// An amount has been shown once (then every new one comes through the change effect).
extern bool PrizePoolShown;

// Back to a fresh program's: lists emptied, reveal and roll idle, the pool not yet shown.
void ResetGoodsState();

// The recipes of the installation's synthesize.xml (entry 0 empty), read at start-up by
// `GetSynthesizeInfo`; a right click on the bag asks for a one-material recipe.
extern std::vector<SynthesizeRecipe> SynthesizeList;
// The own count of goods `goodsId` among `MyGoods`.
int32_t getMyNum(int32_t goodsId);

}  // namespace Mod_Function
