/*
 * Checks the remembered-login list against a real userinfo.ini: what loading and logging in do to
 * the file, to the list in memory and to the login window. Most cases are rows of a table, each
 * giving a starting file, the steps to run, and the exact file text and list order that must
 * result. GetUserinfo reads the file into the list, UpdateUserinfo stores a login, and
 * ShowUserinfo fills the window from the list. The list outlives a single call, so a load has to
 * come before any step that relies on it. The last test covers the reading and writing of login
 * times alone.
 */
#include "client/logins/RememberedLogins.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UserinfoFixture.h"
#include "client/logins/UserinfoFile.h"
#include "platform/text/StringOps.h"

using namespace Mod_Function;

namespace {

// One action of a scenario. Load uses none of the text fields, Login uses all of them, and Put
// borrows account and password to carry a raw key and value.
struct Step {
    enum Kind { Load, Login, Put } kind;
    std::u16string account = {};   // Put: the key
    std::u16string password = {};  // Put: the value
    std::u16string ip = {};
    std::u16string remember = {};
    // Login only: handed to SetTime before the login, in the same seconds that T() turns into
    // text.
    int time = 0;
};

Step Load() { return {Step::Load}; }
Step Login(std::u16string account, std::u16string password, std::u16string ip,
           std::u16string remember, int time) {
    return {Step::Login, std::move(account), std::move(password), std::move(ip),
            std::move(remember), time};
}
// A key written by another part of the system (the game client's chip, the last game).
Step Put(std::u16string key, std::u16string value) {
    return {Step::Put, std::move(key), std::move(value)};
}

// One row of the table. The order and slots lists run in parallel: order[i] is the i-th newest
// account and slots[i] is the number its keys carry in the file, so {x2, x3, x1} with {2, 3, 1}
// means the newest entry sits in username2.
struct Scenario {
    const char* name;
    std::optional<std::string> initial;  // none: no file
    std::vector<Step> steps;
    std::optional<std::string> expected;  // none: as initial
    std::vector<std::u16string> order;
    std::vector<int> slots;
};

// Gives the file text for s seconds after 20:00:00 on one fixed day; T(100) is 20:01:40. Keep s
// below 14400, as the hour would reach 24 there.
std::string T(int s) {
    return platform::text::ToUtf8(
        FormatLoginTime({2026, 12, 13, 20 + s / 3600, s / 60 % 60, s % 60}));
}

// Lines keep the order given and end in CRLF. Files are compared as whole strings, so the key
// order in an expected file matters as much as the values.
std::string Ini(std::initializer_list<std::string> lines) {
    std::string out = "[user]\r\n";
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// Works as an expected value because the cipher is deterministic: the same password under the same
// key gives the same digits.
std::string Stored(const std::u16string& pw) {
    return platform::text::ToUtf8(Mod_DEs::EncryptString(pw, kMachine));
}

std::vector<Scenario> Scenarios() {
    std::vector<Scenario> s;

    // A fresh slot gets its name, password, address and time, but no lg or chip line.
    s.push_back({"first login creates the file", std::nullopt,
                 {Load(), Login(u"alice", u"pw1", u"10.0.0.1", u"1", 5)},
                 Ini({"num=1", "username1=alice", "userpwd1=" + Stored(u"pw1"), "IP1=10.0.0.1",
                      "time1=" + T(5)}),
                 {u"alice"}, {1}});

    // Slot 3 has the latest time but an empty name, so it is dropped and b, c, a close up into
    // slots 1 to 3. A missing lg is written as 0, while a missing chip gets no line, which is why
    // a ends without chip3.
    s.push_back({"gaps: rewritten newest first, last game and chip move with their entry",
                 Ini({"num=4", "username1=a", "userpwd1=", "IP1=h1", "time1=" + T(10), "lg1=7",
                      "username2=b", "userpwd2=" + Stored(u"pb"), "IP2=h2", "time2=" + T(30),
                      "chip2=900", "username3=", "time3=" + T(40), "username4=c", "userpwd4=",
                      "IP4=h4", "time4=" + T(20), "lg4=3", "chip4=150"}),
                 {Load()},
                 Ini({"num=3", "username1=b", "userpwd1=" + Stored(u"pb"), "IP1=h2",
                      "time1=" + T(30), "lg1=0", "chip1=900", "username2=c", "userpwd2=",
                      "IP2=h4", "time2=" + T(20), "lg2=3", "chip2=150", "username3=a",
                      "userpwd3=", "IP3=h1", "time3=" + T(10), "lg3=7"}),
                 {u"b", u"c", u"a"}, {1, 2, 3}});

    // Sorting happens in memory only. The count matches and the slots have no gap, so the file
    // stays as it is, even without userpwd and IP lines.
    s.push_back({"ordered by time; a tidy file is left alone and entries keep their slots",
                 Ini({"num=3", "username1=x1", "time1=" + T(0), "username2=x2", "time2=" + T(2),
                      "username3=x3", "time3=" + T(1)}),
                 {Load()}, std::nullopt, {u"x2", u"x3", u"x1"}, {2, 3, 1}});

    // The result is that of exchanging x1 directly with the newer x3, which leaves x2 in the
    // middle. A stable sort would give x3, x1, x2 and fail here.
    s.push_back({"equal times are not exchanged with each other",
                 Ini({"num=3", "username1=x1", "time1=" + T(0), "username2=x2", "time2=" + T(0),
                      "username3=x3", "time3=" + T(1)}),
                 {Load()}, std::nullopt, {u"x3", u"x2", u"x1"}, {3, 2, 1}});

    // A time that is no date ("yesterday") or no real day (30 February) makes its slot invalid, so
    // only the second slot survives and moves to 1.
    s.push_back({"a bad time and a missing count: rewritten, other sections kept",
                 std::string("[setting]\r\nk=v\r\n") +
                     Ini({"username1=old", "time1=yesterday", "username2=new", "IP2=h",
                          "time2=" + T(3), "username3=late", "time3=2026-02-30 10:00:00"}),
                 {Load()},
                 "[setting]\r\nk=v\r\n" + Ini({"num=1", "username1=new", "userpwd1=", "IP1=h",
                                               "time1=" + T(3), "lg1=0"}),
                 {u"new"}, {1}});

    // Slot 3 has a name and a last game but no time, and a slot without a valid time does not
    // count. The value lg1=2 follows its account a into slot 2.
    s.push_back({"a slot of the last game only is dropped",
                 Ini({"num=3", "username1=a", "time1=" + T(1), "lg1=2", "username2=b",
                      "time2=" + T(2), "username3=c", "lg3=9"}),
                 {Load()},
                 Ini({"num=2", "username1=b", "userpwd1=", "IP1=", "time1=" + T(2), "lg1=0",
                      "username2=a", "userpwd2=", "IP2=", "time2=" + T(1), "lg2=2"}),
                 {u"b", u"a"}, {1, 2}});

    // The slots are already complete and newest first, so the count text alone causes the rewrite:
    // 2.4 is not accepted as 2.
    s.push_back({"a count that is not the whole count of valid slots: rewritten",
                 Ini({"num=2.4", "username1=a", "time1=" + T(2), "username2=b", "time2=" + T(1)}),
                 {Load()},
                 Ini({"num=2", "username1=a", "userpwd1=", "IP1=", "time1=" + T(2), "lg1=0",
                      "username2=b", "userpwd2=", "IP2=", "time2=" + T(1), "lg2=0"}),
                 {u"a", u"b"}, {1, 2}});

    // Keys count only inside [user]; the same key name under another section is not a login.
    s.push_back({"no section named user: untouched", std::string("[setting]\r\nusername1=a\r\n"),
                 {Load()}, std::nullopt, {}, {}});

    // A valid time does not save a slot whose name is empty. With nothing left to list, [user] is
    // removed whole and the other section stays.
    s.push_back({"no valid slot: the section goes",
                 std::string("[x]\r\na=1\r\n") + Ini({"num=2", "username1=", "time1=" + T(1)}),
                 {Load()}, std::string("[x]\r\na=1\r\n"), {}, {}});

    {
        std::initializer_list<std::string> six = {
            "num=6",          "username1=a",    "userpwd1=",     "IP1=h", "time1=" + T(60),
            "username2=b",    "userpwd2=",      "IP2=h",         "time2=" + T(50),
            "username3=c",    "userpwd3=",      "IP3=h",         "time3=" + T(40),
            "username4=d",    "userpwd4=" + Stored(u"pd"), "IP4=h", "time4=" + T(30),
            "username5=e",    "userpwd5=",      "IP5=h",         "time5=" + T(20),
            "username6=f",    "userpwd6=",      "IP6=h",         "time6=" + T(10)};
        std::vector<std::string> after(six);
        // Each slot takes four lines after num, so the time of slot k is at index 4k, here 16. The
        // password and address are unchanged, so this is the only line that differs.
        after[16] = "time4=" + T(100);
        std::string expected = "[user]\r\n";
        for (const auto& l : after) expected += l + "\r\n";
        s.push_back({"the fourth of six logs in: it moves to the top and keeps its slot", Ini(six),
                     {Load(), Login(u"d", u"pd", u"h", u"1", 100)}, expected,
                     {u"d", u"a", u"b", u"c", u"e", u"f"}, {4, 1, 2, 3, 5, 6}});
    }

    // The lg and chip values belong to the account, so a login to its existing slot must leave
    // them alone.
    s.push_back({"same password again, other server: only the address and the time change",
                 Ini({"num=1", "username1=a", "userpwd1=" + Stored(u"pw"), "IP1=h1",
                      "time1=" + T(1), "lg1=4", "chip1=20"}),
                 {Load(), Login(u"a", u"pw", u"h2", u"1", 9)},
                 Ini({"num=1", "username1=a", "userpwd1=" + Stored(u"pw"), "IP1=h2",
                      "time1=" + T(9), "lg1=4", "chip1=20"}),
                 {u"a"}, {1}});

    {
        // Ten logins fill slots 1 to 10, leaving acc1 in slot 1 with the oldest time. The Put
        // steps must come after them and before acc11, so that the reused slot has a last game and
        // a chip to lose.
        std::vector<Step> steps = {Load()};
        for (int i = 1; i <= 10; ++i)
            steps.push_back(Login(u"acc" + platform::text::CStr(i), u"p", u"h", u"", i));
        steps.push_back(Put(u"lg1", u"5"));
        steps.push_back(Put(u"chip1", u"300"));
        steps.push_back(Put(u"lg2", u"6"));
        steps.push_back(Login(u"acc11", u"p", u"h", u"", 11));
        // The count stays at 10 because the eleventh account replaces one instead of adding a
        // slot.
        std::string expected = "[user]\r\nnum=10\r\n";
        for (int i = 1; i <= 10; ++i) {
            const std::string name = i == 1 ? "acc11" : "acc" + std::to_string(i);
            const std::string n = std::to_string(i);
            expected += "username" + n + "=" + name + "\r\nuserpwd" + n + "=\r\nIP" + n +
                        "=h\r\ntime" + n + "=" + T(i == 1 ? 11 : i) + "\r\n";
        }
        // Only slot 1 is cleared, so lg2 survives, at the end of the section where Put added it.
        expected += "lg2=6\r\n";
        std::vector<std::u16string> order = {u"acc11"};
        std::vector<int> slots = {1};
        for (int i = 10; i >= 2; --i) {
            order.push_back(u"acc" + platform::text::CStr(i));
            slots.push_back(i);
        }
        s.push_back({"eleven accounts: the oldest slot is reused and keeps nothing of its account",
                     std::nullopt, steps, expected, order, slots});
    }

    // The file keeps the spelling "Alice" while the list in memory takes the one typed, so the
    // expected file and the expected order differ in case on purpose.
    s.push_back({"a capitalised account typed in small letters is found",
                 Ini({"num=2", "username1=Alice", "userpwd1=", "IP1=h", "time1=" + T(2),
                      "username2=bob", "userpwd2=", "IP2=h", "time2=" + T(1)}),
                 {Load(), Login(u"bob", u"x", u"h", u"", 3), Login(u"aLICE", u"pw", u"h", u"1", 4)},
                 Ini({"num=2", "username1=Alice", "userpwd1=" + Stored(u"pw"), "IP1=h",
                      "time1=" + T(4), "username2=bob", "userpwd2=", "IP2=h", "time2=" + T(3)}),
                 {u"aLICE", u"bob"}, {1, 2}});

    // The password typed is the one already stored, yet an empty remember value still blanks
    // userpwd1.
    s.push_back({"unticking remember forgets the password",
                 Ini({"num=1", "username1=a", "userpwd1=" + Stored(u"pw"), "IP1=h",
                      "time1=" + T(1)}),
                 {Load(), Login(u"a", u"pw", u"h", u"", 2)},
                 Ini({"num=1", "username1=a", "userpwd1=", "IP1=h", "time1=" + T(2)}),
                 {u"a"}, {1}});

    // Leftover lg2 and chip2 do not make slot 2 valid, so the load leaves the file alone. They
    // must go once the slot is taken, or the new account would inherit them.
    s.push_back({"a new account takes the next slot; a stale last game there goes",
                 Ini({"num=1", "username1=a", "userpwd1=", "IP1=h", "time1=" + T(1), "lg2=8",
                      "chip2=1"}),
                 {Load(), Login(u"张三", u"密码", u"h", u"1", 2)},
                 Ini({"num=2", "username1=a", "userpwd1=", "IP1=h", "time1=" + T(1),
                      "username2=张三", "userpwd2=" + Stored(u"密码"), "IP2=h", "time2=" + T(2)}),
                 {u"张三", u"a"}, {2, 1}});
    return s;
}

}  // namespace

TEST_F(UserinfoTest, ScenariosProduceExactFiles) {
    for (const Scenario& sc : Scenarios()) {
        SCOPED_TRACE(sc.name);
        // Clears the file of the previous scenario. The list in memory is not reset here; each
        // scenario's opening Load does that, even when there is no file.
        std::filesystem::remove(File());
        if (sc.initial) WriteFile(*sc.initial);
        UserinfoFile file(platform::text::FromUtf8(File()));
        for (const Step& step : sc.steps) {
            switch (step.kind) {
                case Step::Load: GetUserinfo(); break;
                case Step::Login:
                    // UpdateUserinfo takes no time argument, so the clock has to be set before the
                    // call.
                    SetTime(step.time);
                    UpdateUserinfo(step.account, step.password, step.ip, step.remember);
                    break;
                case Step::Put: file.Write(step.account, step.password); break;
            }
        }
        const std::optional<std::string> expected = sc.expected ? sc.expected : sc.initial;
        if (expected)
            EXPECT_EQ(ReadFile(), *expected);
        else
            EXPECT_FALSE(std::filesystem::exists(File()));
        // Compared before the reload below, which would replace a typed spelling such as "aLICE"
        // with the one in the file.
        EXPECT_EQ(Order(), sc.order);
        EXPECT_EQ(Slots(), sc.slots);
        // What the list shows after a reload agrees with what was kept in memory, but for
        // the letter case of a found account.
        const auto kept = Order();
        GetUserinfo();
        EXPECT_EQ(Order().size(), kept.size());
    }
}

// Loading must not create the file, and showing an empty list must leave the account and password
// boxes as they were.
TEST_F(UserinfoTest, MissingFileLeavesEverythingEmpty) {
    GetUserinfo();
    ShowUserinfo();
    EXPECT_TRUE(Order().empty());
    EXPECT_TRUE(list_.rows.empty());
    EXPECT_EQ(list_.account, u"(untouched)");
    EXPECT_EQ(list_.password, u"(untouched)");
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(UserinfoTest, ShowFillsTheLoginWindowFromTheNewest) {
    WriteFile(Ini({"num=3", "username1=old", "userpwd1=" + Stored(u"o"), "time1=" + T(1),
                   "username2=new", "userpwd2=" + Stored(u"秘密pw"), "time2=" + T(3),
                   "username3=mid", "userpwd3=", "time3=" + T(2)}));
    GetUserinfo();
    ShowUserinfo();
    ASSERT_EQ(list_.ListCount(), 3);
    EXPECT_EQ(list_.Names(), (std::vector<std::u16string>{u"new", u"mid", u"old"}));
    // The item data is the position in the sorted list counted from 1, not the file slot: "new"
    // comes from slot 2 but carries 1.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(list_.ItemData(i), i + 1);
    EXPECT_EQ(list_.selected, 0);
    EXPECT_EQ(list_.account, u"new");
    EXPECT_EQ(list_.password, u"秘密pw");
    EXPECT_TRUE(list_.tick);
    // Choosing an entry without a password clears the box and the tick.
    list_.SetListIndex(1);
    EXPECT_EQ(list_.password, u"");
    EXPECT_FALSE(list_.tick);

    // An emptied list empties the rows and leaves the boxes alone.
    for (auto& r : SavedUserList) r = SavedUserRecord{};
    // A known text shows whether ShowUserinfo writes to the box. The file still holds three
    // logins, so the empty rows also prove that it works from the list in memory.
    list_.account = u"keep";
    ShowUserinfo();
    EXPECT_TRUE(list_.rows.empty());
    EXPECT_EQ(list_.account, u"keep");
}

// A stored password edited by hand, or from another computer, never fails the login window.
TEST_F(UserinfoTest, UnreadableStoredPasswordsGiveAnEmptyBox) {
    // The first value has an even length but lower-case digits, the second an odd length, and the
    // third is readable. Times fall from slot to slot, so list positions 1 to 3 match a, b and c.
    WriteFile(Ini({"num=3", "username1=a", "userpwd1=a0a0a0a0a0a0a0a0", "time1=" + T(3),
                   "username2=b", "userpwd2=123", "time2=" + T(2), "username3=c",
                   "userpwd3=" + Stored(u"pw"), "time3=" + T(1)}));
    GetUserinfo();
    ShowUserinfo();
    EXPECT_EQ(list_.account, u"a");
    EXPECT_EQ(list_.password, u"");
    EXPECT_EQ(SavedPasswordAt(2), u"");
    EXPECT_EQ(SavedPasswordAt(3), u"pw");
    // Under another machine code the text is meaningless but no error either.
    SetSavedPasswordKey(u"ffffffffffffffffffffffffffffffff");
    // No reload comes before this, so the password is decrypted when asked for, with the key then
    // set. The wrong key may yield any text, hence only a check that it differs.
    EXPECT_NE(SavedPasswordAt(3), u"pw");
}

// UpdateUserinfo refreshes the window itself; ShowUserinfo is not called here. The second login
// leaves the first one's password in place, now at position 2.
TEST_F(UserinfoTest, LoginRefreshesTheListAndRemembersOnlyWithTheTick) {
    GetUserinfo();
    UpdateUserinfo(u"first", u"one", u"h", u"1");
    UpdateUserinfo(u"second", u"two", u"h", u"-1");  // only "1" remembers
    EXPECT_EQ(list_.Names(), (std::vector<std::u16string>{u"second", u"first"}));
    EXPECT_EQ(list_.account, u"second");
    EXPECT_EQ(list_.password, u"");
    EXPECT_EQ(SavedPasswordAt(2), u"one");
}

TEST(LoginTime, TextAndReading) {
    EXPECT_EQ(FormatLoginTime({2026, 1, 2, 3, 4, 5}), u"2026-01-02 03:04:05");
    // The delta is in seconds from the base time; none means the text must be refused.
    struct Case { std::u16string text; std::optional<int64_t> delta; };
    const auto base = ParseLoginTime(u"2026-01-02 03:04:05");
    ASSERT_TRUE(base);
    // Slashes, single digits and outer spaces are accepted; a missing time of day, hour 24 or
    // trailing text is not. Midnight of the next day lies 86400 - 11045 = 75355 seconds after the
    // base.
    const Case cases[] = {
        {u"2026-01-02 03:04:06", 1},
        {u"2026/1/2 3:04:05", 0},
        {u" 2026-01-03 00:00:00 ", 86400 - (3 * 3600 + 4 * 60 + 5)},
        {u"2026-02-29 00:00:00", std::nullopt},
        {u"2026-13-01 00:00:00", std::nullopt},
        {u"2026-01-02 24:00:00", std::nullopt},
        {u"2026-01-02", std::nullopt},
        {u"2026-01-02 03:04:05x", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto t = ParseLoginTime(c.text);
        if (c.delta) {
            // The value -999999 matches no expected delta, so a refused text shows up as a failed
            // comparison and the empty result is not dereferenced.
            EXPECT_EQ(t ? *t - *base : -999999, *c.delta) << platform::text::ToUtf8(c.text);
        } else {
            EXPECT_FALSE(t) << platform::text::ToUtf8(c.text);
        }
    }
    EXPECT_TRUE(ParseLoginTime(u"2024-02-29 00:00:00"));  // a leap day
    EXPECT_LT(*ParseLoginTime(u"2025-12-31 23:59:59"), *ParseLoginTime(u"2026-01-01 00:00:00"));
}
