// notification-standin: the desktop's notification server for tests. Owns
// org.freedesktop.Notifications, offers the "actions" capability, logs each notification as
// "notify SUMMARY|BODY|ACTION-KEYS" and, like a user, clicks it at once: it emits ActionInvoked
// with "default" when the notification offers that action. With --never-answer it takes every
// call, logs it as "asked METHOD" and never answers, like a hung server.
// Usage: notification-standin LOG [--never-answer]
#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Runs a small D-Bus service on the session bus whose only output, besides its replies and
// signals, is a log file that a test can read. main sets the file-scope state, registers the
// object described by this XML, requests the bus name and enters the main loop; from then on
// onCall handles each method call. The "serving" line marks the moment the name is held, so a test
// can wait for it before sending anything. The loop is never told to quit, so the process runs
// until it is ended from outside.
constexpr const char* kXml = R"xml(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)xml";

std::string logPath;
bool neverAnswer = false;
// Incremented before use, so the first id is 1; the notification specification does not allow 0 as
// an id.
guint32 lastId = 0;

// Dispatches on the method name alone, which is enough because one interface is registered. GDBus
// checks the arguments against the XML before calling, so the child indexes read below exist with
// the expected types.
void onCall(GDBusConnection* bus,
            const gchar*,
            const gchar*,
            const gchar*,
            const gchar* method,
            GVariant* parameters,
            GDBusMethodInvocation* invocation,
            gpointer) {
  if (neverAnswer) {
    // The call stays open: the caller waits until its own time limit.
    std::ofstream(logPath, std::ios::app) << "asked " << method << std::endl;
    return;
  }
  if (std::strcmp(method, "GetCapabilities") == 0) {
    // The closing nullptr is required: a length of -1 makes GLib count up to it.
    const gchar* capabilities[] = {"actions", "body", nullptr};
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@as)", g_variant_new_strv(capabilities, -1)));
  } else if (std::strcmp(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "standin", "veltumo", "1", "1.2"));
  } else if (std::strcmp(method, "Notify") == 0) {
    const gchar* summary = nullptr;
    const gchar* body = nullptr;
    GVariant* actions = nullptr;
    // "&s" borrows the text from parameters, which the invocation owns. The log line must
    // therefore be written before the reply, which gives the invocation up.
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    // "@as" returns a new reference, unlike the borrowed strings, hence the unref after the loop.
    g_variant_get_child(parameters, 5, "@as", &actions);
    std::string keys;
    bool clickable = false;
    // Actions come as key, label pairs.
    for (gsize i = 0; i + 1 < g_variant_n_children(actions); i += 2) {
      const gchar* key = nullptr;
      g_variant_get_child(actions, i, "&s", &key);
      // Only keys are logged, joined by commas: default, Open, later, Later gives "default,later".
      keys += (keys.empty() ? "" : ",") + std::string(key);
      clickable = clickable || std::strcmp(key, "default") == 0;
    }
    g_variant_unref(actions);
    // The replaces_id argument is not read, so a replacing notification gets a new id too.
    const guint32 id = ++lastId;
    std::ofstream(logPath, std::ios::app)
        << "notify " << summary << "|" << body << "|" << keys << std::endl;
    // The reply goes out before the signals so that the caller knows the id by the time
    // ActionInvoked names it.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    if (clickable) {
      g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/Notifications",
                                    "org.freedesktop.Notifications", "ActionInvoked",
                                    g_variant_new("(us)", id, "default"), nullptr);
      // Reason 2 means dismissed by the user in the notification specification.
      g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/Notifications",
                                    "org.freedesktop.Notifications", "NotificationClosed",
                                    g_variant_new("(uu)", id, 2u), nullptr);
    }
  } else {
    // CloseNotification is the one declared method that gets here; it receives an empty reply and
    // no signal is emitted.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // argv[2] is read only when it exists. Any other second argument leaves the flag false, and the
  // count of 3 then leads to the usage message.
  neverAnswer = argc == 3 && std::strcmp(argv[2], "--never-answer") == 0;
  if (argc != 2 && !neverAnswer) {
    std::fprintf(stderr, "usage: notification-standin LOG [--never-answer]\n");
    return 2;
  }
  logPath = argv[1];
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
  static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {}};
  // Registered before the name is requested, so a caller that finds the name also finds the
  // object.
  g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0],
                                    &vtable, nullptr, nullptr, nullptr);
  // The callback runs from the main loop once the name is gained; if another process keeps the
  // name, "serving" is not logged.
  g_bus_own_name_on_connection(
      bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer) {
        std::ofstream(logPath, std::ios::app) << "serving" << std::endl;
      },
      nullptr, nullptr, nullptr);
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
  return 0;
}
