/*
 * Runs a statement inside a try block and turns whatever it throws into one report of procedure,
 * module, number and text. Trap catches, Report picks the destination, and the installed sink or
 * standard error takes the entry. The switch is an atomic and the sink sits behind a mutex, so
 * both can be changed while other threads run traps.
 */
#include "platform/system/ErrorTrap.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace platform::sys {

namespace {

void WriteToStderr(const std::string& procedure, const std::string& module, int number,
                   const std::string& description) {
    std::fprintf(stderr, "error %d in %s (%s): %s\n", number, procedure.c_str(), module.c_str(),
                 description.c_str());
}

std::atomic<bool> g_trapsOn{true};
std::mutex g_sinkMutex;
std::shared_ptr<const TrapSink> g_sink;  // null: standard error

// Returns a counted copy, so the sink runs after the lock is released: it may call SetTrapSink
// itself without a deadlock, and it outlives a replacement made meanwhile.
std::shared_ptr<const TrapSink> CurrentSink() {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    return g_sink;
}

void Report(const char* procedure, const char* module, int number, const std::string& text) {
    const std::string proc = procedure ? procedure : "";
    const std::string mod = module ? module : "";
    const auto sink = CurrentSink();
    try {
        if (sink && *sink) {
            (*sink)(proc, mod, number, text);
        } else {
            WriteToStderr(proc, mod, number, text);
        }
    } catch (...) {
        // A log writer that fails must not stop the procedure that is being trapped.
    }
}

}  // namespace

void SetTrapSink(TrapSink sink) {
    auto next = sink ? std::make_shared<const TrapSink>(std::move(sink)) : nullptr;
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(next);
}

void SetTrapsOn(bool on) { g_trapsOn.store(on); }

bool TrapsOn() { return g_trapsOn.load(); }

bool Trap(const char* procedure, const char* module, const std::function<void()>& statement) {
    if (!TrapsOn()) {
        statement();
        return true;
    }
    // VbError is itself a std::exception, so its handler has to come first; otherwise its number
    // would be lost and logged as 5.
    try {
        statement();
        return true;
    } catch (const VbError& e) {
        Report(procedure, module, e.Number(), e.what());
    } catch (const std::exception& e) {
        Report(procedure, module, err::kInvalidCall, e.what());
    } catch (...) {
        Report(procedure, module, err::kInvalidCall, "Invalid procedure call or argument");
    }
    return false;
}

}  // namespace platform::sys
