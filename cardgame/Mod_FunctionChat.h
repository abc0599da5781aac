// Quick phrases and faces at the table (the phrases-and-faces window "短语表情", bubbles, faces),
// the notice strip and the seat menu "玩家操作". Every text comes from the game's ini/chat.ini:
// [短语] num and 1..num the phrases; [大表情资源] num and 1..num "picture;name" of each face.
#pragma once

#include <cstdint>
#include <string>

namespace Mod_Function {

std::string ChatIniPath();
// The phrase `number` of chat.ini ("" when it holds none).
std::u16string PhraseText(int32_t number);
// Face `number`'s picture and name; false for a number outside 1..num or an entry without ";".
bool FaceEntry(int32_t number, int32_t& picture, std::u16string& name);

// A phrase of seat `id` (0 own, 1 right, 2 left): a chat line in the log and a chat bubble.
void ShowChatMsg(int32_t id, const std::u16string& chatstr);
// Seat `seat`'s face `faceId` (engine picture `picture`, kind 7) beside its panel at 1.5 times
// its size, looping; the one-second slot takes it away after 4 s.
void ShowfaceChat(int32_t seat, int16_t faceId, int16_t picture);
// A text for the notice strip (louver 1 of window 0): "<level>\0<text>" queues it on a level.
void ShowServerMsg(const std::u16string& chatstr);
// "短语表情" for page `page` (from 1): the phrase list on page 1, six faces a page, "page/pages"
// in label 2; the slots after the last face are hidden.
void InitLittleChat(uint8_t& page);
// Buttons of "短语表情": 1 closes, 2 the page before, 3 the page after.
void LittleChat_ButtonClick(int16_t bindex);
// A click on phrase row `row` / face slot `slot` of "短语表情": the chat request (1,15), at most
// one phrase in 3000 ms and one face in 10000 ms (else a hint line); the window closes.
void LittleChat_PhraseClick(int16_t row);
void LittleChat_FaceClick(int16_t slot);
// Forgets the last phrase and face sent (a new table).
void ResetChatSends();
// A right click at (x, y) on a player's row of the chat and ranking area's or the ranking
// window's lists, or on a picture of the right or left seat's panel: "玩家操作" opened there for
// that player (its picture 0 keeps the user id). False when no other player lies there.
bool PlayerMenuAt(int32_t x, int32_t y);
// Buttons of "玩家操作": every one closes it; 3 gives the player its picture 0 names a rose.
void PlayerMenu_ButtonClick(int16_t bindex);

}  // namespace Mod_Function
