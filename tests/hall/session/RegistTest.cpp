// The registration window's logic without its drawing: the cleaners and the banned-word filter,
// typing into the boxes, the checks on leaving a box, the submit, and the reply (10,14) through
// the hall session's network object and dispatch, against the hall-server test peer (scripted,
// and once answering from its state file).
#include "SessionFixture.h"

#include <fstream>

#include "hall/AccountJudge.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Room.h"
#include "hall/MsgRecvEx.h"
#include "hall/RegistForm.h"
#include "hall/RegistInputRules.h"
#include "netclient/Mod_MD5.h"
#include "platform/text/TextCodec.h"
#include "tools/hallpeer/HallState.h"

namespace {

using namespace std::string_literals;
using namespace frmRegist;

std::u16string Repeat(const std::u16string& s, int n) {
    std::u16string t;
    for (int i = 0; i < n; ++i) t += s;
    return t;
}

const std::u16string kZhong = u"\u4e2d";  // one double-byte character

// A fresh registration window with the given banned words.
void FreshWindow(const std::u16string& banned = u"") {
    Window() = Form{};
    BannedWords = banned;
    InitRegistFrm();
    InitData();
}

TEST(RegistCleaners, KeepEachBoxWithinItsRule) {
    FreshWindow();
    const struct {
        std::u16string (*cleaner)(const std::u16string&);
        std::u16string in, out;
    } cases[] = {
        {UserIdCheck, u"12ab_C-d", u"ab_Cd"},
        {UserIdCheck, u"007", u""},
        {UserIdCheck, u"\u4e2d\u6587abc", u"abc"},
        {UserIdCheck, u"_" + Repeat(u"1", 20), u"_" + Repeat(u"1", 15)},
        {NickCheck, u"a b'c", u"abc"},
        {NickCheck, Repeat(kZhong, 9), Repeat(kZhong, 8)},
        {NickCheck, Repeat(u"x", 15) + kZhong, Repeat(u"x", 15)},
        {NickCheck, Repeat(kZhong, 7) + u"ab", Repeat(kZhong, 7) + u"ab"},
        {PWDCheck, u"pass word!", u"password!"},
        {PWDCheck, Repeat(u"a1", 10), Repeat(u"a1", 8)},
        {PWDCheck, u"ab\tc\u4e2dd", u"abcd"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.cleaner(c.in), c.out) << platform::text::ToUtf8(c.in);
}

TEST(RegistCleaners, AccountJudgeAndCacheLookUp) {
    EXPECT_EQ(Mod_Function::UserIDJudge(u"abc-de"), 1);
    EXPECT_EQ(Mod_Function::UserIDJudge(u"1abcde"), 2);
    EXPECT_EQ(Mod_Function::UserIDJudge(Repeat(u"a", 17)), 3);
    EXPECT_EQ(Mod_Function::UserIDJudge(u"_abc12"), 0);
    const std::u16string cache = u"abcdef;0/ghijkl;1/";
    EXPECT_EQ(Mod_Function::IsIdChecked(u"ghijkl", cache), 1);
    EXPECT_EQ(Mod_Function::IsIdChecked(u"abcdef", cache), 0);
    EXPECT_EQ(Mod_Function::IsIdChecked(u"ABCdef", cache), 200);
    EXPECT_EQ(Mod_Function::IsIdChecked(u"abcdef", u"abcdef;0"), 200);
    // The cached code becomes a byte as a stored number does: rounded half to even, and a code
    // no byte holds is no answer.
    const struct {
        std::u16string cache;
        int code;
    } codes[] = {
        {u"a;1/a;0/", 1}, {u"a;x/", 0},     {u"a;255/", 255}, {u"a;256/", 200}, {u"a;-1/", 200},
        {u"a;1.5/", 2},   {u"a;2.5/", 2},   {u"a;2x/", 2},    {u"", 200},
    };
    for (const auto& c : codes)
        EXPECT_EQ(Mod_Function::IsIdChecked(u"a", c.cache), c.code) << platform::text::ToUtf8(c.cache);
}

TEST(RegistBannedWords, FilterAndList) {
    FreshWindow(u"|ab");
    EXPECT_EQ(FiltChatWords(u"aabb"), u"ab");
    BannedWords = u"|bad";
    EXPECT_EQ(FiltChatWords(u"xxBADyy"), u"xxyy");
    BannedWords = u"||  |";
    EXPECT_EQ(FiltChatWords(u"a  b"), u"a  b");

    const std::string path = testing::TempDir() + "/qx_flist_test.ini";
    std::ofstream(path, std::ios::binary) << "bad\r\n\r\n  \r\n" + platform::text::ToGbk(u"\u7ba1\u7406") + "\r\n";
    EXPECT_TRUE(ReadFuckWordsFrom(path));
    EXPECT_EQ(BannedWords, u"|bad||  |\u7ba1\u7406");
    EXPECT_EQ(FiltChatWords(u"x\u7ba1\u7406Bady"), u"xy");
    EXPECT_FALSE(ReadFuckWordsFrom(path + ".missing"));
    EXPECT_EQ(BannedWords, u"|bad||  |\u7ba1\u7406");  // kept
    std::remove(path.c_str());
    // The sample installation's list.
    EXPECT_TRUE(ReadFuckWordsFrom(std::string(QX_INSTALL_DIR) + "/ini/fList.ini"));
    EXPECT_NE(BannedWords.find(u"|admin"), std::u16string::npos);
    EXPECT_NE(BannedWords.find(u"|\u7ba1\u7406\u5458"), std::u16string::npos);  // 管理员
    BannedWords.clear();
}

TEST(RegistTyping, BoxesCleanEveryChange) {
    FreshWindow(u"|ab");
    TextBoxs_Type(2, u"aabb");  // pasted in one piece: the removal runs again on its result
    EXPECT_EQ(TextBoxs(2).Text, u"");

    FreshWindow(u"|bad");
    for (char16_t c : std::u16string(u"xxBADyy")) TextBoxs_Type(2, std::u16string(1, c));
    EXPECT_EQ(TextBoxs(2).Text, u"xxyy");
    EXPECT_EQ(TextBoxs(2).SelStart, 4);

    // A dropped character leaves the text and the caret where they were.
    TextBoxs_Type(1, u"abcd");
    TextBoxs(1).SelStart = 2;
    TextBoxs_Type(1, u"-");
    EXPECT_EQ(TextBoxs(1).Text, u"abcd");
    EXPECT_EQ(TextBoxs(1).SelStart, 2);
    TextBoxs_Type(1, u"X");
    EXPECT_EQ(TextBoxs(1).Text, u"abXcd");
    EXPECT_EQ(TextBoxs(1).SelStart, 3);
    // Leading digits go as soon as the letter before them does.
    TextBoxs(1).SelStart = 0;
    TextBoxs(1).SelLength = 2;
    TextBoxs_Type(1, u"9");
    EXPECT_EQ(TextBoxs(1).Text, u"Xcd");
    // The maximum length, and the 17th password character.
    TextBoxs_Type(1, Repeat(u"z", 20));
    EXPECT_EQ(TextBoxs(1).Text.size(), 16u);
    TextBoxs_Type(4, Repeat(u"p", 17));
    EXPECT_EQ(TextBoxs(4).Text, Repeat(u"p", 16));
    TextBoxs_Backspace(4);
    EXPECT_EQ(TextBoxs(4).Text, Repeat(u"p", 15));
    TextBoxs_Type(3, u"any text 12345678901234567890 \u4e2d");  // box 3 takes anything
    EXPECT_EQ(TextBoxs(3).Text, u"any text 12345678901234567890 \u4e2d");
}

// The registration window over a connection to the test peer.
class Regist : public HallSession {
protected:
    void SetUp() override {
        HallSession::SetUp();
        FreshWindow();
        windows_.registVisible = true;
        windows_.userName.clear();
        windows_.userPwd.clear();
        Mod_Room::registinfo = {};
    }
    void TearDown() override {
        HallSession::TearDown();
        FreshWindow();
        Mod_Room::registinfo = {};
    }
    void Connect() {
        StartPeer();
        MsgRecvEx().ConnectEx(u"127.0.0.1", peer_.Port(), 0);
        ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
    }
    // The peer answers (10,14) with operation, result and number; returns when it was handled.
    void Answer(int op, int result, int32_t n = 0) {
        const uint64_t revision = Window().Revision;
        std::string body{static_cast<char>(op), static_cast<char>(result)};
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<char>(static_cast<uint32_t>(n) >> (8 * i) & 0xFF));
        peer_.Push({PeerAction::Send(10, 14, body)});
        ASSERT_TRUE(PollUntil([&] { return Window().Revision != revision; }));
    }
    // The requests (10,14) the peer got, as bodies.
    std::vector<std::string> Requests(size_t atLeast) {
        EXPECT_TRUE(peer_.WaitReceived(atLeast));
        std::vector<std::string> out;
        for (const auto& p : peer_.Received())
            if (p.header.cmdBType == 10 && p.header.cmdSType == 14) out.push_back(p.body);
        return out;
    }
    void Fill(int16_t box, const std::u16string& text) {
        SetFocus(box);
        TextBoxs_Type(box, text);
    }
    // Connected; abcdef and then ghijkl asked about, neither answered; ghijkl in the box.
    void TwoAccountChecksInFlight() {
        Connect();
        Fill(1, u"abcdef");
        SetFocus(2);
        Fill(1, u"");
        TextBoxs_SetText(1, u"ghijkl");
        SetFocus(2);
        ASSERT_EQ(Requests(2).size(), 2u);
    }
    // Every box filled and accepted but the account, which is pending.
    void FillAllButAccountAnswer(const std::u16string& account) {
        Buttons(2).Tag = u"nick01;0/";
        Fill(1, account);
        Fill(2, u"nick01");
        Fill(4, u"secret1");
        Fill(5, u"secret1");
        SetFocus(0);
    }
    std::vector<std::u16string> TipTexts() {
        std::vector<std::u16string> t;
        for (const auto& [text, type] : windows_.tips) {
            EXPECT_EQ(type, 2);
            t.push_back(text);
        }
        return t;
    }
};

const std::u16string kCheckInput = u"\u8bf7\u68c0\u67e5\u60a8\u7684\u8f93\u5165";  // 请检查您的输入

TEST_F(Regist, LeavingABoxChecksIt) {
    Connect();
    Fill(1, u"abc12");
    SetFocus(2);
    EXPECT_EQ(Labels(10).Caption, u"\u8d26\u53f7\u6700\u5c11""6\u4e2a\u5b57\u7b26");  // 账号最少6个字符
    EXPECT_EQ(TextBoxs(1).Tag, u"2");
    EXPECT_TRUE(Pictures(1).Visible);
    EXPECT_EQ(Pictures(1).Picture, 409);
    EXPECT_EQ(Labels(11).Caption, u"\uff08\u5b57\u6bcd+\u6570\u5b57\u7b49\uff0c6-16\u4e2a\u5b57\u7b26\uff09");  // the rule

    TextBoxs_Type(1, u"f");  // abc12f
    SetFocus(1);
    TextBoxs_SetText(1, u"abcdef");
    SetFocus(2);
    EXPECT_EQ(TextBoxs(1).Tag, u"");  // pending
    EXPECT_EQ(Labels(10).ForeColor, kRefusalColour);
    EXPECT_EQ(Labels(10).Caption, u"\uff08\u5b57\u6bcd\u5f00\u5934\uff0c6-16\u4e2a\u5b57\u7b26\uff09");  // the rule kept
    const auto sent = Requests(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "\x02" "abcdef\0"s "         " "\0"s + std::string(15, ' ') + "\0"s + std::string(31, ' ') + "\x01");

    Fill(4, u"12345");
    SetFocus(5);
    EXPECT_EQ(Labels(13).Caption, u"\u5bc6\u7801\u8fc7\u4e8e\u7b80\u5355");  // 密码过于简单
    EXPECT_EQ(TextBoxs(4).Tag, u"2");
    Fill(4, u"6");
    SetFocus(5);
    EXPECT_EQ(TextBoxs(4).Tag, u"1");
    EXPECT_EQ(Pictures(5).Picture, 408);
    EXPECT_FALSE(Pictures(6).Visible);  // the empty confirmation stays as it was
    TextBoxs_Type(5, u"123457");
    SetFocus(4);
    EXPECT_EQ(Labels(14).Caption, u"\u5bc6\u7801\u4e0e\u786e\u8ba4\u5bc6\u7801\u4e0d\u4e00\u81f4");  // 密码与确认密码不一致

    // The nickname: two double-byte characters are too few; three are asked about.
    Fill(2, kZhong + kZhong);
    SetFocus(4);
    EXPECT_EQ(Labels(11).Caption, u"\u6635\u79f0\u6700\u5c11""6\u4e2a\u5b57\u7b26");  // 昵称最少6个字符
    Fill(2, kZhong);
    SetFocus(4);
    EXPECT_EQ(TextBoxs(2).Tag, u"");
    const auto sent2 = Requests(2);
    ASSERT_EQ(sent2.size(), 2u);
    EXPECT_EQ(sent2[1].substr(0, 2), "\x03\0"s);
    EXPECT_EQ(sent2[1].substr(17, 7), platform::text::ToGbk(Repeat(kZhong, 3)) + "\0"s);
    EXPECT_TRUE(windows_.tips.empty());
}

TEST_F(Regist, CheckAnswersAreFiledUnderTheTextTheyAnswer) {
    ASSERT_NO_FATAL_FAILURE(TwoAccountChecksInFlight());
    Answer(2, 1);  // abcdef taken: cached only, the box holds ghijkl
    EXPECT_EQ(Buttons(1).Tag, u"abcdef;1/");
    EXPECT_EQ(TextBoxs(1).Tag, u"");
    EXPECT_FALSE(Pictures(1).Visible);
    Answer(2, 0);  // ghijkl free
    EXPECT_EQ(Buttons(1).Tag, u"abcdef;1/ghijkl;0/");
    EXPECT_EQ(TextBoxs(1).Tag, u"1");
    EXPECT_EQ(Pictures(1).Picture, 408);
    // Cached answers are not asked again.
    TextBoxs_SetText(1, u"abcdef");
    SetFocus(1);
    SetFocus(2);
    EXPECT_EQ(Labels(10).Caption, u"\u8be5\u8d26\u53f7\u5df2\u6ce8\u518c");  // 该账号已注册
    EXPECT_EQ(Requests(2).size(), 2u);

    // Nickname answers: busy is not cached, a banned word is cached with 2.
    Fill(2, u"nick02");
    SetFocus(4);
    Requests(3);
    Answer(3, 10);
    EXPECT_EQ(Labels(11).Caption, u"\u60a8\u7684\u64cd\u4f5c\u592a\u9891\u7e41\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5");
    EXPECT_EQ(Buttons(2).Tag, u"");
    SetFocus(2);
    SetFocus(4);
    Requests(4);
    Answer(3, 2);
    EXPECT_EQ(Buttons(2).Tag, u"nick02;2/");
    EXPECT_EQ(Labels(11).Caption, u"\u8be5\u6635\u79f0\u4e2d\u5305\u542b\u654f\u611f\u8bcd");  // 该昵称中包含敏感词
    EXPECT_EQ(TextBoxs(2).Tag, u"2");
    // An answer nobody waits for changes nothing but the submit button.
    Buttons(4).Enabled = false;
    Answer(3, 0);
    EXPECT_EQ(Buttons(2).Tag, u"nick02;2/");
    EXPECT_TRUE(Buttons(4).Enabled);
    EXPECT_EQ(Buttons(4).Picture, 401);
}

// An answer with a result no table lists still answers its text: the next answer is filed
// under the next text sent, not one behind.
TEST_F(Regist, AnUnlistedCheckResultStillAnswersItsText) {
    ASSERT_NO_FATAL_FAILURE(TwoAccountChecksInFlight());
    Answer(2, 7);  // abcdef: a result the account check does not know
    EXPECT_EQ(Buttons(1).Tag, u"");
    EXPECT_EQ(TextBoxs(1).Tag, u"");
    Answer(2, 0);  // ghijkl free
    EXPECT_EQ(Buttons(1).Tag, u"ghijkl;0/");
    EXPECT_EQ(TextBoxs(1).Tag, u"1");
    EXPECT_EQ(Pictures(1).Picture, 408);
    EXPECT_TRUE(Window().SentForCheck[0].empty());
}

// A check whose answer went with a dropped connection is forgotten when the login window's
// pass opens the registration connection again: the next answer ticks the box it answers.
TEST_F(Regist, AnswerLostWithTheConnectionIsNotAwaitedAfterTheReopening) {
    Connect();
    Mod_Room::HallServerIp = u"127.0.0.1";
    Mod_Room::HallServerPort = peer_.Port();
    windows_.registTag = u"1";  // the registration connection, kept up by the pass
    Mod_Room::RegistPending = 0;
    Mod_Room::RegistConnected = false;
    Fill(1, u"abcdef");
    SetFocus(2);
    ASSERT_EQ(Requests(1).size(), 1u);
    peer_.Push({PeerAction::Close()});
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() != 7; }));
    clock_->Advance(1001);
    ASSERT_TRUE(PollUntil([&] {
        Mod_EngineOper::LoginWindowPass();
        return Mod_Room::RegistConnected;
    }));
    ASSERT_TRUE(peer_.WaitConnections(2));
    Fill(1, u"");
    TextBoxs_SetText(1, u"ghijkl");
    SetFocus(2);
    ASSERT_EQ(Requests(2).size(), 2u);
    Answer(2, 0);
    EXPECT_EQ(Buttons(1).Tag, u"ghijkl;0/");
    EXPECT_EQ(TextBoxs(1).Tag, u"1");
    EXPECT_EQ(Pictures(1).Picture, 408);
    EXPECT_TRUE(Window().SentForCheck[0].empty());
}

