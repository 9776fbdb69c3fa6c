#pragma once
// A small per-frame update service, driven by TimeServiceMono, and the two
// detectors built on the keyed store: how long the game was away, and how
// many days passed since a stored date.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/mono_behaviour.h"

namespace Template::Scripts::Savable {
class SavableAPI;
}

namespace Template::Scripts {

class IUpdater {
 public:
  virtual ~IUpdater() = default;
  virtual void OnUpdate(float deltaTime) = 0;
};

class TimeService {
 public:
  // Duplicates allowed.
  void Register(IUpdater* updater) { _list.push_back(updater); }
  // Removes the first equal registration.
  void UnRegister(IUpdater* updater);
  // Walks by index re-reading the length: an updater added during the walk is
  // called in it; removing one shifts the rest, so the next is skipped once.
  void UpdateFromMono(float deltaTime);
  const std::vector<IUpdater*>& list() const { return _list; }

 private:
  std::vector<IUpdater*> _list;
};

// Drives its service every frame with the scaled frame time.
class TimeServiceMono : public engine::MonoBehaviour {
 public:
  void Update() override;
  void Register(IUpdater* updater) { _timeService.Register(updater); }
  void UnRegister(IUpdater* updater) { _timeService.UnRegister(updater); }
  TimeService& timeService() { return _timeService; }

 private:
  TimeService _timeService;
};

// Date-time ticks: 100 ns units since the start of year 1 (proleptic
// Gregorian), on the local clock.
namespace DateTimeTicks {
inline constexpr std::int64_t kPerSecond = 10'000'000;
inline constexpr std::int64_t kPerDay = 86'400 * kPerSecond;
// Ticks of 1970-01-01 00:00.
inline constexpr std::int64_t kUnixEpoch = 621'355'968'000'000'000;
std::int64_t Now();
}  // namespace DateTimeTicks

using Clock = std::function<std::int64_t()>;  // the local date and time in ticks

class IMissingHandler {
 public:
  virtual ~IMissingHandler() = default;
  virtual void OnMissing(double secondMissing) = 0;
};

// Reports, once, how long the game was away (paused or closed) for more than
// a second. Registers with `timeService`, which must outlive it.
class MissingDetector final : public IUpdater {
 public:
  MissingDetector(Savable::SavableAPI* savableApi, TimeService* timeService, std::uint16_t saveId,
                  Clock clock = DateTimeTicks::Now);
  ~MissingDetector() override;
  MissingDetector(const MissingDetector&) = delete;
  MissingDetector& operator=(const MissingDetector&) = delete;

  void Register(IMissingHandler* handler) { _list.push_back(handler); }
  void UnRegister(IMissingHandler* handler);
  void OnUpdate(float deltaTime) override;
  void FireMissingEvent(double secondsMissing);

 private:
  Savable::SavableAPI* _savableApi;
  TimeService* timeService_;
  std::uint16_t _id;
  std::vector<IMissingHandler*> _list;
  Clock clock_;
};

// Counts whole days since a stored date.
class DailyDetector {
 public:
  DailyDetector(Savable::SavableAPI* savable, std::uint16_t saveId) : _savable(savable), _saveId(saveId) {}
  // Days from the stored date to `now` (ticks), rounded through single
  // precision, halves to the even neighbour; 0 when nothing was stored.
  int GetCurrentDay(std::int64_t now);
  void SetCurrentDay(std::int64_t now);

 private:
  Savable::SavableAPI* _savable;
  std::uint16_t _saveId;
};

}  // namespace Template::Scripts
