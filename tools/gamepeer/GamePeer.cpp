#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GameGoods.h"

#include "netclient/PacketHeader.h"
#include "tools/gamepeer/GameMessages.h"
#include "platform/net/SocketWait.h"
#include "platform/net/TcpListener.h"
#include "tools/hallpeer/HallLedger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

namespace {

// The own goods after every login: enough cigarettes that a round's start offers no shop.

uint32_t ReadLe32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | (at + static_cast<size_t>(i) < b.size() ? static_cast<uint8_t>(b[at + static_cast<size_t>(i)]) : 0u);
    return v;
}

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string GamePeerEntry::Line() const {
    static const char digits[] = "0123456789ABCDEF";
    std::string line = std::string(sent ? "sent " : "recv ") + std::to_string(big) + "," + std::to_string(small) + " ";
    for (unsigned char c : body) {
        line.push_back(digits[c >> 4]);
        line.push_back(digits[c & 15]);
    }
    return line;
}

struct GamePeer::Impl {
    // The table speaks to a client that has logged in only.
    explicit Impl(GamePeer* peer)
        : table([peer](int b, int s, const std::string& body) {
              if (!peer->impl_->loggedIn) return;
              // The rewards follow the round: the jade task with the landlord, the jade earned
              // before the settlement, the rest after it.
              if (b == 8 && s == 7) peer->impl_->rewards.Settling();
              peer->impl_->Send(*peer, b, s, body);
              if (b == 8 && s == 4) peer->impl_->rewards.AfterLandlord();
              if (b == 8 && s == 7) peer->impl_->rewards.RoundEnded();
          }),
          goods([peer](int b, int s, const std::string& body) {
              if (peer->impl_->loggedIn) peer->impl_->Send(*peer, b, s, body);
          }),
          rewards([peer](int b, int s, const std::string& body) {
              if (peer->impl_->loggedIn) peer->impl_->Send(*peer, b, s, body);
          }) {}

