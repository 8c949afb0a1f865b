#include "shell/gtk/portal_shortcuts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace veltumo {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";

// Response codes of a portal request; anything else than these two means "ended another way".
constexpr guint32 kResponseSuccess = 0;
constexpr guint32 kResponseCancelled = 1;

// Request and session tokens: unique, not guessable, valid as an object path element.
std::string newToken() {
  char token[32];
  std::snprintf(token, sizeof token, "veltumo_%08x%08x", g_random_int(), g_random_int());
  return token;
}

// The object path the portal gives the request or session (`kind`) that this connection opens
// with `token`: the unique name without its ':' and with '_' for '.'.
std::string portalObjectPath(GDBusConnection* bus, const char* kind, const std::string& token) {
  const gchar* unique = g_dbus_connection_get_unique_name(bus);
  std::string sender = unique != nullptr ? unique : "";
  if (!sender.empty() && sender.front() == ':') {
    sender.erase(0, 1);
  }
  std::replace(sender.begin(), sender.end(), '.', '_');
  return std::string(kPortalPath) + "/" + kind + "/" + sender + "/" + token;
}

std::string errorText(GError* error) {
  if (error == nullptr) {
    return "no answer";
  }
  g_dbus_error_strip_remote_error(error);
  std::string text = error->message;
  g_error_free(error);
  return text;
}

std::string seconds(int ms) {
  return std::to_string((ms + 999) / 1000) + " s";
}

// Runs `context` until `done()` holds or the monotonic clock reaches `deadline`; false when the
// time ran out first.
template <class Done>
bool runUntil(GMainContext* context, Done done, gint64 deadline) {
  while (!done()) {
    const gint64 left = deadline - g_get_monotonic_time();
    if (left <= 0) {
      return false;
    }
    GSource* timer = g_timeout_source_new(static_cast<guint>((left + 999) / 1000));
    g_source_set_callback(
        timer, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(timer, context);
    g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
  }
  return true;
}

// The private context is the calling thread's default while a portal request is in flight, so
// the Response subscriptions made meanwhile are served by it, not by the GTK main loop.
class ThreadDefault {
 public:
  explicit ThreadDefault(GMainContext* context) : context_(context) {
    g_main_context_push_thread_default(context_);
  }
  ~ThreadDefault() { g_main_context_pop_thread_default(context_); }
  ThreadDefault(const ThreadDefault&) = delete;
  ThreadDefault& operator=(const ThreadDefault&) = delete;

 private:
  GMainContext* context_;
};

// One portal request: its Response signal is subscribed to before the method is called (at the
// path predicted from the token), so an answer that comes early is not missed.
class PortalRequest {
 public:
  PortalRequest(GDBusConnection* bus, GMainContext* context, int closeMs)
      : bus_(bus), context_(context), closeMs_(closeMs), token_(newToken()) {
    subscribe(portalObjectPath(bus, "request", token_));
  }
  ~PortalRequest() {
    unsubscribe();
    if (answer_.results != nullptr) {
      g_variant_unref(answer_.results);
    }
  }
  PortalRequest(const PortalRequest&) = delete;
  PortalRequest& operator=(const PortalRequest&) = delete;

  const std::string& token() const { return token_; }

  // Calls `method` of the GlobalShortcuts interface; the reply is the request's object path.
  // Before version 0.9 the portal chose that path itself: then the subscription follows it.
  Status call(const char* method, GVariant* parameters, gint64 deadline) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, kPortalName, kPortalPath, kShortcutsInterface, method, parameters,
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, remainingMs(deadline), nullptr, &error);
    if (reply == nullptr) {
      return Err(errorText(error));
    }
    const gchar* handle = nullptr;
    g_variant_get(reply, "(&o)", &handle);
    if (handle != path_) {
      unsubscribe();
      subscribe(handle);
    }
    g_variant_unref(reply);
    return Ok();
  }

  // Waits for the Response; false when the deadline came first (the request is then closed).
  bool wait(gint64 deadline) {
    if (runUntil(
            context_, [this] { return answer_.received; }, deadline)) {
      return true;
    }
    GVariant* closed = g_dbus_connection_call_sync(
        bus_, kPortalName, path_.c_str(), kRequestInterface, "Close", nullptr, nullptr,
        G_DBUS_CALL_FLAGS_NONE, closeMs_, nullptr, nullptr);
    if (closed != nullptr) {
      g_variant_unref(closed);
    }
    return false;
  }

  guint32 code() const { return answer_.code; }
  // The results vardict of the Response (never null once answered).
  GVariant* results() const { return answer_.results; }

 private:
  struct Answer {
    bool received = false;
    guint32 code = 2;
    GVariant* results = nullptr;
  };

  static int remainingMs(gint64 deadline) {
    const gint64 left = (deadline - g_get_monotonic_time()) / 1000;
    return static_cast<int>(std::max<gint64>(left, 1));
  }

  static void onResponse(GDBusConnection*,
                         const gchar*,
                         const gchar*,
                         const gchar*,
                         const gchar*,
                         GVariant* parameters,
                         gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    if (answer->received || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
      return;
    }
    g_variant_get(parameters, "(u@a{sv})", &answer->code, &answer->results);
    answer->received = true;
  }

  void subscribe(std::string path) {
    path_ = std::move(path);
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, kPortalName, kRequestInterface, "Response", path_.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &PortalRequest::onResponse, &answer_, nullptr);
  }

  void unsubscribe() {
    if (subscription_ != 0) {
      // GDBus runs no callback of a subscription once it is gone, so `answer_` may go with
      // this object even when signals are still queued on the context.
      g_dbus_connection_signal_unsubscribe(bus_, subscription_);
      subscription_ = 0;
    }
  }

  GDBusConnection* bus_;
  GMainContext* context_;
  int closeMs_;
  std::string token_;
  std::string path_;
  guint subscription_ = 0;
  Answer answer_;
};

