/*
 * Decides what the registration boxes may hold and whether each one's content is accepted. Edits
 * go through RulesEdit, or straight from TextBoxs_SetText, to TextBoxs_Change, which applies the
 * box's cleaner until the text settles. TextBoxs_LostFocus then runs the box's leave check, which
 * sets the hint label, the mark picture and the box's Tag: "0" for empty, "1" for accepted, "2"
 * for refused, and blank once the text needs the server's answer. TextBoxs_GotFocus resets that
 * verdict. The nickname cleaner depends on BannedWords, so the list has to be read before banned
 * words can be removed.
 */
#include "hall/RegistInputRules.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>

#include "hall/AccountJudge.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/MsgRecvEx.h"
#include "hall/RegistForm.h"
#include "client/Mod_GameLog.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/FileOps.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace frmRegist {

std::u16string BannedWords;

namespace {

constexpr char kRulesModule[] = "frmregist";

// The characters of a text, a surrogate pair kept together, with their GBK widths.
struct RulesChar {
    size_t at, units;
    int width;
};
// A high surrogate followed by a low one forms one entry of two units; a surrogate on its own is
// an entry of one unit. "a中" gives {0, 1, 1} and {1, 1, 2}.
std::vector<RulesChar> RulesWalkChars(const std::u16string& text) {
    std::vector<RulesChar> out;
    for (size_t i = 0; i < text.size();) {
        size_t n = (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                    text[i + 1] <= 0xDFFF)
                       ? 2
                       : 1;
        // A GBK form longer than one byte counts 2, however long it is, so a width is 1 or 2.
        const int width = platform::text::ToGbk(std::u16string_view(text).substr(i, n)).size() > 1 ? 2 : 1;
        out.push_back({i, n, width});
        i += n;
    }
    return out;
}

// The text cut before the first character that brings the width above `limit`.
std::u16string RulesCutToWidth(const std::u16string& text, int limit) {
    int sum = 0;
    for (const RulesChar& c : RulesWalkChars(text)) {
        sum += c.width;
        // The cut falls at the start of the character that overflows, so a surrogate pair is never
        // split. With limit 16, fifteen letters and then "中" make 15 + 2 = 17, and only the
        // fifteen letters stay.
        if (sum > limit) return text.substr(0, c.at);
    }
    return text;
}

// "_" counts as a letter here, which is why an account may begin with it.
bool RulesIsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }

std::u16string RulesNum(int64_t v) { return platform::text::FromUtf8(std::to_string(v)); }

// Runs a cleaner's statements under its trap; a failure leaves the text it has so far.
std::u16string RulesCleaned(const char* procedure, std::u16string text, const std::function<void(std::u16string&)>& body) {
    platform::sys::Trap(procedure, kRulesModule, [&] { body(text); });
    return text;
}

// The password and its confirmation share one cleaner, so the same typing leaves the same text in
// both boxes. Any other index gets its text back unchanged, which ends the loop of TextBoxs_Change
// on the first pass.
std::u16string RulesCleanerOf(int16_t index, const std::u16string& text) {
    switch (index) {
    case 1: return UserIdCheck(text);
    case 2: return NickCheck(text);
    case 4:
    case 5: return PWDCheck(text);
    default: return text;
    }
}

void RulesShowMark(int16_t picture, int32_t id) {
    Mod_Function::SaveFileFromRes(id, u"GIF", Pictures(picture));
    Pictures(picture).Visible = true;
}
void RulesCross(int16_t picture) { RulesShowMark(picture, 409); }
void RulesTick(int16_t picture) { RulesShowMark(picture, 408); }

// An availability request (10,14) 2 or 3 for a trimmed text. The text joins its operation's
// queue only when its request went out: one the network object did not send (the connection is
// down, or the silence alarm took it and raised the loss) is never answered. A connection that
// is gone owes no answer to what it took before either.
void RulesSendCheck(int operation, const std::u16string& text) {
    // Operation 2 passes the text in the account's place and operation 3 in the nickname's; the
    // unused places stay empty. A result of 7 is the one that counts as sent.
    const int16_t state = operation == 2 ? Mod_Room::SendRoomRegister(2, text, u"", u"", 1)
                                         : Mod_Room::SendRoomRegister(3, u"", text, u"", 1);
    if (state == 7)
        Window().SentForCheck[operation == 2 ? 0 : 1].push_back(text);
    else if (!MsgRecvExBound() || MsgRecvEx().GetConnectState() != 7)
        ForgetSentChecks();
}