    void Send(GamePeer& peer, int big, int small, const std::string& body);
    // The own score line after a login that seats the user anew (a return to a running round
    // keeps the one the client has): the room's base, and in a points room its rate.
    void SendScoreInfo(GamePeer& peer) {
        const auto& o = table.Options();
        Send(peer, 1, 4, GameMessages::ScoreInfo(o.base, o.roomType == 2 ? 100 : 0));
    }
    void Close() {
        table.StopBreak();
        if (conn) conn->Abort();
        conn.reset();
        in.clear();
        loggedIn = false;
        // A user gone between rounds has left the table; a cut in a round waits for the return.
        if (!RoundRunning()) LeaveTable();
        ClientGone();
    }
    // The account whose game client is connected here, as the hall's state file tells the hall
    // ("ingame" 1, HallLedger.h): the platform client takes no pool from the hall while its game
    // client runs, so the hall tells it again once the game client has gone.
    void ClientHere(const std::string& name) {
        if (hallState.empty() || present == name) return;
        ClientGone();
        if (HallLedger::SetFigure(hallState, name, "ingame", 1)) present = name;
    }
    void ClientGone() {
        if (present.empty()) return;
        if (!HallLedger::SetFigure(hallState, present, "ingame", 0))
            std::fprintf(stderr, "cannot record in %s that the game client of %s has gone\n", hallState.c_str(), present.c_str());
        present.clear();
    }
    bool RoundRunning() const {
        const auto phase = table.CurrentPhase();
        return phase != GameTable::Phase::Idle && phase != GameTable::Phase::Over;
    }
    // With the hall's state file the coins carried to a gold room's table leave the account's
    // gold while the user sits there, so that the hall shows (and the game client's top-up
    // offers) what the hall still holds; the rounds are settled on the table, whose coins go back
    // when the user leaves it. What is not the table's coins (bet results, rewards, prizes, a
    // report's cost, purchases) goes to the account's gold at once.
    void TakeToTable(int64_t coins) {
        if (hallState.empty() || atTable || coins <= 0) return;
        if (!HallLedger::AddGold(hallState, static_cast<int32_t>(userId), -coins)) {
            std::fprintf(stderr, "cannot take the carried coins of user %u from %s\n", userId, hallState.c_str());
            return;
        }
        atTable = true;
        tableUser = userId;
    }
    // The user leaves the table: a bet no round's end settled goes back, and the table's coins.
    void LeaveTable() {
        ReturnBet();
        BackFromTable();
    }
    // A bet no round's end settled (made at a login or in a break, the user gone before the next
    // round's end): its cigarettes back to the account's bag, the pool without what the round's
    // bets fed it.
    void ReturnBet() {
        const int64_t pool = goods.Pool();
        const int32_t back = goods.TakeBackBet();
        AddGoods(GameGoods::kCigarette, back);
        if (goods.Pool() != pool && !hallState.empty()) HallLedger::AddPool(hallState, goods.Pool() - pool, pool);
    }
    void BackFromTable() {
        if (!atTable) return;
        atTable = false;
        if (!HallLedger::AddGold(hallState, static_cast<int32_t>(tableUser), table.Options().coins))
            std::fprintf(stderr, "cannot give the table's coins back to user %u in %s\n", tableUser, hallState.c_str());
    }
    int64_t Now() const { return clock ? clock() : SteadyMs(); }
    // The ranking period the clock is in (periods of the table's length from the clock's 0).
    static int64_t PeriodAt(int64_t now) { return std::max<int64_t>(0, now / 1000) / GameTable::kRankingPeriodSeconds; }
    // A ranking period that ended while the user sits at the table: the next period's times, and
    // the own place's certificate with its prize.
    void PeriodCheck(int64_t now) {
        if (!loggedIn || period < 0 || PeriodAt(now) <= period) return;
        period = PeriodAt(now);
        if (table.Options().extras) table.RankingTimes(now);
        rewards.PeriodEnded(table.OwnPlace(), GameTable::kRankTotal, GameTable::kRankingPrizeUnit);
    }
    // After the table acted: a round that has just ended is followed by the pool's results.
    // With the hall's state file the own seat's coins of the round go to the account's gold,
    // or stay on the table while carried coins sit there.
    void AfterTable() {
        const auto phase = table.CurrentPhase();
        const bool over = phase == GameTable::Phase::Over;
        const bool ended = over && !roundOver;  // the round has ended since the last call
        // The bets are settled with the round, also one played out for a seat that left. The
        // round's coins stay on the table while the user sits there; the bet result is the
        // account's at once.
        if (ended) {
            goods.RoundOver();
            Settle((atTable ? 0 : table.LastOwnCoins()) + goods.TakeOwnWin(), "the settlement");
        }
        GameRewards::Earned earned = rewards.TakeEarned();
        if (earned.gold != 0) Settle(earned.gold, "a reward");
        for (const auto& [id, count] : earned.goods) {
            AddGoods(id, count);
            if (id == GameGoods::kCigarette) goods.Gain(static_cast<int32_t>(count));
        }
        if (ended) Keep();
        // A round played out without its user (after a cut, or left by (1,2)): the table's
        // coins, settled, go back.
        if (ended && (!conn || !loggedIn)) BackFromTable();
        roundOver = over;
    }
    // With the hall's state file: gold won or paid goes to the account's gold at once (the hall
    // tells the user), goods to its bag.
    void Settle(int64_t gold, const char* what) {
        if (hallState.empty() || gold == 0) return;
        if (!HallLedger::AddGold(hallState, static_cast<int32_t>(userId), gold))
            std::fprintf(stderr, "cannot write %s of user %u to %s\n", what, userId, hallState.c_str());
    }
    void AddGoods(int32_t id, int64_t count) {
        if (hallState.empty() || count == 0) return;
        if (!HallLedger::AddGoods(hallState, static_cast<int32_t>(userId), id, count))
            std::fprintf(stderr, "cannot write goods %d of user %u to %s\n", id, userId, hallState.c_str());
    }
    // The account's own table score, kept for its next login.
    void Keep() {
        if (hallState.empty() || account.empty()) return;
        HallLedger::SetFigure(hallState, account, "score", table.OwnScore());
    }
    // The account's gold not on the table (the most a top-up may add): with coins carried to
    // the table the account's gold, else the account's gold less the seat's coins, which are
    // part of it.
    int64_t FreeGold() { return AccountGold() - (atTable ? 0 : table.Options().coins); }
    // A top-up or cash-out (1,19) that moved coins between the account and the table: with
    // carried coins the account's gold makes up for it at once.
    void Filled(int64_t tableCoinsBefore) {
        const int64_t moved = table.Options().coins - tableCoinsBefore;
        if (atTable) Settle(-moved, moved > 0 ? "a top-up" : "a cash-out");
    }
    int64_t AccountGold() {
        HallAccount a;
        if (!hallState.empty() && HallLedger::FindAccount(hallState, static_cast<int32_t>(userId), &a)) return static_cast<int64_t>(a.gold);
        return goods.Gold();
    }
    // The table and the rewards play the type (and the carry threshold) of the room a login
    // names, when it is listed.
    void PlayRoom(uint32_t room) {
        const auto it = rooms.find(room);
        if (it == rooms.end()) return;
        auto o = table.Options();
        o.carryThreshold = it->second.carryThreshold;
        if (it->second.type == o.roomType) {
            table.SetOptions(o);
            return;
        }
        o.roomType = it->second.type;
        table.SetOptions(o);
        auto r = rewards.Options();
        r.roomType = it->second.type;
        rewards.SetOptions(r);
    }
    // The coins the first ready request carries to a gold room's table: with the hall's state
    // file no more than the account holds, at least the room's carry threshold, and all the
    // account's gold when it holds no more than that.
    int64_t Carried(int64_t asked) {
        if (hallState.empty()) return asked;
        const int64_t gold = AccountGold(), least = table.Options().carryThreshold;
        return gold <= least ? gold : std::clamp(asked, least, gold);
    }
    // A login checked against the hall's state file: the token the hall handed the user last.
    // The accepted user takes the own seat with its nickname, gold and sex (the hall's head
    // value: 1 male, any other female, as the hall chooses the face).
    bool HallAccepts(uint32_t user, const std::string& token) {
        HallAccount a;
        if (!HallLedger::TokenIssued(hallState, static_cast<int32_t>(user), token) ||
            !HallLedger::FindAccount(hallState, static_cast<int32_t>(user), &a))
            return false;
        // Back to a round in play (after a cut): the seat keeps its coins and score. Any other
        // login leaves the table before, and the account's gold then holds the coins it had
        // there.
        const bool returning = RoundRunning() && user == userId && account == a.name;
        if (!returning) LeaveTable();
        if (!returning && !HallLedger::FindAccount(hallState, static_cast<int32_t>(user), &a)) return false;
        userId = user;
        account = a.name;
        ClientHere(a.name);
        auto o = table.Options();
        o.userId = user;
        o.nickname = a.nickname;
        o.sex = a.head == 1 ? 1 : 2;
        table.SetOptions(o);
        // The account's own figures: its gold, its table score; its cigarettes from its bag, the
        // one pool of the platform.
        if (!returning) table.SetOwnFigures(static_cast<int64_t>(a.gold), HallLedger::Figure(hallState, a.name, "score", 0));
        GameGoods::Options g;
        g.userId = user;
        g.gold = static_cast<int64_t>(a.gold);
        const int64_t held = HallLedger::BagCount(hallState, a.name, GameGoods::kCigarette, -1);
        if (held < 0)  // an account without a bag gets the starting cigarettes into a new one
            HallLedger::AddGoods(hallState, static_cast<int32_t>(user), GameGoods::kCigarette, g.cigarettes);
        else
            g.cigarettes = static_cast<int32_t>(held);
        const int64_t pool = HallLedger::Pool(hallState);
        if (pool >= 0) g.pool = pool;
        goods.SetOptions(g);
        return true;
    }

