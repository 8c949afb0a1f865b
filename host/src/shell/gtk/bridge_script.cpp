/*
 * Builds the text exchanged between the host and a page. The bridge script turns a page's invoke
 * call into a JSON message carrying the key, and settles its promise from the JSON that
 * bridgeAnswer writes. Events go the other way: eventDeliveryScript calls the deliver function
 * which that script installed, and it runs the page's listeners.
 */
#include "shell/gtk/bridge_script.h"

namespace veltumo {

namespace {

std::string jsonText(const Json& value) {
  // JSON is valid script; replacing bad UTF-8 keeps a stray byte from breaking the answer.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The key stays in the closure and is not put on the host object. Both window properties are
// defined without writable or configurable, so later page scripts cannot replace them. Each listen
// call wraps its handler, so one handler registered twice gets two entries and each unlisten
// removes its own. Delivery walks a copy of the set and rethrows errors from a timer, so a failing
// listener does not stop the rest.
constexpr const char* kBridgeSource = R"JS((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.@CHANNEL@;
  if (!channel || Object.prototype.hasOwnProperty.call(window, "__VELTUMO__")) return;
  var listeners = new Map();
  var label = @LABEL@;
  var config = Object.freeze(@CONFIG@);
  var key = @KEY@;

  function invoke(command, args) {
    var name = String(command);
    var message;
    try {
      message = JSON.stringify({ command: name, args: args === undefined ? null : args, key: key });
    } catch (error) {
      return Promise.reject("invalid args for command \"" + name + "\": arguments must be an object");
    }
    return channel.postMessage(message).then(function (reply) {
      var answer = JSON.parse(reply);
      if (Object.prototype.hasOwnProperty.call(answer, "error")) throw answer.error;
      return answer.value;
    }, function (error) {
      throw String(error && error.message ? error.message : error);
    });
  }

  function listen(event, handler) {
    if (typeof handler !== "function") return Promise.reject("listen needs a handler function");
    var name = String(event);
    var entries = listeners.get(name);
    if (!entries) {
      entries = new Set();
      listeners.set(name, entries);
    }
    var entry = function (payload) { handler(payload); };
    entries.add(entry);
    return Promise.resolve(function unlisten() { entries.delete(entry); });
  }

  function deliver(event, payload) {
    var entries = listeners.get(event);
    if (!entries) return;
    Array.from(entries).forEach(function (entry) {
      try {
        entry(payload);
      } catch (error) {
        setTimeout(function () { throw error; });
      }
    });
  }

  var host = Object.freeze({
    runtime: "desktop", window: label, config: config, invoke: invoke, listen: listen
  });
  Object.defineProperty(window, "__VELTUMO__", { value: host });
  Object.defineProperty(window, "__veltumoDeliver", { value: deliver });
})();
)JS";

void replaceAll(std::string& text, const std::string& marker, const std::string& value) {
  // The search resumes after the inserted value, so a value containing its own marker cannot loop
  // forever.
  for (auto at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
}

}  // namespace

std::string bridgeScript(const std::string& windowLabel,
                         const Json& config,
                         const std::string& key) {
  std::string source = kBridgeSource;
  replaceAll(source, "@CHANNEL@", kBridgeChannel);
  replaceAll(source, "@KEY@", jsonText(Json(key)));
  replaceAll(source, "@LABEL@", jsonText(Json(windowLabel)));
  // Filled in last, so marker text inside a configuration value stays as it is.
  replaceAll(source, "@CONFIG@", jsonText(config));
  return source;
}

std::string eventDeliveryScript(const std::string& event, const Json& payload) {
  // The guard makes this a no-op in a page where the bridge was not installed.
  return "window.__veltumoDeliver && window.__veltumoDeliver(" + jsonText(Json(event)) + ", " +
         jsonText(payload) + ");";
}

std::string bridgeAnswer(const Json* value, const std::string* error) {
  Json answer = Json::object();
  if (error != nullptr) {
    // The page rejects on the presence of this member, so even an empty error text counts as a
    // failure.
    answer["error"] = *error;
  } else {
    answer["value"] = value != nullptr ? *value : Json(nullptr);
  }
  return jsonText(answer);
}

}  // namespace veltumo
