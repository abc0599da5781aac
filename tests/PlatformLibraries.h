// The platform's shared libraries, which a program copied into a test installation finds beside it.
#pragma once

namespace qxtest {

inline constexpr const char* kPlatformLibraries[] = {"libplatform_base.so", "libplatform_gfx.so",
                                                     "libplatform_window.so", "libplatform_sound.so",
                                                     "libplatform_browser.so"};

}  // namespace qxtest