    std::mutex m;  // everything below; the peer's thread holds it while it works
    platform::net::TcpListener listener;
    platform::net::SocketWait rest;  // the loop's sleep between events; woken by other threads
    std::unique_ptr<platform::net::TcpSocket> conn;
    std::string in;
    bool loggedIn = false;
    // A login answered with 0 takes a seat only with the client's ready request (1,3), which
    // carries the coins it brings (a gold room asks the player first); one answered with 7
    // finds its place held and plays on at once.
    bool awaitingReady = false;
    // Whether the awaited ready request is the first after the login, which carries the coins
    // the user brings to the table (a ready after a break keeps the seat's coins).
    bool awaitingCarry = false;
    GameTable table;
    GameGoods goods;
    bool roundOver = false;
    GameRewards rewards;
    int64_t period = -1;  // the ranking period of the login's time (-1: none yet)
    std::function<int64_t()> clock;
    uint32_t userId = 1, roomId = 0;
    std::string account;  // the account's name in the hall's state file
    std::string present;  // the account recorded as having its game client connected here
    std::map<uint32_t, GameRoom> rooms;
    std::string token = "tok";
    std::string hallState;  // the hall peer's state file: its tokens and the accounts' gold
    bool atTable = false;   // coins of user tableUser are on the table, out of the account's gold
    uint32_t tableUser = 0;
    bool refuseToken = false;
    std::vector<int> loginCodes;
    std::vector<GamePeerCut> cuts;
    std::map<std::pair<int, int>, std::vector<int>> resends;
    std::map<std::pair<int, int>, int> sentCount, recvCount;
    std::vector<PeerAction> onConnect, pushed;
    std::map<std::pair<int, int>, std::vector<PeerAction>> rules;
    int order = 1;
    int refused = 0;
    int64_t lastSent = 0;  // steady milliseconds of the last message sent
    std::ofstream logFile;
};

