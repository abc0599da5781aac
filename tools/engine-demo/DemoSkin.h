// The sample installation's game skin, shared by the demo's toolkit windows.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {
class UI_clsInit;
}

// The skin's name once loaded.
inline constexpr std::u16string_view kDemoSkin = u"game";

// Loads UI/GameSkin.xml and UI/gameskin.png of the installation as the skin kDemoSkin; false when
// either is missing or unreadable.
bool LoadDemoGameSkin(toolkit::UI_clsInit& init, const std::string& installDir);
