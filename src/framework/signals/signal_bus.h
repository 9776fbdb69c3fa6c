#pragma once
// The typed publish/subscribe channel of a scene. Delivery is synchronous, in
// subscription order, one fresh copy of the record per handler. Keyed by the
// exact record type; a handler's error is logged and delivery goes on.
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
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
    return {IdOf<T>(), &typeid(T)};
  }
  // The number alone: after the first call, one plain load (no guard of a
  // local static on the way).
  template <class T>
  static int IdOf() {
    const int id = slot<T>.load(std::memory_order_acquire);
    return id >= 0 ? id : Assign(slot<T>);
  }
  std::string name() const;

 private:
  template <class T>
  static inline std::atomic<int> slot{-1};  // constant-initialised: safe in any order of start-up
  static int Assign(std::atomic<int>& slot);
};

// A method that handles one signal type, called on a receiver. The call goes
// through a plain function pointer: for a method named at compile time
// (`OfMethod<&C::M>()`) the thunk calls it directly; for a run-time member
// pointer it is stored inline and called through. No allocation either way.
struct MethodInfo {
  using Thunk = void (*)(const MethodInfo& self, void* receiver, const void* data);

  SignalType signal;
  engine::MethodKey key;
  std::string receiverType;  // for error logs
  Thunk thunk = nullptr;
  alignas(void*) unsigned char member[2 * sizeof(void*)]{};
  std::function<void(const void* data)> callback;  // callback subscriptions only

  // A handler method declared in class C; `receiver` is then a C*.
  template <class C, class T>
  static std::shared_ptr<const MethodInfo> OfMethod(void (C::*method)(const T&)) {
    return Make<false, C, C, T>(method);
  }
  template <class C, class T>
  static std::shared_ptr<const MethodInfo> OfMethod(void (C::*method)(T)) {
    return Make<false, C, C, T>(method);
  }
  template <auto kMethod>
  static std::shared_ptr<const MethodInfo> OfMethod() {
    using Traits = MethodTraits<decltype(kMethod)>;
    return MakeFixed<false, typename Traits::Class, kMethod>();
  }
  // A handler of component class K (declared in K or a base C of it);
  // `receiver` is then the engine::Component* of a K or of a class derived
  // from K. The cast goes through K, which knows where C sits: with another
  // base listed first, the C part is not at the component's address.
  template <class K, class C, class T>
  static std::shared_ptr<const MethodInfo> OfComponentMethod(void (C::*method)(const T&)) {
    return Make<true, K, C, T>(method);
  }
  template <class K, class C, class T>
  static std::shared_ptr<const MethodInfo> OfComponentMethod(void (C::*method)(T)) {
    return Make<true, K, C, T>(method);
  }
  template <class K, auto kMethod>
  static std::shared_ptr<const MethodInfo> OfComponentMethod() {
    return MakeFixed<true, K, kMethod>();
  }

 private:
  template <class M>
  struct MethodTraits;
  template <class C, class A>
  struct MethodTraits<void (C::*)(A)> {
    using Class = C;
    using Signal = std::remove_cvref_t<A>;
  };

  template <bool kComponent, class K, class C>
  static C* ReceiverOf(void* r) {
    if constexpr (!kComponent) {
      return static_cast<C*>(r);
    } else {
      return static_cast<K*>(static_cast<engine::Component*>(r));
    }
  }

  template <class K, class C, class T, class M>
  static std::shared_ptr<MethodInfo> Describe(M method) {
    static_assert(sizeof(M) <= sizeof(member));
    static_assert(std::is_base_of_v<C, K>);
    auto m = std::make_shared<MethodInfo>();
    m->signal = SignalType::Of<T>();
    m->key = engine::MethodKey::Of(method);
    m->receiverType = engine::UnqualifiedTypeName(typeid(K));
    std::memcpy(m->member, &method, sizeof(M));  // names the handler in error logs
    return m;
  }

  template <bool kComponent, class K, class C, class T, class M>
  static std::shared_ptr<const MethodInfo> Make(M method) {
    auto m = Describe<K, C, T>(method);
    m->thunk = [](const MethodInfo& self, void* r, const void* d) {
      M mp;
      std::memcpy(&mp, self.member, sizeof(M));
      (ReceiverOf<kComponent, K, C>(r)->*mp)(*static_cast<const T*>(d));
    };
    return m;
  }

  template <bool kComponent, class K, auto kMethod>
  static std::shared_ptr<const MethodInfo> MakeFixed() {
    using Traits = MethodTraits<decltype(kMethod)>;
    using C = typename Traits::Class;
    using T = typename Traits::Signal;
    auto m = Describe<K, C, T>(kMethod);
    m->thunk = [](const MethodInfo&, void* r, const void* d) {
      (ReceiverOf<kComponent, K, C>(r)->*kMethod)(*static_cast<const T*>(d));
    };
    return m;
  }
};

namespace detail {
template <class M>
struct MethodClass;
template <class C, class A>
struct MethodClass<void (C::*)(A)> {
  using type = C;
};
}  // namespace detail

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