GamePeer::GamePeer() : impl_(new Impl(this)) {}

GamePeer::~GamePeer() {
    Stop();
    delete impl_;
}

void GamePeer::SetOptions(const GameTableOptions& options) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->table.SetOptions(options);
}

void GamePeer::SetRewards(const GameRewardsOptions& options) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->rewards.SetOptions(options);
}

void GamePeer::SetAccount(uint32_t userId, const std::string& token, uint32_t roomId) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->userId = userId;
    impl_->token = token;
    impl_->roomId = roomId;
    auto o = impl_->table.Options();
    o.userId = userId;
    impl_->table.SetOptions(o);
    GameGoods::Options g;
    g.userId = userId;
    impl_->goods.SetOptions(g);
}

void GamePeer::SetHallState(const std::string& stateFile) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->hallState = stateFile;
}

void GamePeer::SetRoomTypes(std::map<uint32_t, int> types) {
    std::map<uint32_t, GameRoom> rooms;
    for (const auto& [id, type] : types) rooms[id].type = type;
    SetRooms(std::move(rooms));
}

void GamePeer::SetRooms(std::map<uint32_t, GameRoom> rooms) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->rooms = std::move(rooms);
}

void GamePeer::SetClock(std::function<int64_t()> nowMs) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->clock = std::move(nowMs);
}

bool GamePeer::Start(uint16_t port) {
    if (!impl_->listener.Listen(port)) return false;
    port_ = impl_->listener.Port();
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void GamePeer::Stop() {
    stop_ = true;
    impl_->rest.Wake();
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->Close();
    impl_->LeaveTable();  // the table ends with the peer
    impl_->listener.Close();
}

void GamePeer::OnConnect(std::vector<PeerAction> actions) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->onConnect = std::move(actions);
}

void GamePeer::On(int big, int small, std::vector<PeerAction> actions) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->rules[{big, small}] = std::move(actions);
}

void GamePeer::Push(std::vector<PeerAction> actions) {
    std::lock_guard<std::mutex> lock(impl_->m);
    for (auto& a : actions) impl_->pushed.push_back(std::move(a));
    impl_->rest.Wake();
}

void GamePeer::AddCut(const GamePeerCut& cut) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->cuts.push_back(cut);
}

void GamePeer::ResendOne(int big, int small, int nth) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->resends[{big, small}].push_back(nth);
}

void GamePeer::RefuseToken() {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->refuseToken = true;
}

void GamePeer::SetToken(const std::string& token) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->token = token;
    impl_->refuseToken = false;
}

void GamePeer::SetLoginCodes(std::vector<int> codes) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->loginCodes = std::move(codes);
}

void GamePeer::SetLogFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->logFile.open(path, std::ios::app);
}

void GamePeer::WithTable(const std::function<void(GameTable&)>& f) {
    std::lock_guard<std::mutex> lock(impl_->m);
    f(impl_->table);
    impl_->rest.Wake();
}

std::vector<GamePeerEntry> GamePeer::Log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

bool GamePeer::WaitLog(const std::function<bool(const std::vector<GamePeerEntry>&)>& done, int boundMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return done(log_); });
}

bool GamePeer::WaitFor(bool sent, int big, int small, int count, int boundMs) const {
    return WaitLog(
        [&](const std::vector<GamePeerEntry>& log) {
            int n = 0;
            for (const auto& e : log) n += e.sent == sent && e.big == big && e.small == small ? 1 : 0;
            return n >= count;
        },
        boundMs);
}

