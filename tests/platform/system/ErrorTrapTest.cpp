/*
 * Exercises Trap, which runs one statement, hands a failure to the installed sink and returns
 * whether the statement succeeded, so that a procedure can carry on after an error. The fixture's
 * sink collects the reports in a vector, which the tests compare with what the trapped lambdas
 * threw. The on/off switch and the sink outlive a single call, so they are set before each test
 * and put back after it.
 */
#include "platform/system/ErrorTrap.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::sys;

namespace {

struct Logged {
    std::string procedure, module;
    int number;
    std::string description;
    bool operator==(const Logged&) const = default;
};

class ErrorTrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTrapsOn(true);
        SetTrapSink([this](const std::string& p, const std::string& m, int n,
                           const std::string& d) { logged.push_back({p, m, n, d}); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to go before the fixture does; a later Trap
        // would otherwise call into a destroyed object.
        SetTrapSink(nullptr);
        SetTrapsOn(true);
    }
    std::vector<Logged> logged;
};

TEST_F(ErrorTrapTest, LogsEachFailingStatementAndGoesOn) {
    std::vector<int> ran;
    // A braced list is evaluated left to right, so the six traps run in the order written and
    // `ran` must end as 1, 3, 6.
    const bool results[] = {
        Trap("Exitproc", "Mod_MD5", [&] { ran.push_back(1); }),
        Trap("Exitproc", "Mod_MD5", [&] { throw VbError(err::kFileNotFound, "File not found"); }),
        Trap("Exitproc", "Mod_MD5", [&] { ran.push_back(3); }),
        Trap("Main", "Mod_Game", [&] { throw std::runtime_error("bad input"); }),
        Trap("Main", "Mod_Game", [&] { throw 42; }),
        Trap("Main", "Mod_Game", [&] { ran.push_back(6); }),
    };
    EXPECT_EQ(std::vector<bool>(std::begin(results), std::end(results)),
              (std::vector<bool>{true, false, true, false, false, true}));
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 6}));
    ASSERT_EQ(logged.size(), 3u);
    // A VbError keeps its own number, 53 for kFileNotFound. A std::runtime_error or a thrown int
    // carries none and is logged as 5.
    EXPECT_EQ(logged[0], (Logged{"Exitproc", "Mod_MD5", 53, "File not found"}));
    EXPECT_EQ(logged[1], (Logged{"Main", "Mod_Game", 5, "bad input"}));
    EXPECT_EQ(logged[2].number, 5);
}

TEST_F(ErrorTrapTest, SwitchedOffAFailurePropagates) {
    SetTrapsOn(false);
    EXPECT_FALSE(TrapsOn());
    try {
        // With traps off the exception leaves Trap with its type and number intact, and the sink
        // hears nothing of it.
        Trap("Countproc", "Mod_MD5", [] { throw VbError(err::kOverflow, "Overflow"); });
        FAIL() << "no exception";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), 6);
    }
    EXPECT_TRUE(Trap("Countproc", "Mod_MD5", [] {}));
    EXPECT_TRUE(logged.empty());
}

TEST_F(ErrorTrapTest, AFailingSinkDoesNotStopTheProcedure) {
    SetTrapSink([](const std::string&, const std::string&, int, const std::string&) {
        throw std::runtime_error("log folder gone");
    });
    // The sink's own exception must not escape: Trap still returns false for the statement's
    // failure.
    EXPECT_FALSE(Trap("p", "m", [] { throw VbError(9, "Subscript out of range"); }));
    SetTrapSink(nullptr);  // back to standard error
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Trap("RestoreWindow", "Mod_MD5", [] { throw VbError(13, "Type mismatch"); }));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("RestoreWindow"), std::string::npos);
    EXPECT_NE(err.find("Mod_MD5"), std::string::npos);
    EXPECT_NE(err.find("13"), std::string::npos);
    EXPECT_NE(err.find("Type mismatch"), std::string::npos);
}

}  // namespace
