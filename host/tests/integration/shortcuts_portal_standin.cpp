// shortcuts-portal-standin: the desktop portal's GlobalShortcuts interface for tests. Owns
// org.freedesktop.portal.Desktop, answers the interface's version, opens sessions (answering
// CreateSession before its method reply, as an early portal answer would), and answers
// BindShortcuts shortly after its reply, the way MODE says:
//   grant    every shortcut is bound
//   refuse   the user cancelled (response 1)
//   drop:ID  every shortcut but ID is bound
//   silent   no answer at all (the request stays open)
//   hold     every shortcut is bound, answered only when the control method Answer is called
// Calls are logged to LOG, one line each:
//   "create SESSION", "bind SESSION ID TRIGGER|DESCRIPTION" (one per shortcut),
//   "close SESSION", "close-request REQUEST".
// The control method com.veltumo.test.PortalControl.Press(s id) on /org/freedesktop/portal/desktop
// emits Activated, then Deactivated, of that id for the session of the last BindShortcuts (in
// hold mode: the last one answered). com.veltumo.test.PortalControl.Answer() answers the
// BindShortcuts that hold mode keeps waiting (an error when none waits).
// Usage: shortcuts-portal-standin LOG MODE
#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>

namespace {

// Object of the portal itself, source of the Activated and Deactivated signals, and prefix of each
// request and session path.
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// GDBus checks incoming calls against this description before it hands them on, so the handlers
// can unpack arguments without testing their types. A method added here also needs a branch in
// onPortalCall.
constexpr const char* kPortalXml = R"xml(
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/>
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="com.veltumo.test.PortalControl">
    <method name="Press"><arg type="s" direction="in"/></method>
    <method name="Answer"/>
  </interface>
</node>)xml";

constexpr const char* kSessionXml = R"xml(
<node>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
    <signal name="Closed"><arg type="a{sv}"/></signal>
  </interface>
</node>)xml";

constexpr const char* kRequestXml = R"xml(
<node>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
    <signal name="Response"><arg type="u"/><arg type="a{sv}"/></signal>
  </interface>
</node>)xml";

std::string logPath;
std::string mode;
GDBusNodeInfo* sessionInfo = nullptr;
GDBusNodeInfo* requestInfo = nullptr;
// The registration is the id that GDBus returned for the object. It is needed to take the object
// off the bus again, so an entry is erased together with its unregistering.
std::map<std::string, guint> sessions;  // path -> registration
std::map<std::string, guint> requests;  // path -> registration
// Target of the next Press: the session path, and below it the bus name that made the bind. Empty
// until a bind has set it, which Press reports as an error.
std::string lastSession;
std::string lastSessionOwner;

// Opens, appends and flushes for each line, so a test can read the log while this process is still
// running.
void log(const std::string& line) {
  std::ofstream(logPath, std::ios::app) << line << std::endl;
}

// Sender ":1.42", kind "request" and token "t1" give
// "/org/freedesktop/portal/desktop/request/1_42/t1". A client that chose the token can work out
// the same path before it calls, and so listen for an answer that comes ahead of the reply.
std::string objectPath(const char* kind, const gchar* sender, const std::string& token) {
  std::string name = sender + 1;  // without the ':'
  for (char& c : name) {
    if (c == '.') {
      c = '_';
    }
  }
  return std::string(kPortalPath) + "/" + kind + "/" + name + "/" + token;
}

// Falls back to "standin1", "standin2" and so on when the key is missing or is not a string. The
// counter is shared by request and session tokens, so two fallbacks never collide.
std::string token(GVariant* options, const char* key) {
  const gchar* value = nullptr;
  if (g_variant_lookup(options, key, "&s", &value)) {
    // `value` points into `options`. Returning a std::string copies it, so the caller may release
    // the options straight afterwards.
    return value;
  }
  static int counter = 0;
  return "standin" + std::to_string(++counter);
}