std::string shortcutDescription(const Hotkey& hotkey) {
  return "Veltumo global shortcut " + hotkey.text;
}

GVariant* tokenOptions(const std::pair<const char*, std::string>* first,
                       const std::pair<const char*, std::string>* last) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  for (auto* option = first; option != last; ++option) {
    g_variant_builder_add(&options, "{sv}", option->first,
                          g_variant_new_string(option->second.c_str()));
  }
  return g_variant_builder_end(&options);
}

// The ids of the shortcuts a BindShortcuts Response reports as bound.
std::set<std::string> boundIds(GVariant* results) {
  std::set<std::string> ids;
  GVariant* shortcuts = g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"));
  if (shortcuts == nullptr) {
    return ids;
  }
  GVariantIter iter;
  g_variant_iter_init(&iter, shortcuts);
  const gchar* id = nullptr;
  GVariant* info = nullptr;
  while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &info)) {
    ids.insert(id);
    g_variant_unref(info);
  }
  g_variant_unref(shortcuts);
  return ids;
}

std::string refusal(guint32 code) {
  return code == kResponseCancelled ? "cancelled" : "refused";
}

}  // namespace

std::string portalTrigger(const Hotkey& hotkey) {
  std::string trigger;
  if (hotkey.modifiers & kModifierCtrl) {
    trigger += "CTRL+";
  }
  if (hotkey.modifiers & kModifierAlt) {
    trigger += "ALT+";
  }
  if (hotkey.modifiers & kModifierShift) {
    trigger += "SHIFT+";
  }
  if (hotkey.modifiers & kModifierSuper) {
    trigger += "LOGO+";
  }
  return trigger + hotkey.key;
}

bool PortalShortcuts::offered(int timeoutMs) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    return false;
  }
  // The portal may be started on demand by the bus, so auto-start stays allowed.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kShortcutsInterface, "version"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) {
    return false;
  }
  g_variant_unref(reply);
  return true;
}

