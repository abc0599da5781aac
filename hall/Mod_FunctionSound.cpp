/*
 * Turns sound names into files through the two-step lookup in ogg.ini, plays them through the
 * engine, and draws the hall's sound toggle picture. PlaySound asks SoundPath for the file and
 * then picks the player by kind; SoundOn, which it tests first, also selects the toggle picture.
 * Is_File_Exist stands apart and searches a folder listing without regard to letter case.
 */
#include "hall/Mod_FunctionSound.h"

#include <filesystem>

#include "hall/EventServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/Mod_Game.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "client/clsIniFile.h"
#include "client/SoundPlayer.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

namespace {

namespace eo = Mod_EngineOper;
namespace tk = toolkit;
namespace sys = platform::sys;

void SoundStep(const char* proc, const std::function<void()>& f) { sys::Trap(proc, "Mod_Function", f); }

// Only the ending is compared without regard to case; the rest keeps its letters, so "Chess.EXE"
// gives "Chess" and ".exe" alone gives an empty name.
std::u16string WithoutExe(std::u16string name) {
    const std::u16string lower = platform::text::LCase(name);
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, u".exe") == 0) name.resize(name.size() - 4);
    return name;
}

}  // namespace

std::u16string SoundPath(const std::u16string& name) {
    clsIniFile ini;
    ini.SetINIFileName(Mod_Game::IniPath + u"ogg.ini");
    const std::u16string key = ini.GetIniKey(name, u"1");
    // No separator is added after "music", so the entry must bring its own: with key "1" = "5" and
    // "5" = "/a.ogg" in section "ogg" the result is <data>music/a.ogg. An empty key yields the
    // music folder alone.
    const std::u16string part = key.empty() ? u"" : ini.GetIniKey(u"ogg", key);
    return Mod_Game::DataPath + u"music" + part;
}

void PlaySound(const std::u16string& name, int16_t loop, int16_t kind) {
    Mod_Game::LogTrace(u"PlaySound", u"soundsrc =" + name);
    if (SoundOn == 0) return;
    std::string path;
    SoundStep("PlaySound", [&] { path = SoundPlayer::EnginePath(SoundPath(name)); });
    const SoundPlayer::Caller caller{"PlaySound", "Mod_Function"};
    int32_t& bgm = Mod_Events::BgmHandle;
    if (kind == 1) {
        // The old music is closed while bgm still holds its handle, which keeps music to one piece
        // at a time.
        SoundPlayer::CloseMusic(caller, bgm);
        SoundPlayer::PlayMusic(caller, path, bgm);
    } else if (kind == 2) {
        SoundPlayer::PlayInterface(caller, path);
    } else {
        SoundPlayer::PlayGame(caller, 0, path, loop);
    }
}

void ShowSoundSetting() {
    Mod_Game::LogTrace(u"ShowSoundSetting", u"");
    SoundStep("ShowSoundSetting", [] {
        if (eo::RoomForm <= 0 || eo::RoomForm > Mod_Form::FormCount()) return;
        const mod_QuillonEx::EnginePictureSet frames = EventHooks().PictureTextures(7, SoundOn == 1 ? 254 : 255);
        const size_t n = frames.Textures.size();
        // The first width and height are read below, so an empty picture set has to end here.
        if (n == 0 || frames.Width.empty() || frames.Height.empty()) return;
        // Every frame is drawn at the first frame's size.
        const std::vector<float> zero(n, 0.0f), widths(n, frames.Width[0]), heights(n, frames.Height[0]);
        auto& animations = Mod_Form::Forms(eo::RoomForm).Animations;
        while (animations.UBound() < 13) animations.Grow();
        tk::UI_clsAnimation& icon = animations(13);
        icon.CreateSpriteQL(static_cast<int16_t>(n), 100, frames.Textures, zero, zero, widths, heights);
        icon.StartAnimation(1);
        icon.SetVisible(tk::kTrue);
        icon.SetIsLoop(tk::kTrue);
    });
}

bool Is_File_Exist(const std::u16string& path, const std::u16string& fileName) {
    bool found = false;
    SoundStep("Is_File_Exist", [&] {
        namespace fs = std::filesystem;
        const fs::path asked(platform::text::ToUtf8(path));
        const std::u16string wanted = platform::text::LCase(WithoutExe(fileName));
        const std::u16string base = platform::text::LCase(WithoutExe(platform::text::FromUtf8(asked.filename().string())));
        std::error_code ec;
        const fs::path folder = asked.has_parent_path() ? asked.parent_path() : fs::path(".");
        // With the error code passed in, a folder that can't be opened gives an empty listing, and
        // the answer stays false.
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            const std::u16string name = platform::text::FromUtf8(e.path().filename().string());
            if (platform::text::LCase(WithoutExe(name)) != base) continue;
            // Folders and dot files are passed over without ending the search, because a folder
            // "Chess" and a file "chess.exe" both reduce to "chess".
            if (!e.is_regular_file(ec) || name.empty() || name[0] == u'.') continue;
            if (platform::text::LCase(WithoutExe(name)) == wanted) {
                found = true;
                return;
            }
        }
    });
    return found;
}

}  // namespace Mod_Function