// Checks run from the cheapest to the server request, and each exit sets the Tag itself. Emptiness
// and the lookup use the trimmed text, while the form and length checks use the text as it stands
// in the box.
void RulesLeaveAccount() {
    TextBox& box = TextBoxs(1);
    Label& hint = Labels(10);
    const std::u16string trimmed = platform::text::Trim(box.Text);
    // An empty box is no error: the hint returns to its neutral colour, the mark disappears and
    // the Tag says "0", not "2".
    if (trimmed.empty()) {
        hint.Caption.clear();
        hint.ForeColor = kHintColour;
        Pictures(1).Visible = false;
        box.Tag = u"0";
        return;
    }
    hint.ForeColor = kRefusalColour;
    const uint8_t judged = Mod_Function::UserIDJudge(box.Text);
    if (judged != 0) {
        RulesCross(1);
        box.Tag = u"2";
        if (judged == 1) hint.Caption = u"\u8d26\u53f7\u586b\u5199\u89c4\u5219\uff1a\u82f1\u6587+\u6570\u5b57+ _ \u82f1\u6587\u5f00\u5934";  // 账号填写规则：英文+数字+ _ 英文开头
        if (judged == 2) hint.Caption = u"\u8d26\u53f7\u9996\u5b57\u6bcd\u4e3a\u82f1\u6587\u6216\u8005_\u7b26\u53f7";  // 账号首字母为英文或者_符号
        if (judged == 3) hint.Caption = u"\u8d26\u53f7\u6700\u5927\u4e0d\u80fd\u8d85\u8fc7""16\u4e2a\u5b57\u7b26";  // 账号最大不能超过16个字符
        return;
    }
    // Only the lower limit is tested here; the upper one is already covered by judgement 3 above.
    if (Mod_Game::AnsiLen(box.Text) < 6) {
        RulesCross(1);
        box.Tag = u"2";
        hint.Caption = u"\u8d26\u53f7\u6700\u5c11""6\u4e2a\u5b57\u7b26";  // 账号最少6个字符
        return;
    }
    // The lookup in the button's Tag has three outcomes: 200 leads to a server request, 0 means
    // the account is accepted at once, and anything else means it is taken.
    const uint8_t cached = Mod_Function::IsIdChecked(trimmed, Buttons(1).Tag);
    if (cached == 200) {
        // The blank Tag differs from "0", "1" and "2", so the box holds no verdict while the
        // question is open. The text asked about is kept in Buttons(4).Tag whether or not the
        // request goes out, because RulesSendCheck reports nothing back.
        box.Tag.clear();
        Buttons(4).Tag = trimmed;
        RulesSendCheck(2, trimmed);
    } else if (cached == 0) {
        RulesTick(1);
        hint.Caption.clear();
        box.Tag = u"1";
    } else {
        RulesCross(1);
        hint.Caption = u"\u8be5\u8d26\u53f7\u5df2\u6ce8\u518c";  // 该账号已注册
        box.Tag = u"2";
    }
}

