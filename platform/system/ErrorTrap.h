// Run-time errors with a number and a description, and the per-procedure error trap of the
// clients and the launcher: a trapped statement that fails is logged with the procedure's
// and module's names, the error number and its description, and the procedure goes on with
// its next statement. A global switch turns the traps on; with traps off a failure propagates.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace platform::sys {

// A run-time error in the original's numbering (5 invalid procedure call, 6 overflow,
// 9 subscript out of range, 13 type mismatch, 53 file not found, ...).
class VbError : public std::runtime_error {
public:
    VbError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int Number() const { return number_; }

private:
    int number_;
};

namespace err {
constexpr int kInvalidCall = 5;
constexpr int kOverflow = 6;
constexpr int kSubscript = 9;
constexpr int kTypeMismatch = 13;
constexpr int kFileNotFound = 53;
}  // namespace err

// Where trapped failures go: (procedure, module, error number, description). The program
// installs its error-log writer; the default (also after SetTrapSink(nullptr)) writes one
// line to standard error. A sink that throws is ignored: the trapped procedure goes on.
using TrapSink = std::function<void(const std::string& procedure, const std::string& module,
                                    int number, const std::string& description)>;
void SetTrapSink(TrapSink sink);

// The global switch. On by default.
void SetTrapsOn(bool on);
bool TrapsOn();

// Runs one statement under the trap of `procedure` in `module`. Returns true when it ran
// without failure. A VbError keeps its number; any other exception is logged as error 5
// with its text. With traps off the exception propagates.
bool Trap(const char* procedure, const char* module, const std::function<void()>& statement);

}  // namespace platform::sys
