// The input-method service over IBus, through libibus. Everything of IBus lives on a GLib main
// context of this service's own: the connection, the input context and their signal handlers are
// made while it is the thread's default, and every call drains it, so the signals arrive whether or not
// the program runs a GLib main loop. A synchronous call to the daemon comes before each drain:
// whatever the daemon sent before its answer is then in.
#include <ibus.h>

#include <algorithm>
#include <map>

#include "platform/ime/InputMethods.h"
#include "platform/text/TextCodec.h"

namespace platform::ime {

namespace IBusInputMethodsImpl {

// The property keys by which engines offer the two modes (those of the pinyin engines).
bool IsModeKey(Mode mode, std::string_view key) {
    if (mode == Mode::FullShape) return key == "mode.full" || key == "full";
    return key == "mode.full_punct" || key == "full_punct";
}

// The user's engines as IBus's own settings keep them; empty without the settings' schema.
std::vector<std::string> PreloadEngines() {
    std::vector<std::string> names;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.freedesktop.ibus.general", TRUE) : nullptr;
    if (!schema) return names;
    const bool has = g_settings_schema_has_key(schema, "preload-engines");
    g_settings_schema_unref(schema);
    if (!has) return names;
    GSettings* settings = g_settings_new("org.freedesktop.ibus.general");
    gchar** list = g_settings_get_strv(settings, "preload-engines");
    for (gchar** p = list; p && *p; ++p) names.emplace_back(*p);
    g_strfreev(list);
    g_object_unref(settings);
    return names;
}

class IBusInputMethods final : public InputMethods {
public:
    IBusInputMethods() : context_(g_main_context_new()) {}

    ~IBusInputMethods() override {
        g_main_context_push_thread_default(context_);
        if (input_) {
            ibus_input_context_focus_out(input_);
            g_signal_handlers_disconnect_by_data(input_, this);
            g_object_unref(input_);
        }
        if (connection_) {
            g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        g_main_context_pop_thread_default(context_);
        Drain();
        g_main_context_unref(context_);
    }

    // The connection is made directly rather than through the library's IBusBus, which would
    // also make IBus's folder in the user's configuration and watch it for a daemon to come.
    bool Connect(std::string* error) {
        ibus_init();
        const gchar* address = ibus_get_address();
        if (!address) {
            *error = "no IBus daemon address (IBUS_ADDRESS unset and no address file)";
            return false;
        }
        g_main_context_push_thread_default(context_);
        connection_ = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GVariant* reply = connection_ ? Call("org.freedesktop.IBus", "CreateInputContext", g_variant_new("(s)", "quillon"))
                                      : nullptr;
        if (reply) {
            const gchar* path = nullptr;
            g_variant_get(reply, "(&o)", &path);
            input_ = ibus_input_context_new(path, connection_, nullptr, nullptr);
            g_variant_unref(reply);
        }
        if (input_) {
            g_signal_connect(input_, "update-lookup-table", G_CALLBACK(OnUpdateTable), this);
            g_signal_connect(input_, "show-lookup-table", G_CALLBACK(OnShowTable), this);
            g_signal_connect(input_, "hide-lookup-table", G_CALLBACK(OnHideTable), this);
            g_signal_connect(input_, "register-properties", G_CALLBACK(OnRegisterProperties), this);
            g_signal_connect(input_, "update-property", G_CALLBACK(OnUpdateProperty), this);
            // The tables and properties come to this context rather than to a panel.
            ibus_input_context_set_capabilities(input_, IBUS_CAP_LOOKUP_TABLE | IBUS_CAP_PROPERTY | IBUS_CAP_FOCUS);
            ibus_input_context_focus_in(input_);
        }
        g_main_context_pop_thread_default(context_);
        if (!input_) {
            *error = std::string("the IBus daemon at ") + address + " does not answer";
            return false;
        }
        return true;
    }

    std::vector<std::string> Engines() override { return PreloadEngines(); }

    std::string CurrentEngine() override {
        GVariant* reply = Call("org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.freedesktop.IBus", "GlobalEngine"));
        if (!reply) return {};  // no engine in use
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        IBusSerializable* desc = ibus_serializable_deserialize(value);
        std::string name = desc && IBUS_IS_ENGINE_DESC(desc) ? ibus_engine_desc_get_name(IBUS_ENGINE_DESC(desc)) : "";
        if (desc) g_object_unref(desc);
        g_variant_unref(value);
        g_variant_unref(reply);
        return name;
    }

    bool SelectEngine(const std::string& name) override {
        GVariant* reply = Call("org.freedesktop.IBus", "SetGlobalEngine", g_variant_new("(s)", name.c_str()));
        if (reply) g_variant_unref(reply);
        return reply != nullptr;
    }

