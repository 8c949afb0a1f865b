/*
 * Puts a tray icon on the session bus as a StatusNotifierItem, with its menu exported through
 * dbusmenu. The constructor exports the object, then asks for a bus name and watches for the
 * watcher; once both are there, the item registers itself. From then on the host reads state
 * through onGetProperty, and the setters store a new value first and signal the change after.
 * Clicks come back through onMethodCall or the menu items' signal and end in the handlers. The
 * GDBus callbacks get a raw `this` and run on the main context that was the thread default at
 * construction.
 */
#include "shell/gtk/status_notifier_item.h"

#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <utility>

#include "shell/gtk/app_icon_pixmaps.h"

namespace veltumo {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// Names the data slot in which setMenu leaves the tray's item id on each dbusmenu item, for the
// activation callback to read back.
constexpr const char* kItemIdKey = "veltumo-item-id";

// GDBus checks incoming calls against this description before any callback runs. A new property
// therefore needs an entry here and a branch in onGetProperty that returns exactly the declared
// type.
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// dbusmenu reads "_" as a mnemonic marker; the tray's texts are shown as they are.
std::string menuLabel(const std::string& text) {
  // A doubled underscore shows as a single one, so "a_b" is sent as "a__b".
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '_') {
      out += '_';
    }
  }
  return out;
}

// Stable dbusmenu ids for the tray's item ids; separators get their own by position.
gint dbusmenuIdOf(const std::string& id, std::size_t position) {
  static const char* const kIds[] = {"status",    "pause",     "resume", "skip",
                                     "show_mini", "hide_mini", "open",   "quit"};
  // The id is the table index plus one: "status" gives 1 and "quit" gives 8, which leaves 0 to the
  // root. Whatever is not in the table gets 100 plus its position, so a separator at index 3
  // becomes 103. Reordering the table changes the ids hosts see.
  for (gint i = 0; i < static_cast<gint>(std::size(kIds)); ++i) {
    if (id == kIds[i]) {
      return i + 1;
    }
  }
  return 100 + static_cast<gint>(position);
}

// The icon as SNI pixmaps: ARGB32 in network byte order, in a few sizes (drawn at build time).
GVariant* drawIcon() {
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  for (const AppIconPixmap& pixmap : kAppIconPixmaps) {
    // Four bytes for each pixel of a square image: a size of 16 means 16 * 16 * 4 = 1024 bytes.
    // The array behind `argb` must hold that many.
    const gsize bytes = static_cast<gsize>(pixmap.size) * static_cast<gsize>(pixmap.size) * 4;
    g_variant_builder_add(&pixmaps, "(ii@ay)", pixmap.size, pixmap.size,
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb, bytes, 1));
  }
  // The builder returns a floating variant; sinking it gives the caller a reference of its own,
  // which the destructor releases.
  return g_variant_ref_sink(g_variant_builder_end(&pixmaps));
}

GDBusInterfaceInfo* itemInterfaceInfo() {
  // Parsed on first use and kept for the life of the process, since the returned interface info
  // points into this node.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node != nullptr ? node->interfaces[0] : nullptr;
}

}  // namespace

// Each failed step logs and returns early, leaving the later handles unset. The other methods and
// the destructor test those handles, so a half-built item can still be used and destroyed.
StatusNotifierItem::StatusNotifierItem(std::string id, std::string title, Handlers handlers)
    : id_(std::move(id)), title_(std::move(title)), handlers_(std::move(handlers)) {
  pixmaps_ = drawIcon();
  GError* error = nullptr;
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus_ == nullptr) {
    std::fprintf(stderr, "veltumo: the tray icon is not shown (no session bus: %s)\n",
                 error != nullptr ? error->message : "unknown error");
    g_clear_error(&error);
    return;
  }
  // The null entry is the property setter, which is not needed because the interface declares
  // read-only properties.
  static const GDBusInterfaceVTable vtable = {onMethodCall, onGetProperty, nullptr, {}};
  // Exported before the name is requested and the watcher is told, so a host that hears of the
  // item can read it at once.
  objectId_ = g_dbus_connection_register_object(bus_, kItemPath, itemInterfaceInfo(), &vtable, this,
                                                nullptr, &error);
  if (objectId_ == 0) {
    std::fprintf(stderr, "veltumo: the tray icon is not shown (%s)\n",
                 error != nullptr ? error->message : "unknown error");
    g_clear_error(&error);
    return;
  }
  menuServer_ = dbusmenu_server_new(kMenuPath);
  cancellable_ = g_cancellable_new();

  static int instance = 0;
  // Process id plus a counter: the first item of process 4321 is
  // "org.kde.StatusNotifierItem-4321-1". The counter keeps several items of one process apart.
  serviceName_ =
      "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++instance);
  ownerId_ = g_bus_own_name_on_connection(bus_, serviceName_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                          onNameAcquired, nullptr, this, nullptr);
  watchId_ = g_bus_watch_name_on_connection(bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            onWatcherAppeared, onWatcherVanished, this, nullptr);
}

