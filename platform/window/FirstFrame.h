// The start-time measure: with QX_EXIT_AT_FIRST_FRAME=1 in the environment the process ends
// (status 0, nothing torn down) as soon as its first frame is ready to be seen: a picture
// presented in a top-level window, or a message box. What a benchmark times from exec to the
// process's end is then its time to the first frame.
#pragma once

namespace platform::window::detail {

// A picture was presented in a top-level window, or a message box is up.
void NoteFirstFrame();

}  // namespace platform::window::detail