PortalShortcuts::PortalShortcuts(std::function<void(const std::string&, bool)> onHotkey,
                                 Timeouts timeouts)
    : onHotkey_(std::move(onHotkey)),
      timeouts_(timeouts),
      bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)),
      context_(g_main_context_new()) {
  if (bus_ != nullptr) {
    // Subscribed here, outside any private context: presses are served by the caller's main
    // loop (the GTK thread).
    shortcutSignals_ = g_dbus_connection_signal_subscribe(
        bus_, kPortalName, kShortcutsInterface, nullptr, kPortalPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &PortalShortcuts::onShortcutSignal, this, nullptr);
  }
}

PortalShortcuts::~PortalShortcuts() {
  (void)unregisterAll();
  if (shortcutSignals_ != 0) {
    g_dbus_connection_signal_unsubscribe(bus_, shortcutSignals_);
  }
  if (bus_ != nullptr) {
    g_object_unref(bus_);
  }
  g_main_context_unref(context_);
}

void PortalShortcuts::onShortcutSignal(GDBusConnection* /*bus*/,
                                       const gchar* /*sender*/,
                                       const gchar* /*path*/,
                                       const gchar* /*interface*/,
                                       const gchar* signal,
                                       GVariant* parameters,
                                       gpointer data) {
  auto* self = static_cast<PortalShortcuts*>(data);
  const bool activated = std::strcmp(signal, "Activated") == 0;
  if ((!activated && std::strcmp(signal, "Deactivated") != 0) ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) {
    return;
  }
  const gchar* session = nullptr;
  const gchar* id = nullptr;
  g_variant_get_child(parameters, 0, "&o", &session);
  g_variant_get_child(parameters, 1, "&s", &id);
  {
    // Signals of a session this object closed (or never opened) are not ours.
    std::lock_guard<std::mutex> hold(self->heldMutex_);
    const Held& held = self->held_;
    if (held.session.empty() || held.session != session ||
        std::none_of(held.hotkeys.begin(), held.hotkeys.end(),
                     [&](const Hotkey& hotkey) { return hotkey.id() == id; })) {
      return;
    }
  }
  // Called without the lock: the callback may change the registration.
  self->onHotkey_(id, activated);
}

PortalShortcuts::Held PortalShortcuts::held() {
  std::lock_guard<std::mutex> hold(heldMutex_);
  return held_;
}

Result<std::string> PortalShortcuts::createSession() {
  const gint64 deadline = g_get_monotonic_time() + gint64{timeouts_.createSessionMs} * 1000;
  PortalRequest request(bus_, context_, timeouts_.closeMs);
  const std::string sessionToken = newToken();
  const std::string predicted = portalObjectPath(bus_, "session", sessionToken);
  const std::pair<const char*, std::string> options[] = {{"handle_token", request.token()},
                                                         {"session_handle_token", sessionToken}};
  if (auto called = request.call(
          "CreateSession",
          g_variant_new("(@a{sv})", tokenOptions(std::begin(options), std::end(options))),
          deadline);
      !called) {
    return Err("the desktop portal could not open a global shortcut session: " + called.error());
  }
  if (!request.wait(deadline)) {
    closeSession(predicted);  // in case it opens after all
    return Err("the desktop portal did not answer within " + seconds(timeouts_.createSessionMs) +
               " when asked for a global shortcut session");
  }
  if (request.code() != kResponseSuccess) {
    return Err("the desktop portal did not open a global shortcut session (" +
               refusal(request.code()) + ")");
  }
  // Documented as a string; some portals send an object path.
  GVariant* handle = g_variant_lookup_value(request.results(), "session_handle", nullptr);
  std::string session = predicted;
  if (handle != nullptr) {
    if (g_variant_is_of_type(handle, G_VARIANT_TYPE_STRING) ||
        g_variant_is_of_type(handle, G_VARIANT_TYPE_OBJECT_PATH)) {
      session = g_variant_get_string(handle, nullptr);
    }
    g_variant_unref(handle);
  }
  return session;
}

