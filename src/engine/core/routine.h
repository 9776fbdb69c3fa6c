#pragma once
// Timed routines as C++20 coroutines. A routine is owned by a MonoBehaviour,
// runs at once up to its first wait and resumes in the frame's routine phase.
// A wait is never over in the frame it began, so a wait of 0 ends next frame.
#include <concepts>
#include <coroutine>
#include <functional>
#include <memory>
#include <source_location>
#include <type_traits>
#include <utility>

#include "engine/core/object.h"

namespace engine {

class MonoBehaviour;
struct RoutineState;

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, Until };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double due = 0;
  std::function<bool()> until;
};

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    // The default argument captures the coroutine's own name, for error logs.
#if __cpp_lib_source_location
    explicit promise_type(std::source_location where = std::source_location::current())
        : function(where.function_name()) {}
#else
    // clang 14 on libstdc++ has no std::source_location; the builtin gives the
    // bare function name.
    explicit promise_type(const char* where = __builtin_FUNCTION()) : function(where) {}
#endif
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception();

    const char* function;
    WaitState wait;
    RoutineState* state = nullptr;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Handle to a started routine; empty once it has ended or been stopped.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool running() const;
  explicit operator bool() const { return running(); }

 private:
  friend class MonoBehaviour;
  std::weak_ptr<RoutineState> state_;
};

// Seconds of scaled game time.
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Seconds of real time, unaffected by the time scale.
struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// One frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// g++ (12 at least) destroys twice a temporary that has a destructor and is
// made inside a co_await expression, such as a lambda capturing a Ref by copy.
// Such operands do not compile there; name them first, or hand the values to
// WaitUntil as arguments, which it copies outside the routine's frame.
template <class T>
concept SafeAwaitOperand =
#if defined(__GNUC__) && !defined(__clang__)
    std::is_lvalue_reference_v<T> || std::is_trivially_destructible_v<std::remove_cvref_t<T>>;
#else
    true;
#endif

// Until the condition holds; tested once per frame, from the next frame on.
// The condition is called with copies of `args`:
//   co_await WaitUntil([](const Ref<Drag>& d) { return !d; }, drag);
struct WaitUntil {
  std::function<bool()> condition;
  template <class F, class... A>
    requires SafeAwaitOperand<F> && (SafeAwaitOperand<A> && ...) && std::predicate<const std::decay_t<F>&, const std::decay_t<A>&...>
  explicit WaitUntil(F&& c, A&&... args) {
    if constexpr (sizeof...(A) == 0)
      condition = std::forward<F>(c);
    else
      condition = [f = std::forward<F>(c), ... a = std::forward<A>(args)] { return f(a...); };
  }
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

struct RoutineState {
  Routine::Handle handle;
  MonoBehaviour* owner = nullptr;
  std::shared_ptr<Life> ownerLife;
  long long suspendedFrame = 0;
  bool running = false;
  bool stopped = false;
  bool done = false;
  ~RoutineState();
};

}  // namespace engine
