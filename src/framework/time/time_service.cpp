/*
 * Calls registered updaters once per frame and measures elapsed time against stored dates.
 * TimeServiceMono passes the frame time to its TimeService, which calls OnUpdate on each
 * registered object. MissingDetector is such an updater: it compares the clock with the time saved
 * on its previous update and tells its handlers about gaps. DailyDetector takes no part in the
 * updates and works only when its methods are called.
 */
#include "framework/time/time_service.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/core/engine.h"
#include "persistence/savable_api.h"

namespace Template::Scripts {

namespace {
template <class T>
void RemoveFirst(std::vector<T*>& list, T* item) {
  // An item that is not in the list is ignored; of several equal entries the later ones stay.
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}
}  // namespace

void TimeService::UnRegister(IUpdater* updater) { RemoveFirst(_list, updater); }

void TimeService::UpdateFromMono(float deltaTime) {
  for (std::size_t i = 0; i < _list.size(); ++i) _list[i]->OnUpdate(deltaTime);
}

void TimeServiceMono::Update() { _timeService.UpdateFromMono(engine::Time::deltaTime()); }

// Takes UTC nanoseconds since 1970, cuts them to 100 ns ticks, and adds the epoch and the zone
// offset in force at that moment. At UTC+2 the offset is 7200 s, or 72'000'000'000 ticks.
std::int64_t DateTimeTicks::Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  const auto sinceEpoch = duration_cast<nanoseconds>(now.time_since_epoch()).count();
  return kUnixEpoch + sinceEpoch / 100 + static_cast<std::int64_t>(local.tm_gmtoff) * kPerSecond;
}

MissingDetector::MissingDetector(Savable::SavableAPI* savableApi, TimeService* timeService, std::uint16_t saveId,
                                 Clock clock)
    : _savableApi(savableApi), timeService_(timeService), _id(saveId), clock_(std::move(clock)) {
  // The service keeps this raw pointer, so the destructor has to take it out again. Without a
  // service nothing is registered, and OnUpdate runs only if called directly.
  if (timeService_) timeService_->Register(this);
}

MissingDetector::~MissingDetector() {
  if (timeService_) timeService_->UnRegister(this);
}

void MissingDetector::UnRegister(IMissingHandler* handler) { RemoveFirst(_list, handler); }

void MissingDetector::OnUpdate(float) {
  const std::int64_t now = clock_();
  // With nothing stored the default is `now`, so the first run measures 0 and reports nothing.
  const std::int64_t last = _savableApi->GetLong(_id, now);
  const double difference = static_cast<double>(now - last) / static_cast<double>(DateTimeTicks::kPerSecond);
  // A gap of 36'000'000'000 ticks gives 3600 seconds and is reported; a 16 ms frame gives 0.016
  // and is not.
  if (difference > 1.0) FireMissingEvent(difference);
  // Saved on every update, so a reported gap is not measured again on the next one.
  _savableApi->SaveLong(_id, now);
}

void MissingDetector::FireMissingEvent(double secondsMissing) {
  // Indexing stays valid when a handler registers another during the call, which may reallocate
  // the list.
  for (std::size_t i = 0; i < _list.size(); ++i) _list[i]->OnMissing(secondsMissing);
}

int DailyDetector::GetCurrentDay(std::int64_t now) {
  const std::int64_t stored = _savable->GetLong(_saveId, now);
  // 36 hours are 1.5 days and give 2; 12 hours are 0.5 and give 0.
  const double days = static_cast<double>(now - stored) / static_cast<double>(DateTimeTicks::kPerDay);
  // The default rounding mode sends halves to the even neighbour.
  return static_cast<int>(std::nearbyint(static_cast<float>(days)));
}

void DailyDetector::SetCurrentDay(std::int64_t now) { _savable->SaveLong(_saveId, now); }

}  // namespace Template::Scripts