// One message to the client, with the cuts and resends that name it. Messages while no client
// is connected are lost (the table goes on).
void GamePeer::Impl::Send(GamePeer& peer, int big, int small, const std::string& body) {
    if (!conn) return;
    const int n = ++sentCount[{big, small}];
    for (const auto& c : cuts)
        if (c.sent && !c.after && c.big == big && c.small == small && c.nth == n) {
            Close();
            return;
        }
    int copies = 1;
    for (int r : resends[{big, small}]) copies += r == n ? 1 : 0;
    for (int i = 0; i < copies && conn; ++i) {
        PacketHeader h;
        h.cmdBType = static_cast<int16_t>(big);
        h.cmdSType = static_cast<int16_t>(small);
        h.orderNum = order;
        order = order + 1 >= NW_Packet::kSeqWrap ? 1 : order + 1;
        GamePeerEntry e{true, big, small, body};
        if (logFile.is_open()) logFile << e.Line() << std::endl;
        {
            std::lock_guard<std::mutex> lock(peer.mutex_);
            peer.log_.push_back(std::move(e));
        }
        peer.changed_.notify_all();
        conn->SendData(NW_Packet::Build(h, body));
        lastSent = SteadyMs();
    }
    for (const auto& c : cuts)
        if (c.sent && c.after && c.big == big && c.small == small && c.nth == n) {
            while (conn && conn->PendingSend() > 0 && conn->State() == platform::net::sckConnected) conn->Poll(5);
            if (conn) conn->Close();
            conn.reset();
            in.clear();
            loggedIn = false;
            ClientGone();
            return;
        }
}

