/*
 * Turns analytics calls into JSON records that are kept in memory and, once a directory is set,
 * appended to a file with one record per line. The client classes are thin: each names itself and
 * its event and hands over to AnalyticsLog::Append, which does the rest. Directory, recent records
 * and initialise count are globals shared by the process, with no locking here.
 */
#include "analytics/analytics_clients.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

#include "engine/core/log.h"

namespace Template::Scripts::Analytics {
namespace {
std::filesystem::path g_dir;
std::vector<nlohmann::ordered_json> g_recent;
int g_initCount = 0;
constexpr std::size_t kRecent = 1000;

std::string StatusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
  }
  // Reached only by a value outside the three enumerators.
  return "?";
}
}  // namespace

void AnalyticsLog::SetDirectory(const std::filesystem::path& dir) { g_dir = dir; }
// An empty directory means no file, and the result is then an empty path rather than a bare file
// name.
std::filesystem::path AnalyticsLog::File() { return g_dir.empty() ? g_dir : g_dir / "analytics.jsonl"; }

void AnalyticsLog::Append(const std::string& client, const std::string& event, nlohmann::ordered_json parameters) {
  using namespace std::chrono;
  nlohmann::ordered_json line;
  // Seconds since the epoch with millisecond precision: a count of 1500 becomes 1.5.
  line["time"] = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
  line["client"] = client;
  line["event"] = event;
  // Null becomes an empty object, so a record without parameters still has the field.
  line["parameters"] = parameters.is_null() ? nlohmann::ordered_json::object() : std::move(parameters);
  // Drops the oldest record first, so the list never exceeds 1000 and stays in order of arrival.
  if (g_recent.size() >= kRecent) g_recent.erase(g_recent.begin());
  // Stored before the directory check, so Recent works even when nothing is written to disk.
  g_recent.push_back(line);
  if (g_dir.empty()) return;
  // Reports are fire-and-forget: a failure to write costs the line, never the game.
  std::error_code ec;
  // The error is not checked here: if the directory is missing, the open below fails and leads to
  // the warning.
  std::filesystem::create_directories(g_dir, ec);
  // Player data: created readable by its owner only, whatever the umask.
  const int fd = ::open(File().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
  // Record and newline go out in one write on an append descriptor, so the line is not assembled
  // from pieces at the end of the file.
  const std::string text = line.dump() + "\n";
  bool written = false;
  if (fd >= 0) {
    struct stat st{};
    // Only a regular file is written to; a pipe or device at that path is refused, and the
    // non-blocking open avoids hanging on a pipe. A partial write counts as a failure.
    written = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
  }
  if (!written) engine::Log::Warning("Cannot append to {}", File().string());
}

// A reference to the live list: the next Append or ClearRecent changes it, so copy it to keep a
// snapshot.
const std::vector<nlohmann::ordered_json>& AnalyticsLog::Recent() { return g_recent; }
void AnalyticsLog::ClearRecent() { g_recent.clear(); }

void ProgressionClient::Initialize() {
  // Counts calls across all clients and is never reset here, so compare differences rather than
  // totals.
  ++g_initCount;
  AnalyticsLog::Append("progression", "initialize");
}
int ProgressionClient::initializeCount() { return g_initCount; }

void ProgressionClient::ProgressionEvent(ProgressionStatus status, const std::string& progression) {
  AnalyticsLog::Append("progression", "progression", {{"status", StatusName(status)}, {"progression", progression}});
}

void ProgressionClient::DesignEvent(const std::string& name) {
  AnalyticsLog::Append("progression", "design", {{"name", name}});
}

void MetricsClient::ReportEvent(const std::string& name, nlohmann::ordered_json parameters) {
  AnalyticsLog::Append("metrics", name, std::move(parameters));
}
void MetricsClient::SendEventsBuffer() { AnalyticsLog::Append("metrics", "send_events_buffer"); }

void PublisherFacade::LevelStarted(int level) { AnalyticsLog::Append("publisher", "level_started", {{"level", level}}); }
void PublisherFacade::LevelCompleted() { AnalyticsLog::Append("publisher", "level_completed"); }
void PublisherFacade::LevelFailed() { AnalyticsLog::Append("publisher", "level_failed"); }
void PublisherFacade::TutorialStepCompleted() { AnalyticsLog::Append("publisher", "tutorial_step_completed"); }

}  // namespace Template::Scripts::Analytics
