#pragma once
// Process-wide object pools: one list per element type, or one list of
// buckets by id. A pooled engine object that is destroyed meanwhile is
// dropped when met instead of being handed out again.
#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace Template::Scripts::Utils {

class IPoolObject {
 public:
  virtual ~IPoolObject() = default;
  virtual void OnEnterPool() = 0;
  virtual void OnExitPool() = 0;
};

namespace detail {
template <class T>
struct Pooled {
  T* object;
  std::shared_ptr<engine::Life> life;  // set for engine objects
  bool alive() const { return !life || life->alive; }
};

template <class T>
Pooled<T> MakePooled(T* obj) {
  Pooled<T> p{obj, nullptr};
  if constexpr (std::is_polymorphic_v<T>) {
    if (auto* o = dynamic_cast<engine::Object*>(obj)) p.life = o->life();
  }
  return p;
}

template <class T>
void DropDead(std::vector<Pooled<T>>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const Pooled<T>& p) { return !p.alive(); }), list.end());
}

template <class T>
bool Contains(const std::vector<Pooled<T>>& list, const T* obj) {
  return std::any_of(list.begin(), list.end(), [&](const Pooled<T>& p) { return p.object == obj; });
}
}  // namespace detail

template <class T>
class Pool {
  static_assert(std::is_base_of_v<IPoolObject, T>);

 public:
  // The first pooled object, told it leaves the pool; else what onMissing makes.
  static T* GetFromPool(const std::function<T*()>& onMissing) {
    auto& list = List();
    detail::DropDead(list);
    if (list.empty()) return onMissing ? onMissing() : nullptr;
    T* obj = list.front().object;
    list.erase(list.begin());
    obj->OnExitPool();
    return obj;
  }
  // Told it enters the pool every time; kept once.
  static void SetInPool(T* obj) {
    if (!obj) return;
    obj->OnEnterPool();
    auto& list = List();
    if (!detail::Contains(list, obj)) list.push_back(detail::MakePooled(obj));
  }
  static void ForceClearAll() { List().clear(); }
  static std::size_t Count() { return List().size(); }

 private:
  static std::vector<detail::Pooled<T>>& List() {
    static std::vector<detail::Pooled<T>> list;
    return list;
  }
};

template <class Q, class T>
class PoolWithSO {
  static_assert(std::is_base_of_v<IPoolObject, T>);

 public:
  struct PoolObj {
    Q Id;
    std::vector<detail::Pooled<T>> List;
  };

  // onMissing is to put a new object into the pool under id; when it does
  // not, nothing is handed out.
  static T* GetFromPool(const Q& id, const std::function<void()>& onMissing) {
    if (!Find(id) && onMissing) onMissing();
    PoolObj* bucket = Find(id);
    if (bucket) detail::DropDead(bucket->List);
    if ((!bucket || bucket->List.empty()) && onMissing) onMissing();
    bucket = Find(id);
    if (!bucket || bucket->List.empty()) return nullptr;
    T* obj = bucket->List.front().object;
    bucket->List.erase(bucket->List.begin());
    obj->OnExitPool();
    return obj;
  }
  static void SetInPool(const Q& id, T* obj) {
    if (!obj) return;
    obj->OnEnterPool();
    PoolObj* bucket = Find(id);
    if (!bucket) {
      Buckets().push_back({id, {detail::MakePooled(obj)}});
      return;
    }
    if (!detail::Contains(bucket->List, obj)) bucket->List.push_back(detail::MakePooled(obj));
  }
  static void ForceClearAll() { Buckets().clear(); }

 private:
  static PoolObj* Find(const Q& id) {
    for (auto& b : Buckets())
      if (b.Id == id) return &b;
    return nullptr;
  }
  static std::vector<PoolObj>& Buckets() {
    static std::vector<PoolObj> buckets;
    return buckets;
  }
};

}  // namespace Template::Scripts::Utils