// The silence alarm takes a request and raises the loss while the socket stays open: the text
// it took is not awaited, nor is one sent before it, so the next answer marks the box it answers
// and files nothing under another text.
TEST_F(Regist, ChecksTheSilenceAlarmTookAreNotAwaited) {
    Connect();
    auto check = [](const std::u16string& account) {
        SetFocus(1);
        TextBoxs_SetText(1, account);
        SetFocus(2);
    };
    struct Case {
        const char16_t* before;  // sent before the silence, answered free or left in flight
        bool answered;
        const char16_t *dropped, *sent;  // checked after 60 s of silence, in this order
        int result;                       // the answer that comes
        const char16_t *entry, *state;
        int32_t mark;
    };
    const Case cases[] = {
        {u"abcdef", true, u"ghijkl", u"mnopqr", 0, u"mnopqr;0/", u"1", 408},
        {u"stuvwx", false, u"abc123", u"xyz789", 1, u"xyz789;1/", u"2", 409},
    };
    size_t requests = 0;
    std::u16string cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::text::ToUtf8(c.sent));
        check(c.before);
        ASSERT_EQ(Requests(++requests).size(), requests);
        if (c.answered) {
            Answer(2, 0);
            cache += c.before + std::u16string(u";0/");
        }
        clock_->Advance(60000);
        check(c.dropped);  // taken by the alarm, never on the wire
        check(c.sent);
        const auto sent = Requests(++requests);
        ASSERT_EQ(sent.size(), requests);
        EXPECT_EQ(sent.back().substr(1, 6), platform::text::ToUtf8(c.sent));
        Answer(2, c.result);
        cache += c.entry;
        EXPECT_EQ(Buttons(1).Tag, cache);
        EXPECT_EQ(TextBoxs(1).Tag, c.state);
        EXPECT_EQ(Pictures(1).Picture, c.mark);
        EXPECT_TRUE(Window().SentForCheck[0].empty());
    }
}