StatusNotifierItem::~StatusNotifierItem() {
  // A registration call still in flight then ends as cancelled, which its callback does not
  // report.
  if (cancellable_ != nullptr) {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
  }
  // The watch, the name and the object go first: their callbacks use `this`, and unregistering the
  // object still needs `bus_`.
  if (watchId_ != 0) {
    g_bus_unwatch_name(watchId_);
  }
  if (ownerId_ != 0) {
    g_bus_unown_name(ownerId_);
  }
  if (objectId_ != 0) {
    g_dbus_connection_unregister_object(bus_, objectId_);
  }
  if (menuServer_ != nullptr) {
    g_object_unref(menuServer_);
  }
  if (bus_ != nullptr) {
    g_object_unref(bus_);
  }
  if (pixmaps_ != nullptr) {
    g_variant_unref(pixmaps_);
  }
}

void StatusNotifierItem::setMenu(const std::vector<TrayMenuItem>& menu) {
  // An unchanged menu is not sent again: hosts then need not reread the layout.
  if (menuSet_ && menu == menu_) {
    return;
  }
  menu_ = menu;
  // Lets the first call through even when it brings an empty menu, which would compare equal to
  // the still empty `menu_`.
  menuSet_ = true;
  if (menuServer_ == nullptr) {
    return;
  }
  // Id 0 is the root in dbusmenu. The whole tree is built anew for each changed menu and replaces
  // the old one in a single step below.
  DbusmenuMenuitem* root = dbusmenu_menuitem_new_with_id(0);
  for (std::size_t i = 0; i < menu.size(); ++i) {
    const TrayMenuItem& entry = menu[i];
    DbusmenuMenuitem* item = dbusmenu_menuitem_new_with_id(dbusmenuIdOf(entry.id, i));
    if (entry.separator()) {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE,
                                     DBUSMENU_CLIENT_TYPES_SEPARATOR);
    } else {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL,
                                     menuLabel(entry.label).c_str());
      dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, entry.enabled);
      // The item owns this copy and frees it with itself, so the id stays valid after the caller's
      // vector is gone.
      g_object_set_data_full(G_OBJECT(item), kItemIdKey, g_strdup(entry.id.c_str()), g_free);
      g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                       G_CALLBACK(+[](DbusmenuMenuitem* chosen, guint, gpointer data) {
                         auto* self = static_cast<StatusNotifierItem*>(data);
                         const auto* itemId = static_cast<const char*>(
                             g_object_get_data(G_OBJECT(chosen), kItemIdKey));
                         if (itemId != nullptr && self->handlers_.menuItem) {
                           self->handlers_.menuItem(itemId);
                         }
                       }),
                       this);
    }
    dbusmenu_menuitem_child_append(root, item);
    // The parent took its own reference on append, so the one from creation is dropped here; the
    // root is handled the same way after the server has it.
    g_object_unref(item);
  }
  dbusmenu_server_set_root(menuServer_, root);
  g_object_unref(root);
}

void StatusNotifierItem::setTooltip(const std::string& tooltip) {
  if (tooltip == tooltip_) {
    return;
  }
  // Stored before the signal goes out, because NewToolTip carries no text and hosts answer it by
  // reading the ToolTip property.
  tooltip_ = tooltip;
  emitSignal("NewToolTip", nullptr);
}

// Hiding only changes the reported status to "Passive"; the item stays exported and registered,
// and it is up to the host to stop showing it.
void StatusNotifierItem::setVisible(bool visible) {
  if (visible == visible_) {
    return;
  }
  visible_ = visible;
  emitSignal("NewStatus", g_variant_new("(s)", visible ? "Active" : "Passive"));
}

void StatusNotifierItem::emitSignal(const char* name, GVariant* parameters) {
  if (bus_ == nullptr || objectId_ == 0) {
    if (parameters != nullptr) {
      // Emitting would consume a floating variant. With nothing to emit on, sinking and releasing
      // it frees it instead of leaking it.
      g_variant_unref(g_variant_ref_sink(parameters));
    }
    return;
  }
  g_dbus_connection_emit_signal(bus_, nullptr, kItemPath, kItemInterface, name, parameters,
                                nullptr);
}

