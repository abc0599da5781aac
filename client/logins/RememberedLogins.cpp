/*
 * Loads, reorders and updates the remembered logins, with SavedUserList as the shared state
 * between the ini file and the login window. GetUserinfo has to run first: it packs the valid
 * entries into positions 1..n, newest first, and leaves the file's slots numbered 1..n without
 * gaps. UpdateUserinfo builds on both facts when it picks a slot, then moves the login to position
 * 1 and hands over to ShowUserinfo. List position and file slot are separate numbers; each
 * record's slot field connects them, so a login changes the order in memory without rewriting
 * every slot.
 */
#include "client/logins/RememberedLogins.h"

#include <cstdio>

#include "client/logins/SavedPasswordCodec.h"
#include "client/logins/UserinfoFile.h"
#include "netclient/MachineCode.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Folders.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

std::array<SavedUserRecord, 11> SavedUserList;

namespace {

constexpr const char* kModule = "Mod_Function";
// Records and times are counted from 1, so arrays indexed by position have kSlots + 1 = 11
// elements.
constexpr int kSlots = 10;

std::u16string g_path;
std::optional<std::u16string> g_key;
LoginUserList* g_list = nullptr;
std::function<platform::sys::LocalDateTime()> g_now;

// The default path is worked out on first use and then kept in g_path; setting an empty path
// brings the default back on the next call.
UserinfoFile File() {
    if (g_path.empty())
        g_path = platform::text::FromUtf8(platform::sys::ProgramFolder()) + u"/user/userinfo.ini";
    return UserinfoFile(g_path);
}

// The key text of the saved passwords: the machine code, of which only the first 8 digits
// count. Any program of this computer can compute it, so the stored passwords are obfuscated,
// not protected.
const std::u16string& Key() {
    // The optional tells "not set yet" from a key text that was set, so the machine code is asked
    // for only when no key was supplied, and then once.
    if (!g_key) g_key = MachineCode::GetMachineCode();
    return *g_key;
}

std::u16string SlotKey(const char16_t* word, int slot) {
    return std::u16string(word) + platform::text::CStr(static_cast<int32_t>(slot));
}

// The numeric value of a text as a 32-bit number; 0 when it has none or does not fit.
int32_t NumberOf(const std::u16string& text) {
    try {
        return platform::text::CLng(platform::text::Val(text));
    } catch (const platform::sys::VbError&) {
        return 0;
    }
}

// The month is checked before it indexes kDays. February gets its 29th day by the century rule:
// 2000-02-29 passes, 1900-02-29 does not.
bool ValidDate(int y, int m, int d) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Days from 0001-01-01 (proleptic Gregorian).
int64_t DayNumber(int y, int m, int d) {
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls at its end. ValidDate has ensured y >= 1, so y is not negative after this
    // step and the plain divisions below hold.
    y -= m <= 2;
    const int64_t era = y / 400;
    const int64_t yoe = y - era * 400;
    // Turns a March-based month into days before it: March gives 2 / 5 = 0, April (153 + 2) / 5 =
    // 31, May (306 + 2) / 5 = 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

}  // namespace

void SetUserinfoPath(std::u16string path) { g_path = std::move(path); }
void SetSavedPasswordKey(std::u16string key) { g_key = std::move(key); }
// Only the pointer is kept, so the list must outlive its use here or be replaced by nullptr first.
void SetLoginUserList(LoginUserList* list) { g_list = list; }
void SetLoginTimeSource(std::function<platform::sys::LocalDateTime()> now) {
    g_now = std::move(now);
}

std::u16string FormatLoginTime(const platform::sys::LocalDateTime& t) {
    char buf[32];
    // The zero-padded fields are in the form that ParseLoginTime reads back when GetUserinfo loads
    // the entry.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return platform::text::FromUtf8(buf);
}

// Reads "Y-M-D H:M:S" ("/" may separate the date too) with 1 to 4 digits for the year and 1 or
// 2 for the other fields, blanks around it allowed.
std::optional<int64_t> ParseLoginTime(const std::u16string& text) {
    const std::u16string t = platform::text::Trim(text);
    int fields[6] = {};
    size_t pos = 0;
    for (int f = 0; f < 6; ++f) {
        const size_t start = pos;
        int value = 0;
        // Stopping after four digits keeps value small. A longer run still fails: "12024-" leaves
        // "4" where the separator is expected, and a three-digit month is refused by the count
        // below.
        while (pos < t.size() && t[pos] >= u'0' && t[pos] <= u'9' && pos - start < 4) {
            value = value * 10 + (t[pos] - u'0');
            ++pos;
        }
        const size_t digits = pos - start;
        if (digits == 0 || digits > (f == 0 ? 4u : 2u)) return std::nullopt;
        fields[f] = value;
        if (f == 5) break;
        // At the end of the text sep is 0, which matches no separator, so a text that stops early
        // gives nothing.
        const char16_t sep = pos < t.size() ? t[pos] : 0;
        const bool ok = f < 2 ? (sep == u'-' || sep == u'/') : f == 2 ? sep == u' ' : sep == u':';
        if (!ok) return std::nullopt;
        ++pos;
        if (f == 2)
            while (pos < t.size() && t[pos] == u' ') ++pos;
    }
    // Anything left after the seconds, such as a fraction, makes the whole text invalid.
    if (pos != t.size()) return std::nullopt;
    if (!ValidDate(fields[0], fields[1], fields[2]) || fields[3] > 23 || fields[4] > 59 ||
        fields[5] > 59)
        return std::nullopt;
    // Whole days times 86400 make times comparable across midnight: 23:59:59 and 00:00:00 of the
    // next day differ by 1.
    return DayNumber(fields[0], fields[1], fields[2]) * 86400 + fields[3] * 3600 +
           fields[4] * 60 + fields[5];
}

void GetUserinfo() {
    // Cleared before the file is looked at, so a missing file or section leaves an empty list and
    // not the previous one.
    for (auto& r : SavedUserList) r = SavedUserRecord{};
    UserinfoFile file = File();
    UserinfoFile::Hold hold(file);
    if (!file.Exists()) return;

    bool hasUser = false;
    for (const auto& name : file.SectionNames())
        if (name.find(u"user") != std::u16string::npos) hasUser = true;
    if (!hasUser) return;

    // A num that is not read stays 0, which equals no n above 0, so the section is then written
    // anew.
    double num = 0;
    platform::sys::Trap("GetUserinfo", kModule,
                        [&] { num = platform::text::Val(file.Get(u"num")); });
    int n = 0;
    bool gap = false;
    std::optional<int64_t> times[11];
    for (int i = 1; i <= kSlots; ++i) {
        // Returning from the lambda skips just this slot. n grows only after the time has parsed,
        // which packs the records: with slots 1 and 3 valid, slot 3 lands at position 2, keeps
        // slot = 3 and sets gap.
        platform::sys::Trap("GetUserinfo", kModule, [&] {
            const std::u16string username = file.Get(SlotKey(u"username", i));
            const std::u16string time = file.Get(SlotKey(u"time", i));
            if (username.empty() || time.empty()) return;
            const std::optional<int64_t> parsed = ParseLoginTime(time);
            if (!parsed) return;
            ++n;
            SavedUserRecord& r = SavedUserList[n];
            r.username = username;
            r.userpwd = file.Get(SlotKey(u"userpwd", i));
            r.IP = file.Get(SlotKey(u"IP", i));
            r.time = time;
            r.slot = static_cast<int16_t>(i);
            r.lg = NumberOf(file.Get(SlotKey(u"lg", i)));
            times[n] = parsed;
            if (n != i) gap = true;
        });
    }

    if (n == 0) {
        file.DeleteSection();
        return;
    }

    // Newest first; entries of equal time are not exchanged with each other directly.
    for (int a = 1; a < n; ++a) {
        for (int b = a + 1; b <= n; ++b) {
            // On whole seconds this means strictly later. Times 100, 300, 200 become 300, 100, 200
            // in the first pass and 300, 200, 100 in the second; times is swapped along with the
            // records so both stay aligned.
            if (*times[b] >= *times[a] + 1) {
                SavedUserList[0] = SavedUserList[a];
                SavedUserList[a] = SavedUserList[b];
                SavedUserList[b] = SavedUserList[0];
                std::swap(times[a], times[b]);
            }
        }
    }
    // SavedPasswordAt accepts position 0, so the scratch copy left by the exchange must not stay
    // there.
    SavedUserList[0] = SavedUserRecord{};

    // A file whose slots are merely out of order is left alone, because each record's slot still
    // finds its keys.
    if (num == n && !gap) return;

    // Written anew: slots 1..n in list order. The game client's chip setting moves with its
    // entry, so it is read before the section goes.
    std::u16string chips[11];
    // Uses the old slot numbers, which the loop below replaces: if the newest entry came from slot
    // 3, chip3 is read here and written back as chip1.
    for (int k = 1; k <= n; ++k) chips[k] = file.Get(SlotKey(u"chip", SavedUserList[k].slot));
    file.DeleteSection();
    file.Write(u"num", platform::text::CStr(static_cast<int32_t>(n)));
    for (int k = 1; k <= n; ++k) {
        SavedUserRecord& r = SavedUserList[k];
        file.Write(SlotKey(u"username", k), r.username);
        file.Write(SlotKey(u"userpwd", k), r.userpwd);
        file.Write(SlotKey(u"IP", k), r.IP);
        file.Write(SlotKey(u"time", k), r.time);
        file.Write(SlotKey(u"lg", k), platform::text::CStr(r.lg));
        if (!chips[k].empty()) file.Write(SlotKey(u"chip", k), chips[k]);
        r.slot = static_cast<int16_t>(k);
    }
}

// The position is the item data that ShowUserinfo gave the row. An entry without a stored password
// returns before Key() is called, so no machine code is needed for it.
std::u16string SavedPasswordAt(int32_t position) {
    if (position < 0 || position > kSlots) return {};
    const std::u16string& stored = SavedUserList[position].userpwd;
    if (stored.empty()) return {};
    return Mod_DEs::DecryptString(stored, Key());
}

void ShowUserinfo() {
    if (!g_list) return;
    LoginUserList& list = *g_list;
    platform::sys::Trap("ShowUserinfo", kModule, [&] { list.Clear(); });
    // Entries are packed from position 1, so an empty first record means there is nothing to show
    // or select.
    if (SavedUserList[1].username.empty()) return;
    for (int i = 1; i <= kSlots; ++i) {
        if (!SavedUserList[i].username.empty())
            platform::sys::Trap("ShowUserinfo", kModule,
                                [&] { list.AddItem(SavedUserList[i].username, i); });
    }
    platform::sys::Trap("ShowUserinfo", kModule, [&] { list.SetListIndex(0); });
    // The record is found through the item data of row 0, not the row number, since positions
    // start at 1 and rows at 0.
    platform::sys::Trap("ShowUserinfo", kModule,
                        [&] { list.SetPasswordText(SavedPasswordAt(list.ItemData(0))); });
}

void UpdateUserinfo(const std::u16string& account, const std::u16string& password,
                    const std::u16string& serverAddress, const std::u16string& remember) {
    const std::u16string now =
        FormatLoginTime(g_now ? g_now() : platform::sys::LocalDateTimeNow());
    std::u16string cipher;
    // For any other value cipher stays empty, and storing that empty text below is what forgets an
    // earlier password.
    if (remember == u"1")
        platform::sys::Trap("UpdateUserinfo", kModule,
                            [&] { cipher = Mod_DEs::EncryptString(password, Key()); });

    UserinfoFile file = File();
    {
        UserinfoFile::Hold hold(file);
        auto writeEntry = [&](int slot, const SavedUserRecord& r) {
            file.Write(SlotKey(u"username", slot), r.username);
            file.Write(SlotKey(u"userpwd", slot), r.userpwd);
            file.Write(SlotKey(u"IP", slot), r.IP);
            file.Write(SlotKey(u"time", slot), r.time);
        };
        SavedUserRecord entry;
        entry.username = account;
        entry.userpwd = cipher;
        entry.IP = serverAddress;
        entry.time = now;

        if (!SavedUserList[1].username.empty()) {
            int last = kSlots;
            int found = 0;
            const std::u16string folded = platform::text::LCase(account);
            for (int i = 1; i <= kSlots; ++i) {
                // The first empty record ends the list, so last becomes the number of entries in
                // use.
                if (SavedUserList[i].username.empty()) {
                    last = i - 1;
                    break;
                }
                // Letter case is ignored, so "Anna" and "anna" share one entry.
                if (platform::text::LCase(SavedUserList[i].username) == folded) {
                    found = i;
                    last = i;
                    break;
                }
            }
            int s = 0;
            int e = 0;
            if (found) {
                const SavedUserRecord& old = SavedUserList[found];
                s = old.slot;
                e = found;
                entry.lg = old.lg;  // the slot keeps its last game
                // For a known account only changed values are written, while the time is written
                // on every login because it decides the order at the next load.
                if (old.userpwd != cipher) file.Write(SlotKey(u"userpwd", s), cipher);
                if (old.IP != serverAddress) file.Write(SlotKey(u"IP", s), serverAddress);
                file.Write(SlotKey(u"time", s), now);
            } else {
                if (last == kSlots) {
                    s = SavedUserList[kSlots].slot;  // the oldest entry's slot is reused
                    e = kSlots;
                } else {
                    // Free because GetUserinfo left slots 1..n in use: with three entries last is
                    // 3, the login takes slot 4 and num becomes 4.
                    s = last + 1;
                    e = s;
                    file.Write(u"num", platform::text::CStr(static_cast<int32_t>(s)));
                }
                writeEntry(s, entry);
                // A slot taken by another account keeps nothing of its former one.
                file.DeleteKey(SlotKey(u"lg", s));
                file.DeleteKey(SlotKey(u"chip", s));
            }
            entry.slot = static_cast<int16_t>(s);
            // Runs downward so that no record is overwritten before it is copied. For an account
            // found at position 3, 2 moves to 3 and 1 to 2, while positions from 4 on stay put.
            for (int i = e; i >= 2; --i) SavedUserList[i] = SavedUserList[i - 1];
            SavedUserList[1] = entry;
        } else {
            // An empty list is taken to mean that the file holds no valid login, so the section is
            // dropped. Calling this before GetUserinfo would therefore delete the stored entries.
            if (file.Exists()) file.DeleteSection();
            entry.slot = 1;
            SavedUserList[1] = entry;
            file.Write(u"num", u"1");
            writeEntry(1, entry);
        }
    }
    // Placed after the inner block so that the hold on the file has ended before the window's
    // click behaviour runs.
    ShowUserinfo();
}

}  // namespace Mod_Function
