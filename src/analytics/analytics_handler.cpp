/*
 * Carries level events from a handler to its analytics providers and to the publisher's facade.
 * OnInit rebuilds the provider list and clears the sent flag. LevelStart passes straight through,
 * while finish, fail and restart share that flag: the first of them is reported and later ones are
 * dropped until OnInit runs again. Each provider turns the same five calls into its own form:
 * progression events, log lines or metrics events with parameters.
 */
#include "analytics/analytics_handler.h"

#include <fmt/format.h>

#include "analytics/analytics_clients.h"
#include "engine/core/log.h"

namespace Template::Scripts::Analytics {

// Pads with zeros and never cuts: 7 gives "0007", 12345 stays "12345".
std::string LevelName(int level) { return fmt::format("{:04d}", level); }

bool ProgressionAnalyticsProvider::_wasInit = false;

ProgressionAnalyticsProvider::ProgressionAnalyticsProvider() {
  // The flag is static because the handler builds a new provider at every OnInit; Initialize then
  // runs once until ForgetInit clears it.
  if (_wasInit) return;
  _wasInit = true;
  ProgressionClient::Initialize();
}
void ProgressionAnalyticsProvider::CustomEvent(const std::string& id) { ProgressionClient::DesignEvent(id); }
void ProgressionAnalyticsProvider::LevelStart(int index) {
  ProgressionClient::ProgressionEvent(ProgressionStatus::Start, LevelName(index));
}
void ProgressionAnalyticsProvider::LevelFinish(int index, int) {
  ProgressionClient::ProgressionEvent(ProgressionStatus::Complete, LevelName(index));
}
void ProgressionAnalyticsProvider::FailLevel(int level, int) {
  ProgressionClient::ProgressionEvent(ProgressionStatus::Fail, LevelName(level));
}
void ProgressionAnalyticsProvider::Restart(int level, int) {
  // ProgressionStatus has no value for a restart, so level 7 sends the design event "Restart_0007"
  // and then a Fail for "0007".
  ProgressionClient::DesignEvent("Restart_" + LevelName(level));
  ProgressionClient::ProgressionEvent(ProgressionStatus::Fail, LevelName(level));
}

void LoggerAnalytics::CustomEvent(const std::string& id) { engine::Log::Info("<color=red>Custom_{}</color>", id); }
void LoggerAnalytics::LevelStart(int index) { engine::Log::Info("<color=red>LevelStart_{}</color>", index); }
void LoggerAnalytics::LevelFinish(int index, int totalSeconds) {
  engine::Log::Info("<color=red>LevelFinish_{}: {} seconds</color>", index, totalSeconds);
}
void LoggerAnalytics::FailLevel(int level, int totalSeconds) {
  engine::Log::Info("<color=red>FailLevel_{}: {} seconds</color>", level, totalSeconds);
}
void LoggerAnalytics::Restart(int level, int totalSeconds) {
  engine::Log::Info("<color=red>Restart_{}: {} seconds</color>", level, totalSeconds);
}

void MetricsAnalytics::CustomEvent(const std::string& id) {
  MetricsClient::ReportEvent(id);
  MetricsClient::SendEventsBuffer();
}
void MetricsAnalytics::LevelStart(int index) {
  MetricsClient::ReportEvent("level_start", {{"level_number", index}});
  MetricsClient::SendEventsBuffer();
}
void MetricsAnalytics::LevelFinish(int index, int totalSeconds) {
  MetricsClient::ReportEvent("level_finish", {{"level_number", index}, {"result", "complete"}, {"time", totalSeconds}});
  MetricsClient::SendEventsBuffer();
}
void MetricsAnalytics::FailLevel(int level, int totalSeconds) {
  // Shares its event name with a win; only the result parameter tells the two apart.
  MetricsClient::ReportEvent("level_finish", {{"level_number", level}, {"result", "fail"}, {"time", totalSeconds}});
  MetricsClient::SendEventsBuffer();
}
void MetricsAnalytics::Restart(int level, int totalSeconds) { FailLevel(level, totalSeconds); }

void AnalyticsHandler::OnInit() {
  _wasSentTransition = false;
  // Without this a second OnInit would leave two providers, and each event would go out twice.
  _providers.clear();
  _providers.push_back(std::make_unique<ProgressionAnalyticsProvider>());
}

void AnalyticsHandler::LevelStart(int index) {
  for (auto& p : _providers) p->LevelStart(index);
  PublisherFacade::LevelStarted(index);
}

void AnalyticsHandler::LevelFinish(int index, int totalSeconds) {
  if (_wasSentTransition) return;
  for (auto& p : _providers) p->LevelFinish(index, totalSeconds);
  PublisherFacade::LevelCompleted();
  // Restart and LevelFail test this too, so a restart pressed after a win adds no failure.
  _wasSentTransition = true;
}

void AnalyticsHandler::Restart(int index, int totalSeconds) {
  if (_wasSentTransition) return;
  for (auto& p : _providers) p->Restart(index, totalSeconds);
  _wasSentTransition = true;
  PublisherFacade::LevelFailed();
}

void AnalyticsHandler::LevelFail(int index, int totalSeconds) {
  if (_wasSentTransition) return;
  for (auto& p : _providers) p->FailLevel(index, totalSeconds);
  _wasSentTransition = true;
  PublisherFacade::LevelFailed();
}

void AnalyticsHandler::CustomEvent(const std::string&) {}

}  // namespace Template::Scripts::Analytics
