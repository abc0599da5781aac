// The registration window's input rules: the cleaners that run on every change of the account,
// nickname and password boxes (the login window cleans its own two boxes with the account and
// password cleaners), the rule shown while a box has the focus, the check when a box is left
// (with the availability requests (10,14) 2 and 3), the banned-word list ini/fList.ini and the
// filter that takes banned words out of nicknames. Widths are GBK bytes: a double-byte
// character counts 2.
#pragma once

#include <cstdint>
#include <string>

namespace frmRegist {

// Every word of fList.ini preceded by "|"; empty when no list was read.
extern std::u16string BannedWords;

// Letters, digits and "_", from the first letter or "_" on, at most 16.
std::u16string UserIdCheck(const std::u16string& text);
// Without "'" and blanks and banned words, at most 16 width units.
std::u16string NickCheck(const std::u16string& text);
// Visible ASCII only, at most 16. Logs the text's length, never the text.
std::u16string PWDCheck(const std::u16string& text);
// The text with every banned word removed: case-insensitive, left to right, one pass a word.
std::u16string FiltChatWords(const std::u16string& text);
// Reads <ini folder>/fList.ini into BannedWords; false (the list unchanged) when there is no
// such file.
bool ReadFuckWords();
// The same from a given file.
bool ReadFuckWordsFrom(const std::string& path);

// ---- the boxes' handlers
// Cleans box `index` after its text changed (again, until the cleaner leaves it unchanged) and
// puts the caret back.
void TextBoxs_Change(int16_t index);
// Typing or pasting `text` at the caret of box `index` (over the selection, within the box's
// maximum length); Backspace and Delete. Each runs the change handler.
void TextBoxs_Type(int16_t index, const std::u16string& text);
void TextBoxs_Backspace(int16_t index);
void TextBoxs_Delete(int16_t index);
// The whole text set from outside (also cleaned).
void TextBoxs_SetText(int16_t index, const std::u16string& text);
void TextBoxs_GotFocus(int16_t index);
void TextBoxs_LostFocus(int16_t index);

}  // namespace frmRegist
