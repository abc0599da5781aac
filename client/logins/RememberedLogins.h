// The remembered logins: the last ten accounts that logged in on this computer, newest first,
// kept in userinfo.ini (UserinfoFile.h) and, while the program runs, in SavedUserList.
// Passwords are kept only when the user ticks "remember", enciphered under the machine code
// (SavedPasswordCodec.h); they are never logged.
//
// The file, section "user", slot keys followed by the slot number 1..10:
//   num          count of slots in use
//   username<i>  account name as typed ("" = free slot)
//   userpwd<i>   stored password (upper-case hexadecimal) or ""
//   IP<i>        hall server address the login used
//   time<i>      local time of the login, "YYYY-MM-DD HH:MM:SS"
//   lg<i>        id of the game the account entered last
//   chip<i>      the game client's chip setting for the account
// A slot is valid when its username and time are set and the time parses.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/logins/LoginUserList.h"
#include "platform/system/LocalDateTime.h"

struct SavedUserRecord {
    std::u16string username;  // "" = empty record
    std::u16string userpwd;   // stored form or ""
    std::u16string IP;
    std::u16string time;
    int16_t slot = 0;         // slot number of this entry's keys in the file
    int32_t lg = 0;
};

namespace Mod_Function {

// Positions 1..n hold the remembered logins, newest first; position 0 is scratch.
extern std::array<SavedUserRecord, 11> SavedUserList;

// Settings made by the start-up before GetUserinfo: the file (default: the program folder +
// "/user/userinfo.ini"), the key text of the saved passwords (default: the machine code), the
// login window's list (none: ShowUserinfo fills nothing) and, for tests, the local time.
void SetUserinfoPath(std::u16string path);
void SetSavedPasswordKey(std::u16string key);
void SetLoginUserList(LoginUserList* list);
void SetLoginTimeSource(std::function<platform::sys::LocalDateTime()> now);  // empty: the system's

// Loads SavedUserList from the file, orders it newest first and writes the section anew when
// it has gaps or "num" is wrong (the game client's "chip" keys move with their entry).
void GetUserinfo();
// Fills the login window's list and selects the newest entry.
void ShowUserinfo();
// Stores a successful login as the newest entry; remember "1" keeps the password, anything
// else forgets it. Then ShowUserinfo.
void UpdateUserinfo(const std::u16string& account, const std::u16string& password,
                    const std::u16string& serverAddress, const std::u16string& remember);

// The deciphered password of the entry at `position` of SavedUserList ("" when none is kept);
// what the login window's click behaviour puts into its password box.
std::u16string SavedPasswordAt(int32_t position);

// The time text and its reading: seconds since a fixed day, or nothing when it does not parse.
std::u16string FormatLoginTime(const platform::sys::LocalDateTime& t);
std::optional<int64_t> ParseLoginTime(const std::u16string& text);

}  // namespace Mod_Function
