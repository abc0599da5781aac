// List, combo and slot controls on the loaded libQuillonEx.so in the sample game skin: a
// three-column ranking with check boxes, icons and both bands; an open combo box; slots with
// captions, a "+15" number text, a flash and a skill wipe at 180 degrees; compared with a
// committed image.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "tests/toolkit/support/EngineHost.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/uiwriter/Base64.h"
#include "toolkit/controls/UI_clsComboBox.h"
#include "toolkit/controls/UI_clsListBox.h"
#include "toolkit/controls/UI_clsPicture.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {

namespace {

bool LoadGameSkinAs(UI_clsInit& init, const std::string& installDir, const std::u16string& name) {
    std::ifstream in(installDir + "/UI/GameSkin.xml", std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    const auto bytes = qx::uiwriter::Base64Decode(text.str());
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, (installDir + "/UI/gameskin.png").c_str(), 0);
    if (!bytes || !bitmap) {
        if (bitmap) FreeImage_Unload(bitmap);
        return false;
    }
    init.LoadSkinEx(name, platform::text::FromGbk(std::string(bytes->begin(), bytes->end())), bitmap);
    return true;
}

TEST(EngineItems, GoldenRankingComboAndSlots) {
    platform::sys::TestClock clock(100000);
    EngineHost host(QX_INSTALL_DIR);
    ASSERT_TRUE(host.Started()) << host.Error();
    ASSERT_TRUE(LoadGameSkinAs(host.Init(), QX_INSTALL_DIR, u"game"));
    host.Init().LoadResFromAct(std::string(QX_INSTALL_DIR) + "/data/UI/images.act");
    ASSERT_GT(UI().ResTable.size(), 130u);

    // A ranking: rank, name and score columns, check boxes on the left, a coin icon per row.
    UI_clsListBox rank;
    rank.SetfontSize(12);
    rank.CreateFromSkin(u"game", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot", 300, 170, u"ListBack",
                        u"CheckBox", u"CheckBoxOn", 1);
    rank.SetLeft(10);
    rank.SetTop(10);
    rank.Setfontcolor(0xFFF0E0B0u);
    rank.SetItemHeight(20);
    rank.SetColumn(1, 80, 0);
    rank.SetColumn(2, 50, 0);
    rank.SetColumn(3, 24, 0);  // room for the check boxes that shift the texts right
    const char16_t* names[] = {u"   龙王", u"   Alice", u"   北风", u"   Bob", u"   雪莲", u"   Carol", u"   山鹰", u"   Dave", u"   海燕"};
    for (int i = 0; i < 9; ++i) {
        const std::u16string number(1, static_cast<char16_t>(u'1' + i));
        rank.add(names[i], i % 3 == 0 ? 1 : 0, number, 0xFFF0E0B0u);
        rank.AddColumnText(static_cast<int16_t>(i + 1), 1, u"第" + number + u"名", 0);
        rank.AddColumnText(static_cast<int16_t>(i + 1), 2, std::u16string(u"9") + number + u"0", 0xFF80FF80u);
    }
    rank.SetCheckBoxValue(1, 1);
    rank.SetCheckBoxValue(4, 1);
    rank.Selected(2);

    // An open combo box with its second row chosen.
    UI_clsComboBox combo;
    combo.CreateFromSkin(u"game", u"Combo", u"ComboDown", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot",
                         u"ListBack", 140);
    combo.SetLeft(330);
    combo.SetTop(10);
    for (const char16_t* t : {u"新手场", u"初级场", u"中级场", u"高级场"}) combo.AddItem(t, t);
    combo.Setlistindex(2);

    // Slots: a goods picture with a caption, a number text, a flash and a skill half cooled.
    const TextureInfo& coin = UI().ResTable[1];
    UI_clsPicture goods, number, flash, skill;
    UI_clsPicture* slots[] = {&goods, &number, &flash, &skill};
    for (int i = 0; i < 4; ++i) {
        slots[i]->LoadFromTexture(coin.Texture, coin.width, coin.height, 0, 0);
        slots[i]->Setwidth(40);
        slots[i]->Setheight(40);
        slots[i]->SetLeft(static_cast<float>(10 + 56 * i));
        slots[i]->SetTop(200);
    }
    goods.Settext(u"x3");
    number.SetTextLeft(4);
    number.SetTextTop(-14);
    number.ShowTextEx(u"+15", 2000);
    flash.SetIsFlash(kTrue);

    auto all = [&](bool mouse) {
        if (mouse) {
            rank.MouseIn(60, 10 + 4 * 20 + 5, 0, 0, 0);  // hover row 5
            combo.MouseIn(340, 15, 0, 1);                // opens it
        }
        rank.Render();
        combo.Render();
        for (UI_clsPicture* p : slots) p->Render(kFalse);
    };
    // Frames until every row image is built and the number text is whole.
    for (int f = 0; f < 4; ++f) {
        host.Frame([&] {
            all(f == 0);
            clock.Advance(101);
        });
    }
    skill.UseSkill(0, 3600, kTrue, 1790);  // 10 ms a degree: its first frame shows 180 degrees
    constexpr int kW = 512, kH = 260;
    host.Pass([&] { all(false); });
    FIBITMAP* shot = BackBuffer(host.Device(), kW, kH);
    host.EndFrame();
    EXPECT_TRUE(combo.IsOpen());
    EXPECT_EQ(number.NumberShown(), 3);
    EXPECT_EQ(skill.SkillState(), 2);
    const std::string golden = std::string(QX_TEST_DATA_DIR) + "/items.png";
    ExpectGolden(shot, golden);
}

}  // namespace
}  // namespace toolkit::test
