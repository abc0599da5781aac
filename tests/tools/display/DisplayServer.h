// A display server of a session's own: Xvfb choosing a free display number itself (-displayfd),
// so that any number of sessions run side by side. What the server writes on its standard error
// is kept, so that one that ends before naming its display says why.
#pragma once

#include <string>

namespace qxtest {

class DisplayServer {
public:
    DisplayServer() = default;
    ~DisplayServer() { Stop(); }
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    // One screen of that size in 24-bit colour. False with Error() set when the server did not
    // name its display within `boundMs` or ended first.
    bool Start(int width, int height, int boundMs);
    // ":N" once started.
    const std::string& Name() const { return name_; }
    const std::string& Error() const { return error_; }
    // Ends the server (its own clean end, then SIGKILL past a bound) and collects it.
    void Stop();

private:
    // How the server ended (a wait status; -1: it still runs, -2: something else collected it) and
    // the last lines of its errors, for a failed start.
    std::string WhyEnded(int status) const;

    int pid_ = -1;
    int errors_ = -1;  // an anonymous file holding the server's standard error
    std::string name_;
    std::string error_;
};

}  // namespace qxtest
