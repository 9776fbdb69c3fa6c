#pragma once
// The typed publish/subscribe channel of a scene. Delivery is synchronous, in
// subscription order, one fresh copy of the record per handler. Keyed by the
// exact record type; a handler's error is logged and delivery goes on.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/component_type.h"

namespace Template::Scripts::Signal {

// Empty marker of every signal record.
struct ISignal {};

class IDisposable {
 public:
  virtual ~IDisposable() = default;
  virtual void Dispose() = 0;
};

// The list of a signal type changed while it was being delivered.
class InvalidOperationException : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A signal record type as a dense number: one vector access per Fire.
struct SignalType {
  int id = -1;
  const std::type_info* info = nullptr;

  template <class T>
  static SignalType Of() {
    static const SignalType type{Next(), &typeid(T)};
    return type;
  }
  std::string name() const;

 private:
  static int Next();
};

// A method that handles one signal type, called on a receiver.
struct MethodInfo {
  SignalType signal;
  engine::MethodKey key;
  std::string receiverType;  // for error logs
  std::function<void(void* receiver, const void* data)> invoke;

  // A handler method declared in class C; `receiver` is then a C*.
  template <class C, class T>
  static std::shared_ptr<const MethodInfo> OfMethod(void (C::*method)(const T&)) {
    auto m = std::make_shared<MethodInfo>();
    m->signal = SignalType::Of<T>();
    m->key = engine::MethodKey::Of(method);
    m->receiverType = engine::UnqualifiedTypeName(typeid(C));
    m->invoke = [method](void* r, const void* d) { (static_cast<C*>(r)->*method)(*static_cast<const T*>(d)); };
    return m;
  }
  template <class C, class T>
  static std::shared_ptr<const MethodInfo> OfMethod(void (C::*method)(T)) {
    auto m = std::make_shared<MethodInfo>();
    m->signal = SignalType::Of<T>();
    m->key = engine::MethodKey::Of(method);
    m->receiverType = engine::UnqualifiedTypeName(typeid(C));
    m->invoke = [method](void* r, const void* d) { (static_cast<C*>(r)->*method)(*static_cast<const T*>(d)); };
    return m;
  }
};

// The receiving object of a subscription: its identity, the pointer the
// method is called on, and its life when it is an engine object.
struct Receiver {
  const void* identity = nullptr;
  void* self = nullptr;
  std::shared_ptr<engine::Life> life;

  template <class C>
  static Receiver Of(C* obj) {
    Receiver r;
    r.identity = engine::IdentityOf(obj);
    r.self = obj;
    if constexpr (std::is_base_of_v<engine::Object, C>) {
      if (obj) r.life = obj->life();
    }
    return r;
  }
};

// One subscription.
class ActualPointerToMethod {
 public:
  ActualPointerToMethod(Receiver obj, std::shared_ptr<const MethodInfo> info)
      : _obj(std::move(obj)), _info(std::move(info)) {}

  bool IsSame(const void* obj, const MethodInfo& info) const {
    return _obj.identity == obj && _info && _info->key == info.key;
  }
  void CallAll(const void* data) const;
  const Receiver& receiver() const { return _obj; }
  const MethodInfo* method() const { return _info.get(); }

 private:
  const Receiver _obj;
  const std::shared_ptr<const MethodInfo> _info;
};

class SignalBus final : public IDisposable {
 public:
  using Entries = std::vector<std::unique_ptr<ActualPointerToMethod>>;

  SignalBus() = default;
  ~SignalBus() override;
  SignalBus(const SignalBus&) = delete;
  SignalBus& operator=(const SignalBus&) = delete;

  SignalBus& Sub(SignalType type, Receiver obj, std::shared_ptr<const MethodInfo> info);
  SignalBus& UnSub(SignalType type, const void* obj, const MethodInfo& info);

  // A method of a receiver.
  template <class C, class M>
  SignalBus& Sub(C* obj, M method) {
    auto info = MethodInfo::OfMethod(method);
    const SignalType type = info->signal;
    return Sub(type, Receiver::Of(obj), std::move(info));
  }
  template <class C, class M>
  SignalBus& UnSub(C* obj, M method) {
    auto info = MethodInfo::OfMethod(method);
    return UnSub(info->signal, engine::IdentityOf(obj), *info);
  }

  // A callback: its target object is the receiver.
  template <class T>
  SignalBus& Sub(engine::Action<const T&> callBack) {
    auto info = CallbackInfo<T>(callBack);
    Receiver r;
    r.identity = callBack.target();
    r.self = const_cast<void*>(callBack.target());
    r.life = callBack.targetLife();
    return Sub(SignalType::Of<T>(), std::move(r), std::move(info));
  }
  template <class T>
  SignalBus& UnSub(const engine::Action<const T&>& callBack) {
    MethodInfo key;
    key.key = callBack.method();
    return UnSub(SignalType::Of<T>(), callBack.target(), key);
  }

  template <class T>
  SignalBus& Fire(const T& data) {
    const SignalType type = SignalType::Of<T>();
    List& list = ListOf(type);
    Delivery delivery(*this, list);
    // The walk is over the live list: a change of it during the walk ends the
    // delivery with an error to the firer, checked as the walk moves on.
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
      T fresh = data;
      list.entries[i]->CallAll(&fresh);
      delivery.CheckUnchanged(type);
    }
    return *this;
  }

  const Entries& GetList(SignalType type);
  template <class T>
  const Entries& GetList() {
    return GetList(SignalType::Of<T>());
  }
  void Clear();
  void Dispose() override { Clear(); }

 private:
  struct List {
    Entries entries;
    unsigned version = 0;
  };
  template <class T>
  static std::shared_ptr<const MethodInfo> CallbackInfo(const engine::Action<const T&>& cb) {
    auto m = std::make_shared<MethodInfo>();
    m->signal = SignalType::Of<T>();
    m->key = cb.method();
    m->receiverType = "callback";
    m->invoke = [cb](void*, const void* d) { cb(*static_cast<const T*>(d)); };
    return m;
  }
  List& ListOf(SignalType type);
  class Delivery {
   public:
    Delivery(SignalBus& bus, const List& list) : bus_(bus), list_(list), version_(list.version) { ++bus_.delivering_; }
    ~Delivery();
    void CheckUnchanged(SignalType type) const {
      if (list_.version != version_) Throw(type);
    }

   private:
    [[noreturn]] static void Throw(SignalType type);
    SignalBus& bus_;
    const List& list_;
    unsigned version_;
  };

  std::vector<std::unique_ptr<List>> _dictionary;  // by SignalType::id; empty slot = no list yet
  Entries graveyard_;                              // entries removed while a delivery runs
  int delivering_ = 0;
};

}  // namespace Template::Scripts::Signal
