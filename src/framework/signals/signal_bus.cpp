#include "framework/signals/signal_bus.h"

#include <algorithm>

#include "engine/core/log.h"

namespace Template::Scripts::Signal {

int SignalType::Next() {
  static int next = 0;
  return next++;
}

std::string SignalType::name() const { return info ? engine::UnqualifiedTypeName(*info) : "?"; }

void ActualPointerToMethod::CallAll(const void* data) const {
  if (!_obj.identity || !_info || !_info->invoke) return;
  if (_obj.life && !_obj.life->alive) return;  // destroyed receiver: skipped silently
  try {
    _info->invoke(_obj.self, data);
  } catch (...) {
    engine::Log::CaughtException(_info->receiverType + " handling " + _info->signal.name());
  }
}

SignalBus::~SignalBus() = default;

SignalBus::List& SignalBus::ListOf(SignalType type) {
  const auto index = static_cast<std::size_t>(type.id);
  if (index >= _dictionary.size()) _dictionary.resize(index + 1);
  auto& slot = _dictionary[index];
  if (!slot) slot = std::make_unique<List>();
  return *slot;
}

SignalBus& SignalBus::Sub(SignalType type, Receiver obj, std::shared_ptr<const MethodInfo> info) {
  List& list = ListOf(type);
  list.entries.push_back(std::make_unique<ActualPointerToMethod>(std::move(obj), std::move(info)));
  ++list.version;
  return *this;
}

SignalBus& SignalBus::UnSub(SignalType type, const void* obj, const MethodInfo& info) {
  List& list = ListOf(type);
  auto& e = list.entries;
  auto keep = std::stable_partition(e.begin(), e.end(), [&](const auto& p) { return !p->IsSame(obj, info); });
  if (keep == e.end()) return *this;
  // An entry may be in the middle of its own call: keep it alive until the delivery ends.
  for (auto it = keep; it != e.end(); ++it) graveyard_.push_back(std::move(*it));
  e.erase(keep, e.end());
  ++list.version;
  if (delivering_ == 0) graveyard_.clear();
  return *this;
}

const SignalBus::Entries& SignalBus::GetList(SignalType type) { return ListOf(type).entries; }

void SignalBus::Clear() {
  for (auto& slot : _dictionary) {
    if (!slot) continue;
    for (auto& p : slot->entries) graveyard_.push_back(std::move(p));
    slot->entries.clear();
    ++slot->version;
  }
  if (delivering_ == 0) graveyard_.clear();
}

SignalBus::Delivery::~Delivery() {
  if (--bus_.delivering_ == 0) bus_.graveyard_.clear();
}

void SignalBus::Delivery::Throw(SignalType type) {
  throw InvalidOperationException("Collection was modified; enumeration operation may not execute. (the " +
                                  type.name() + " handlers changed during its delivery)");
}

}  // namespace Template::Scripts::Signal
