// An IBus engine for the input-method tests, named "quillon-test": it offers the full-shape and
// full-symbol modes as toggle properties ("mode.full", "mode.full_punct", both off at first) and,
// as soon as it has the focus, shows a candidate page of three candidates (啊, 阿, 吖) out of a
// table of five in pages of three. It registers itself with the daemon at IBUS_ADDRESS (the
// daemon then accepts the engine's name) and ends when the daemon goes.
#include <ibus.h>

#include <cstdio>
#include <initializer_list>

namespace {

constexpr const char* kEngine = "quillon-test";
int engineCount = 0;

IBusProperty* ModeProperty(const char* key, bool on) {
    return ibus_property_new(key, PROP_TYPE_TOGGLE, ibus_text_new_from_static_string(key), nullptr, nullptr, TRUE,
                             TRUE, on ? PROP_STATE_CHECKED : PROP_STATE_UNCHECKED, nullptr);
}

struct Modes {
    IBusProperty* full = nullptr;
    IBusProperty* punct = nullptr;
};

void OnFocusIn(IBusEngine* engine, gpointer data) {
    auto* modes = static_cast<Modes*>(data);
    IBusPropList* list = ibus_prop_list_new();
    ibus_prop_list_append(list, modes->full);
    ibus_prop_list_append(list, modes->punct);
    ibus_engine_register_properties(engine, list);
    IBusLookupTable* table = ibus_lookup_table_new(3, 0, TRUE, TRUE);
    for (const char* c : {"啊", "阿", "吖", "腌", "嗄"}) ibus_lookup_table_append_candidate(table, ibus_text_new_from_string(c));
    ibus_engine_update_lookup_table(engine, table, TRUE);
}

void OnPropertyActivate(IBusEngine* engine, gchar* name, guint state, gpointer data) {
    auto* modes = static_cast<Modes*>(data);
    for (IBusProperty* p : {modes->full, modes->punct}) {
        if (g_strcmp0(ibus_property_get_key(p), name) != 0) continue;
        ibus_property_set_state(p, static_cast<IBusPropState>(state));
        ibus_engine_update_property(engine, p);
    }
}

IBusEngine* OnCreateEngine(IBusFactory* factory, gchar* name, gpointer) {
    if (g_strcmp0(name, kEngine) != 0) return nullptr;
    gchar* path = g_strdup_printf("/org/freedesktop/IBus/Engine/QuillonTest/%d", ++engineCount);
    IBusEngine* engine = ibus_engine_new(name, path, ibus_service_get_connection(IBUS_SERVICE(factory)));
    g_free(path);
    auto* modes = new Modes{ModeProperty("mode.full", false), ModeProperty("mode.full_punct", false)};
    g_object_ref_sink(modes->full);
    g_object_ref_sink(modes->punct);
    g_object_set_data_full(G_OBJECT(engine), "quillon-modes", modes, [](gpointer p) {
        auto* m = static_cast<Modes*>(p);
        g_object_unref(m->full);
        g_object_unref(m->punct);
        delete m;
    });
    g_signal_connect(engine, "focus-in", G_CALLBACK(OnFocusIn), modes);
    g_signal_connect(engine, "property-activate", G_CALLBACK(OnPropertyActivate), modes);
    return engine;
}

}  // namespace

int main() {
    ibus_init();
    IBusBus* bus = ibus_bus_new();
    if (!ibus_bus_is_connected(bus)) {
        std::fprintf(stderr, "no IBus daemon\n");
        return 1;
    }
    g_signal_connect(bus, "disconnected", G_CALLBACK(ibus_quit), nullptr);
    IBusFactory* factory = ibus_factory_new(ibus_bus_get_connection(bus));
    g_signal_connect(factory, "create-engine", G_CALLBACK(OnCreateEngine), nullptr);
    IBusComponent* component = ibus_component_new("org.quillon.ImeTestEngine", "test engine", "1", "GPL", "quillon",
                                                   "", "", "quillon-ime-test-engine");
    ibus_component_add_engine(component, ibus_engine_desc_new(kEngine, "Quillon test", "test engine", "zh", "GPL",
                                                              "quillon", "", "us"));
    if (!ibus_bus_register_component(bus, component)) {
        std::fprintf(stderr, "the daemon refused the component\n");
        return 1;
    }
    ibus_main();
    return 0;
}
