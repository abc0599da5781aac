// The client settings: the two sound switches in <game>/ini/GameSetting.ini and the settings
// window "客户端设置" whose button pairs switch them (2/3 interface and game sounds, 4/5 music).
#include <cmath>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionSound.h"
#include "cardgame/Mod_Game.h"
#include "client/Mod_Form.h"
#include "client/SoundPlayer.h"
#include "client/clsIniFile.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

namespace {

namespace text = platform::text;
constexpr char kSettingModule[] = "Mod_Function";
// The section under which EffectSwitch is stored. Buttons 4 and 5 drive this switch together with
// the background music, while the section below belongs to OperationSoundSwitch and buttons 2 and
// 3.
const std::u16string kEffect = u"\u97f3\u6548";              // 音效
const std::u16string kOperation = u"\u64cd\u4f5c\u97f3";     // 操作音

std::string SettingFile() { return Mod_Game::GameIniPath + "GameSetting.ini"; }

clsIniFile SettingIni() {
    clsIniFile ini;
    ini.SetINIFileName(text::FromUtf8(SettingFile()));
    return ini;
}

// A switch from its key: a byte from the leading number, halves to even; out of a byte's range
// it is an error and the switch keeps its value.
void ReadSwitch(clsIniFile& ini, const std::u16string& section, uint8_t& value) {
    // An empty value returns early, so the caller's default stays in force.
    const std::u16string v = ini.GetIniKey(section, u"state");
    if (v.empty()) return;
    const double n = text::RoundHalfEven(text::Val(v));
    // The range test is negated so that a NaN also ends in the error instead of reaching the cast.
    // 254.5 rounds to 254 and passes, while 255.5 rounds to 256 and is refused.
    if (!(n >= 0 && n <= 255)) throw platform::sys::VbError(6, "Overflow");
    value = static_cast<uint8_t>(n);
}

void SetChecked(Mod_Form::FormRecord& f, int32_t button, bool checked) {
    if (f.Buttons.Holds(button)) f.Buttons(button).SetState(checked ? 8 : 0);
}

}  // namespace

// Builds the window on first use, 0 meaning not built yet. The number can still be 0 or less after
// a failed build, so ShowSetting tests it before use.
int16_t SettingForm() {
    auto& n = Mod_CreateForm::FormNames;
    if (n.Setting == 0) Mod_CreateForm::Create_Setting();
    return n.Setting;
}

void GetSetting() {
    Mod_Game::LogTrace(u"GetSetting", u"\u65e0");
    // Both switches are on before anything is read, so a missing file, an empty key or a refused
    // number leaves the sound on.
    EffectSwitch = 1;
    OperationSoundSwitch = 1;
    if (!platform::sys::FileExists(SettingFile())) return;
    clsIniFile ini = SettingIni();
    // Each switch has its own trap, so a bad value in one section does not keep the other from
    // being read.
    platform::sys::Trap("GetSetting", kSettingModule, [&] { ReadSwitch(ini, kEffect, EffectSwitch); });
    platform::sys::Trap("GetSetting", kSettingModule, [&] { ReadSwitch(ini, kOperation, OperationSoundSwitch); });
}

void ShowSetting() {
    Mod_Game::LogTrace(u"ShowSetting", u"\u65e0");
    platform::sys::Trap("ShowSetting", kSettingModule, [] {
        const int16_t form = SettingForm();
        if (form <= 0) return;
        auto& f = Mod_Form::Forms(form);
        // Each pair is set from one comparison with 1, so exactly one button of the two is marked;
        // any value other than 1 shows as off.
        SetChecked(f, 2, OperationSoundSwitch == 1);
        SetChecked(f, 3, OperationSoundSwitch != 1);
        SetChecked(f, 4, EffectSwitch == 1);
        SetChecked(f, 5, EffectSwitch != 1);
    });
}

void Setting_ButtonClick(int16_t bindex) {
    Mod_Game::LogTrace(u"Setting_ButtonClick", u"bindex =" + text::CStr(bindex));
    platform::sys::Trap("Setting_ButtonClick", kSettingModule, [bindex] {
        clsIniFile ini = SettingIni();
        switch (bindex) {
        case 1:
            if (Mod_CreateForm::FormNames.Setting > 0)
                Mod_Form::Forms(Mod_CreateForm::FormNames.Setting).DxForm().SetVisible(toolkit::kFalse);
            break;
        case 2:
        case 3: {
            // The value the switch must hold for the press to count: button 2 turns 0 into 1,
            // button 3 turns 1 into 0. Pressing the side already chosen writes nothing.
            const uint8_t from = bindex == 2 ? 0 : 1;
            if (OperationSoundSwitch != from) break;
            OperationSoundSwitch = 1 - from;
            ini.WriteIniKey(kOperation, u"state", text::CStr(int64_t{OperationSoundSwitch}));
            break;
        }
        case 4:
            if (EffectSwitch != 0) break;
            EffectSwitch = 1;
            ini.WriteIniKey(kEffect, u"state", u"1");
            // Music starts only when no handle is held, so switching on does not start a second
            // track over a running one.
            if (BgmHandle <= 0) PlaySoundNew(0, 3, u"\u80cc\u666f", 0, -1, 0, 0, 0, -1, 1);  // 背景
            break;
        case 5:
            if (EffectSwitch != 1) break;
            EffectSwitch = 0;
            ini.WriteIniKey(kEffect, u"state", u"0");
            SoundPlayer::CloseMusic({"Setting_ButtonClick", kSettingModule}, BgmHandle);
            break;
        default: break;
        }
    });
    // Runs outside the trap, so the buttons match the switches in memory even when writing the ini
    // failed. Button 1 is left out because it has just closed the window.
    if (bindex > 1) ShowSetting();
}

}  // namespace Mod_Function
