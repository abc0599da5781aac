#include "toolkit/core/UI_SharedState.h"

#include "toolkit/core/UI_clsGetImg.h"

namespace toolkit {
namespace {
IMEBarFactory g_imeFactory;
}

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

void SetIMEBarFactory(IMEBarFactory factory) { g_imeFactory = std::move(factory); }

std::unique_ptr<UI_IMEBar> MakeIMEBar(int left, int top, int width, int height) {
    if (g_imeFactory) return g_imeFactory(left, top, width, height);
    return std::make_unique<UI_IMEBar>();
}

}  // namespace toolkit
