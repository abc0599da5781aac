// Debian's nginx as the update servers of a test: started with a configuration of its own in a
// temporary folder (no daemon, one process, pid file and logs in that folder), serving one folder
// on several loopback addresses at one free port, and stopped with the fixture. The access log
// has one line per request: "server address|request line|Range line|status|body bytes sent".
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net/TcpListener.h"
#include "platform/net/TcpSocket.h"
#include "platform/system/Process.h"
#include "tests/platform/system/TempDir.h"

namespace qxtest {

// Runs one nginx process for a test and hands out its port and its access log. Start picks a port,
// writes nginx.conf into the temporary folder, launches nginx with it and waits until the
// addresses accept connections. The helpers share port_, so FreePort's result has to be stored
// before WriteConfig and WaitReady use it. pid_ is above 0 while a server is held, and Stop sets
// it back to 0, so calling Stop twice does no harm.
class NginxServer {
public:
    NginxServer() : dir_("qx-nginx") {}
    ~NginxServer() { Stop(); }
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    static std::string Program() {
        for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx"})
            if (::access(p, X_OK) == 0) return p;
        return {};
    }

    // Serves `root` on every address of `addresses` (127.0.0.x). False with `error` set when
    // nginx is missing or does not come up within 10 s.
    bool Start(const std::string& root, const std::vector<std::string>& addresses, std::string* error) {
        const std::string nginx = Program();
        if (nginx.empty()) {
            *error = "nginx is not installed: run tools/install-deps.sh (Debian package nginx-light)";
            return false;
        }
        // FreePort has let go of the port by the time nginx binds it, so another process can take
        // it in between; the next attempt picks a port anew. An attempt in which FreePort answers
        // 0 counts too.
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = FreePort(addresses);
            if (port_ == 0) continue;
            WriteConfig(root, addresses);
            pid_ = platform::sys::StartProcess(nginx, {"-p", dir_.Path(), "-c", dir_ / "nginx.conf", "-e", dir_ / "error.log"});
            if (pid_ <= 0) break;
            if (WaitReady(addresses)) return true;
            Stop();
        }
        std::ifstream log(dir_ / "error.log");
        std::stringstream text;
        text << log.rdbuf();
        *error = "nginx did not start: " + text.str();
        return false;
    }

    // Waits up to 5 s for the end of the process, so that the next attempt, or the destruction of
    // dir_ after the destructor's body, normally finds nginx gone.
    void Stop() {
        if (pid_ > 0) {
            platform::sys::TerminateProcess(pid_);
            platform::sys::WaitForProcessEnd(pid_, 5000);
        }
        pid_ = 0;
    }

    uint16_t Port() const { return port_; }

    std::vector<std::string> AccessLog() const {
        std::ifstream in(dir_ / "access.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    // Lets the system choose a port on the first address, then tries the same port on the others
    // while the earlier listeners still hold it. One failure makes the answer 0. The list must not
    // be empty, since front() is called on it.
    static uint16_t FreePort(const std::vector<std::string>& addresses) {
        platform::net::TcpListener first;
        if (!first.Listen(0, addresses.front())) return 0;
        const uint16_t port = first.Port();
        std::vector<std::unique_ptr<platform::net::TcpListener>> others;
        for (size_t i = 1; i < addresses.size(); ++i) {
            others.push_back(std::make_unique<platform::net::TcpListener>());
            if (!others.back()->Listen(port, addresses[i])) return 0;
        }
        return port;
    }

    void WriteConfig(const std::string& root, const std::vector<std::string>& addresses) {
        const std::string d = dir_.Path();
        std::ofstream c(dir_ / "nginx.conf");
        if (::geteuid() == 0) c << "user root root;\n";
        // Without daemon and master, the process StartProcess launched is the server itself, so
        // ending pid_ ends all of it. The temp paths are set because nginx's built-in ones may not
        // be writable for an ordinary user.
        c << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
          << "pid " << d << "/nginx.pid;\nerror_log " << d << "/error.log;\n"
          << "events { worker_connections 256; }\n"
          << "http {\n"
          << "  log_format qx '$server_addr|$request|$http_range|$status|$body_bytes_sent';\n"
          << "  access_log " << d << "/access.log qx;\n"
          << "  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d << "/proxy;\n"
          << "  fastcgi_temp_path " << d << "/fastcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n"
          << "  scgi_temp_path " << d << "/scgi;\n"
          << "  default_type application/octet-stream;\n  sendfile on;\n  keepalive_timeout 10;\n"
          << "  server {\n";
        for (const auto& a : addresses) c << "    listen " << a << ":" << port_ << ";\n";
        c << "    root " << root << ";\n    location / { }\n  }\n}\n";
    }

    bool WaitReady(const std::vector<std::string>& addresses) {
        for (const auto& a : addresses) {
            bool up = false;
            // 200 tries with a pause of 50 ms make about 10 s, counted anew for each address.
            for (int tries = 0; tries < 200 && !up; ++tries) {
                // A wait of 0 ms just asks. nginx exits when it cannot bind its port, and further
                // tries would then be wasted.
                if (platform::sys::WaitForProcessEnd(pid_, 0) == platform::sys::WaitResult::Ended) return false;
                platform::net::TcpSocket s;
                s.Connect(a, port_);
                for (int polls = 0; polls < 10 && s.State() == platform::net::sckConnecting; ++polls) s.Poll(5);
                up = s.State() == platform::net::sckConnected;
                if (!up) platform::sys::WaitForProcessEnd(pid_, 50);
            }
            if (!up) return false;
        }
        return true;
    }

    TempDir dir_;
    int pid_ = 0;
    uint16_t port_ = 0;
};

}  // namespace qxtest
