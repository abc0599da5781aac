// The platform's shared libraries, which a program copied into a test installation finds beside it
// (the web engine's part loaded by the browser service at its first rendered page).
#pragma once

namespace qxtest {

inline constexpr const char* kPlatformLibraries[] = {
    "libplatform_base.so",  "libplatform_gfx.so",     "libplatform_window.so", "libplatform_ime.so",
    "libplatform_sound.so", "libplatform_browser.so", "libplatform_webkit.so"};

}  // namespace qxtest