TEST_F(Regist, SubmitSendsTheDoubleDigestAndTheSex) {
    Connect();
    Buttons(1).Tag = u"abcdef;0/";
    Buttons(2).Tag = u"nick01;0/";
    Fill(1, u"abcdef");
    Fill(2, u"nick01");
    Fill(4, u"secret1");
    Fill(5, u"secret1");
    Buttons_MouseDown(3);  // female
    EXPECT_EQ(Buttons(2).Picture, 404);
    EXPECT_EQ(Buttons(3).Picture, 405);
    Form_KeyPress(13);
    EXPECT_FALSE(Buttons(4).Enabled);
    EXPECT_EQ(Buttons(4).Picture, 403);
    const auto sent = Requests(1);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 66u);
    EXPECT_EQ(sent[0].substr(0, 8), "\x01" "abcdef\0"s);
    EXPECT_EQ(sent[0].substr(17, 7), "nick01\0"s);
    EXPECT_EQ(sent[0].substr(33, 32), platform::text::ToUtf8(Mod_MD5::MD5Text(Mod_MD5::MD5Text(u"secret1"))));
    EXPECT_EQ(sent[0].back(), '\x02');
    EXPECT_EQ(Mod_Room::registinfo[0], u"abcdef");
    EXPECT_EQ(Mod_Room::registinfo[1], u"secret1");

    // The reply's texts.
    const struct {
        int result;
        std::u16string tip;
    } cases[] = {
        {1, u"\u8be5\u8d26\u53f7\u5df2\u88ab\u6ce8\u518c"},                                  // 该账号已被注册
        {10, u"\u60a8\u7684\u64cd\u4f5c\u592a\u9891\u7e41\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5"},  // 您的操作太频繁，请稍后再试
        {5, u"\u6ce8\u518c\u5931\u8d25"},                                                    // 注册失败
    };
    for (const auto& c : cases) {
        windows_.tips.clear();
        Buttons(4).Enabled = false;
        Answer(1, c.result);
        EXPECT_EQ(TipTexts(), std::vector<std::u16string>{c.tip});
        EXPECT_TRUE(Buttons(4).Enabled);
        EXPECT_TRUE(windows_.registVisible);
        EXPECT_EQ(TextBoxs(1).Text, u"abcdef");
    }
    windows_.tips.clear();
    Answer(1, 0, 57);
    EXPECT_EQ(TipTexts(), std::vector<std::u16string>{u"\u606d\u559c\u60a8\u6210\u4e3a\u672c\u6e38\u620f\u7b2c57\u4f4d\u7528\u6237"});
    EXPECT_FALSE(windows_.registVisible);
    EXPECT_EQ(TextBoxs(1).Text, u"");
    EXPECT_EQ(windows_.userName, u"abcdef");
    EXPECT_TRUE(windows_.userNameCaretAtEnd);
    EXPECT_EQ(windows_.userPwd, u"secret1");
}

