#pragma once
// The framework's keyed binary store: typed values under 16-bit ids, one id
// space per type, loaded from one file at creation and written back by the
// autosave worker whenever something changed. Store operations take a short
// lock shared with the worker's copy; none waits for storage.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "persistence/data_source.h"
#include "persistence/file_interface.h"
#include "persistence/savable_thread.h"

namespace Template::Scripts::Savable {

class SavableAPI final : public ISavableContainer {
 public:
  SavableAPI(SavableContext context, std::shared_ptr<IFileInterface> file);
  // Disposes: pending changes are written first.
  ~SavableAPI() override;
  SavableAPI(const SavableAPI&) = delete;
  SavableAPI& operator=(const SavableAPI&) = delete;

  // Every save and delete counts as one change; a get never does. A get of
  // an absent id stores the default (written with the next counted change).
  // A new id in a type that holds 65,535 entries is refused with an error.
  void SaveInt(std::uint16_t id, std::int32_t value);
  void DeleteInt(std::uint16_t id);
  std::int32_t GetInt(std::uint16_t id, std::int32_t defaultValue);
  void SaveUInt(std::uint16_t id, std::uint32_t value);
  void DeleteUInt(std::uint16_t id);
  std::uint32_t GetUInt(std::uint16_t id, std::uint32_t defaultValue);
  void SaveLong(std::uint16_t id, std::int64_t value);
  void DeleteLong(std::uint16_t id);
  std::int64_t GetLong(std::uint16_t id, std::int64_t defaultValue);
  void SaveULong(std::uint16_t id, std::uint64_t value);
  void DeleteULong(std::uint16_t id);
  std::uint64_t GetULong(std::uint16_t id, std::uint64_t defaultValue);
  void SaveFloat(std::uint16_t id, float value);
  void DeleteFloat(std::uint16_t id);
  // The stored single-precision value, widened.
  double GetFloat(std::uint16_t id, float defaultValue);
  void SaveDouble(std::uint16_t id, double value);
  void DeleteDouble(std::uint16_t id);
  double GetDouble(std::uint16_t id, double defaultValue);
  void SaveString(std::uint16_t id, std::string value);
  void DeleteString(std::uint16_t id);
  std::string GetString(std::uint16_t id, std::string defaultValue);
  void SaveVector3(std::uint16_t id, Vector3 value);
  void DeleteVector(std::uint16_t id);
  Vector3 GetVector(std::uint16_t id);

  // The text section's ids in store order.
  std::vector<std::uint16_t> GetAllIdsOfString() const;

  std::uint64_t SavedTimes() const override { return savedTimes_.load(std::memory_order_acquire); }
  ::Template::Scripts::Savable::DataSource DataSource() const override;

  // Every id array exists from the start here; kept as the step of creation.
  void InitValsIfNeed() {}
  // Stops the worker after writing what it had not written yet.
  void Dispose();

  SavableThread& savable() { return _savable; }

 private:
  template <class T>
  void Save(const SectionOf<T>& s, std::uint16_t id, T value);
  template <class T>
  void Delete(const SectionOf<T>& s, std::uint16_t id);
  template <class T>
  T Get(const SectionOf<T>& s, std::uint16_t id, T defaultValue);

  mutable std::mutex mutex_;
  ::Template::Scripts::Savable::DataSource _data;
  std::atomic<std::uint64_t> savedTimes_{0};
  SavableThread _savable;
};

}  // namespace Template::Scripts::Savable