// One subscription. Entries are kept by value, so a delivery reads each from
// one contiguous list; nothing of an entry is touched once its handler runs,
// because the handler may change the list.
class ActualPointerToMethod {
 public:
  ActualPointerToMethod(Receiver obj, std::shared_ptr<const MethodInfo> info)
      :  // No receiving object or no method: never called.
        thunk_(info && obj.identity && info->thunk ? info->thunk : &Never),
        method_(info.get()),
        self_(obj.self),
        life_(obj.life.get()),
        _obj(std::move(obj)),
        _info(std::move(info)) {}

  bool IsSame(const void* obj, const MethodInfo& info) const {
    return _obj.identity == obj && _info && _info->key == info.key;
  }
  void CallAll(const void* data) const {
    // Destroyed receiver: skipped silently, its entry stays until it is
    // unsubscribed.
    if (life_ && !life_->alive) return;
    // The handler may remove this entry: its method stays alive (the bus
    // keeps removed ones until the delivery ends), the entry may not.
    const MethodInfo* method = method_;
    try {
      thunk_(*method, self_, data);
    } catch (...) {
      LogHandlerError(*method);
    }
  }
  const Receiver& receiver() const { return _obj; }
  const MethodInfo* method() const { return _info.get(); }
  const std::shared_ptr<const MethodInfo>& methodOwner() const { return _info; }

 private:
  static void LogHandlerError(const MethodInfo& info);
  static void Never(const MethodInfo&, void*, const void*) {}
  // What a call reads, first and together: the rest is for matching and
  // keeping the receiver's life and the method alive.
  MethodInfo::Thunk thunk_;
  const MethodInfo* method_;
  void* self_;
  const engine::Life* life_;  // null for a receiver that is no engine object
  Receiver _obj;
  std::shared_ptr<const MethodInfo> _info;
};

class SignalBus final : public IDisposable {
 public:
  using Entries = std::vector<ActualPointerToMethod>;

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
    Receiver r = Receiver::Of(obj);
    // The method is called on its own class's part of the object.
    r.self = static_cast<typename detail::MethodClass<M>::type*>(obj);
    return Sub(type, std::move(r), std::move(info));
  }
  template <class C, class M>
  SignalBus& UnSub(C* obj, M method) {
    auto info = MethodInfo::OfMethod(method);
    return UnSub(info->signal, engine::IdentityOf(obj), *info);
  }
  // The same with the method named at compile time: called directly. Such an
  // entry is the same subscription as one made with the member pointer.
  template <auto kMethod, class C>
  SignalBus& Sub(C* obj) {
    auto info = MethodInfo::OfMethod<kMethod>();
    const SignalType type = info->signal;
    Receiver r = Receiver::Of(obj);
    r.self = static_cast<typename detail::MethodClass<decltype(kMethod)>::type*>(obj);
    return Sub(type, std::move(r), std::move(info));
  }
  template <auto kMethod, class C>
  SignalBus& UnSub(C* obj) {
    return UnSub(obj, kMethod);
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
    const auto index = static_cast<std::size_t>(SignalType::IdOf<T>());
    if (index >= lists_.size()) return *this;  // nobody ever subscribed to it here
    const List& list = lists_[index];
    const ActualPointerToMethod* entry = list.entries.data();
    const ActualPointerToMethod* const end = entry + list.entries.size();
    if (entry == end) return *this;
    const unsigned version = list.version;
    Delivery delivery(*this);
    // The walk is over the live list: a change of it during the walk ends the
    // delivery with an error to the firer, checked before the next entry is
    // read, so its storage and length hold while it goes on. Another type's
    // new list may move the lists, never an entries' storage.
    for (; entry != end; ++entry) {
      T fresh = data;
      entry->CallAll(&fresh);
      if (lists_[index].version != version) [[unlikely]]
        Delivery::Throw(SignalType::Of<T>());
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
    m->callback = [cb](const void* d) { cb(*static_cast<const T*>(d)); };
    m->thunk = [](const MethodInfo& self, void*, const void* d) { self.callback(d); };
    return m;
  }
  List& ListOf(SignalType type) {
    const auto index = static_cast<std::size_t>(type.id);
    if (index < lists_.size()) [[likely]]
      return lists_[index];
    return NewList(type);
  }
  List& NewList(SignalType type);
  // Counts the deliveries under way: removed methods wait for the last.
  class Delivery {
   public:
    explicit Delivery(SignalBus& bus) : bus_(bus) { ++bus_.delivering_; }
    ~Delivery() {
      if (--bus_.delivering_ == 0 && bus_.buried_) bus_.EmptyGraveyard();
    }
    [[noreturn]] static void Throw(SignalType type);

   private:
    SignalBus& bus_;
  };
  void EmptyGraveyard();

  std::vector<List> lists_;  // by SignalType::id, every slot up to the highest used filled
  // Methods of entries removed while a delivery runs: a callback may be the
  // one running.
  std::vector<std::shared_ptr<const MethodInfo>> graveyard_;
  int delivering_ = 0;
  bool buried_ = false;  // graveyard_ holds something
};

}  // namespace Template::Scripts::Signal
