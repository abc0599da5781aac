// The input-method service against a real ibus-daemon on a private session bus (IBusSession.h):
// the user's engines and the one in use, the modes of the test engine and its candidate page, and
// the answer where no daemon runs. Skipped, with the reason, where the daemons cannot start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ime/InputMethods.h"
#include "tests/TestPaths.h"
#include "tests/platform/ime/IBusSession.h"

namespace {

using platform::ime::Mode;
using qxtest::IBusSession;

const auto* const home = ::testing::AddGlobalTestEnvironment(new IBusSession::PrivateHome);

class IBusInputMethodsTest : public ::testing::Test {
protected:
    // One daemon for the program's cases: each case selects the engines it needs.
    static void SetUpTestSuite() {
        session_ = new IBusSession();
        if (!session_->Start(std::string(QX_BIN_DIR) + "/qx_ime_test_engine", &skipped_)) {
            delete session_;
            session_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override {
        if (!session_) GTEST_SKIP() << skipped_;
    }
    platform::ime::InputMethods& Ime() { return session_->Methods(); }

    static IBusSession* session_;
    static std::string skipped_;
};
IBusSession* IBusInputMethodsTest::session_ = nullptr;
std::string IBusInputMethodsTest::skipped_;

TEST_F(IBusInputMethodsTest, EnginesAreTheUsersAndTheOneInUseIsSwitched) {
    IBusSession::SetEngines({"xkb:us::eng", IBusSession::kTestEngine, "xkb:fr::fra"});
    EXPECT_EQ(Ime().Engines(), (std::vector<std::string>{"xkb:us::eng", "quillon-test", "xkb:fr::fra"}));
    ASSERT_TRUE(Ime().SelectEngine("xkb:fr::fra"));
    EXPECT_EQ(Ime().CurrentEngine(), "xkb:fr::fra");
    ASSERT_TRUE(Ime().SelectEngine(IBusSession::kTestEngine));
    EXPECT_EQ(Ime().CurrentEngine(), "quillon-test");
    // An engine the daemon does not know is refused and changes nothing.
    EXPECT_FALSE(Ime().SelectEngine("no-such-engine"));
    EXPECT_EQ(Ime().CurrentEngine(), "quillon-test");
    EXPECT_TRUE(platform::ime::IsKeyboardLayout("xkb:fr::fra"));
    EXPECT_FALSE(platform::ime::IsKeyboardLayout("quillon-test"));
}

TEST_F(IBusInputMethodsTest, CandidatePageIsTheOneTheEngineShows) {
    ASSERT_TRUE(Ime().SelectEngine("xkb:us::eng"));
    EXPECT_TRUE(Ime().CandidatePage().empty());
    ASSERT_TRUE(Ime().SelectEngine(IBusSession::kTestEngine));
    // The page of three of the engine's five candidates, once the engine has shown it.
    ASSERT_TRUE(IBusSession::Eventually([&] { return !Ime().CandidatePage().empty(); }));
    EXPECT_EQ(Ime().CandidatePage(), (std::vector<std::u16string>{u"\u554a", u"\u963f", u"\u5416"}));
}

TEST_F(IBusInputMethodsTest, ModesToggleAndAreReadBack) {
    ASSERT_TRUE(Ime().SelectEngine(IBusSession::kTestEngine));
    ASSERT_TRUE(IBusSession::Eventually([&] { return Ime().ModeState(Mode::FullSymbol).has_value(); }));
    EXPECT_EQ(Ime().ModeState(Mode::FullShape), false);
    EXPECT_EQ(Ime().ModeState(Mode::FullSymbol), false);
    ASSERT_TRUE(Ime().ToggleMode(Mode::FullShape));
    EXPECT_EQ(Ime().ModeState(Mode::FullShape), true);
    EXPECT_EQ(Ime().ModeState(Mode::FullSymbol), false);
    ASSERT_TRUE(Ime().ToggleMode(Mode::FullSymbol));
    EXPECT_EQ(Ime().ModeState(Mode::FullSymbol), true);
    ASSERT_TRUE(Ime().ToggleMode(Mode::FullShape));
    EXPECT_EQ(Ime().ModeState(Mode::FullShape), false);
    EXPECT_EQ(Ime().ModeState(Mode::FullSymbol), true);
}

TEST(IBusInputMethodsAbsentTest, NoDaemonIsAnError) {
    qxtest::TempDir dir("qx-ibus-absent");
    qxtest::ScopedEnv address("IBUS_ADDRESS", ("unix:path=" + (dir / "none")).c_str());
    std::string error;
    EXPECT_EQ(platform::ime::ConnectIBus(&error), nullptr);
    EXPECT_NE(error.find("does not answer"), std::string::npos) << error;
}

}  // namespace
