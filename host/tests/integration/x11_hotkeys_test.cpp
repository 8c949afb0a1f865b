// The X11 hotkeys against a real X server (run under xvfb-run): a combination another client
// holds is refused with its own message and nothing of the request stays grabbed; a free one is
// grabbed with every lock variant and a real key press reaches the callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/accelerator.h"
#include "shell/gtk/x11_hotkeys.h"

#include <X11/Xlib.h>
#include <gtk/gtk.h>
#ifdef VELTUMO_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif
#undef Status

namespace veltumo {
namespace {

Hotkey hotkey(const char* text) {
  return *parseAccelerator(text);
}

// Another X client, as another program would be.
class OtherClient {
 public:
  OtherClient() : display_(XOpenDisplay(nullptr)) {}
  ~OtherClient() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }
  Display* display() const { return display_; }
  void grab(const char* keysym, unsigned modifiers) {
    XGrabKey(display_, XKeysymToKeycode(display_, XStringToKeysym(keysym)), modifiers,
             DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync);
    XSync(display_, False);
  }
  void ungrabAll() {
    XUngrabKey(display_, AnyKey, AnyModifier, DefaultRootWindow(display_));
    XSync(display_, False);
  }

 private:
  Display* display_;
};

class X11HotkeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) {
      GTEST_SKIP() << "no X display";
    }
  }
};

TEST_F(X11HotkeysTest, HeldCombinationIsRefusedAndTheRequestLeavesNothingGrabbed) {
  std::vector<std::string> pressed;
  X11Hotkeys hotkeys([&](const std::string& id, bool down) {
    if (down) {
      pressed.push_back(id);
    }
  });
  OtherClient other;
  ASSERT_NE(other.display(), nullptr);
  other.grab("s", ControlMask | Mod1Mask);

  const auto refused = hotkeys.registerAll({hotkey("Ctrl+Alt+Space"), hotkey("Ctrl+Alt+S")});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Ctrl+Alt+S is already used as a global shortcut by another program");
  other.ungrabAll();

  // Ctrl+Alt+Space from the refused request was released: another client can take it now.
  static int thirdClientError = 0;
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent* event) {
    thirdClientError = event->error_code;
    return 0;
  });
  OtherClient third;
  third.grab("space", ControlMask | Mod1Mask);
  XSetErrorHandler(previous);
  EXPECT_EQ(thirdClientError, 0);
  third.ungrabAll();

  ASSERT_TRUE(hotkeys.registerAll({hotkey("Ctrl+Alt+Space"), hotkey("Ctrl+Alt+S")}).ok());
  ASSERT_TRUE(hotkeys.unregisterAll().ok());
  ASSERT_TRUE(hotkeys.registerAll({hotkey("Ctrl+Alt+S")}).ok());

#ifdef VELTUMO_HAVE_XTEST
  // A real press of Ctrl+Alt+S with NumLock on still counts.
  Display* display = other.display();
  auto key = [&](const char* name, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(name)), down, 0);
  };
  key("Num_Lock", true);
  key("Num_Lock", false);
  key("Control_L", true);
  key("Alt_L", true);
  key("s", true);
  key("s", false);
  key("Alt_L", false);
  key("Control_L", false);
  key("Num_Lock", true);
  key("Num_Lock", false);
  XSync(display, False);
  for (int i = 0; i < 200 && pressed.empty(); ++i) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(5000);
  }
  EXPECT_EQ(pressed, (std::vector<std::string>{"ctrl+alt+s"}));
#endif
}

#ifdef VELTUMO_HAVE_XTEST
// Ctrl+Alt+Space grabbed with its presses and releases recorded, and a second X connection that
// types as a user would.
class TypedHotkey {
 public:
  TypedHotkey()
      : hotkeys_([this](const std::string& id, bool down) {
          events_.push_back(id + (down ? " down" : " up"));
        }),
        display_(XOpenDisplay(nullptr)) {
    registered_ = display_ != nullptr && hotkeys_.registerAll({hotkey("Ctrl+Alt+Space")}).ok();
  }
  ~TypedHotkey() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }
  bool ready() const { return registered_; }

  void key(const char* name, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XStringToKeysym(name)), down, 0);
    XSync(display_, False);
  }
  // Serves the GTK thread for about `iterations` × 5 ms.
  void serve(int iterations) {
    for (int i = 0; i < iterations; ++i) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(5000);
    }
  }
  // The events once `count` have arrived, with a moment more for any further one.
  const std::vector<std::string>& eventsAfter(std::size_t count) {
    for (int i = 0; i < 200 && events_.size() < count; ++i) {
      serve(1);
    }
    serve(20);
    return events_;
  }

 private:
  std::vector<std::string> events_;
  X11Hotkeys hotkeys_;
  Display* display_;
  bool registered_ = false;
};

TEST_F(X11HotkeysTest, AHeldCombinationCountsAsOnePress) {
  TypedHotkey typed;
  ASSERT_TRUE(typed.ready());
  typed.key("Control_L", true);
  typed.key("Alt_L", true);
  // Held past the repeat delay: the server repeats the key with presses only, then the key is
  // let go once.
  typed.key("space", true);
  typed.serve(300);
  typed.key("space", false);
  typed.key("Alt_L", false);
  typed.key("Control_L", false);
  EXPECT_EQ(typed.eventsAfter(2),
            (std::vector<std::string>{"ctrl+alt+space down", "ctrl+alt+space up"}));
}

// People often let go of the modifiers before the key: the key's release then carries no
// modifiers, yet it ends the press, so the next press counts again.
TEST_F(X11HotkeysTest, ModifiersLetGoBeforeTheKeyStillEndThePress) {
  TypedHotkey typed;
  ASSERT_TRUE(typed.ready());
  for (int press = 0; press < 2; ++press) {
    typed.key("Control_L", true);
    typed.key("Alt_L", true);
    typed.key("space", true);
    typed.key("Control_L", false);
    typed.key("Alt_L", false);
    typed.key("space", false);
  }
  EXPECT_EQ(typed.eventsAfter(4),
            (std::vector<std::string>{"ctrl+alt+space down", "ctrl+alt+space up",
                                      "ctrl+alt+space down", "ctrl+alt+space up"}));
}
#endif

TEST_F(X11HotkeysTest, KeysTheKeyboardLacksAreRefused) {
  X11Hotkeys hotkeys([](const std::string&, bool) {});
  Hotkey missing = hotkey("Ctrl+F24");
  missing.key = "NoSuchKeysym";
  const auto refused = hotkeys.registerAll({missing});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Ctrl+F24: this keyboard has no such key");
}

}  // namespace
}  // namespace veltumo
