// The demo's named windows: one row each.
#include "tools/engine-demo/DemoWindow.h"

#include "tools/engine-demo/ChatDemoWindow.h"
#include "tools/engine-demo/ItemsDemoWindow.h"
#include "tools/engine-demo/ListsDemoWindow.h"
#include "tools/engine-demo/NoticeDemoWindow.h"

namespace {

// Each row pairs a name with a plain function pointer, so a lookup constructs just the window it
// matched.
struct NamedDemoWindow {
    const char* name;
    std::unique_ptr<DemoWindow> (*make)();
};

template <class W>
std::unique_ptr<DemoWindow> MakeNamed() {
    return std::make_unique<W>();
}

constexpr NamedDemoWindow kDemoWindows[] = {
    {"chat", MakeNamed<ChatDemoWindow>},
    {"items", MakeNamed<ItemsDemoWindow>},
    {"lists", MakeNamed<ListsDemoWindow>},
    {"notice", MakeNamed<NoticeDemoWindow>},
};

}  // namespace

// Compares the text of the names, case included, and builds a new window on each match. An unknown
// name gives null, so the caller has to test the result.
std::unique_ptr<DemoWindow> MakeDemoWindow(std::string_view name) {
    for (const NamedDemoWindow& w : kDemoWindows)
        if (name == w.name) return w.make();
    return nullptr;
}

// Returns copies in table order.
std::vector<std::string> DemoWindowNames() {
    std::vector<std::string> names;
    for (const NamedDemoWindow& w : kDemoWindows) names.emplace_back(w.name);
    return names;
}
