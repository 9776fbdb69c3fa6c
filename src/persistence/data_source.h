#pragma once
// The whole content of a keyed store: per value type a 16-bit count, the ids
// and the values, element i of the values belonging to id i.
#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <tuple>
#include <vector>

namespace Template::Scripts::Savable {

using Vector3 = glm::vec3;

struct DataSource {
  std::uint16_t CountInts = 0;
  std::uint16_t CountUInts = 0;
  std::uint16_t CountLong = 0;
  std::uint16_t CountULong = 0;
  std::uint16_t CountFloat = 0;
  std::uint16_t CountDouble = 0;
  std::uint16_t CountString = 0;
  std::uint16_t CountVector3 = 0;

  std::vector<std::uint16_t> IntIds;
  std::vector<std::int32_t> Ints;
  std::vector<std::uint16_t> UIntIds;
  std::vector<std::uint32_t> UInts;
  std::vector<std::uint16_t> LongIds;
  std::vector<std::int64_t> Longs;
  std::vector<std::uint16_t> ULongIds;
  std::vector<std::uint64_t> ULongs;
  std::vector<std::uint16_t> FloatIds;
  std::vector<float> Floats;
  std::vector<std::uint16_t> DoubleIds;
  std::vector<double> Doubles;
  std::vector<std::uint16_t> StringIds;
  std::vector<std::string> Strings;
  std::vector<std::uint16_t> Vector3Ids;
  std::vector<Vector3> Vector3s;

  bool operator==(const DataSource&) const = default;
};

struct SavableContext {
  std::string SourceFilePath;
};

// One section of the file: its count, ids and values inside a DataSource.
template <class T>
struct SectionOf {
  std::uint16_t DataSource::*count;
  std::vector<std::uint16_t> DataSource::*ids;
  std::vector<T> DataSource::*values;
  const char* name;
};

// The eight sections in file order.
inline constexpr auto kSections = [] {
  using D = DataSource;
  return std::make_tuple(SectionOf<std::int32_t>{&D::CountInts, &D::IntIds, &D::Ints, "int"},
                         SectionOf<std::uint32_t>{&D::CountUInts, &D::UIntIds, &D::UInts, "uint"},
                         SectionOf<std::int64_t>{&D::CountLong, &D::LongIds, &D::Longs, "long"},
                         SectionOf<std::uint64_t>{&D::CountULong, &D::ULongIds, &D::ULongs, "ulong"},
                         SectionOf<float>{&D::CountFloat, &D::FloatIds, &D::Floats, "float"},
                         SectionOf<double>{&D::CountDouble, &D::DoubleIds, &D::Doubles, "double"},
                         SectionOf<std::string>{&D::CountString, &D::StringIds, &D::Strings, "string"},
                         SectionOf<Vector3>{&D::CountVector3, &D::Vector3Ids, &D::Vector3s, "vector3"});
}();

}  // namespace Template::Scripts::Savable
