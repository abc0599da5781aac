#include "tools/hallpeer/HallPeer.h"

#include <random>
#include "tools/hallpeer/HallGoods.h"
#include "tools/hallpeer/HallLedger.h"

#include "platform/net/SocketWait.h"
#include "platform/net/TcpListener.h"
#include "tools/hallpeer/HallState.h"
#include "platform/system/Md5.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include <chrono>
#include <memory>

struct HallPeer::Impl {
    struct Conn {
        std::unique_ptr<platform::net::TcpSocket> sock;
        std::string in;
        std::string account;  // logged in through the state file
        std::chrono::steady_clock::time_point heard;
        bool registeredBefore = false;
        std::chrono::steady_clock::time_point lastRegister;
        std::string token;     // of the login through the state file
        int drawsLeft = 0;     // the lucky draw of this login
        int32_t prize = 0;     // the last prize drawn, taken by (10,12)
        int16_t roseLeft = 0;  // petals the user may still donate today
        int16_t roseProgress = 0;
        // The account's game client on the game server as the last look at the state file saw
        // it ("ingame", HallLedger.h); until `heldUntil` after it has gone it may still run. The
        // pool is owed to the user (`poolOwed`) from a look that saw the game client there, or
        // a change of the pool, until it is sent.
        bool gameOn = false;
        std::chrono::steady_clock::time_point heldUntil;
        bool poolOwed = false;
    };
    platform::net::TcpListener listener;
    platform::net::SocketWait rest;  // the loop's sleep between events; woken by other threads
    std::vector<std::unique_ptr<Conn>> conns;
    HallState state;
    bool hasState = false;
    std::chrono::steady_clock::time_point lastBeat, lastReload;
    uint32_t tokens = 0;
    std::mt19937 prizes{1};
    int32_t roseTotal = 0;
    int64_t poolSent = -1;  // the kept pool last sent to the users online
    std::ofstream trace;  // every packet sent and received, a line each (SetTraceFile)
};

HallPeer::HallPeer() : impl_(new Impl) {}

HallPeer::~HallPeer() {
    Stop();
    delete impl_;
}

bool HallPeer::Start(uint16_t port) {
    if (!impl_->listener.Listen(port))
        return false;
    port_ = impl_->listener.Port();
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void HallPeer::Stop() {
    stop_ = true;
    impl_->rest.Wake();
    if (thread_.joinable())
        thread_.join();
    impl_->conns.clear();
    impl_->listener.Close();
    online_ = 0;
}

bool HallPeer::LoadState(const std::string& path, std::string* error) {
    if (!impl_->state.Load(path, error))
        return false;
    impl_->hasState = true;
    return true;
}

void HallPeer::SetDraws(int left, uint32_t seed) {
    draws_ = left;
    impl_->prizes.seed(seed);
}

bool HallPeer::SetTraceFile(const std::string& path) {
    impl_->trace.open(path, std::ios::app);
    return impl_->trace.is_open();
}

void HallPeer::SetGameServer(const std::string& address, uint16_t port) {
    gameServer_ = address;
    gameServerPort_ = port;
}

void HallPeer::SetBannedWords(std::vector<std::string> words) {
    std::lock_guard<std::mutex> lock(mutex_);
    bannedWords_ = std::move(words);
}

bool HallPeer::LoadBannedWords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<std::string> words;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') != std::string::npos) words.push_back(platform::text::GbkToUtf8(line));
    }
    SetBannedWords(std::move(words));
    return true;
}

void HallPeer::OnConnect(std::vector<PeerAction> actions) {
    std::lock_guard<std::mutex> lock(mutex_);
    onConnect_ = std::move(actions);
}

void HallPeer::On(int big, int small, std::vector<PeerAction> actions) {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_[{big, small}] = std::move(actions);
}

void HallPeer::Push(std::vector<PeerAction> actions) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& a : actions)
        pushed_.push_back(std::move(a));
    impl_->rest.Wake();
}

std::vector<PeerPacket> HallPeer::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

bool HallPeer::WaitReceived(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= n; });
}

