/*
 * Checks that a machine code is the hex MD5 of a board serial, a fixed middle text and the adapter
 * addresses joined in that order. The tests replace the two providers with fixed texts and compare
 * with a digest taken directly from the platform's Md5. Providers are set through static calls and
 * outlast a test, so the fixture puts them back afterwards.
 */
#include "netclient/MachineCode.h"
#include "platform/system/Md5.h"

#include <gtest/gtest.h>

namespace {

class MachineCodeTest : public ::testing::Test {
protected:
    void TearDown() override {
        MachineCode::SetBoardSerialProvider(nullptr);
        MachineCode::SetMacAddressProvider(nullptr);
    }
    void Use(std::u16string serial, std::u16string macs) {
        // The lambdas hold their own copies of the texts, so they stay usable after Use returns.
        MachineCode::SetBoardSerialProvider([serial] { return serial; });
        MachineCode::SetMacAddressProvider([macs] { return macs; });
    }
    static std::u16string Expect(const std::string& input) {
        std::string h = platform::sys::Md5::Hex(input);
        return std::u16string(h.begin(), h.end());
    }
};

TEST_F(MachineCodeTest, PiecesAndTheirFixedTexts) {
    struct Case {
        const char* name;
        std::u16string serial, macs;
        std::string hashed;
    };
    // Colons become dashes, and a leading blank in the address list is dropped. An empty or
    // all-blank serial gives way to 2013qrwbs, but a serial with other characters keeps even its
    // trailing blanks.
    const Case cases[] = {
        {"both present", u"ABC123", u"AA:BB:CC:DD:EE:FF", "ABC1237301ostralAA-BB-CC-DD-EE-FF"},
        {"no serial", u"", u"AA-BB-CC-DD-EE-FF", "2013qrwbs7301ostralAA-BB-CC-DD-EE-FF"},
        {"blank serial", u"   ", u"AA-BB-CC-DD-EE-FF", "2013qrwbs7301ostralAA-BB-CC-DD-EE-FF"},
        {"serial keeps its blanks", u"SN 42  ", u"AA-BB-CC-DD-EE-FF", "SN 42  7301ostralAA-BB-CC-DD-EE-FF"},
        {"no adapter", u"X", u"", "X7301ostralnomacqr"},
        {"two adapters", u"X", u" AA:BB:CC:DD:EE:FF 11:22:33:44:55:66",
         "X7301ostralAA-BB-CC-DD-EE-FF 11-22-33-44-55-66"},
    };
    for (const auto& c : cases) {
        Use(c.serial, c.macs);
        EXPECT_EQ(MachineCode::GetMachineCode(), Expect(c.hashed)) << c.name;
    }
    Use(u"X", u" AA:BB:CC:DD:EE:FF 11:22:33:44:55:66 ");
    EXPECT_EQ(MachineCode::GetMacAddresses(), u"AA-BB-CC-DD-EE-FF 11-22-33-44-55-66");
}

TEST_F(MachineCodeTest, FixedTextsHaveTheirForms) {
    // The lengths are those of 2013qrwbs, 7301ostral and nomacqr in the table above.
    EXPECT_EQ(std::u16string(MachineCode::kNoSerialText).size(), 9u);
    EXPECT_EQ(std::u16string(MachineCode::kMiddleText).size(), 10u);
    EXPECT_EQ(std::u16string(MachineCode::kNoAdapterText).size(), 7u);
}

TEST_F(MachineCodeTest, RealProvidersGiveAStableCode) {
    std::u16string a = MachineCode::GetMachineCode();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(MachineCode::GetMachineCode(), a);
    std::u16string macs = MachineCode::ReadMacAddresses();
    EXPECT_EQ(macs.find(u':'), std::u16string::npos);
}

}  // namespace
