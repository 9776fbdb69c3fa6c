/*
 * Keeps the store's content in memory: the typed functions name a section by index and pass it to
 * one of three templates, which take the mutex and let SavableAPIUtils search that section's
 * arrays. Saves and deletes also raise a counter that the autosave worker polls to decide whether
 * to write the whole store. The file is loaded before that worker starts, and disposal joins it
 * before writing what is left.
 */
#include "persistence/savable_api.h"

#include "engine/core/log.h"
#include "persistence/savable_api_utils.h"

namespace Template::Scripts::Savable {
namespace {

// The index is a position in kSections. Save and Get deduce T from both section and value, so an
// index of another type fails to compile; Delete sees only the section and would compile with the
// wrong one.
template <std::size_t I>
const auto& Section() {
  return std::get<I>(kSections);
}

}  // namespace

// The worker reads this object through the container reference, so it starts only once the loaded
// data is in place. Loading leaves the counter at 0, equal to the worker's own start value, so it
// causes no write by itself.
SavableAPI::SavableAPI(SavableContext context, std::shared_ptr<IFileInterface> file)
    : _savable(std::move(context), std::move(file), *this) {
  auto loaded = _savable.ReadFile(::Template::Scripts::Savable::DataSource{});
  {
    std::lock_guard lock(mutex_);
    _data = std::move(loaded);
  }
  _savable.StartAutoSave();
  InitValsIfNeed();
}

// The destructor of _savable calls Dispose again, which returns at once because the worker is
// already joined.
SavableAPI::~SavableAPI() { Dispose(); }

void SavableAPI::Dispose() { _savable.Dispose(); }

::Template::Scripts::Savable::DataSource SavableAPI::DataSource() const {
  // Copying under the lock lets the worker encode and write its copy without blocking the store.
  std::lock_guard lock(mutex_);
  return _data;
}

std::vector<std::uint16_t> SavableAPI::GetAllIdsOfString() const {
  std::lock_guard lock(mutex_);
  return _data.StringIds;
}

template <class T>
void SavableAPI::Save(const SectionOf<T>& s, std::uint16_t id, T value) {
  std::lock_guard lock(mutex_);
  // Only a new id can be refused; an id already present is overwritten even in a full section.
  if (!SavableAPIUtils<T>::Update(_data.*(s.count), _data.*(s.ids), _data.*(s.values), id, std::move(value))) {
    engine::Log::Error("SavableAPI: the {} values hold 65,535 entries; id {} was not added to {}", s.name, id,
                       _savable.context().SourceFilePath);
    return;
  }
  // Counted inside the lock: a worker that sees this count copies this change.
  savedTimes_.fetch_add(1, std::memory_order_release);
}

template <class T>
void SavableAPI::Delete(const SectionOf<T>& s, std::uint16_t id) {
  std::lock_guard lock(mutex_);
  SavableAPIUtils<T>::Delete(_data.*(s.ids), _data.*(s.values), _data.*(s.count), id);
  savedTimes_.fetch_add(1, std::memory_order_release);
}

template <class T>
T SavableAPI::Get(const SectionOf<T>& s, std::uint16_t id, T defaultValue) {
  std::lock_guard lock(mutex_);
  bool stored = true;
  // A miss appends the default: with id 7 absent and room left, GetInt(7, 5) returns 5, and so
  // does a later GetInt(7, 9).
  T v = SavableAPIUtils<T>::GetValue(_data.*(s.count), _data.*(s.ids), _data.*(s.values), id, std::move(defaultValue),
                                     &stored);
  if (!stored)
    engine::Log::Error("SavableAPI: the {} values hold 65,535 entries; the default for id {} was not stored", s.name,
                       id);
  return v;
}

void SavableAPI::SaveInt(std::uint16_t id, std::int32_t value) { Save(Section<0>(), id, value); }
void SavableAPI::DeleteInt(std::uint16_t id) { Delete(Section<0>(), id); }
std::int32_t SavableAPI::GetInt(std::uint16_t id, std::int32_t d) { return Get(Section<0>(), id, d); }
void SavableAPI::SaveUInt(std::uint16_t id, std::uint32_t value) { Save(Section<1>(), id, value); }
void SavableAPI::DeleteUInt(std::uint16_t id) { Delete(Section<1>(), id); }
std::uint32_t SavableAPI::GetUInt(std::uint16_t id, std::uint32_t d) { return Get(Section<1>(), id, d); }
void SavableAPI::SaveLong(std::uint16_t id, std::int64_t value) { Save(Section<2>(), id, value); }
void SavableAPI::DeleteLong(std::uint16_t id) { Delete(Section<2>(), id); }
std::int64_t SavableAPI::GetLong(std::uint16_t id, std::int64_t d) { return Get(Section<2>(), id, d); }
void SavableAPI::SaveULong(std::uint16_t id, std::uint64_t value) { Save(Section<3>(), id, value); }
void SavableAPI::DeleteULong(std::uint16_t id) { Delete(Section<3>(), id); }
std::uint64_t SavableAPI::GetULong(std::uint16_t id, std::uint64_t d) { return Get(Section<3>(), id, d); }
void SavableAPI::SaveFloat(std::uint16_t id, float value) { Save(Section<4>(), id, value); }
void SavableAPI::DeleteFloat(std::uint16_t id) { Delete(Section<4>(), id); }
double SavableAPI::GetFloat(std::uint16_t id, float d) { return static_cast<double>(Get(Section<4>(), id, d)); }
void SavableAPI::SaveDouble(std::uint16_t id, double value) { Save(Section<5>(), id, value); }
void SavableAPI::DeleteDouble(std::uint16_t id) { Delete(Section<5>(), id); }
double SavableAPI::GetDouble(std::uint16_t id, double d) { return Get(Section<5>(), id, d); }
void SavableAPI::SaveString(std::uint16_t id, std::string value) { Save(Section<6>(), id, std::move(value)); }
void SavableAPI::DeleteString(std::uint16_t id) { Delete(Section<6>(), id); }
std::string SavableAPI::GetString(std::uint16_t id, std::string d) { return Get(Section<6>(), id, std::move(d)); }
void SavableAPI::SaveVector3(std::uint16_t id, Vector3 value) { Save(Section<7>(), id, value); }
void SavableAPI::DeleteVector(std::uint16_t id) { Delete(Section<7>(), id); }
Vector3 SavableAPI::GetVector(std::uint16_t id) { return Get(Section<7>(), id, Vector3(0.0f)); }

}  // namespace Template::Scripts::Savable
