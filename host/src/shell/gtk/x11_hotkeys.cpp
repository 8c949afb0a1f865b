#include "shell/gtk/x11_hotkeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

// Xlib defines Status as a macro; from here on the name is the host's result type.
#undef Status

namespace veltumo {

namespace {

constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned kRelevantModifiers = ControlMask | Mod1Mask | ShiftMask | Mod4Mask;

// XGrabKey reports a combination held by another client asynchronously as BadAccess; the
// handler records it instead of letting Xlib end the process.
int lastXError = 0;
int recordXError(Display* /*display*/, XErrorEvent* event) {
  lastXError = event->error_code;
  return 0;
}

Display* x11Display() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    return nullptr;
  }
  return GDK_DISPLAY_XDISPLAY(display);
}

unsigned xModifiers(std::uint8_t modifiers) {
  unsigned mask = 0;
  if (modifiers & kModifierCtrl) {
    mask |= ControlMask;
  }
  if (modifiers & kModifierAlt) {
    mask |= Mod1Mask;
  }
  if (modifiers & kModifierShift) {
    mask |= ShiftMask;
  }
  if (modifiers & kModifierSuper) {
    mask |= Mod4Mask;
  }
  return mask;
}

}  // namespace

X11Hotkeys::X11Hotkeys(std::function<void(const std::string&, bool)> onHotkey)
    : onHotkey_(std::move(onHotkey)) {}

X11Hotkeys::~X11Hotkeys() {
  (void)unregisterAll();
  if (filterInstalled_) {
    gdk_window_remove_filter(nullptr, &X11Hotkeys::filter, this);
  }
}

GdkFilterReturn X11Hotkeys::filter(void* raw, GdkEvent* /*event*/, void* data) {
  auto* self = static_cast<X11Hotkeys*>(data);
  auto* event = static_cast<XEvent*>(raw);
  if (event->type != KeyPress && event->type != KeyRelease) {
    return GDK_FILTER_CONTINUE;
  }
  const bool press = event->type == KeyPress;
  const unsigned state = event->xkey.state & kRelevantModifiers;
  for (auto& grab : self->grabs_) {
    if (grab.keycode != event->xkey.keycode) {
      continue;
    }
    // A press must carry the grab's modifiers. A release ends whichever press of that key is
    // down, whatever modifiers are left: people often let go of Ctrl or Alt before the key.
    if (press ? grab.modifiers != state : !grab.down) {
      continue;
    }
    // GDK turns on detectable auto-repeat: a held key sends more presses and one release at
    // the end. Only the first press counts, or a held combination would act again and again.
    const bool repeat = press && grab.down;
    grab.down = press;
    if (!repeat) {
      const std::string id = grab.id;  // the callback may change the grabs
      self->onHotkey_(id, press);
    }
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

Status X11Hotkeys::available() const {
  if (x11Display() == nullptr) {
    return Err(
        "global shortcuts need an X11 display or the desktop's GlobalShortcuts portal; this "
        "session offers neither, so Veltumo's global shortcuts are off");
  }
  return Ok();
}

void X11Hotkeys::release(const Grab& grab) {
  Display* display = x11Display();
  const Window root = DefaultRootWindow(display);
  for (const unsigned variant : kLockVariants) {
    XUngrabKey(display, static_cast<int>(grab.keycode), grab.modifiers | variant, root);
  }
}

Status X11Hotkeys::unregisterAll() {
  if (grabs_.empty()) {
    return Ok();
  }
  if (auto ok = available(); !ok) {
    return ok;
  }
  for (const auto& grab : grabs_) {
    release(grab);
  }
  XSync(x11Display(), False);
  grabs_.clear();
  return Ok();
}

Status X11Hotkeys::registerAll(const std::vector<Hotkey>& hotkeys) {
  if (auto ok = available(); !ok) {
    return ok;
  }
  Display* display = x11Display();
  const Window root = DefaultRootWindow(display);
  if (!filterInstalled_) {
    // Key presses of grabbed keys reach the root window; GDK hands every X event to this filter.
    gdk_window_add_filter(nullptr, &X11Hotkeys::filter, this);
    filterInstalled_ = true;
  }

  std::vector<Grab> added;
  std::string failure;
  XErrorHandler previous = XSetErrorHandler(recordXError);
  for (const auto& hotkey : hotkeys) {
    const KeySym keysym = XStringToKeysym(hotkey.key.c_str());
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (keycode == 0) {
      failure = hotkey.text + ": this keyboard has no such key";
      break;
    }
    Grab grab{keycode, xModifiers(hotkey.modifiers), hotkey.id()};
    lastXError = 0;
    for (const unsigned variant : kLockVariants) {
      XGrabKey(display, keycode, grab.modifiers | variant, root, False, GrabModeAsync,
               GrabModeAsync);
    }
    XSync(display, False);
    if (lastXError != 0) {
      release(grab);
      XSync(display, False);
      failure = lastXError == BadAccess
                    ? hotkey.text + " is already used as a global shortcut by another program"
                    : hotkey.text + " could not be registered as a global shortcut";
      break;
    }
    added.push_back(grab);
  }
  if (!failure.empty()) {
    for (const auto& grab : added) {
      release(grab);
    }
    XSync(display, False);
  }
  XSetErrorHandler(previous);
  if (!failure.empty()) {
    return Err(failure);
  }
  grabs_.insert(grabs_.end(), added.begin(), added.end());
  return Ok();
}

}  // namespace veltumo
