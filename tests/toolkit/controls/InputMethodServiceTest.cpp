// The toolkit's input-method object on a real IBus (tests/platform/ime/IBusSession.h): it connects
// by itself, reads the test engine's candidate page, toggles its modes, and steps through the
// user's engines. Skipped, with the reason, where the daemons cannot start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/platform/ime/IBusSession.h"
#include "toolkit/controls/UI_clsIME.h"

namespace toolkit::test {
namespace {

using qxtest::IBusSession;

const auto* const home = ::testing::AddGlobalTestEnvironment(new IBusSession::PrivateHome);

TEST(InputMethodServiceTest, MembersActOnTheEnginesOfTheDesktop) {
    IBusSession session;
    std::string skipped;
    if (!session.Start(std::string(QX_BIN_DIR) + "/qx_ime_test_engine", &skipped)) GTEST_SKIP() << skipped;
    IBusSession::SetEngines({"xkb:us::eng", IBusSession::kTestEngine, "xkb:fr::fra"});
    ASSERT_TRUE(session.Methods().SelectEngine(IBusSession::kTestEngine));

    UI_clsIME ime;
    ime.EnableIME();
    // The engine shows its page to the context of the input method in focus: the object's own.
    ASSERT_TRUE(IBusSession::Eventually([&] {
        ime.GetCandidateString(0);
        return !ime.CandList()[0].empty();
    }));
    EXPECT_EQ(ime.CandList(), (std::vector<std::u16string>{u"1.\u554a", u"2.\u963f", u"3.\u5416"}));

    ime.SharpIME(0);
    EXPECT_EQ(ime.IfIMESharp(), kTrue);
    ime.SymbolIME(0);
    ime.SharpIME(0);
    EXPECT_EQ(ime.IfIMESharp(), kFalse);
    EXPECT_EQ(ime.IfIMESymbol(), kTrue);

    ime.NextIME();
    EXPECT_EQ(session.Methods().CurrentEngine(), "xkb:fr::fra");
    ime.NextIME();  // round the end of the list
    EXPECT_EQ(session.Methods().CurrentEngine(), "xkb:us::eng");
    ASSERT_TRUE(session.Methods().SelectEngine(IBusSession::kTestEngine));
    ime.DisableIME();
    EXPECT_EQ(session.Methods().CurrentEngine(), "xkb:fr::fra");
    EXPECT_EQ(ime.GetIMEState(), kFalse);
}

}  // namespace
}  // namespace toolkit::test