bool HallPeer::WaitConnections(int n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return connections_ >= n; });
}

namespace {

std::string Frame(int big, int small, const std::string& body, std::atomic<int>& order) {
    PacketHeader h;
    h.cmdBType = static_cast<int16_t>(big);
    h.cmdSType = static_cast<int16_t>(small);
    int n = order.load();
    h.orderNum = n;
    order = n + 1 >= NW_Packet::kSeqWrap ? 1 : n + 1;
    return NW_Packet::Build(h, body);
}

}  // namespace

namespace {

std::string Int32Le(int32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i) & 0xFF);
    return b;
}

std::string Int16Le(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// The day as yyyymmdd in local time, `offset` days from today.
int64_t DayNumber(int offset) {
    const std::time_t t = std::time(nullptr) + static_cast<std::time_t>(offset) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

// The lucky draw's prizes 1 to 8 (the hall's draw.ini): gold 100, gold 500, cigarettes (goods 1),
// beer (302), a phone card (303), a prize ticket (goods 5), gold 2000, rose petals (goods 4).
struct DrawPrize {
    int64_t gold;
    int32_t goods;
    int64_t count;
};
DrawPrize DrawPrizeOf(int32_t prize) {
    static const DrawPrize prizes[9] = {{0, 0, 0}, {100, 0, 0}, {500, 0, 0}, {0, 1, 1}, {0, 302, 1},
                                        {0, 303, 1}, {0, 5, 1}, {2000, 0, 0}, {0, 4, 1}};
    return prize >= 1 && prize <= 8 ? prizes[prize] : DrawPrize{0, 0, 0};
}

// The draw state (10,9): code, draws so far (4 bytes), draws left, a value (4 bytes), eight
// prize ids 1 to 8.
std::string DrawState(int left, int32_t daysInARow) {
    std::string body = std::string(1, '\1') + Int32Le(daysInARow) + std::string(1, static_cast<char>(left)) + Int32Le(0) +
                       std::string(1, '\x08');
    for (int32_t id = 1; id <= 8; ++id) body += Int32Le(id);
    return body;
}

std::string Int64Le(int64_t v) {
    std::string b(8, '\0');
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>(static_cast<uint64_t>(v) >> (8 * i) & 0xFF);
    return b;
}

// A text in its fixed field: GBK bytes, a zero byte when there is room, blanks after it.
std::string FixedText(const std::string& utf8, size_t width) {
    std::string t = platform::text::Utf8ToGbk(utf8);
    if (t.size() >= width) return t.substr(0, width);
    t.push_back('\0');
    t.resize(width, ' ');
    return t;
}

// The text of a fixed field up to its zero byte.
std::string FieldText(const std::string& body, size_t at, size_t width) {
    if (at >= body.size()) return {};
    std::string t = body.substr(at, width);
    size_t z = t.find('\0');
    return z == std::string::npos ? t : t.substr(0, z);
}

std::string LowerAscii(std::string t) {
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return t;
}

bool AccountAlphabet(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_';
}

}  // namespace

void HallPeer::Run() {
    using Conn = Impl::Conn;
    using Clock = std::chrono::steady_clock;
    auto write = [this](Conn& c, const std::string& bytes) {
        auto& s = c.sock;
        size_t piece = split_;
        if (!s)
            return;
        if (piece == 0 || piece >= bytes.size()) {
            s->SendData(bytes);
            return;
        }
        for (size_t i = 0; i < bytes.size() && s && s->State() == platform::net::sckConnected; i += piece) {
            s->SendData(bytes.substr(i, piece));
            while (s->PendingSend() > 0 && s->State() == platform::net::sckConnected)
                s->Poll(5);
            // Gives the client a chance to read each piece as an arrival of its own.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    auto flush = [](Conn& c) {
        while (c.sock && c.sock->PendingSend() > 0 && c.sock->State() == platform::net::sckConnected)
            c.sock->Poll(5);
    };
    auto close = [this](Conn& c) {
        if (!c.account.empty())
            --online_;
        c.account.clear();
        c.sock.reset();  // abrupt: pending bytes are dropped
        c.in.clear();
    };
    // The trace's line of a packet sent or received: "sent 10,13 HEX" / "recv 10,1 HEX".
    auto trace = [this](const char* way, int big, int small, const std::string& body) {
        if (impl_->trace.is_open())
            impl_->trace << way << " " << big << "," << small << " " << HexText(body) << std::endl;
    };
    auto run = [&](Conn& c, const std::vector<PeerAction>& actions) {
        for (const auto& a : actions) {
            if (!c.sock)
                return;
            if (a.kind == PeerAction::Kind::Send || a.kind == PeerAction::Kind::Burst)
                for (int i = 0; i < (a.kind == PeerAction::Kind::Burst ? a.count : 1); ++i) trace("sent", a.big, a.small, a.bytes);
            switch (a.kind) {
            case PeerAction::Kind::Send:
                write(c, Frame(a.big, a.small, a.bytes, nextOrder_));
                break;
            case PeerAction::Kind::Raw:
                write(c, a.bytes);
                break;
            case PeerAction::Kind::Garbage: {
                std::string g;
                for (int i = 0; i < a.count; ++i)
                    g.push_back(static_cast<char>(0x20 + i % 0x5F));
                write(c, g);
                break;
            }
            case PeerAction::Kind::Burst: {
                std::string all;
                for (int i = 0; i < a.count; ++i)
                    all += Frame(a.big, a.small, a.bytes, nextOrder_);
                write(c, all);
                break;
            }
            case PeerAction::Kind::Close:
                close(c);
                return;
            case PeerAction::Kind::Reset:
                c.sock->Abort();
                close(c);
                return;
            }
        }
        flush(c);
    };
    auto send = [&](Conn& c, int big, int small, const std::string& body) {
        run(c, {PeerAction::Send(big, small, body)});
    };
    // A room with the game server: room id, address (16 bytes), port.
    auto gameServerTo = [this](int32_t room) {
        return Int32Le(room) + FixedText(gameServer_, 16) + Int16Le(gameServerPort_);
    };
    // The gold ranking (10,10): the ten richest accounts of the state file.
    auto ranking = [&] {
        const std::vector<HallAccount> top = impl_->state.Richest(10);
        std::string body(1, static_cast<char>(top.size()));
        for (const HallAccount& r : top) body += FixedText(r.nickname, 16) + Int64Le(static_cast<int64_t>(r.gold));
        return body;
    };
    // The pool sent: the file's one figure when figures are kept, else the set one.
    auto Pool = [&]() -> int64_t {
        const int64_t kept = keepFigures_ ? HallLedger::Pool(impl_->state.Path()) : -1;
        return kept >= 0 ? kept : prizePool_.load();
    };
    // The platform client drops every pool (10,8) that comes while its game client runs, and
    // shows the pools that game client reports, the last of which may be neither the pool before
    // nor after (a bet the leave gave back); nothing it sends the hall tells when that game client
    // ends. The game server stand-in names in the state file the account whose game client is
    // connected to it: a user whose game client was there is told the pool once it has gone. The
    // game client ends a moment after its connection (it closes that first, then takes its
    // window down), hence the grace.
    auto lookAtGame = [&](Conn& c, Clock::time_point now) {
        const bool on = keepFigures_ && HallLedger::Figure(impl_->state.Path(), c.account, "ingame", 0) != 0;
        if (c.gameOn && !on) c.heldUntil = now + std::chrono::milliseconds(gameEndGraceMs_.load());
        c.gameOn = on;
        c.poolOwed = c.poolOwed || on;
    };
    auto gameMayRun = [](const Conn& c, Clock::time_point now) { return c.gameOn || now < c.heldUntil; };
    // The kept pool (10,8) owed to each user online: at once when it moved while the user's game
    // client is not there, else once that game client has gone. Read at every look, not only
    // when the file's time or size moved: the pool and a game client's record are rewritten in
    // place, and a change of the same size within the file system's time step would keep both.
    auto tellPool = [&] {
        if (!keepFigures_ || prizePool_ < 0) return;
        const auto now = Clock::now();
        const int64_t pool = Pool();
        const bool moved = pool >= 0 && pool != impl_->poolSent && impl_->poolSent >= 0;
        if (pool >= 0) impl_->poolSent = pool;
        for (auto& c : impl_->conns) {
            if (!c->sock || c->account.empty()) continue;
            lookAtGame(*c, now);
            c->poolOwed = c->poolOwed || moved;
            if (c->poolOwed && !gameMayRun(*c, now)) {
                c->poolOwed = false;
                send(*c, 10, 8, Int64Le(pool));
            }
        }
    };
    // The state file read again (`written`: after a change of the peer's own, else only when it
    // changed) and what moved told to the users online: each one's new gold (10,13), the new
    // notices (10,23), the gold ranking (10,10) to every one when any account's gold moved (a
    // shop trade, a lucky-draw prize, a game's settlement, carried coins or top-up, another tool)
    // with the pool set; then the kept pool (tellPool).
    auto tellChanges = [&](bool written) {
        std::vector<std::string> gold, notices;
        if (written ? impl_->state.Reload(&gold, &notices) : impl_->state.ReloadIfChanged(&gold, &notices))
            for (auto& c : impl_->conns) {
                if (!c->sock || c->account.empty())
                    continue;
                for (const auto& g : gold)
                    if (g == c->account)
                        send(*c, 10, 13, std::string(1, '\1') + Int64Le(static_cast<int64_t>(impl_->state.Find(g)->gold)));
                for (const auto& n : notices)
                    send(*c, 10, 23, platform::text::Utf8ToGbk(n));
                if (!gold.empty() && prizePool_ >= 0)
                    send(*c, 10, 10, ranking());
            }
        tellPool();
    };
    // The account's lucky draw today: a first login of the day counts the days signed in a row
    // (one more after yesterday, else 1) and gives the day's draws anew; later logins of the day
    // (a restart of the hall included) get what is left. The days in a row.
    auto SignIn = [&](Conn& c) -> int32_t {
        const std::string& file = impl_->state.Path();
        const int64_t today = DayNumber(0), yesterday = DayNumber(-1);
        int64_t days = HallLedger::Figure(file, c.account, "streak", 0);
        if (HallLedger::Figure(file, c.account, "signday", 0) != today) {
            days = HallLedger::Figure(file, c.account, "signday", 0) == yesterday ? days + 1 : 1;
            HallLedger::SetFigure(file, c.account, "signday", today);
            HallLedger::SetFigure(file, c.account, "streak", days);
            HallLedger::SetFigure(file, c.account, "drawn", 0);
        }
        // The draws of a day by the days in a row, as the draw window's rules say: one for one or
        // two days, two for three to six, three from the seventh (at most the draws set).
        const int ofTheDay = std::min<int>(draws_, days <= 2 ? 1 : days <= 6 ? 2 : 3);
        c.drawsLeft = std::max(0, ofTheDay - static_cast<int>(HallLedger::Figure(file, c.account, "drawn", 0)));
        return static_cast<int32_t>(days);
    };
    // A lucky-draw prize taken: gold to the account (the new gold follows), goods to its bag (the
    // new bag follows).
    auto TakePrize = [&](Conn& c, int32_t prize) {
        const DrawPrize p = DrawPrizeOf(prize);
        const std::string& file = impl_->state.Path();
        const HallAccount* a = impl_->state.Find(c.account);
        if (!a) return;
        const int32_t id = a->id;
        if (p.gold > 0 && HallLedger::AddGold(file, id, p.gold)) tellChanges(true);
        if (p.goods > 0 && HallLedger::AddGoods(file, id, p.goods, p.count)) send(c, 10, 7, HallGoods::BagBody(file, c.account));
    };
    // The state file's answer to a login.
    auto login = [&](Conn& c, const std::string& body) {
        const std::string name = FieldText(body, 2, 16);
        const std::string credential = FieldText(body, 18, 32);
        const int result = impl_->state.Check(name, credential);
        if (result != 0) {
            send(c, 10, 1, std::string(1, static_cast<char>(result)));
            return;
        }
        const HallAccount* a = impl_->state.Find(name);
        for (auto& other : impl_->conns) {
            if (other.get() != &c && other->sock && other->account == name) {
                send(*other, 10, 2, std::string(1, '\1'));
                close(*other);
            }
        }
        const std::string token = !loginToken_.empty() ? loginToken_ :
            platform::sys::Md5::Hex(name + ":" + std::to_string(++impl_->tokens) + ":" +
                                    std::to_string(Clock::now().time_since_epoch().count()));
        // The game server stand-in accepts the tokens the hall handed out (HallLedger.h).
        if (!HallLedger::IssueToken(impl_->state.Path(), a->id, token))
            std::fprintf(stderr, "cannot write the login token of %s to %s\n", name.c_str(),
                         HallLedger::TokenFile(impl_->state.Path()).c_str());
        if (c.account.empty())
            ++online_;
        c.account = name;
        c.token = token;
        lookAtGame(c, Clock::now());
        send(c, 10, 1, std::string(1, '\0') + Int32Le(a->id) + token);
        send(c, 10, 3,
             FixedText(a->nickname, 16) + Int32Le(0) + Int64Le(0) + Int64Le(static_cast<int64_t>(a->gold)) +
                 std::string(1, static_cast<char>(a->head)));
        const std::string server = gameServerTo(unfinishedRoom_);
        if (unfinishedRoom_ > 0 && !gameServer_.empty()) send(c, 10, 19, server);
        c.drawsLeft = draws_;
        c.roseLeft = 200;
        c.roseProgress = 0;
        int32_t days = 3;
        if (keepFigures_) days = SignIn(c);
        if (draws_ > 0) send(c, 10, 9, DrawState(c.drawsLeft, days));
        // The shop's and the reclaim window's lists, as a hall server sends them unasked.
        for (int kind : {1, 2}) {
            const std::string list = HallGoods::ListBody(impl_->state.Path(), kind);
            if (!list.empty()) send(c, 10, 6, list);
        }
        if (prizePool_ >= 0) {
            send(c, 10, 8, Int64Le(Pool()));
            send(c, 10, 10, ranking());
        }
    };
    // The user leaves the hall: the exit request names the login's token.
    auto leave = [&](Conn& c, const std::string& body) {
        ++(FieldText(body, 0, 32) == c.token ? exitsWithToken_ : exitsWithoutToken_);
        changed_.notify_all();
        close(c);
    };
    // The lucky draw: (10,11) draws one of the prizes 1 to 8 (seeded) while draws are left,
    // (10,12) hands the last one out.
    auto draw = [&](Conn& c, int small) {
        if (small == 11) {
            if (c.drawsLeft <= 0) return send(c, 10, 11, std::string(1, '\1') + Int32Le(0));
            --c.drawsLeft;
            if (keepFigures_) HallLedger::AddFigure(impl_->state.Path(), c.account, "drawn", 1, 0);
            c.prize = static_cast<int32_t>(impl_->prizes() % 8) + 1;
            return send(c, 10, 11, std::string(1, '\0') + Int32Le(c.prize));
        }
        send(c, 10, 12, std::string(1, c.prize > 0 ? '\0' : '\1') + Int32Le(c.prize));
        if (keepFigures_ && c.prize > 0) TakePrize(c, c.prize);
        c.prize = 0;
    };
    // The rose task: (10,18) the day's limits (200 a day), (10,16) a donation of rose petals
    // (goods 4): accepted up to what is left today, sub-code 3 when it completes a task of 200;
    // the rose number (10,17) follows every accepted donation.
    auto rose = [&](Conn& c, int small, const std::string& body) {
        if (small == 18) return send(c, 10, 18, Int32Le(0) + Int16Le(static_cast<uint16_t>(c.roseLeft)) +
                                                    Int16Le(static_cast<uint16_t>(c.roseProgress)));
        int32_t goods = 0;
        for (int i = 3; i >= 0; --i) goods = goods * 256 + (static_cast<size_t>(i) < body.size() ? static_cast<uint8_t>(body[i]) : 0);
        const int n = body.size() >= 6 ? static_cast<uint8_t>(body[4]) + 256 * static_cast<uint8_t>(body[5]) : 0;
        if (goods != 4) return send(c, 10, 16, std::string{'\1', '\0'});
        if (n <= 0 || n > c.roseLeft) return send(c, 10, 16, std::string{'\4', '\0'});
        c.roseLeft = static_cast<int16_t>(c.roseLeft - n);
        c.roseProgress = static_cast<int16_t>(c.roseProgress + n);
        const bool completed = c.roseProgress >= 200;
        if (c.roseProgress > 200) c.roseProgress = static_cast<int16_t>(c.roseProgress % 200);
        send(c, 10, 16, std::string{'\0', static_cast<char>(completed ? 3 : 0)});
        impl_->roseTotal += n;
        send(c, 10, 17, Int32Le(impl_->roseTotal));
    };
    // The room entry answer: the game server for the room asked for, flag 1 and the unfinished
    // game's room when that is another one.
    auto enterRoom = [&](Conn& c, const std::string& body) {
        int32_t room = 0;
        for (int i = 3; i >= 0; --i) room = room * 256 + (static_cast<size_t>(i) < body.size() ? static_cast<uint8_t>(body[i]) : 0);
        const int32_t unfinished = unfinishedRoom_;
        std::string reply = gameServerTo(room);
        if (unfinished > 0 && unfinished != room)
            reply += std::string(1, '\1') + gameServerTo(unfinished);
        else
            reply += std::string(1, '\0');
        send(c, 10, 4, reply);
    };
    // The answers of the registration window's requests: the account check (0 free, 1 taken or
    // not of the alphabet, 3 shorter than 6 or longer than 16), the nickname check (3 outside 6 to
    // 16 GBK bytes, 1 taken or holding a blank or "#", 2 a banned word) and the registration.
    auto checkAccount = [&](const std::string& name) {
        if (name.size() < 6 || name.size() > 16) return 3;
        if (!AccountAlphabet(name) || impl_->state.Find(name)) return 1;
        return 0;
    };
    auto checkNickname = [&](const std::string& gbk) {
        if (gbk.size() < 6 || gbk.size() > 16) return 3;
        for (char ch : gbk)
            if (static_cast<unsigned char>(ch) <= ' ' || ch == '#' || ch == '\'') return 1;
        const std::string nick = platform::text::GbkToUtf8(gbk);
        std::vector<std::string> banned;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            banned = bannedWords_;
        }
        for (const auto& w : banned)
            if (!w.empty() && LowerAscii(nick).find(LowerAscii(w)) != std::string::npos) return 2;
        return impl_->state.NicknameTaken(nick) ? 1 : 0;
    };
    auto registration = [&](Conn& c, const std::string& body) {
        const int op = body.empty() ? 0 : static_cast<uint8_t>(body[0]);
        const std::string name = FieldText(body, 1, 16);
        const std::string nick = FieldText(body, 17, 16);
        const std::string credential = FieldText(body, 33, 32);
        const int sex = body.size() > 65 ? static_cast<uint8_t>(body[65]) : 0;
        auto reply = [&](int result, int32_t n) {
            send(c, 10, 14, std::string(1, static_cast<char>(op)) + std::string(1, static_cast<char>(result)) + Int32Le(n));
        };
        if (op == 2) return reply(checkAccount(name), 0);
        if (op == 3) return reply(checkNickname(nick), 0);
        if (op != 1) return reply(5, 0);
        const auto now = Clock::now();
        if (c.registeredBefore && now - c.lastRegister < std::chrono::milliseconds(registerIntervalMs_.load()))
            return reply(10, 0);
        c.registeredBefore = true;
        c.lastRegister = now;
        const int account = checkAccount(name), nickname = checkNickname(nick);
        if (account == 1 && impl_->state.Find(name)) return reply(1, 0);
        if (nickname == 1 && impl_->state.NicknameTaken(platform::text::GbkToUtf8(nick))) return reply(1, 0);
        bool hex = credential.size() == 32;
        for (char ch : credential) hex = hex && std::isxdigit(static_cast<unsigned char>(ch));
        if (account != 0 || nickname != 0 || !hex || (sex != 1 && sex != 2)) return reply(5, 0);
        HallAccount a;
        a.name = name;
        a.nickname = platform::text::GbkToUtf8(nick);
        a.id = std::max<int32_t>(impl_->state.MaxId() + 1, 100001);
        a.gold = 10000;
        a.head = sex;  // the face the hall and the table show: 1 male, 2 female
        a.salt = platform::sys::Md5::Hex(name + ":" + std::to_string(now.time_since_epoch().count())).substr(0, 8);
        a.digest = HallState::Digest(a.salt, credential);
        if (!impl_->state.AddAccount(a)) return reply(5, 0);
        // The account's bag starts with it, whatever the account takes first (a draw's prize
        // goes into the same bag).
        if (!HallLedger::AddGoods(impl_->state.Path(), a.id, HallGoods::kCigarette, HallGoods::kStartingCigarettes))
            std::fprintf(stderr, "cannot give %s the starting goods in %s\n", a.name.c_str(), impl_->state.Path().c_str());
        ++registered_;
        reply(0, static_cast<int32_t>(impl_->state.AccountCount()));
    };
    // The goods book of the state file: the bag (10,7), trades (10,5) and syntheses (10,15); a
    // change is written back and the new gold (10,13) follows, after a synthesis the new bag.
    auto goods = [&](Conn& c, int small, const std::string& body) {
        const std::string& file = impl_->state.Path();
        if (small == 7) {
            send(c, 10, 7, HallGoods::BagBody(file, c.account));
            return;
        }
        const HallGoods::Answer a = small == 5 ? HallGoods::Trade(file, c.account, body)
                                               : HallGoods::Synthesize(file, c.account, body);
        send(c, 10, small, a.reply);
        if (!a.changed) return;
        tellChanges(true);
        if (small == 15) send(c, 10, 7, HallGoods::BagBody(file, c.account));
    };
    auto stateTick = [&] {
        const auto now = Clock::now();
        if (now - impl_->lastReload >= std::chrono::milliseconds(100)) {
            impl_->lastReload = now;
            tellChanges(false);
        }
        const int beat = heartbeatMs_;
        if (beat > 0 && now - impl_->lastBeat >= std::chrono::milliseconds(beat)) {
            impl_->lastBeat = now;
            for (auto& c : impl_->conns)
                if (c->sock && !c->account.empty())
                    send(*c, 10, 30, std::string(1, '\0'));
        }
        const int idle = idleLimitMs_;
        if (idle > 0)
            for (auto& c : impl_->conns)
                if (c->sock && now - c->heard > std::chrono::milliseconds(idle))
                    close(*c);
    };

    impl_->lastBeat = impl_->lastReload = Clock::now();
    // The kept pool starts from the set one when the file has none.
    if (keepFigures_ && impl_->hasState && prizePool_ >= 0) {
        if (HallLedger::Pool(impl_->state.Path()) < 0) HallLedger::AddPool(impl_->state.Path(), 0, prizePool_);
        impl_->poolSent = Pool();
    }
    // The loop's rest: until a socket, a wake or the next of its times (the state file's look, the
    // heartbeat, the silence limit); bytes still to send are looked at often.
    auto rest = [&] {
        constexpr int64_t kLongest = 1000;
        const auto now = Clock::now();
        int64_t wait = kLongest;
        auto until = [&](Clock::time_point at) {
            wait = std::min<int64_t>(wait, std::chrono::duration_cast<std::chrono::milliseconds>(at - now).count() + 1);
        };
        std::vector<int> fds{impl_->listener.Descriptor()};
        for (auto& c : impl_->conns) {
            if (!c->sock)
                continue;
            fds.push_back(c->sock->Descriptor());
            if (c->sock->PendingSend() > 0)
                wait = std::min<int64_t>(wait, 2);
            if (idleLimitMs_ > 0)
                until(c->heard + std::chrono::milliseconds(idleLimitMs_));
        }
        if (!impl_->conns.empty() && impl_->hasState && !silent_) {
            until(impl_->lastReload + std::chrono::milliseconds(100));
            if (heartbeatMs_ > 0)
                until(impl_->lastBeat + std::chrono::milliseconds(heartbeatMs_));
        }
        impl_->rest.Wait(fds, static_cast<int>(std::clamp<int64_t>(wait, 1, kLongest)));
    };
    while (!stop_) {
        // Ended connections go.
        for (auto it = impl_->conns.begin(); it != impl_->conns.end();) {
            Conn& c = **it;
            if (!c.sock || c.sock->State() != platform::net::sckConnected) {
                close(c);
                it = impl_->conns.erase(it);
            } else {
                ++it;
            }
        }
        if (auto s = impl_->listener.Accept(0)) {
            auto c = std::make_unique<Conn>();
            c->sock = std::move(s);
            c->heard = Clock::now();
            impl_->conns.push_back(std::move(c));
            std::vector<PeerAction> actions;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++connections_;
                actions = onConnect_;
            }
            changed_.notify_all();
            if (!silent_)
                run(*impl_->conns.back(), actions);
            continue;
        }
        if (impl_->conns.empty()) {
            rest();
            continue;
        }
        std::vector<PeerAction> pushed;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pushed.swap(pushed_);
        }
        if (!pushed.empty())
            run(*impl_->conns.back(), pushed);
        if (impl_->hasState && !silent_)
            stateTick();
        for (size_t ci = 0; ci < impl_->conns.size(); ++ci) {
            Conn& c = *impl_->conns[ci];
            if (!c.sock)
                continue;
            c.sock->Poll(0);
            c.in += c.sock->GetData();
            std::string& in = c.in;
            for (;;) {
                size_t sync = in.find("\xFF\xFF");
                if (sync == std::string::npos) {
                    size_t keep = !in.empty() && static_cast<uint8_t>(in.back()) == 0xFF ? 1 : 0;
                    garbage_ += in.size() - keep;
                    in.erase(0, in.size() - keep);
                    break;
                }
                garbage_ += sync;
                in.erase(0, sync);
                if (in.size() < 12)
                    break;
                PacketHeader h = NW_Packet::Read(in);
                if (h.totalLen < 12 || h.totalLen > NW_Packet::kMaxPacket) {
                    garbage_ += 2;
                    in.erase(0, 2);
                    continue;
                }
                if (in.size() < static_cast<size_t>(h.totalLen))
                    break;
                PeerPacket p{h, in.substr(12, h.totalLen - 12)};
                in.erase(0, h.totalLen);
                c.heard = Clock::now();
                std::vector<PeerAction> actions;
                bool scripted = false;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.push_back(p);
                    trace("recv", h.cmdBType, h.cmdSType, p.body);
                    auto it = rules_.find({h.cmdBType, h.cmdSType});
                    if (it != rules_.end()) {
                        actions = it->second;
                        scripted = true;
                    }
                }
                changed_.notify_all();
                if (scripted) {
                    if (!silent_ && !actions.empty())
                        run(c, actions);
                } else if (!gameServer_.empty() && !silent_ && h.cmdBType == 10 && h.cmdSType == 4) {
                    enterRoom(c, p.body);
                } else if (impl_->hasState && !silent_ && h.cmdBType == 10) {
                    if (h.cmdSType == 1 || h.cmdSType == 21)
                        login(c, p.body);
                    else if (h.cmdSType == 2)
                        leave(c, p.body);
                    else if (h.cmdSType == 11 || h.cmdSType == 12)
                        draw(c, h.cmdSType);
                    else if (h.cmdSType == 16 || h.cmdSType == 18)
                        rose(c, h.cmdSType, p.body);
                    else if (h.cmdSType == 14)
                        registration(c, p.body);
                    else if (!c.account.empty() && (h.cmdSType == 5 || h.cmdSType == 7 || h.cmdSType == 15))
                        goods(c, h.cmdSType, p.body);
                }
                if (!c.sock)
                    break;
            }
        }
        rest();
    }
}