// The name and the watcher may come in either order, so both callbacks call this and the later one
// gets past the check. A watcher that restarts appears again, and the item is then registered
// anew.
void StatusNotifierItem::registerWithWatcher() {
  if (!nameOwned_ || !watcherPresent_) {
    return;
  }
  // Asynchronous, so a slow watcher does not block the main loop. The completion callback is given
  // no pointer to the item, as it may run after the item is destroyed.
  g_dbus_connection_call(
      bus_, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
      g_variant_new("(s)", serviceName_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (answer != nullptr) {
          g_variant_unref(answer);
        } else if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
          std::fprintf(stderr, "veltumo: the tray icon was not registered (%s)\n", error->message);
        }
        g_clear_error(&error);
      },
      nullptr);
}

void StatusNotifierItem::onNameAcquired(GDBusConnection*, const gchar*, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  self->nameOwned_ = true;
  self->registerWithWatcher();
}

void StatusNotifierItem::onWatcherAppeared(GDBusConnection*,
                                           const gchar*,
                                           const gchar*,
                                           gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  self->watcherPresent_ = true;
  self->registerWithWatcher();
}

// GDBus also calls this when the name has no owner at the time the watch starts, so it runs early
// on a desktop without a watcher. The flag limits the message to one per item, however often the
// watcher goes away.
void StatusNotifierItem::onWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  self->watcherPresent_ = false;
  if (!self->loggedNoWatcher_) {
    self->loggedNoWatcher_ = true;
    std::fprintf(stderr,
                 "veltumo: no StatusNotifierWatcher on the session bus; the tray icon is shown "
                 "once the desktop offers one\n");
  }
}

void StatusNotifierItem::onMethodCall(GDBusConnection*,
                                      const gchar*,
                                      const gchar*,
                                      const gchar*,
                                      const gchar* method,
                                      GVariant*,
                                      GDBusMethodInvocation* invocation,
                                      gpointer data) {
  // None of the declared methods has output arguments, so the same empty reply fits every call.
  auto* self = static_cast<StatusNotifierItem*>(data);
  // Answer first: the handler may show a window, and the caller need not wait for it.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (g_strcmp0(method, "Activate") == 0 && self->handlers_.activated) {
    self->handlers_.activated();
  }
  // ContextMenu: the host shows the exported menu itself. SecondaryActivate, Scroll: nothing.
}

GVariant* StatusNotifierItem::onGetProperty(GDBusConnection*,
                                            const gchar*,
                                            const gchar*,
                                            const gchar*,
                                            const gchar* property,
                                            GError** error,
                                            gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  const std::string name = property;
  if (name == "Category") {
    return g_variant_new_string("ApplicationStatus");
  }
  if (name == "Id") {
    return g_variant_new_string(self->id_.c_str());
  }
  if (name == "Title") {
    return g_variant_new_string(self->title_.c_str());
  }
  if (name == "Status") {
    return g_variant_new_string(self->visible_ ? "Active" : "Passive");
  }
  if (name == "WindowId") {
    return g_variant_new_int32(0);
  }
  if (name == "IconName") {
    return g_variant_new_string("veltumo");
  }
  if (name == "IconPixmap") {
    // GDBus takes over the returned reference. The extra one keeps the cached icon alive for the
    // next read.
    return g_variant_ref(self->pixmaps_);
  }
  if (name == "OverlayIconName" || name == "AttentionIconName") {
    return g_variant_new_string("");
  }
  if (name == "ToolTip") {
    // The fields are icon name, icon pixmaps, title and body; the tooltip text goes in as the
    // title. The empty pixmap array needs its element type spelled out, as there is no child to
    // infer it from.
    return g_variant_new("(s@a(iiay)ss)", "veltumo",
                         g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                         self->tooltip_.c_str(), "");
  }
  if (name == "ItemIsMenu") {
    // False tells the host that the item has an action of its own, so a plain click should call
    // Activate instead of opening the menu.
    return g_variant_new_boolean(FALSE);
  }
  if (name == "Menu") {
    return g_variant_new_object_path(kMenuPath);
  }
  // A null result must come with an error set. GDBus turns away undeclared names itself, so this
  // catches a property that was added to the XML without a branch above.
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
  return nullptr;
}

}  // namespace veltumo