TEST_F(Regist, WaitingSubmitEndsWithItsCheckAnswer) {
    Connect();
    FillAllButAccountAnswer(u"abcdef");
    Submit();
    EXPECT_EQ(Labels(12).Tag, u"1");
    EXPECT_TRUE(windows_.tips.empty());
    EXPECT_FALSE(Buttons(4).Enabled);
    ASSERT_EQ(Requests(2).size(), 2u);  // the check on leaving, and again by the submit
    Answer(2, 1);
    Answer(2, 1);  // the account taken: refused
    EXPECT_EQ(TipTexts(), std::vector<std::u16string>{kCheckInput});
    EXPECT_EQ(Window().Focused, 1);
    EXPECT_EQ(TextBoxs(1).SelStart, 6);
    EXPECT_TRUE(Buttons(4).Enabled);
    EXPECT_EQ(Labels(12).Tag, u"");  // the refused submit waits no more

    // A later free account does not send a registration nobody asked for.
    TextBoxs_SetText(1, u"ghijkl");
    SetFocus(2);
    ASSERT_EQ(Requests(3).size(), 3u);
    Answer(2, 0);
    EXPECT_EQ(TextBoxs(1).Tag, u"1");
    EXPECT_EQ(Requests(3).size(), 3u);

    // Waiting again, answered free: the registration goes out, male.
    windows_.tips.clear();
    TextBoxs_SetText(1, u"mnopqr");
    Submit();
    EXPECT_EQ(Labels(12).Tag, u"1");
    const auto checks = Requests(4);
    ASSERT_EQ(checks.size(), 4u);
    EXPECT_EQ(checks[3].substr(0, 8), "\x02" "mnopqr\0"s);  // no registration went out before it
    Answer(2, 0);
    const auto sent = Requests(5);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[4].substr(0, 8), "\x01" "mnopqr\0"s);
    EXPECT_EQ(sent[4].back(), '\x01');
    EXPECT_EQ(Labels(12).Tag, u"");
    EXPECT_TRUE(windows_.tips.empty());
}

