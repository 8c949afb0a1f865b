// The GlobalShortcuts portal client against shortcuts-portal-standin on a private D-Bus session
// (run under dbus-run-session, no display): what is bound and with which triggers, presses
// reaching the callback on the caller's thread and only for its own session, registration from
// a worker thread while presses keep arriving on the main context, every kind of refusal closing
// the session it opened, unregistering closing the session, and the choice of service without a
// portal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/accelerator.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/portal_shortcuts.h"

namespace veltumo {
namespace {

Hotkey hotkey(const char* text) {
  return *parseAccelerator(text);
}

GDBusConnection* sessionBus() {
  static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus;
}

bool portalNameOwned() {
  GVariant* reply = g_dbus_connection_call_sync(
      sessionBus(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", "org.freedesktop.portal.Desktop"), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  return owned;
}

// Serves the default main context until `done()` or 5 s.
template <class Done>
bool serveUntil(Done done) {
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) {
      return false;
    }
    if (!g_main_context_iteration(nullptr, FALSE)) {
      g_usleep(2000);
    }
  }
  return true;
}

class PortalShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(sessionBus(), nullptr) << "run under dbus-run-session";
    gchar* path = nullptr;
    const int fd = g_file_open_tmp("portal-standin-XXXXXX.log", &path, nullptr);
    ASSERT_GE(fd, 0);
    close(fd);
    log_ = path;
    g_free(path);
  }

  void TearDown() override {
    stopPortal();
    std::remove(log_.c_str());
  }

