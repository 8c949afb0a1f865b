/*
 * Finds a command by name and runs its stored function, which reads the arguments and then calls
 * the handler. Unknown names and exceptions become error results, so nothing a handler throws
 * reaches the caller of dispatch.
 */
#include "core/command_table.h"

#include <exception>

namespace veltumo {

CommandResult CommandTable::dispatch(const std::string& name, const Json& args) const {
  const auto found = commands_.find(name);
  if (found == commands_.end()) {
    return Err("unknown command \"" + name + "\"");
  }
  try {
    return found->second(args);
  } catch (const std::exception& error) {
    return Err("command \"" + name + "\" failed: " + error.what());
  } catch (...) {
    return Err("command \"" + name + "\" failed");
  }
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  // The map is ordered by key, so the names come out sorted, not in order of registration.
  for (const auto& entry : commands_) {
    out.push_back(entry.first);
  }
  return out;
}

}  // namespace veltumo