TEST_F(Regist, SubmitWithAnEmptyBoxIsRefusedAtOnce) {
    Connect();
    Buttons(1).Tag = u"abcdef;0/";
    Fill(1, u"abcdef");
    SetFocus(0);
    Form_KeyPress(13);
    EXPECT_EQ(TipTexts(), std::vector<std::u16string>{kCheckInput});
    EXPECT_EQ(Window().Focused, 2);
    EXPECT_TRUE(Buttons(4).Enabled);
    EXPECT_EQ(Labels(12).Tag, u"");
    // Fill in again keeps the caches and chooses male.
    Buttons_MouseDown(3);
    ImgCancel_Click();
    EXPECT_EQ(TextBoxs(1).Text, u"");
    EXPECT_EQ(Labels(10).Tag, u"1");
    EXPECT_EQ(Buttons(1).Tag, u"abcdef;0/");
    EXPECT_EQ(TextBoxs(1).Tag, u"0");
}

TEST_F(Regist, RegisterLinkOpensTheConnectionOnce) {
    StartPeer();
    windows_.registTag.clear();
    windows_.registVisible = false;
    OpenFromLoginLink();
    EXPECT_TRUE(windows_.registVisible);
    EXPECT_EQ(windows_.registTag, u"1");
    EXPECT_EQ(Buttons(4).Picture, 403);
    EXPECT_FALSE(Buttons(4).Enabled);
    EXPECT_EQ(Window().Focused, 1);
    EXPECT_EQ(Labels(10).Caption, u"\uff08\u5b57\u6bcd\u5f00\u5934\uff0c6-16\u4e2a\u5b57\u7b26\uff09");
    ASSERT_TRUE(PollUntil([] {
        Mod_Room::RegistConnectRoom();
        return Mod_Room::RegistPending == 0;
    }));
    EXPECT_TRUE(Mod_Room::RegistConnected);
    EXPECT_TRUE(peer_.WaitConnections(1));
    EXPECT_EQ(Buttons(4).Picture, 401);
    EXPECT_TRUE(Buttons(4).Enabled);
    OpenFromLoginLink();  // the link toggles the window
    EXPECT_FALSE(windows_.registVisible);
    TextBoxs_Type(1, u"abc");
    OpenFromLoginLink();
    EXPECT_TRUE(windows_.registVisible);
    EXPECT_EQ(TextBoxs(1).Text, u"");
    EXPECT_TRUE(Buttons(4).Enabled);
    EXPECT_EQ(Mod_Room::RegistPending, 0);  // no second connection
    EXPECT_EQ(peer_.Connections(), 1);
}

