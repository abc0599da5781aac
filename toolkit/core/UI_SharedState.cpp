/*
 * Holds the one program-wide state object, built on first call, and defines its constructor and
 * destructor where the types its unique_ptr members own are complete.
 */
#include "toolkit/core/UI_SharedState.h"

#include "toolkit/controls/UI_clsIME.h"
#include "toolkit/core/UI_clsGetImg.h"

namespace toolkit {
UI_SharedState::UI_SharedState() = default;
UI_SharedState::~UI_SharedState() = default;

UI_SharedState& UI() {
    static UI_SharedState state;
    return state;
}

UI_clsGetImg& PackReader() {
    auto& reader = UI().PackReader;
    if (!reader) reader = std::make_unique<UI_clsGetImg>();
    return *reader;
}

}  // namespace toolkit
