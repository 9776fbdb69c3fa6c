#pragma once
// Our own small analytics clients: the progression service, the mobile
// metrics service and the publisher's facade. Nothing goes on the network:
// each event is one JSON line (time, client, event, parameters) appended to
// analytics.jsonl in the data folder, so a designer can read a level funnel.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace Template::Scripts::Analytics {

class AnalyticsLog {
 public:
  // Where analytics.jsonl goes; until set, events are only kept in memory.
  static void SetDirectory(const std::filesystem::path& dir);
  static std::filesystem::path File();
  static void Append(const std::string& client, const std::string& event, nlohmann::ordered_json parameters = {});
  // The events of this run, oldest first (the last thousand), for tests and tools.
  static const std::vector<nlohmann::ordered_json>& Recent();
  static void ClearRecent();
};

enum class ProgressionStatus { Start, Complete, Fail };

// The progression analytics client.
class ProgressionClient {
 public:
  static void Initialize();
  static int initializeCount();
  static void ProgressionEvent(ProgressionStatus status, const std::string& progression);
  static void DesignEvent(const std::string& name);
};

// The mobile metrics client: named events with parameters, sent in batches.
class MetricsClient {
 public:
  static void ReportEvent(const std::string& name, nlohmann::ordered_json parameters = nlohmann::ordered_json::object());
  static void SendEventsBuffer();
};

// The publisher's analytics facade.
class PublisherFacade {
 public:
  static void LevelStarted(int level);
  static void LevelCompleted();
  static void LevelFailed();
  static void TutorialStepCompleted();
};

}  // namespace Template::Scripts::Analytics
