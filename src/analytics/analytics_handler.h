#pragma once
// Fans the life of each level out to the analytics providers and the
// publisher's facade; at most one level-ending report per scene.
#include <memory>
#include <string>
#include <vector>

#include "framework/injection/injected_mono.h"

namespace Template::Scripts::Analytics {

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  virtual void CustomEvent(const std::string& id) = 0;
  virtual void LevelStart(int index) = 0;
  virtual void LevelFinish(int index, int totalSeconds) = 0;
  virtual void FailLevel(int level, int totalSeconds) = 0;
  virtual void Restart(int level, int totalSeconds) = 0;
};

// The level number as the progression service names it: at least four digits.
std::string LevelName(int level);

class ProgressionAnalyticsProvider final : public IAnalytics {
 public:
  ProgressionAnalyticsProvider();
  void CustomEvent(const std::string& id) override;
  void LevelStart(int index) override;
  void LevelFinish(int index, int totalSeconds) override;
  void FailLevel(int level, int totalSeconds) override;
  void Restart(int level, int totalSeconds) override;
  // The SDK counts as not set up again: a run of the program inside another
  // (tests, the balance report) starts as a new process would.
  static void ForgetInit() { _wasInit = false; }

 private:
  static bool _wasInit;
};

class LoggerAnalytics final : public IAnalytics {
 public:
  void CustomEvent(const std::string& id) override;
  void LevelStart(int index) override;
  void LevelFinish(int index, int totalSeconds) override;
  void FailLevel(int level, int totalSeconds) override;
  void Restart(int level, int totalSeconds) override;
};

class MetricsAnalytics final : public IAnalytics {
 public:
  void CustomEvent(const std::string& id) override;
  void LevelStart(int index) override;
  void LevelFinish(int index, int totalSeconds) override;
  void FailLevel(int level, int totalSeconds) override;
  void Restart(int level, int totalSeconds) override;
};

class AnalyticsHandler : public engine::MonoBehaviour, public DI::IInitSystem {
 public:
  void OnInit() override;
  void LevelStart(int index);
  void LevelFinish(int index, int totalSeconds);
  void LevelFail(int index, int totalSeconds);
  void Restart(int index, int totalSeconds);
  void CustomEvent(const std::string& id);

  const std::vector<std::unique_ptr<IAnalytics>>& providers() const { return _providers; }

 private:
  std::vector<std::unique_ptr<IAnalytics>> _providers;
  bool _wasSentTransition = false;
};

}  // namespace Template::Scripts::Analytics
