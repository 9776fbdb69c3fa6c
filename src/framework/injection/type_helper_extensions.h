#pragma once
// The element type of an array-like type, or the first argument of a generic
// one; nothing for other types.
#include <array>
#include <cstddef>
#include <typeinfo>
#include <vector>

namespace Template::Scripts::DI {

namespace detail {
template <class T>
struct Enumerated {
  static const std::type_info* Get() { return nullptr; }
};
template <class E, class A>
struct Enumerated<std::vector<E, A>> {
  static const std::type_info* Get() { return &typeid(E); }
};
template <class E, std::size_t N>
struct Enumerated<std::array<E, N>> {
  static const std::type_info* Get() { return &typeid(E); }
};
template <class E, std::size_t N>
struct Enumerated<E[N]> {
  static const std::type_info* Get() { return &typeid(E); }
};
template <template <class...> class G, class First, class... Rest>
struct Enumerated<G<First, Rest...>> {
  static const std::type_info* Get() { return &typeid(First); }
};
}  // namespace detail

struct TypeHelperExtensions {
  template <class T>
  static const std::type_info* GetEnumeratedType() {
    return detail::Enumerated<T>::Get();
  }
};

}  // namespace Template::Scripts::DI