  void startPortal(const std::string& mode) {
    std::ofstream(log_, std::ios::trunc).flush();
    gchar* argv[] = {const_cast<gchar*>(VELTUMO_PORTAL_STANDIN), const_cast<gchar*>(log_.c_str()),
                     const_cast<gchar*>(mode.c_str()), nullptr};
    ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                              &portal_, nullptr));
    ASSERT_TRUE(serveUntil([] { return PortalShortcuts::offered(500); }));
  }

  void stopPortal() {
    if (portal_ == 0) {
      return;
    }
    kill(portal_, SIGTERM);
    waitpid(portal_, nullptr, 0);
    g_spawn_close_pid(portal_);
    portal_ = 0;
    ASSERT_TRUE(serveUntil([] { return !portalNameOwned(); }));
  }

  std::vector<std::string> logLines(const std::string& prefix) const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(prefix, 0) == 0) {
        lines.push_back(line);
      }
    }
    return lines;
  }

  // The session path of the n-th "create" line.
  std::string createdSession(std::size_t n = 0) const {
    const auto created = logLines("create ");
    return n < created.size() ? created[n].substr(7) : std::string();
  }

  // Asks the stand-in to press `id` of its last bound session, then serves what arrived: the
  // signals come before the method's reply, so they are queued by then.
  static void press(const std::string& id) {
    GVariant* reply = g_dbus_connection_call_sync(
        sessionBus(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "com.veltumo.test.PortalControl", "Press", g_variant_new("(s)", id.c_str()), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  // Asks the stand-in in hold mode to answer the bind it keeps waiting.
  static void answerHeldBind() {
    GVariant* reply = g_dbus_connection_call_sync(
        sessionBus(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "com.veltumo.test.PortalControl", "Answer", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000,
        nullptr, nullptr);
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
  }

  std::string log_;
  GPid portal_ = 0;
};

using Press = std::pair<std::string, bool>;

// The presses a PortalShortcuts reports, and whether any came on another thread than the one
// that made the recorder (the thread whose main context should deliver them).
struct PressRecorder {
  std::vector<Press> presses;
  std::thread::id thread = std::this_thread::get_id();
  bool otherThread = false;

  std::function<void(const std::string&, bool)> callback() {
    return [this](const std::string& id, bool pressed) {
      otherThread = otherThread || std::this_thread::get_id() != thread;
      presses.emplace_back(id, pressed);
    };
  }
};

TEST_F(PortalShortcutsTest, GrantedShortcutsAreBoundWithTheirTriggersAndPressesArrive) {
  startPortal("grant");
  PressRecorder recorder;
  auto& presses = recorder.presses;
  PortalShortcuts shortcuts(recorder.callback());

  const Hotkey space = hotkey("Ctrl+Alt+Space");
  const Hotkey f5 = hotkey("super+shift+ctrl+F5");
  const Hotkey up = hotkey("Alt+ArrowUp");
  ASSERT_TRUE(shortcuts.registerAll({space, f5}).ok());
  const std::string first = createdSession(0);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(logLines("bind "),
            (std::vector<std::string>{
                "bind " + first + " " + space.id() +
                    " CTRL+ALT+space|Veltumo global shortcut Ctrl+Alt+Space",
                "bind " + first + " " + f5.id() +
                    " CTRL+SHIFT+LOGO+F5|Veltumo global shortcut super+shift+ctrl+F5",
            }));

  press(space.id());
  EXPECT_EQ(presses, (std::vector<Press>{{space.id(), true}, {space.id(), false}}));
  EXPECT_FALSE(recorder.otherThread) << "presses must arrive on the thread that made the object";

  // One more hotkey: the held ones and the new one are bound together in a new session, then the
  // old session is closed.
  ASSERT_TRUE(shortcuts.registerAll({up}).ok());
  const std::string second = createdSession(1);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(logLines("bind " + second + " ").size(), 3u);
  EXPECT_EQ(logLines("bind " + second + " " + up.id() + " ").size(), 1u);
  EXPECT_EQ(logLines("close "), (std::vector<std::string>{"close " + first}));
  presses.clear();
  press(up.id());
  EXPECT_EQ(presses, (std::vector<Press>{{up.id(), true}, {up.id(), false}}));

  ASSERT_TRUE(shortcuts.unregisterAll().ok());
  EXPECT_EQ(logLines("close "), (std::vector<std::string>{"close " + first, "close " + second}));
  presses.clear();
  press(up.id());  // the portal's signal for a closed session is not ours any more
  EXPECT_TRUE(presses.empty());
  ASSERT_TRUE(shortcuts.unregisterAll().ok());
  EXPECT_EQ(logLines("close ").size(), 2u);
}

TEST_F(PortalShortcutsTest, AWorkerThreadRegistersWhilePressesArriveOnTheMainContext) {
  startPortal("hold");
  PressRecorder recorder;
  auto& presses = recorder.presses;
  // Made on this thread, whose default main context delivers the presses.
  PortalShortcuts shortcuts(recorder.callback());
  const Hotkey space = hotkey("Ctrl+Alt+Space");
  const Hotkey up = hotkey("Alt+ArrowUp");

  // Registers `wanted` on a worker; the desktop answers only once asked to. Meanwhile this
  // thread serves its main context and runs `whileWaiting`.
  const auto registerOnWorker = [&](const std::vector<Hotkey>& wanted, std::size_t binds,
                                    const std::function<void()>& whileWaiting) {
    std::atomic<bool> done = false;
    Status registered = Ok();
    std::thread worker([&] {
      registered = shortcuts.registerAll(wanted);
      done = true;
    });
    const bool asked = serveUntil([&] { return logLines("bind ").size() == binds; });
    if (asked) {
      whileWaiting();
      EXPECT_FALSE(done) << "the registration must wait for the desktop's answer";
      answerHeldBind();
    }
    EXPECT_TRUE(serveUntil([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(registered.ok()) << registered.error();
  };

  registerOnWorker({space}, 1, [] {});
  const std::string first = createdSession(0);
  ASSERT_FALSE(first.empty());

  // While the worker waits for the desktop to bind the held and the new hotkey in a new
  // session, a press of the held one is delivered here; the new one is not held yet.
  registerOnWorker({up}, 3, [&] {
    press(space.id());
    EXPECT_EQ(presses, (std::vector<Press>{{space.id(), true}, {space.id(), false}}));
    presses.clear();
    press(up.id());  // still the first session's signal, which does not hold this id
    EXPECT_TRUE(presses.empty());
  });
  const std::string second = createdSession(1);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(logLines("close "), (std::vector<std::string>{"close " + first}));

  press(up.id());
  EXPECT_EQ(presses, (std::vector<Press>{{up.id(), true}, {up.id(), false}}));
  EXPECT_FALSE(recorder.otherThread) << "presses must arrive on the thread that made the object";

  std::thread([&] { EXPECT_TRUE(shortcuts.unregisterAll().ok()); }).join();
  EXPECT_EQ(logLines("close "), (std::vector<std::string>{"close " + first, "close " + second}));
}

TEST_F(PortalShortcutsTest, PressesOfAnotherSessionAreNotDelivered) {
  startPortal("grant");
  const Hotkey space = hotkey("Ctrl+Alt+Space");
  std::vector<Press> mine;
  std::vector<Press> theirs;
  PortalShortcuts first(
      [&](const std::string& id, bool pressed) { mine.emplace_back(id, pressed); });
  PortalShortcuts second(
      [&](const std::string& id, bool pressed) { theirs.emplace_back(id, pressed); });
  ASSERT_TRUE(first.registerAll({space}).ok());
  ASSERT_TRUE(second.registerAll({space}).ok());

  press(space.id());  // in the session bound last: the second's
  EXPECT_TRUE(mine.empty());
  EXPECT_EQ(theirs, (std::vector<Press>{{space.id(), true}, {space.id(), false}}));
}

TEST_F(PortalShortcutsTest, ARefusalFailsTheWholeRequestAndClosesItsSession) {
  struct Case {
    const char* mode;
    const char* message;
    bool requestClosed;  // the unanswered request is withdrawn
  };
  const Case cases[] = {
      {"refuse", "the desktop did not grant the global shortcuts (cancelled)", false},
      {"drop:ctrl+alt+m", "the desktop did not grant the global shortcuts (not bound: Ctrl+Alt+M)",
       false},
      {"silent", "the desktop did not answer the global shortcut request within 1 s", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    startPortal(c.mode);
    std::vector<Press> presses;
    PortalShortcuts::Timeouts timeouts;
    timeouts.bindMs = 300;
    PortalShortcuts shortcuts(
        [&](const std::string& id, bool pressed) { presses.emplace_back(id, pressed); }, timeouts);

    const gint64 started = g_get_monotonic_time();
    const auto refused = shortcuts.registerAll({hotkey("Ctrl+Alt+Space"), hotkey("Ctrl+Alt+M")});
    EXPECT_LT(g_get_monotonic_time() - started, 3 * G_USEC_PER_SEC);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), c.message);

    const std::string session = createdSession();
    ASSERT_FALSE(session.empty());
    EXPECT_EQ(logLines("bind ").size(), 2u);
    EXPECT_EQ(logLines("close "), (std::vector<std::string>{"close " + session}));
    EXPECT_EQ(logLines("close-request ").size(), c.requestClosed ? 1u : 0u);

    press("ctrl+alt+space");  // nothing of the refused request is held
    EXPECT_TRUE(presses.empty());
    ASSERT_TRUE(shortcuts.unregisterAll().ok());
    EXPECT_EQ(logLines("close ").size(), 1u);
    stopPortal();
  }
}

TEST_F(PortalShortcutsTest, WithoutAPortalTheServiceIsNoneAndRegisteringFailsAtOnce) {
  const auto offered = [] { return PortalShortcuts::offered(); };
  EXPECT_FALSE(PortalShortcuts::offered());
  EXPECT_EQ(chooseHotkeyService(nullptr, offered), HotkeyService::kNone);

  PortalShortcuts shortcuts([](const std::string&, bool) {});
  const gint64 started = g_get_monotonic_time();
  const auto refused = shortcuts.registerAll({hotkey("Ctrl+Alt+Space")});
  EXPECT_LT(g_get_monotonic_time() - started, 3 * G_USEC_PER_SEC);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(
      refused.error().rfind("the desktop portal could not open a global shortcut session: ", 0), 0u)
      << refused.error();

  startPortal("grant");
  EXPECT_EQ(chooseHotkeyService(nullptr, offered), HotkeyService::kPortal);
}

}  // namespace
}  // namespace veltumo