void RulesLeaveNickname() {
    TextBox& box = TextBoxs(2);
    Label& hint = Labels(11);
    const std::u16string trimmed = platform::text::Trim(box.Text);
    if (trimmed.empty()) {
        hint.ForeColor = kHintColour;
        hint.Caption.clear();
        Pictures(2).Visible = false;
        box.Tag = u"0";
        return;
    }
    hint.ForeColor = kRefusalColour;
    // The limits are in width units: three double-byte characters reach the minimum of 6, eight
    // reach the maximum of 16, and nine (18) are refused.
    const int32_t width = Mod_Game::AnsiLen(box.Text);
    if (width < 6 || width > 16) {
        RulesCross(2);
        box.Tag = u"2";
        hint.Caption = width < 6 ? u"\u6635\u79f0\u6700\u5c11""6\u4e2a\u5b57\u7b26"  // 昵称最少6个字符
                                 : u"\u6635\u79f0\u6700\u5927""16\u4e2a\u5b57\u7b26(8\u4e2a\u6c49\u5b57)";  // 昵称最大16个字符(8个汉字)
        return;
    }
    // NickCheck removes both characters on every change, so this catches text that reached the box
    // without being cleaned. The untrimmed text is searched, so a blank at either end is refused
    // too.
    if (box.Text.find_first_of(u"' ") != std::u16string::npos) {
        RulesCross(2);
        box.Tag = u"2";
        hint.Caption = u"\u6635\u79f0\u4e0d\u80fd\u542b\u6709'\u7b26\u53f7\u6216\u5219\u7a7a\u683c";  // 昵称不能含有'符号或则空格
        return;
    }
    // Same outcomes as for the account, except that 2 stands for a banned word and gets its own
    // message. The nickname uses Buttons(2) for known answers and Buttons(3) for the text being
    // asked about.
    const uint8_t cached = Mod_Function::IsIdChecked(trimmed, Buttons(2).Tag);
    if (cached == 200) {
        box.Tag.clear();
        Buttons(3).Tag = trimmed;
        RulesSendCheck(3, trimmed);
    } else if (cached == 0) {
        RulesTick(2);
        hint.Caption.clear();
        box.Tag = u"1";
    } else {
        RulesCross(2);
        hint.Caption = cached == 2 ? u"\u8be5\u6635\u79f0\u4e2d\u5305\u542b\u654f\u611f\u8bcd"  // 该昵称中包含敏感词
                                   : u"\u8be5\u6635\u79f0\u5df2\u6ce8\u518c";                     // 该昵称已注册
        box.Tag = u"2";
    }
}

const char16_t kRulesEnterPassword[] = u"\u8bf7\u8f93\u5165\u5bc6\u7801";  // 请输入密码
const char16_t kRulesPasswordsDiffer[] = u"\u5bc6\u7801\u4e0e\u786e\u8ba4\u5bc6\u7801\u4e0d\u4e00\u81f4";  // 密码与确认密码不一致

// Judges the password and then the confirmation again, because the confirmation's verdict depends
// on this box. Without that, changing the password after both boxes were accepted would leave a
// stale tick on the confirmation.
void RulesLeavePassword() {
    TextBox& box = TextBoxs(4);
    TextBox& confirm = TextBoxs(5);
    Label& hint = Labels(13);
    const std::u16string trimmed = platform::text::Trim(box.Text);
    const std::u16string confirmed = platform::text::Trim(confirm.Text);
    if (trimmed.empty()) {
        hint.ForeColor = kHintColour;
        hint.Caption.clear();
        Pictures(5).Visible = false;
        box.Tag = u"0";
        // A filled confirmation cannot stand without a password, so it is refused as well; an
        // empty one is left as it is.
        if (!confirmed.empty()) {
            RulesCross(6);
            confirm.Tag = u"2";
            Labels(14).Caption = kRulesEnterPassword;
        }
        return;
    }
    hint.ForeColor = kRefusalColour;
    const int32_t width = Mod_Game::AnsiLen(box.Text);
    bool refused = false;
    if (width < 6 || width > 16) {
        RulesCross(5);
        box.Tag = u"2";
        hint.Caption = width < 6 ? u"\u5bc6\u7801\u8fc7\u4e8e\u7b80\u5355"  // 密码过于简单
                                 : u"\u5bc6\u7801\u6700\u5927""16\u4e2a\u5b57\u7b26";  // 密码最大16个字符
        refused = true;
    } else if (std::any_of(box.Text.begin(), box.Text.end(), [](char16_t c) { return c < 33 || c > 126; })) {
        // Codes 33 to 126 pass, so a blank (32) or a Chinese character ends here.
        RulesCross(5);
        hint.Caption = u"\u5bc6\u7801\u4e2d\u542b\u6709\u7279\u6b8a\u7b26\u53f7";  // 密码中含有特殊符号
        box.Tag = u"2";
        refused = true;
    }
    // A refused password also refuses a filled confirmation, even an identical one. The
    // confirmation's caption is cleared because the password's own hint gives the reason.
    if (refused) {
        if (!confirmed.empty()) {
            RulesCross(6);
            confirm.Tag = u"2";
            Labels(14).Caption.clear();
        }
        return;
    }
    RulesTick(5);
    hint.Caption.clear();
    box.Tag = u"1";
    // The password is known to be non-empty here, so equality also means the confirmation is
    // filled. If the confirmation is still empty, neither branch runs and it keeps its state.
    if (trimmed == confirmed) {
        RulesTick(6);
        Labels(14).Caption.clear();
        confirm.Tag = u"1";
    } else if (!confirmed.empty()) {
        RulesCross(6);
        Labels(14).Caption = kRulesPasswordsDiffer;
        confirm.Tag = u"2";
    }
}

