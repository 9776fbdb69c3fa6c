/*
 * Numbers signal types, edits the handler lists and reports handler errors. Each edit raises its
 * list's version, which a running Fire compares after every handler, throwing on a mismatch.
 * Methods removed meanwhile wait in the graveyard until the outermost delivery ends.
 */
#include "framework/signals/signal_bus.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/log.h"

namespace Template::Scripts::Signal {

// Ids follow the order of first use, so they index lists within one run and are not fit for
// saving.
int SignalType::Next() {
  static int next = 0;
  return next++;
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
  // Every slot up to the new type's gets its list, so a look-up is one bounds check.
  const auto index = static_cast<std::size_t>(type.id);
  while (_dictionary.size() <= index) _dictionary.push_back(std::make_unique<List>());
  return *_dictionary[index];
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
  // Must precede the erase, which drops the entries' own references to their methods.
  if (delivering_ > 0)
    for (const auto& p : e)
      if (p.IsSame(obj, info)) graveyard_.push_back(p.methodOwner());
  e.erase(std::remove_if(e.begin(), e.end(), [&](const auto& p) { return p.IsSame(obj, info); }), e.end());
  // Without a match the version stays, so a needless UnSub inside a handler does not end the
  // delivery.
  if (e.size() == before) return *this;
  ++list.version;
  if (delivering_ == 0) graveyard_.clear();
  return *this;
}

const SignalBus::Entries& SignalBus::GetList(SignalType type) { return ListOf(type).entries; }

void SignalBus::Clear() {
  for (auto& slot : _dictionary) {
    if (!slot) continue;
    if (delivering_ > 0)
      for (auto& p : slot->entries) graveyard_.push_back(p.methodOwner());
    slot->entries.clear();
    ++slot->version;
  }
  if (delivering_ == 0) graveyard_.clear();
}

// Reached even when the last handler made the change, as the check follows each call.
void SignalBus::Delivery::Throw(SignalType type) {
  throw InvalidOperationException("Collection was modified; enumeration operation may not execute. (the " +
                                  type.name() + " handlers changed during its delivery)");
}

}  // namespace Template::Scripts::Signal
