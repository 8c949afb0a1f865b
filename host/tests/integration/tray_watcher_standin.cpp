// tray-probe: the desktop side of the tray for tests, over the real D-Bus interfaces.
//   tray-probe watch LOG          be the StatusNotifierWatcher; log "registered SERVICE" lines
//   tray-probe menu SERVICE       print the item's menu as read through dbusmenu, one entry a line:
//                                 "-" for a separator, "!" before a disabled item's label
//   tray-probe tooltip SERVICE    print the tooltip's title
//   tray-probe status SERVICE     print the item's status
//   tray-probe activate SERVICE   left click (Activate)
//   tray-probe click SERVICE TEXT choose the menu item labelled TEXT
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Only the calls and properties listed here reach the handlers in watch, so its property getter
// can treat the one it does not name as the item list.
constexpr const char* kWatcherXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>)xml";

// Ends the process with code 2 when there is no session bus, so callers need no null check.
GDBusConnection* sessionBus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "tray-probe: %s\n", error->message);
    std::exit(2);
  }
  return bus;
}

// Returns the reply tuple as a reference the caller must release. An error, or no reply within
// 5000 ms, prints the method's name and ends the process with code 1, so the result is never null.
// Floating `parameters` are taken over by the call.
GVariant* call(GDBusConnection* bus,
               const char* service,
               const char* path,
               const char* interface,
               const char* method,
               GVariant* parameters) {
  GError* error = nullptr;
  GVariant* answer =
      g_dbus_connection_call_sync(bus, service, path, interface, method, parameters, nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (answer == nullptr) {
    std::fprintf(stderr, "tray-probe: %s: %s\n", method, error->message);
    std::exit(1);
  }
  return answer;
}

GVariant* itemProperty(GDBusConnection* bus, const char* service, const char* name) {
  GVariant* answer = call(bus, service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                          "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
  GVariant* value = nullptr;
  // Get wraps its result in a variant. This unpacks it, and the caller owns the inner value, whose
  // type depends on the property.
  g_variant_get(answer, "(v)", &value);
  g_variant_unref(answer);
  return value;
}

std::string menuPath(GDBusConnection* bus, const char* service) {
  GVariant* path = itemProperty(bus, service, "Menu");
  // Copied into a std::string because the text belongs to `path`, which is released next.
  std::string out = g_variant_get_string(path, nullptr);
  g_variant_unref(path);
  return out;
}

// Calls `visit(id, line)` for each top-level entry of the menu.
template <class Visit>
void readMenu(GDBusConnection* bus, const char* service, Visit visit) {
  const std::string path = menuPath(bus, service);
  // Asks from the root item 0, with depth -1 for no limit and an empty name list for all
  // properties.
  GVariant* answer = call(bus, service, path.c_str(), "com.canonical.dbusmenu", "GetLayout",
                          g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  // The reply is a revision followed by the layout, and the layout is an id, its properties and
  // its children. Hence child 1 here and child 2 below.
  GVariant* layout = g_variant_get_child_value(answer, 1);
  GVariant* children = g_variant_get_child_value(layout, 2);
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    // Each child is itself wrapped in a variant, so it takes two steps and two references to reach
    // the entry. Entries of submenus come along in the reply but are not visited.
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    gint32 id = 0;
    GVariant* properties = nullptr;
    g_variant_get_child(child, 0, "i", &id);
    g_variant_get_child(child, 1, "@a{sv}", &properties);
    const gchar* type = nullptr;
    const gchar* label = nullptr;
    // A menu may leave out properties that have their default value, so a missing "enabled" counts
    // as enabled. A missing label gives an empty line.
    gboolean enabled = TRUE;
    g_variant_lookup(properties, "type", "&s", &type);
    g_variant_lookup(properties, "label", "&s", &label);
    g_variant_lookup(properties, "enabled", "b", &enabled);
    std::string line;
    if (type != nullptr && std::strcmp(type, "separator") == 0) {
      line = "-";
    } else {
      // A disabled "Quit" becomes "!Quit". The click mode relies on this mark to pass over
      // disabled items.
      line = std::string(enabled ? "" : "!") + (label != nullptr ? label : "");
    }
    visit(id, line);
    g_variant_unref(properties);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(layout);
  g_variant_unref(answer);
}

int watch(const char* logPath) {
  // Static because the handlers below are passed as plain C function pointers and so cannot
  // capture it.
  static std::string log = logPath;
  GDBusConnection* bus = sessionBus();
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
        if (std::strcmp(method, "RegisterStatusNotifierItem") == 0) {
          const gchar* service = nullptr;
          g_variant_get(parameters, "(&s)", &service);
          // Logs the name as the item gave it, followed by the caller's own bus name, which can
          // differ from it.
          std::ofstream(log, std::ios::app)
              << "registered " << service << " by " << sender << std::endl;
        }
        // RegisterStatusNotifierHost gets the same empty reply and has no other effect.
        g_dbus_method_invocation_return_value(invocation, nullptr);
      },
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
         GError**, gpointer) -> GVariant* {
        // Tells the items that a tray is there to show them.
        if (std::strcmp(property, "IsStatusNotifierHostRegistered") == 0) {
          return g_variant_new_boolean(TRUE);
        }
        if (std::strcmp(property, "ProtocolVersion") == 0) {
          return g_variant_new_int32(0);
        }
        // What remains is RegisteredStatusNotifierItems. It stays empty even after registrations,
        // which can be seen in the log only.
        return g_variant_new_strv(nullptr, 0);
      },
      nullptr,
      {}};
  // The object is registered before the name is requested, so a client that sees the name appear
  // can call it at once.
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable,
                                    nullptr, nullptr, nullptr);
  g_bus_own_name_on_connection(
      bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer) {
        // Written once the bus has granted the name, so a test can wait for this line before it
        // starts the program with the tray item.
        std::ofstream(log, std::ios::app) << "watching" << std::endl;
      },
      nullptr, nullptr, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Handled ahead of the other modes because its argument is a log file and not a service, and
  // because it does not return in normal use.
  if (argc == 3 && std::strcmp(argv[1], "watch") == 0) {
    return watch(argv[2]);
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: tray-probe watch LOG | menu|tooltip|status|activate SERVICE | "
                 "click SERVICE TEXT\n");
    return 2;
  }
  const std::string mode = argv[1];
  const char* service = argv[2];
  GDBusConnection* bus = sessionBus();
  if (mode == "menu") {
    readMenu(bus, service,
             [](gint32, const std::string& line) { std::printf("%s\n", line.c_str()); });
  } else if (mode == "tooltip") {
    GVariant* tooltip = itemProperty(bus, service, "ToolTip");
    const gchar* title = nullptr;
    // Child 2 of the tooltip structure is the title, after the icon name and the icon pixels. The
    // text is borrowed from `tooltip`, so it is printed before the release.
    g_variant_get_child(tooltip, 2, "&s", &title);
    std::printf("%s\n", title);
    g_variant_unref(tooltip);
  } else if (mode == "status") {
    GVariant* status = itemProperty(bus, service, "Status");
    std::printf("%s\n", g_variant_get_string(status, nullptr));
    g_variant_unref(status);
  } else if (mode == "activate") {
    // The two zeros are the screen position of the click. The reply carries nothing of use but
    // still has to be released.
    g_variant_unref(call(bus, service, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                         "Activate", g_variant_new("(ii)", 0, 0)));
  } else if (mode == "click" && argc == 4) {
    // Stays -1 when nothing matches. If several entries have the same label, the last one wins.
    gint32 found = -1;
    readMenu(bus, service, [&](gint32 id, const std::string& line) {
      // The whole line has to match, so "Quit" does not find a disabled "!Quit", and entries
      // inside submenus are not found.
      if (line == argv[3]) {
        found = id;
      }
    });
    if (found < 0) {
      std::fprintf(stderr, "tray-probe: no enabled item \"%s\"\n", argv[3]);
      return 1;
    }
    const std::string path = menuPath(bus, service);
    // The arguments are the item's id, the kind of event, a data value and a timestamp. The id
    // comes from the layout read just above.
    g_variant_unref(call(bus, service, path.c_str(), "com.canonical.dbusmenu", "Event",
                         g_variant_new("(isvu)", found, "clicked", g_variant_new_int32(0), 0u)));
  } else {
    // Reached by an unknown mode, and also by "click" without exactly one TEXT argument.
    return 2;
  }
  g_object_unref(bus);
  return 0;
}