void RulesLeaveConfirmation() {
    TextBox& box = TextBoxs(5);
    Label& hint = Labels(14);
    const std::u16string trimmed = platform::text::Trim(box.Text);
    if (trimmed.empty()) {
        hint.ForeColor = kHintColour;
        hint.Caption.clear();
        Pictures(6).Visible = false;
        box.Tag = u"0";
        return;
    }
    hint.ForeColor = kRefusalColour;
    const std::u16string password = platform::text::Trim(TextBoxs(4).Text);
    if (trimmed != password) {
        RulesCross(6);
        box.Tag = u"2";
        hint.Caption = password.empty() ? kRulesEnterPassword : kRulesPasswordsDiffer;
        return;
    }
    // Equal texts are not enough: the password must itself have been accepted. "abc" typed in both
    // boxes matches, but the password's Tag is "2", so the confirmation gets a cross with no text
    // of its own.
    if (TagValue(TextBoxs(4).Tag) == 1) {
        RulesTick(6);
        box.Tag = u"1";
    } else {
        RulesCross(6);
        box.Tag = u"2";
    }
    hint.Caption.clear();
}

}  // namespace

// Works in two steps: drop every character that is not allowed, then drop the digits ahead of the
// first letter. "12ab 中3" becomes "12ab3" and then "ab3".
std::u16string UserIdCheck(const std::u16string& text) {
    Mod_Game::LogTrace(u"UserIdCheck", u"textstr=" + text);
    return RulesCleaned("UserIdCheck", text, [](std::u16string& t) {
        std::u16string kept;
        for (char16_t c : t)
            if ((c >= u'0' && c <= u'9') || RulesIsLetter(c)) kept.push_back(c);
        // If no letter is found, `first` reaches the end and substr returns an empty text, so
        // digits alone leave nothing.
        size_t first = 0;
        while (first < kept.size() && !RulesIsLetter(kept[first])) ++first;
        t = kept.substr(first);
        // Only ASCII is left at this point, so 16 units are also 16 width units and a plain substr
        // is enough.
        if (Mod_Game::AnsiLen(t) > 16) t = t.substr(0, 16);
    });
}

std::u16string NickCheck(const std::u16string& text) {
    Mod_Game::LogTrace(u"NickCheck", u"textstr=" + text);
    return RulesCleaned("NickCheck", text, [](std::u16string& t) {
        std::u16string kept;
        for (char16_t c : t)
            if (c != u'\'' && c != u' ') kept.push_back(c);
        // `t` is assigned after every step, so a failure in a later step keeps the earlier ones.
        // The order matters: with blanks gone, a banned word spelled with gaps is still found, and
        // cutting last means removed words do not use up the 16 units.
        t = kept;
        t = FiltChatWords(t);
        t = RulesCutToWidth(t, 16);
    });
}

std::u16string PWDCheck(const std::u16string& text) {
    // A password never goes to a log: only its length does.
    Mod_Game::LogTrace(u"PWDCheck", u"textlen=" + RulesNum(static_cast<int64_t>(text.size())));
    return RulesCleaned("PWDCheck", text, [](std::u16string& t) {
        std::u16string kept;
        for (char16_t c : t)
            if (c >= 33 && c <= 126) kept.push_back(c);
        t = RulesCutToWidth(kept, 16);
    });
}

