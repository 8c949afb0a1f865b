// System-wide hotkeys on X11: key grabs on the root window (with the NumLock and CapsLock
// variants, so the keys work whatever the lock state), reported through a callback.
#pragma once

#include <gdk/gdk.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/accelerator.h"
#include "core/result.h"

namespace veltumo {

class X11Hotkeys {
 public:
  // `onHotkey(id, pressed)` runs on the GTK thread.
  explicit X11Hotkeys(std::function<void(const std::string&, bool)> onHotkey);
  ~X11Hotkeys();

  X11Hotkeys(const X11Hotkeys&) = delete;
  X11Hotkeys& operator=(const X11Hotkeys&) = delete;

  Status unregisterAll();
  // All or nothing: when one grab is refused, the grabs of this request are released again.
  Status registerAll(const std::vector<Hotkey>& hotkeys);

  struct Grab {
    unsigned keycode = 0;
    unsigned modifiers = 0;  // X modifier mask
    std::string id;
    bool down = false;  // pressed and not yet released
  };

 private:
  static GdkFilterReturn filter(void* raw, GdkEvent* event, void* data);
  Status available() const;
  void release(const Grab& grab);

  std::function<void(const std::string&, bool)> onHotkey_;
  std::vector<Grab> grabs_;
  bool filterInstalled_ = false;
};

}  // namespace veltumo
