#include "framework/signals/signal_bus.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/log.h"

namespace Template::Scripts::Signal {

int SignalType::Assign(std::atomic<int>& slot) {
  static std::atomic<int> next{0};
  // Two threads asking first: one number wins, the other is never used.
  int expected = -1;
  const int mine = next.fetch_add(1, std::memory_order_relaxed);
  if (slot.compare_exchange_strong(expected, mine, std::memory_order_acq_rel)) return mine;
  return expected;
}

std::string SignalType::name() const { return info ? engine::UnqualifiedTypeName(*info) : "?"; }

void ActualPointerToMethod::LogHandlerError(const MethodInfo& info) {
  // A member pointer to a non-virtual function holds its address (odd values
  // mark virtual ones): name the handler when the symbol table knows it.
  std::string method;
  if (!info.callback) {
    std::uintptr_t code = 0;
    std::memcpy(&code, info.member, sizeof(code));
    if (code != 0 && (code & 1u) == 0) method = engine::FunctionNameAt(reinterpret_cast<const void*>(code));
  }
  engine::Log::CaughtException(method.empty() ? info.receiverType + " handling " + info.signal.name()
                                              : info.receiverType + "." + method + " (" + info.signal.name() + ")");
}

SignalBus::~SignalBus() = default;

SignalBus::List& SignalBus::NewList(SignalType type) {
  // Every slot up to the new type's gets its list, so a look-up is one bounds
  // check. Growing moves the lists, never their entries' storage.
  const auto index = static_cast<std::size_t>(type.id);
  if (lists_.size() <= index) lists_.resize(index + 1);
  return lists_[index];
}

void SignalBus::EmptyGraveyard() {
  graveyard_.clear();
  buried_ = false;
}

SignalBus& SignalBus::Sub(SignalType type, Receiver obj, std::shared_ptr<const MethodInfo> info) {
  List& list = ListOf(type);
  list.entries.emplace_back(std::move(obj), std::move(info));
  ++list.version;
  return *this;
}

SignalBus& SignalBus::UnSub(SignalType type, const void* obj, const MethodInfo& info) {
  List& list = ListOf(type);
  auto& e = list.entries;
  const auto before = e.size();
  if (delivering_ > 0)
    for (const auto& p : e)
      if (p.IsSame(obj, info)) graveyard_.push_back(p.methodOwner()), buried_ = true;
  e.erase(std::remove_if(e.begin(), e.end(), [&](const auto& p) { return p.IsSame(obj, info); }), e.end());
  if (e.size() == before) return *this;
  ++list.version;
  if (delivering_ == 0) EmptyGraveyard();
  return *this;
}

const SignalBus::Entries& SignalBus::GetList(SignalType type) { return ListOf(type).entries; }

void SignalBus::Clear() {
  for (List& list : lists_) {
    if (delivering_ > 0)
      for (auto& p : list.entries) graveyard_.push_back(p.methodOwner()), buried_ = true;
    list.entries.clear();
    ++list.version;
  }
  if (delivering_ == 0) EmptyGraveyard();
}

// Reached even when the last handler made the change, as the check follows each call.
void SignalBus::Delivery::Throw(SignalType type) {
  throw InvalidOperationException("Collection was modified; enumeration operation may not execute. (the " +
                                  type.name() + " handlers changed during its delivery)");
}

}  // namespace Template::Scripts::Signal
