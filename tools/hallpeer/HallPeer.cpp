#include "tools/hallpeer/HallPeer.h"

#include "platform/net/TcpListener.h"

#include <chrono>
#include <memory>

struct HallPeer::Impl {
    platform::net::TcpListener listener;
    std::unique_ptr<platform::net::TcpSocket> client;
    std::string in;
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
    if (thread_.joinable())
        thread_.join();
    impl_->client.reset();
    impl_->listener.Close();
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

void HallPeer::Run() {
    auto write = [this](const std::string& bytes) {
        auto& c = impl_->client;
        size_t piece = split_;
        if (piece == 0 || piece >= bytes.size()) {
            c->SendData(bytes);
            return;
        }
        for (size_t i = 0; i < bytes.size() && c && c->State() == platform::net::sckConnected; i += piece) {
            c->SendData(bytes.substr(i, piece));
            while (c->PendingSend() > 0 && c->State() == platform::net::sckConnected)
                c->Poll(5);
            // Gives the client a chance to read each piece as an arrival of its own.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    auto run = [&](const std::vector<PeerAction>& actions) {
        for (const auto& a : actions) {
            if (!impl_->client)
                return;
            switch (a.kind) {
            case PeerAction::Kind::Send:
                write(Frame(a.big, a.small, a.bytes, nextOrder_));
                break;
            case PeerAction::Kind::Raw:
                write(a.bytes);
                break;
            case PeerAction::Kind::Garbage: {
                std::string g;
                for (int i = 0; i < a.count; ++i)
                    g.push_back(static_cast<char>(0x20 + i % 0x5F));
                write(g);
                break;
            }
            case PeerAction::Kind::Burst: {
                std::string all;
                for (int i = 0; i < a.count; ++i)
                    all += Frame(a.big, a.small, a.bytes, nextOrder_);
                write(all);
                break;
            }
            case PeerAction::Kind::Close:
                impl_->client.reset();  // abrupt: pending bytes are dropped
                impl_->in.clear();
                return;
            }
        }
        while (impl_->client && impl_->client->PendingSend() > 0 &&
               impl_->client->State() == platform::net::sckConnected)
            impl_->client->Poll(5);
    };

    while (!stop_) {
        if (!impl_->client || impl_->client->State() != platform::net::sckConnected) {
            auto c = impl_->listener.Accept(5);
            if (!c)
                continue;
            impl_->client = std::move(c);
            impl_->in.clear();
            std::vector<PeerAction> actions;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++connections_;
                actions = onConnect_;
            }
            changed_.notify_all();
            if (!silent_)
                run(actions);
            continue;
        }
        std::vector<PeerAction> pushed;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pushed.swap(pushed_);
        }
        if (!pushed.empty())
            run(pushed);
        if (!impl_->client)
            continue;
        impl_->client->Poll(5);
        impl_->in += impl_->client->GetData();
        std::string& in = impl_->in;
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
            std::vector<PeerAction> actions;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(p);
                auto it = rules_.find({h.cmdBType, h.cmdSType});
                if (it != rules_.end())
                    actions = it->second;
            }
            changed_.notify_all();
            if (!silent_ && !actions.empty())
                run(actions);
            if (!impl_->client)
                break;
        }
    }
}