// Close on a session or request object: it leaves the bus and the log says so with `logWord`.
void closeObject(GDBusConnection* bus,
                 std::map<std::string, guint>& objects,
                 const char* logWord,
                 const gchar* path,
                 GDBusMethodInvocation* invocation) {
  const auto object = objects.find(path);
  // A path that is no longer in the map is neither logged nor unregistered, but the call still
  // gets its empty reply, so the client does not wait for a timeout.
  if (object != objects.end()) {
    log(std::string(logWord) + " " + path);
    g_dbus_connection_unregister_object(bus, object->second);
    objects.erase(object);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void onSessionCall(GDBusConnection* bus,
                   const gchar*,
                   const gchar* path,
                   const gchar*,
                   const gchar*,
                   GVariant*,
                   GDBusMethodInvocation* invocation,
                   gpointer) {
  closeObject(bus, sessions, "close", path, invocation);
}

void onRequestCall(GDBusConnection* bus,
                   const gchar*,
                   const gchar* path,
                   const gchar*,
                   const gchar*,
                   GVariant*,
                   GDBusMethodInvocation* invocation,
                   gpointer) {
  closeObject(bus, requests, "close-request", path, invocation);
}

// Close is the one method in either description, so the two handlers need not look at the method
// name. What differs between them is the map and the log word.
const GDBusInterfaceVTable kSessionVtable = {onSessionCall, nullptr, nullptr, {}};
const GDBusInterfaceVTable kRequestVtable = {onRequestCall, nullptr, nullptr, {}};

// Puts the request on the bus so that the client can call Close on it. The entry stays until
// respond or that Close removes it; in silent mode only Close does.
void openRequest(GDBusConnection* bus, const std::string& path) {
  requests[path] = g_dbus_connection_register_object(bus, path.c_str(), requestInfo->interfaces[0],
                                                     &kRequestVtable, nullptr, nullptr, nullptr);
}

// Emits the request's Response to its caller and ends the request.
void respond(GDBusConnection* bus,
             const std::string& caller,
             const std::string& path,
             guint32 code,
             GVariant* results) {
  // The signal is addressed to the caller alone. g_variant_new takes over `results` if it is still
  // floating, as in createSession; answerBind passes a value it holds its own reference to and
  // releases that itself.
  g_dbus_connection_emit_signal(bus, caller.c_str(), path.c_str(), "org.freedesktop.portal.Request",
                                "Response", g_variant_new("(u@a{sv})", code, results), nullptr);
  const auto request = requests.find(path);
  // The client may have closed the request while its answer was pending, and then there is nothing
  // left to unregister.
  if (request != requests.end()) {
    g_dbus_connection_unregister_object(bus, request->second);
    requests.erase(request);
  }
}

// An answer that outlives the method call, hence strings of its own instead of pointers into the
// message. It owns one reference to `results`, which must be released before the struct is
// deleted; `bus` is borrowed from main, which keeps the connection for the life of the process.
struct PendingBind {
  GDBusConnection* bus;
  std::string caller;
  std::string request;
  guint32 code;
  GVariant* results;
  std::string session;
};

// Owns the waiting bind. At most one waits: a newer one replaces it, and Answer takes it out.
PendingBind* held = nullptr;  // the bind that hold mode keeps waiting

// Sends the answer and consumes `bind`, so the caller must not touch the pointer afterwards.
// Setting the last session here is what makes Press follow the last answered bind in hold mode,
// and not one that still waits.
void answerBind(PendingBind* bind) {
  respond(bind->bus, bind->caller, bind->request, bind->code, bind->results);
  lastSession = bind->session;
  lastSessionOwner = bind->caller;
  g_variant_unref(bind->results);
  delete bind;
}

void createSession(GDBusConnection* bus,
                   const gchar* caller,
                   GVariant* parameters,
                   GDBusMethodInvocation* invocation) {
  // The child is a new reference. It is released once both tokens have been copied into the paths.
  GVariant* options = g_variant_get_child_value(parameters, 0);
  const std::string request = objectPath("request", caller, token(options, "handle_token"));
  const std::string session = objectPath("session", caller, token(options, "session_handle_token"));
  g_variant_unref(options);
  // The session object is registered before the answer goes out, so a client that reacts to the
  // answer at once can already call Close on it.
  sessions[session] = g_dbus_connection_register_object(
      bus, session.c_str(), sessionInfo->interfaces[0], &kSessionVtable, nullptr, nullptr, nullptr);
  log("create " + session);
  openRequest(bus, request);
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_string(session.c_str()));
  // The answer comes before the method reply: a client must already listen.
  respond(bus, caller, request, 0, g_variant_builder_end(&results));
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
}

void bindShortcuts(GDBusConnection* bus,
                   const gchar* caller,
                   GVariant* parameters,
                   GDBusMethodInvocation* invocation) {
  const gchar* session = nullptr;
  GVariant* shortcuts = nullptr;
  const gchar* parent = nullptr;
  GVariant* options = nullptr;
  // The formats with "&" borrow strings from `parameters`, while those with "@" hand out new
  // references, so only `shortcuts` and `options` are released here. `parent` is fetched because
  // the format must cover the whole tuple.
  g_variant_get(parameters, "(&o@a(sa{sv})&s@a{sv})", &session, &shortcuts, &parent, &options);
  const std::string request = objectPath("request", caller, token(options, "handle_token"));
  g_variant_unref(options);

  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // "drop:paste" gives "paste". Other modes give an empty string.
  const std::string dropped = mode.rfind("drop:", 0) == 0 ? mode.substr(5) : "";
  GVariantBuilder bound;
  g_variant_builder_init(&bound, G_VARIANT_TYPE("a(sa{sv})"));
  GVariantIter iter;
  g_variant_iter_init(&iter, shortcuts);
  const gchar* id = nullptr;
  GVariant* info = nullptr;
  while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &info)) {
    // A failed lookup leaves these defaults in place, so a shortcut without a trigger is still
    // logged, with nothing before the "|".
    const gchar* trigger = "";
    const gchar* description = "";
    g_variant_lookup(info, "preferred_trigger", "&s", &trigger);
    g_variant_lookup(info, "description", "&s", &description);
    log(std::string("bind ") + session + " " + id + " " + trigger + "|" + description);
    // Compares the text, since `dropped` is a std::string. The dropped shortcut was logged above
    // all the same, so the log shows what was asked for and the answer what was granted.
    if (id != dropped) {
      GVariantBuilder given;
      g_variant_builder_init(&given, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&given, "{sv}", "description", g_variant_new_string(description));
      g_variant_builder_add(&given, "{sv}", "trigger_description", g_variant_new_string(trigger));
      g_variant_builder_add(&bound, "(s@a{sv})", id, g_variant_builder_end(&given));
    }
    // `trigger` and `description` may point into `info`, so it is released only after their last
    // use in this pass.
    g_variant_unref(info);
  }
  g_variant_unref(shortcuts);

  // The request exists before its path is sent in the reply, so the client can close it as soon as
  // it knows the path.
  openRequest(bus, request);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&results, "{sv}", "shortcuts", g_variant_builder_end(&bound));
  // Sinking the floating reference makes the value ours, so it survives being packed into the
  // signal. Each way out of here has to release it once: the silent branch, a replaced held bind,
  // or answerBind.
  GVariant* answer = g_variant_ref_sink(g_variant_builder_end(&results));
  if (mode == "silent") {
    // Press works in silent mode too: the session counts as the last one although its request is
    // never answered.
    lastSession = session;
    lastSessionOwner = caller;
    g_variant_unref(answer);
    return;
  }
  auto* pending =
      new PendingBind{bus, caller, request, mode == "refuse" ? 1u : 0u, answer, session};
  if (mode == "hold") {
    // The bind that waited until now is dropped without an answer, and its reference to the
    // results is released with it.
    if (held != nullptr) {
      g_variant_unref(held->results);
      delete held;
    }
    held = pending;
    return;
  }
  // Set at once and not only in answerBind, so a Press within the 50 ms before the answer already
  // reaches this session.
  lastSession = session;
  lastSessionOwner = caller;
  // Answered a moment later, as after a dialog.
  g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        // Runs on the main loop and takes over `pending`, which answerBind deletes.
        answerBind(static_cast<PendingBind*>(data));
        // The timer has to end after one run, because a second one would use the deleted bind.
        return G_SOURCE_REMOVE;
      },
      pending);
}

