// Named commands from the UI: each entry reads its argument record, then runs its handler.
//
// Bridge messages (the plain strings a refused call answers):
//   invalid args for command "NAME": field "PATH" is missing | must be a boolean | must be a
//       string | must be a number | must be an unsigned integer | must be a 32-bit signed integer
//       | must be an object
//   invalid args for command "NAME": arguments must be an object
//   unknown command "NAME"
//   command "NAME" is not available yet
//   command "NAME" failed: TEXT            (a handler raised an exception)
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/json_fields.h"
#include "core/result.h"

namespace veltumo {

using CommandResult = Result<Json>;

class CommandTable {
 public:
  template <Record Args, class Handler>
  void add(const std::string& name, Handler handler) {
    commands_[name] = [name, handler = std::move(handler)](const Json& raw) -> CommandResult {
      auto args = readArgs<Args>(name, raw);
      if (!args) {
        return Err(args.error());
      }
      return handler(*args);
    };
  }

  // A command that may take long (network, big files): shells run it off their UI thread.
  template <Record Args, class Handler>
  void addBlocking(const std::string& name, Handler handler) {
    add<Args>(name, std::move(handler));
    blocking_.insert(name);
  }
  bool blocks(const std::string& name) const { return blocking_.count(name) != 0; }

  // A command whose arguments are already checked, while its behaviour is still to come.
  template <Record Args>
  void addNotYetAvailable(const std::string& name) {
    add<Args>(name, [name](const Args&) -> CommandResult {
      return Err("command \"" + name + "\" is not available yet");
    });
  }

  // `args` is the JSON the page sent; null stands for "no arguments".
  CommandResult dispatch(const std::string& name, const Json& args) const;

  bool contains(const std::string& name) const { return commands_.count(name) != 0; }
  std::vector<std::string> names() const;

  template <Record Args>
  static Result<Args> readArgs(const std::string& name, const Json& raw) {
    static const Json kEmpty = Json::object();
    const Json& object = raw.is_null() ? kEmpty : raw;
    if (!object.is_object()) {
      return Err(invalidArgsPrefix(name) + "arguments must be an object");
    }
    auto args = readRecord<Args>(object);
    if (!args) {
      return Err(invalidArgsPrefix(name) + args.error());
    }
    return std::move(*args);
  }

 private:
  static std::string invalidArgsPrefix(const std::string& name) {
    return "invalid args for command \"" + name + "\": ";
  }

  std::map<std::string, std::function<CommandResult(const Json&)>> commands_;
  std::set<std::string> blocking_;
};

}  // namespace veltumo