    std::optional<bool> ModeState(Mode mode) override {
        Settle();
        for (const auto& [key, on] : modes_)
            if (IsModeKey(mode, key)) return on;
        return std::nullopt;
    }

    bool ToggleMode(Mode mode) override {
        Settle();
        const auto mine = std::find_if(modes_.begin(), modes_.end(), [&](const auto& m) { return IsModeKey(mode, m.first); });
        if (mine == modes_.end()) return false;
        const std::string key = mine->first;
        const bool was = mine->second;
        ibus_input_context_property_activate(input_, key.c_str(), was ? PROP_STATE_UNCHECKED : PROP_STATE_CHECKED);
        // The engine answers with the property's new state; one that does not is given a bound,
        // not waited for forever.
        const gint64 deadline = g_get_monotonic_time() + kAnswerBoundMs * 1000;
        while (modes_[key] == was && g_get_monotonic_time() < deadline) {
            GSource* tick = g_timeout_source_new(50);
            g_source_set_callback(tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
            g_source_attach(tick, context_);
            g_main_context_iteration(context_, TRUE);
            g_source_destroy(tick);
            g_source_unref(tick);
        }
        return true;
    }

    std::vector<std::u16string> CandidatePage() override {
        Settle();
        return tableShown_ ? page_ : std::vector<std::u16string>();
    }

private:
    // How long the daemon and the engine are given to answer, in milliseconds.
    static constexpr gint kAnswerBoundMs = 3000;

    void Drain() {
        while (g_main_context_iteration(context_, FALSE)) {
        }
    }

    // A call to the daemon itself; null when it answers with an error (the library's own calls
    // would print the error as a warning).
    GVariant* Call(const char* interface, const char* method, GVariant* args) {
        return g_dbus_connection_call_sync(connection_, IBUS_SERVICE_IBUS, IBUS_PATH_IBUS, interface,
                                           method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, kAnswerBoundMs, nullptr, nullptr);
    }

    // A round trip to the daemon, then the signals it sent before answering.
    void Settle() {
        GVariant* reply = Call("org.freedesktop.DBus.Peer", "Ping", nullptr);
        if (reply) g_variant_unref(reply);
        Drain();
    }

    static void OnUpdateTable(IBusInputContext*, IBusLookupTable* table, gboolean visible, gpointer self) {
        auto* s = static_cast<IBusInputMethods*>(self);
        s->page_.clear();
        const guint count = ibus_lookup_table_get_number_of_candidates(table);
        const guint size = std::max<guint>(ibus_lookup_table_get_page_size(table), 1);
        const guint first = ibus_lookup_table_get_cursor_pos(table) / size * size;
        for (guint i = first; i < count && i < first + size; ++i) {
            IBusText* text = ibus_lookup_table_get_candidate(table, i);
            s->page_.push_back(text ? text::FromUtf8(ibus_text_get_text(text)) : std::u16string());
        }
        s->tableShown_ = visible;
    }
    static void OnShowTable(IBusInputContext*, gpointer self) { static_cast<IBusInputMethods*>(self)->tableShown_ = true; }
    static void OnHideTable(IBusInputContext*, gpointer self) { static_cast<IBusInputMethods*>(self)->tableShown_ = false; }

    void TakeProperty(IBusProperty* prop) {
        const gchar* key = ibus_property_get_key(prop);
        if (key && (IsModeKey(Mode::FullShape, key) || IsModeKey(Mode::FullSymbol, key)))
            modes_[key] = ibus_property_get_state(prop) == PROP_STATE_CHECKED;
    }
    static void OnRegisterProperties(IBusInputContext*, IBusPropList* list, gpointer self) {
        auto* s = static_cast<IBusInputMethods*>(self);
        s->modes_.clear();
        for (guint i = 0;; ++i) {
            IBusProperty* prop = ibus_prop_list_get(list, i);
            if (!prop) break;
            s->TakeProperty(prop);
        }
    }
    static void OnUpdateProperty(IBusInputContext*, IBusProperty* prop, gpointer self) {
        static_cast<IBusInputMethods*>(self)->TakeProperty(prop);
    }

    GMainContext* context_;
    GDBusConnection* connection_ = nullptr;
    IBusInputContext* input_ = nullptr;
    std::vector<std::u16string> page_;
    bool tableShown_ = false;
    std::map<std::string, bool> modes_;  // the mode properties of the engine in use, on or off
};

}  // namespace IBusInputMethodsImpl

bool IsKeyboardLayout(std::string_view engine) { return engine.substr(0, 4) == "xkb:"; }

std::unique_ptr<InputMethods> ConnectIBus(std::string* error) {
    auto methods = std::make_unique<IBusInputMethodsImpl::IBusInputMethods>();
    if (!methods->Connect(error)) return nullptr;
    return methods;
}

}  // namespace platform::ime