std::u16string FiltChatWords(const std::u16string& text) {
    std::u16string result = text;
    for (const std::u16string& word : platform::text::Split(BannedWords, u"|")) {
        // The list starts with "|", so the first piece is always empty. Skipping such pieces is
        // essential: an empty needle would match at `from` without moving it, and the loop below
        // would never end.
        if (platform::text::Trim(word).empty()) continue;
        const std::u16string needle = platform::text::LCase(word);
        // Lowered again for each word because `result` changes. Positions found in `lower` are
        // used to cut `result`, so lowering must not change the length of the text.
        const std::u16string lower = platform::text::LCase(result);
        std::u16string out;
        size_t from = 0;
        // With the word "ab", "xABaby" has hits at 1 and 3 and becomes "xy". The search does not
        // go back over joined text: "aabb" becomes "ab", which TextBoxs_Change removes on its next
        // pass.
        for (size_t at = lower.find(needle); at != std::u16string::npos; at = lower.find(needle, from)) {
            out += result.substr(from, at - from);
            from = at + needle.size();
        }
        out += result.substr(from);
        result = out;
    }
    return result;
}

bool ReadFuckWordsFrom(const std::string& path) {
    if (!platform::sys::IsRegularFile(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Cleared only once the file is open, so a failed open keeps the old list.
    BannedWords.clear();
    std::string line;
    while (std::getline(in, line)) {
        // With CR LF line ends, the "\r" would otherwise become part of the word, and the word
        // would match nothing.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The lines "ab" and "cd" give "|ab|cd". An empty line adds a bare "|", which the filter
        // skips, and a line that contains "|" counts as several words.
        BannedWords += u"|" + platform::text::FromGbk(line);
    }
    return true;
}

// The name is appended directly, so IniPath has to end with a separator.
bool ReadFuckWords() { return ReadFuckWordsFrom(platform::text::ToUtf8(Mod_Game::IniPath) + "fList.ini"); }

void TextBoxs_Change(int16_t index) {
    TextBox& box = TextBoxs(index);
    const int32_t caret = box.SelStart;
    // A replacement is itself a change and is cleaned again, until the cleaner keeps the text.
    for (int pass = 0; pass < 64; ++pass) {
        // More than one pass can be needed, because removing a banned word may join its neighbours
        // into another one. The limit of 64 passes bounds the loop.
        const std::u16string cleaned = RulesCleanerOf(index, box.Text);
        if (cleaned == box.Text) break;
        box.Text = cleaned;
    }
    // The caret keeps its number and is only limited to the new length; it is not moved back for
    // characters removed before it.
    box.SelStart = std::min<int32_t>(caret, static_cast<int32_t>(box.Text.size()));
    box.SelLength = 0;
    Notify();
}

namespace {

// Runs an edit of a box and its change handler; an edit the cleaner takes back entirely leaves
// the caret and the selection where they were.
void RulesEdit(int16_t index, const std::function<void(TextBox&)>& edit) {
    TextBox& box = TextBoxs(index);
    const TextBox before = box;
    // The start is clamped first, because the room left for the selection depends on it. The edits
    // cast both to size_t, where a negative value would become huge and a start past the end would
    // make replace or erase throw.
    box.SelStart = std::clamp<int32_t>(box.SelStart, 0, static_cast<int32_t>(box.Text.size()));
    box.SelLength = std::clamp<int32_t>(box.SelLength, 0, static_cast<int32_t>(box.Text.size()) - box.SelStart);
    edit(box);
    if (box.Text == before.Text) {
        box.SelStart = before.SelStart;
        box.SelLength = before.SelLength;
        Notify();
        return;
    }
    TextBoxs_Change(index);
    // Typing "'" in the nickname "abc" at caret 2 gives "ab'c" with caret 3; the cleaner restores
    // "abc", and the caret goes back to 2. TextBoxs_Change has already notified with the moved
    // caret, hence the second Notify.
    if (box.Text == before.Text) {
        box.SelStart = before.SelStart;
        box.SelLength = before.SelLength;
        Notify();
    }
}

}  // namespace

void TextBoxs_Type(int16_t index, const std::u16string& text) {
    RulesEdit(index, [&](TextBox& box) {
        std::u16string insert = text;
        if (box.MaxLength > 0) {
            // The selection is about to be replaced, so its length counts as free. With a maximum
            // of 16, 15 units of text and 3 selected, the room is 16 - (15 - 3) = 4. Text already
            // over the maximum gives a negative room, which is taken as 0.
            const int32_t room = box.MaxLength - (static_cast<int32_t>(box.Text.size()) - box.SelLength);
            insert = insert.substr(0, static_cast<size_t>(std::max<int32_t>(room, 0)));
        }
        box.Text.replace(static_cast<size_t>(box.SelStart), static_cast<size_t>(box.SelLength), insert);
        box.SelStart += static_cast<int32_t>(insert.size());
        box.SelLength = 0;
    });
}

void TextBoxs_Backspace(int16_t index) {
    RulesEdit(index, [](TextBox& box) {
        if (box.SelLength > 0) {
            box.Text.erase(static_cast<size_t>(box.SelStart), static_cast<size_t>(box.SelLength));
        } else if (box.SelStart > 0) {
            // With no selection, one unit before the caret goes; at caret 0 nothing changes and
            // RulesEdit skips the change handler.
            box.Text.erase(static_cast<size_t>(box.SelStart - 1), 1);
            --box.SelStart;
        }
        box.SelLength = 0;
    });
}

void TextBoxs_Delete(int16_t index) {
    RulesEdit(index, [](TextBox& box) {
        // The caret stays in place because the following text moves up to it; erase itself limits
        // `n` to what is left.
        const size_t n = box.SelLength > 0 ? static_cast<size_t>(box.SelLength) : 1;
        if (static_cast<size_t>(box.SelStart) < box.Text.size()) box.Text.erase(static_cast<size_t>(box.SelStart), n);
        box.SelLength = 0;
    });
}

void TextBoxs_SetText(int16_t index, const std::u16string& text) {
    TextBox& box = TextBoxs(index);
    // The maximum applies before cleaning, so characters the cleaner drops still use up room.
    // Unlike the edits, this runs the change handler even when the text stays the same.
    box.Text = box.MaxLength > 0 ? text.substr(0, static_cast<size_t>(box.MaxLength)) : text;
    box.SelStart = 0;
    box.SelLength = 0;
    TextBoxs_Change(index);
}

void TextBoxs_GotFocus(int16_t index) {
    const char16_t kNameRule[] = u"\uff08\u5b57\u6bcd+\u6570\u5b57\u7b49\uff0c6-16\u4e2a\u5b57\u7b26\uff09";  // （字母+数字等，6-16个字符）
    const char16_t kPasswordRule[] = u"\uff08\u5b57\u6bcd+\u6570\u5b57\u7b49\uff0c6\u4f4d\u4ee5\u4e0a\uff09";  // （字母+数字等，6位以上）
    int16_t label = 0, mark = 0;
    std::u16string rule;
    switch (index) {
    case 1: label = 10, mark = 1, rule = u"\uff08\u5b57\u6bcd\u5f00\u5934\uff0c6-16\u4e2a\u5b57\u7b26\uff09"; break;  // （字母开头，6-16个字符）
    case 2: label = 11, mark = 2, rule = kNameRule; break;
    case 4: label = 13, mark = 5, rule = kPasswordRule; break;
    case 5: label = 14, mark = 6, rule = kPasswordRule; break;
    default: return;
    }
    Labels(label).ForeColor = kHintColour;
    Labels(label).Caption = rule;
    Pictures(mark).Visible = false;
    // Entering a box discards its verdict, even if nothing is then typed; only leaving the box
    // judges it again.
    TextBoxs(index).Tag = u"0";
    Notify();
}

void TextBoxs_LostFocus(int16_t index) {
    switch (index) {
    case 1: RulesLeaveAccount(); break;
    case 2: RulesLeaveNickname(); break;
    case 4: RulesLeavePassword(); break;
    case 5: RulesLeaveConfirmation(); break;
    default: return;
    }
    Notify();
}

}  // namespace frmRegist
