/*
 * Turns accelerator texts into hotkeys and checks the three global shortcuts against each other. A
 * text is split at its plus signs, and each part is lower-cased and looked up first as a modifier,
 * then as a key; modifiers gather in a bit set and the single key is stored under its keysym name.
 * parseShortcutBindings puts a stricter check in front of that parse and then compares the ids of
 * the results, so two spellings of one combination count as the same. Failures come back as error
 * results whose texts name the problem.
 */
#include "core/accelerator.h"

#include <map>

namespace veltumo {

namespace {

// Changes only A to Z and leaves other bytes as they are, so the result does not depend on the
// locale and UTF-8 text stays intact.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

// Gives one part more than there are plus signs and keeps empty ones: "ctrl++" becomes "ctrl", ""
// and "", and an empty text becomes one empty part. parseAccelerator relies on this to refuse
// stray plus signs.
std::vector<std::string> splitAtPlus(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : text) {
    if (c == '+') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// The spellings that satisfy the modifier check of parseShortcutBindings. This list is shorter
// than the one in modifierOf: "control", "cmdorctrl" and "meta" do not count here.
bool isModifierWord(const std::string& lower) {
  return lower == "ctrl" || lower == "alt" || lower == "shift" || lower == "super" ||
         lower == "commandorcontrol";
}

// Returns 0 for a word that is no modifier. This works as an answer because each flag is a
// non-zero bit.
std::uint8_t modifierOf(const std::string& lower) {
  static const std::map<std::string, std::uint8_t> kModifiers = {
      {"ctrl", kModifierCtrl},      {"control", kModifierCtrl}, {"commandorcontrol", kModifierCtrl},
      {"cmdorctrl", kModifierCtrl}, {"alt", kModifierAlt},      {"shift", kModifierShift},
      {"super", kModifierSuper},    {"meta", kModifierSuper}};
  const auto found = kModifiers.find(lower);
  return found == kModifiers.end() ? 0 : found->second;
}

// Key names (lower case) to keysym names.
std::string keyOf(const std::string& lower) {
  // A lone "f" is caught here as a letter, so the function key branch below can count on at least
  // one character after it.
  if (lower.size() == 1 &&
      ((lower[0] >= 'a' && lower[0] <= 'z') || (lower[0] >= '0' && lower[0] <= '9'))) {
    return lower;
  }
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
    const std::string digits = lower.substr(1);
    // The digits are checked before std::stoi, which would throw on a text such as "fx". With at
    // most two digits the number cannot overflow. "f5" gives "F5", while "f05" and "f25" are
    // refused.
    if (digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0') {
      const int number = std::stoi(digits);
      if (number >= 1 && number <= 24) {
        return "F" + digits;
      }
    }
  }
  static const std::map<std::string, std::string> kNamed = {{"space", "space"},
                                                            {"arrowup", "Up"},
                                                            {"up", "Up"},
                                                            {"arrowdown", "Down"},
                                                            {"down", "Down"},
                                                            {"arrowleft", "Left"},
                                                            {"left", "Left"},
                                                            {"arrowright", "Right"},
                                                            {"right", "Right"},
                                                            {"enter", "Return"},
                                                            {"return", "Return"},
                                                            {"tab", "Tab"},
                                                            {"escape", "Escape"},
                                                            {"esc", "Escape"},
                                                            {"backspace", "BackSpace"},
                                                            {"delete", "Delete"},
                                                            {"insert", "Insert"},
                                                            {"home", "Home"},
                                                            {"end", "End"},
                                                            {"pageup", "Prior"},
                                                            {"pagedown", "Next"},
                                                            {"minus", "minus"},
                                                            {"-", "minus"},
                                                            {"equal", "equal"},
                                                            {"=", "equal"},
                                                            {"comma", "comma"},
                                                            {",", "comma"},
                                                            {"period", "period"},
                                                            {".", "period"},
                                                            {"slash", "slash"},
                                                            {"/", "slash"},
                                                            {"semicolon", "semicolon"},
                                                            {";", "semicolon"},
                                                            {"quote", "apostrophe"},
                                                            {"'", "apostrophe"},
                                                            {"bracketleft", "bracketleft"},
                                                            {"[", "bracketleft"},
                                                            {"bracketright", "bracketright"},
                                                            {"]", "bracketright"},
                                                            {"backslash", "backslash"},
                                                            {"\\", "backslash"},
                                                            {"backquote", "grave"},
                                                            {"`", "grave"}};
  const auto found = kNamed.find(lower);
  return found == kNamed.end() ? std::string() : found->second;
}

}  // namespace

// Adds the modifiers in a fixed order, so "Shift+Ctrl+A" and "ctrl+shift+a" both give
// "ctrl+shift+a". The key keeps its keysym spelling, as in "ctrl+F5". The user's text plays no
// part.
std::string Hotkey::id() const {
  std::string out;
  if (modifiers & kModifierCtrl) {
    out += "ctrl+";
  }
  if (modifiers & kModifierAlt) {
    out += "alt+";
  }
  if (modifiers & kModifierShift) {
    out += "shift+";
  }
  if (modifiers & kModifierSuper) {
    out += "super+";
  }
  return out + key;
}

// Accepts a key without modifiers, so "F5" gives modifiers 0 and key "F5"; only
// parseShortcutBindings demands a modifier.
Result<Hotkey> parseAccelerator(const std::string& text) {
  Hotkey hotkey;
  hotkey.text = text;
  for (const std::string& part : splitAtPlus(text)) {
    const std::string lower = lowerAscii(part);
    if (lower.empty()) {
      return Err("invalid accelerator \"" + text + "\": empty part");
    }
    if (const std::uint8_t modifier = modifierOf(lower)) {
      // Repeated modifiers merge in the bit set: "Ctrl+Control+A" is the same hotkey as "Ctrl+A".
      hotkey.modifiers |= modifier;
      continue;
    }
    const std::string key = keyOf(lower);
    if (key.empty()) {
      return Err("invalid accelerator \"" + text + "\": unknown key \"" + part + "\"");
    }
    // A non-empty key means an earlier part already supplied one, so "Ctrl+A+B" fails at "B".
    if (!hotkey.key.empty()) {
      return Err("invalid accelerator \"" + text + "\": more than one key");
    }
    hotkey.key = key;
  }
  if (hotkey.key.empty()) {
    return Err("invalid accelerator \"" + text + "\": no key");
  }
  return hotkey;
}

Result<std::vector<ShortcutBinding>> parseShortcutBindings(
    const DesktopShortcutBindings& bindings) {
  const std::pair<const std::string*, const char*> order[] = {
      {&bindings.toggleTimer, "toggle-timer"},
      {&bindings.openVeltumo, "open-veltumo"},
      {&bindings.toggleMiniTimer, "toggle-mini-timer"}};
  std::vector<ShortcutBinding> parsed;
  for (const auto& [accelerator, action] : order) {
    const std::string lower = lowerAscii(*accelerator);
    bool hasModifier = false;
    for (const std::string& part : splitAtPlus(lower)) {
      hasModifier = hasModifier || isModifierWord(part);
    }
    // Refuses "F5" and a lone "Ctrl", which have no plus sign, and "A+B", which has no modifier. A
    // text such as "Ctrl+" passes here and is refused by parseAccelerator for its empty part.
    if (lower.find('+') == std::string::npos || !hasModifier) {
      return Err(*accelerator + ": use at least one modifier and one key");
    }
    auto hotkey = parseAccelerator(*accelerator);
    if (!hotkey) {
      return Err(hotkey.error());
    }
    for (const auto& earlier : parsed) {
      // Comparing ids catches duplicates that differ in spelling: "Ctrl+Shift+T" and
      // "shift+commandorcontrol+t" both have the id "ctrl+shift+t".
      if (earlier.hotkey.id() == hotkey->id()) {
        return Err("Each Veltumo action must use a different global shortcut");
      }
    }
    parsed.push_back({*hotkey, action});
  }
  return parsed;
}

}  // namespace veltumo