void GamePeer::Run() {
    Impl& d = *impl_;
    auto runActions = [&](const std::vector<PeerAction>& actions) {
        for (const auto& a : actions) {
            if (!d.conn) return;
            switch (a.kind) {
            case PeerAction::Kind::Send: d.Send(*this, a.big, a.small, a.bytes); break;
            case PeerAction::Kind::Burst:
                for (int i = 0; i < a.count; ++i) d.Send(*this, a.big, a.small, a.bytes);
                break;
            case PeerAction::Kind::Raw: d.conn->SendData(a.bytes); break;
            case PeerAction::Kind::Garbage: {
                std::string g;
                for (int i = 0; i < a.count; ++i) g.push_back(static_cast<char>(0x20 + i % 0x5F));
                d.conn->SendData(g);
                break;
            }
            case PeerAction::Kind::Close:
            case PeerAction::Kind::Reset: d.Close(); return;
            }
        }
    };
    auto login = [&](const std::string& body) {
        const int attempt = logins_++;
        const uint32_t user = ReadLe32(body, 0);
        std::string token = body.size() > 4 ? body.substr(4, 32) : std::string();
        token = token.substr(0, token.find('\0'));
        const uint32_t room = ReadLe32(body, 36);
        const bool again = body.size() > 40 && body[40] == 1;
        int code = 0;
        const bool accepted = d.hallState.empty() ? user == d.userId && token == d.token : d.HallAccepts(user, token);
        if (d.refuseToken || !accepted)
            code = 3;
        else if (d.roomId != 0 && room != d.roomId)
            code = 5;
        const bool forced = attempt < static_cast<int>(d.loginCodes.size()) && d.loginCodes[static_cast<size_t>(attempt)] >= 0;
        if (forced) code = d.loginCodes[static_cast<size_t>(attempt)];
        const int64_t now = d.Now();
        const auto phase = d.table.CurrentPhase();
        const bool running = phase != GameTable::Phase::Idle && phase != GameTable::Phase::Over;
        if (code != 0 && code != 7) {
            d.Send(*this, 1, 1, GameMessages::LoginReply(code));
            return;
        }
        d.loggedIn = true;
        d.awaitingReady = false;
        if (again && running) {
            d.Send(*this, 1, 1, GameMessages::LoginReply(forced ? code : reconnectCode_.load()));
            d.goods.LoggedIn(true);
            d.table.Restore(now);
            return;
        }
        d.PlayRoom(room);
        const int reply = forced || again ? code : acceptCode_.load();
        d.Send(*this, 1, 1, GameMessages::LoginReply(reply));
        d.SendScoreInfo(*this);
        d.goods.LoggedIn(false);
        d.table.NewSitting();
        d.period = Impl::PeriodAt(now);
        d.rewards.AfterLogin();
        if (d.table.Options().extras) {
            d.table.RankingTimes(now);
            d.table.ReportSwitch();
        }
        if (reply != 7) {
            d.awaitingReady = true;
            d.awaitingCarry = true;
        }
        else if (!again || phase == GameTable::Phase::Idle)
            d.awaitingReady = !d.table.SeatsAndNewRound(now);
    };
    // The ready request: after a login the seat and the first deal, later the next round. In a
    // gold room the coins the first after the login carries (after a byte 0, an 8-byte number)
    // are the own seat's.
    auto ready = [&](const std::string& body, int64_t now) {
        const auto phase = d.table.CurrentPhase();
        if (!d.awaitingReady) {
            d.table.NextRound(now);
        } else if (phase == GameTable::Phase::Idle || phase == GameTable::Phase::Over) {
            d.awaitingReady = false;
            const int64_t carried = static_cast<int64_t>(ReadLe32(body, 1)) | static_cast<int64_t>(ReadLe32(body, 5)) << 32;
            auto o = d.table.Options();
            if (o.roomType == 1 && carried > 0 && d.awaitingCarry) {
                o.coins = d.Carried(carried);
                d.table.SetOptions(o);
                d.TakeToTable(o.coins);
            }
            d.awaitingCarry = false;
            // A gold room's seat without coins is dealt nothing: the next ready request is
            // awaited again (after a top-up).
            d.awaitingReady = !d.table.SeatsAndNewRound(now);
        }
    };
    auto handle = [&](int big, int small, const std::string& body) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            log_.push_back(GamePeerEntry{false, big, small, body});
            if (d.logFile.is_open()) d.logFile << log_.back().Line() << std::endl;
        }
        changed_.notify_all();
        const int n = ++d.recvCount[{big, small}];
        for (const auto& c : d.cuts)
            if (!c.sent && !c.after && c.big == big && c.small == small && c.nth == n) {
                d.Close();
                return;
            }
        auto rule = d.rules.find({big, small});
        const int64_t now = d.Now();
        const int first = body.empty() ? 0 : static_cast<uint8_t>(body[0]);
        if (silent_) {
        } else if (rule != d.rules.end()) {
            runActions(rule->second);
        } else if (big == 1 && small == 1) {
            login(body);
        } else if (!d.loggedIn) {
            // Requests before a login are not the table's.
        } else if (big == 8 && small == 3) {
            d.table.OwnCall(first, now);
        } else if (big == 8 && small == 9) {
            d.table.OwnLoot(first, now);
        } else if (big == 8 && small == 10) {
            d.table.OwnDouble(first, now);
        } else if (big == 8 && small == 6) {
            d.table.OwnPlay(body, now);
        } else if (big == 3 && small == 1) {
            d.goods.List();
        } else if (big == 3 && (small == 2 || small == 3)) {
            // Bets and purchases change the account's cigarettes, gold and the pool.
            d.goods.SetGold(d.AccountGold());  // paid from the account's gold as it stands
            const int32_t cigarettes = d.goods.Cigarettes();
            const int64_t gold = d.goods.Gold(), pool = d.goods.Pool();
            if (small == 2)
                d.goods.Use(body);
            else
                d.goods.Buy(body);
            d.AddGoods(GameGoods::kCigarette, d.goods.Cigarettes() - cigarettes);
            d.Settle(d.goods.Gold() - gold, "a purchase");
            if (d.goods.Pool() != pool && !d.hallState.empty()) HallLedger::AddPool(d.hallState, d.goods.Pool() - pool, pool);
        } else if (big == 3 && small == 5) {
            d.goods.Synthesize(body);
        } else if (big == 1 && small == 10) {
            d.table.OwnTrusteeship(now);
        } else if (big == 1 && small == 15) {
            d.table.OwnChat(body);
        } else if (big == 1 && small == 14) {
            d.table.RankingList();
        } else if (big == 1 && small == 3) {
            ready(body, now);
        } else if (big == 1 && small == 11) {
            if (!d.table.Options().breakWaitsForReady)
                d.table.NextRound(now);
            else if (d.table.Break(now))
                d.awaitingReady = true;
        } else if (big == 1 && small == 2) {
            // Leaving: a round in play is played out for the seat at once and settled; a break
            // counts no further.
            d.table.StopBreak();
            d.loggedIn = false;
            d.table.Abandon(now);
            // The user has left the table: its coins, after the round's settlement, go back to
            // the account at once, so that the hall shows them as soon as it shows again.
            d.AfterTable();
            d.LeaveTable();
        } else if (big == 1 && small == 19) {
            const int64_t before = d.table.Options().coins;
            if (d.table.FillMoney(body, d.FreeGold())) d.Filled(before);
        } else if (big == 1 && small == 24) {
            d.table.ReportCost(d.AccountGold());
        } else if (big == 1 && small == 23) {
            if (d.table.Report(d.AccountGold())) d.Settle(-GameTable::kReportCost, "a report's cost");
        } else if (big == 2 && small == 5) {
            d.rewards.Draw();
        } else if (big == 2 && small == 6) {
            d.rewards.Claim();
        }
        d.AfterTable();
        for (const auto& c : d.cuts)
            if (!c.sent && c.after && c.big == big && c.small == small && c.nth == n) d.Close();
    };

    // Milliseconds until the keep-alive probe is due, -1 when none is sent.
    auto probeDueIn = [&]() -> int64_t {
        if (silent_ || !d.conn || !d.loggedIn || probeMs_ <= 0) return -1;
        return std::max<int64_t>(0, probeMs_ - (SteadyMs() - d.lastSent));
    };
    // How long the loop may rest: until the table's or the probe's next time, a socket or a wake
    // ends it. A table on a clock of the caller's and bytes still to send are looked at often.
    auto restMs = [&]() -> int {
        constexpr int64_t kLongest = 1000;
        if (d.clock || (d.conn && d.conn->PendingSend() > 0)) return 2;
        int64_t due = silent_ ? -1 : d.table.DueIn(d.Now());
        if (const int64_t probe = probeDueIn(); probe >= 0) due = due < 0 ? probe : std::min(due, probe);
        return static_cast<int>(due < 0 ? kLongest : std::clamp<int64_t>(due, 1, kLongest));
    };

    while (!stop_) {
        std::unique_lock<std::mutex> lock(d.m);
        if (d.conn && d.conn->State() != platform::net::sckConnected) d.Close();
        if (auto s = d.listener.Accept(0)) {
            ++connections_;
            changed_.notify_all();
            if (d.refused < refuseConnects_) {
                ++d.refused;
                s->Abort();
                continue;
            }
            d.Close();  // a new connection replaces the old one
            d.conn = std::move(s);
            if (!silent_) runActions(d.onConnect);
            continue;
        }
        if (!d.pushed.empty() && d.conn) {
            std::vector<PeerAction> pushed;
            pushed.swap(d.pushed);
            runActions(pushed);
        }
        if (!silent_) {
            d.table.Tick(d.Now());
            d.PeriodCheck(d.Now());
            d.AfterTable();
        }
        if (probeDueIn() == 0) d.Send(*this, 1, 30, std::string(1, '\0'));
        if (d.conn) d.conn->Poll(0);
        if (d.conn) d.in += d.conn->GetData();
        while (d.conn) {
            std::string& in = d.in;
            const size_t sync = in.find("\xFF\xFF");
            if (sync == std::string::npos) {
                if (!in.empty() && static_cast<uint8_t>(in.back()) != 0xFF) in.clear();
                break;
            }
            in.erase(0, sync);
            if (in.size() < 12) break;
            const PacketHeader h = NW_Packet::Read(in);
            if (h.totalLen < 12 || h.totalLen > NW_Packet::kMaxPacket) {
                in.erase(0, 2);
                continue;
            }
            if (in.size() < static_cast<size_t>(h.totalLen)) break;
            const std::string body = in.substr(12, static_cast<size_t>(h.totalLen) - 12);
            in.erase(0, static_cast<size_t>(h.totalLen));
            handle(h.cmdBType, h.cmdSType, body);
        }
        const int waitMs = restMs();
        const std::vector<int> fds{d.listener.Descriptor(), d.conn ? d.conn->Descriptor() : -1};
        lock.unlock();
        d.rest.Wait(fds, waitMs);
    }
}