void press(GDBusConnection* bus, GVariant* parameters, GDBusMethodInvocation* invocation) {
  const gchar* id = nullptr;
  g_variant_get(parameters, "(&s)", &id);
  // One call stands for a full key press: both signals go to the last bind's owner, in this order,
  // before the method reply. The options are built anew in each pass because ending a builder uses
  // it up.
  for (const char* signal : {"Activated", "Deactivated"}) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_dbus_connection_emit_signal(bus, lastSessionOwner.c_str(), kPortalPath,
                                  "org.freedesktop.portal.GlobalShortcuts", signal,
                                  g_variant_new("(ost@a{sv})", lastSession.c_str(), id, guint64{0},
                                                g_variant_builder_end(&options)),
                                  nullptr);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void onPortalCall(GDBusConnection* bus,
                  const gchar* sender,
                  const gchar*,
                  const gchar*,
                  const gchar* method,
                  GVariant* parameters,
                  GDBusMethodInvocation* invocation,
                  gpointer) {
  // The control methods share this handler with the portal's own, since both interfaces are
  // registered with one vtable. The method name alone decides, so names must stay distinct across
  // the two interfaces.
  if (std::strcmp(method, "CreateSession") == 0) {
    createSession(bus, sender, parameters, invocation);
  } else if (std::strcmp(method, "BindShortcuts") == 0) {
    bindShortcuts(bus, sender, parameters, invocation);
  } else if (std::strcmp(method, "Press") == 0) {
    if (lastSession.empty()) {
      g_dbus_method_invocation_return_dbus_error(invocation, "com.veltumo.test.Error",
                                                 "nothing is bound");
      return;
    }
    press(bus, parameters, invocation);
  } else if (std::strcmp(method, "Answer") == 0) {
    if (held == nullptr) {
      g_dbus_method_invocation_return_dbus_error(invocation, "com.veltumo.test.Error",
                                                 "no bind is waiting");
      return;
    }
    // Clears `held` before answerBind deletes the bind, so a second Answer finds null and gets the
    // error above instead of a dangling pointer.
    answerBind(std::exchange(held, nullptr));
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

GVariant* onPortalProperty(GDBusConnection*,
                           const gchar*,
                           const gchar*,
                           const gchar*,
                           const gchar* property,
                           GError** error,
                           gpointer) {
  if (std::strcmp(property, "version") == 0) {
    return g_variant_new_uint32(1);
  }
  // GDBus requires the error to be set whenever a getter returns null.
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
  return nullptr;
}

const GDBusInterfaceVTable kPortalVtable = {onPortalCall, onPortalProperty, nullptr, {}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: shortcuts-portal-standin LOG MODE\n");
    return 2;
  }
  logPath = argv[1];
  mode = argv[2];
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    std::fprintf(stderr, "shortcuts-portal-standin: no session bus\n");
    return 1;
  }
  GDBusNodeInfo* portal = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
  // Both descriptions must be parsed before the main loop runs, because createSession and
  // openRequest use their first interface without a check.
  sessionInfo = g_dbus_node_info_new_for_xml(kSessionXml, nullptr);
  requestInfo = g_dbus_node_info_new_for_xml(kRequestXml, nullptr);
  // The array ends with a null pointer. Each interface is registered separately on the same path.
  for (GDBusInterfaceInfo** interface = portal->interfaces; *interface != nullptr; ++interface) {
    g_dbus_connection_register_object(bus, kPortalPath, *interface, &kPortalVtable, nullptr,
                                      nullptr, nullptr);
  }
  // The name is taken once the objects are there, so a client that sees the owner finds them.
  GVariant* owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  // Stays 0 if the call itself fails, so the one test below covers a bus error as well as a name
  // that is already owned.
  guint32 reply = 0;
  if (owned != nullptr) {
    g_variant_get(owned, "(u)", &reply);
    g_variant_unref(owned);
  }
  if (reply != 1) {  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
    std::fprintf(stderr, "shortcuts-portal-standin: the portal name is taken\n");
    return 1;
  }
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);  // until the bus goes away or a signal ends the process
  return 0;
}
