// A value behind its own lock. If code holding the lock throws, the lock is marked unusable:
// every later access reports "unavailable" (an empty optional, or false) instead of waiting on
// or touching a value that may be half changed.
#pragma once

#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace veltumo {

template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T initial) : value_(std::move(initial)) {}

  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Runs `f(value)` under the lock. Returns the result in an optional (or true for a function
  // that returns nothing); an empty optional (false) when the lock is unusable. An exception
  // thrown by `f` marks the lock unusable and is passed on.
  template <class F>
  auto with(F&& f) {
    using R = std::invoke_result_t<F, T&>;
    std::lock_guard<std::mutex> hold(mutex_);
    if constexpr (std::is_void_v<R>) {
      if (poisoned_) {
        return false;
      }
      run(std::forward<F>(f));
      return true;
    } else {
      if (poisoned_) {
        return std::optional<R>();
      }
      return std::optional<R>(run(std::forward<F>(f)));
    }
  }

  bool usable() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return !poisoned_;
  }

 private:
  template <class F>
  decltype(auto) run(F&& f) {
    try {
      return std::forward<F>(f)(value_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  mutable std::mutex mutex_;
  bool poisoned_ = false;
  T value_{};
};

}  // namespace veltumo