// The whole registration against the peer's state file, then a login with the new account.
TEST_F(Regist, NewcomerRegistersAndLogsInThroughThePeer) {
    const auto state = dir_ / "hall-state.txt";
    HallAccount demo{"demo01", "demonick", 4242, 777, 2, false, "salt", ""};
    std::ofstream(state) << HallState::AccountLine(demo, "demo123") << "\n";
    ASSERT_TRUE(peer_.LoadState(state.string()));
    peer_.SetBannedWords({"bad"});
    Connect();
    const auto answered = [&](size_t n) {
        return PollUntil([&] {
            size_t replies = 0;
            for (const auto& p : peer_.Received()) replies += p.header.cmdSType == 14;
            return replies >= n && Buttons(4).Enabled;
        });
    };
    Fill(1, u"demo01");
    Fill(2, u"xxbadyy");  // no banned words here: the server finds it
    SetFocus(4);
    ASSERT_TRUE(PollUntil([&] { return !TextBoxs(1).Tag.empty() && !TextBoxs(2).Tag.empty(); }));
    EXPECT_EQ(Labels(10).Caption, u"\u8be5\u8d26\u53f7\u5df2\u6ce8\u518c");  // taken
    EXPECT_EQ(Labels(11).Caption, u"\u8be5\u6635\u79f0\u4e2d\u5305\u542b\u654f\u611f\u8bcd");  // banned word
    TextBoxs_SetText(1, u"newbie");
    TextBoxs_SetText(2, u"newnick");
    TextBoxs_Type(4, u"Secret7");
    Fill(5, u"Secret7");
    SetFocus(1);
    SetFocus(2);
    SetFocus(0);
    ASSERT_TRUE(PollUntil([&] { return TextBoxs(1).Tag == u"1" && TextBoxs(2).Tag == u"1"; }));
    windows_.tips.clear();
    Submit();
    ASSERT_TRUE(answered(5));
    EXPECT_EQ(TipTexts(), std::vector<std::u16string>{u"\u606d\u559c\u60a8\u6210\u4e3a\u672c\u6e38\u620f\u7b2c2\u4f4d\u7528\u6237"});
    EXPECT_EQ(windows_.userName, u"newbie");
    EXPECT_EQ(windows_.userPwd, u"Secret7");
    std::ifstream in(state);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("account newbie newnick "), std::string::npos);

    // The login window's boxes log in on the same connection.
    windows_.registTag = u"1";
    LoginThroughPeer();
    ASSERT_TRUE(PollUntil([] { return Mod_Room::ClientState == 2; }));
    EXPECT_EQ(myinfo.account, u"newbie");
}

}  // namespace
