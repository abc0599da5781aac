#include "platform/sound/AudioLibraryQuiet.h"

#include "platform/system/Library.h"

namespace platform::sound {

namespace {

// The shape of the ALSA library's error handler and of the call that installs one.
extern "C" {
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);
}

void SwallowAlsaError(const char*, int, const char*, int, const char*, ...) {}

AlsaSetErrorHandler AlsaSetterOf(void* address) { return reinterpret_cast<AlsaSetErrorHandler>(address); }

}  // namespace

AudioLibraryQuiet::AudioLibraryQuiet() {
    // The same library SDL opens for its ALSA driver: the handler is the library's one global.
    library_ = sys::OpenLibrary("libasound.so.2");
    if (!library_) return;
    setHandler_ = sys::LibraryFunction(library_, "snd_lib_error_set_handler");
    if (setHandler_) AlsaSetterOf(setHandler_)(&SwallowAlsaError);
}

AudioLibraryQuiet::~AudioLibraryQuiet() {
    if (setHandler_) AlsaSetterOf(setHandler_)(nullptr);
    sys::CloseLibrary(library_);
}

}  // namespace platform::sound