Status PortalShortcuts::bind(const std::string& session, const std::vector<Hotkey>& hotkeys) {
  const gint64 deadline = g_get_monotonic_time() + gint64{timeouts_.bindMs} * 1000;
  PortalRequest request(bus_, context_, timeouts_.closeMs);
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  for (const auto& hotkey : hotkeys) {
    GVariantBuilder info;
    g_variant_builder_init(&info, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&info, "{sv}", "description",
                          g_variant_new_string(shortcutDescription(hotkey).c_str()));
    g_variant_builder_add(&info, "{sv}", "preferred_trigger",
                          g_variant_new_string(portalTrigger(hotkey).c_str()));
    g_variant_builder_add(&shortcuts, "(s@a{sv})", hotkey.id().c_str(),
                          g_variant_builder_end(&info));
  }
  const std::pair<const char*, std::string> options[] = {{"handle_token", request.token()}};
  // No parent window: a dialog of the desktop's shows on its own.
  if (auto called = request.call(
          "BindShortcuts",
          g_variant_new("(o@a(sa{sv})s@a{sv})", session.c_str(), g_variant_builder_end(&shortcuts),
                        "", tokenOptions(std::begin(options), std::end(options))),
          deadline);
      !called) {
    return Err("the desktop portal could not bind the global shortcuts: " + called.error());
  }
  if (!request.wait(deadline)) {
    return Err("the desktop did not answer the global shortcut request within " +
               seconds(timeouts_.bindMs));
  }
  if (request.code() != kResponseSuccess) {
    return Err("the desktop did not grant the global shortcuts (" + refusal(request.code()) + ")");
  }
  const std::set<std::string> bound = boundIds(request.results());
  std::string missing;
  for (const auto& hotkey : hotkeys) {
    if (bound.count(hotkey.id()) == 0) {
      missing += (missing.empty() ? "" : ", ") + hotkey.text;
    }
  }
  if (!missing.empty()) {
    return Err("the desktop did not grant the global shortcuts (not bound: " + missing + ")");
  }
  return Ok();
}

void PortalShortcuts::closeSession(const std::string& session) {
  GError* error = nullptr;
  GVariant* closed = g_dbus_connection_call_sync(
      bus_, kPortalName, session.c_str(), kSessionInterface, "Close", nullptr, nullptr,
      G_DBUS_CALL_FLAGS_NONE, timeouts_.closeMs, nullptr, &error);
  if (closed != nullptr) {
    g_variant_unref(closed);
  } else {
    g_clear_error(&error);  // a session the portal no longer has holds no shortcuts either
  }
}

Status PortalShortcuts::unregisterAll() {
  Held released;
  {
    std::lock_guard<std::mutex> hold(heldMutex_);
    released = std::exchange(held_, Held());
  }
  if (!released.session.empty()) {
    closeSession(released.session);
  }
  return Ok();
}

Status PortalShortcuts::registerAll(const std::vector<Hotkey>& hotkeys) {
  // Only the calling thread changes what is held, so this copy stays current until the swap.
  const Held current = held();
  std::vector<Hotkey> wanted = current.hotkeys;
  for (const auto& hotkey : hotkeys) {
    const bool held = std::any_of(wanted.begin(), wanted.end(),
                                  [&](const Hotkey& other) { return other.id() == hotkey.id(); });
    if (!held) {
      wanted.push_back(hotkey);
    }
  }
  if (wanted.size() == current.hotkeys.size()) {
    return Ok();  // nothing new to bind
  }
  if (bus_ == nullptr) {
    return Err("global shortcuts need the session bus, which this session does not offer");
  }

  ThreadDefault waiting(context_);
  auto session = createSession();
  if (!session) {
    return Err(session.error());
  }
  if (auto bound = bind(*session, wanted); !bound) {
    closeSession(*session);
    return bound;
  }
  {
    std::lock_guard<std::mutex> hold(heldMutex_);
    held_ = Held{*session, std::move(wanted)};
  }
  if (!current.session.empty()) {
    closeSession(current.session);
  }
  return Ok();
}

}  // namespace veltumo
