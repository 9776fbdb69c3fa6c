// A process saving in a loop is killed at random moments; every file it
// leaves behind must load whole, holding the previous or the newer content.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "persistence/savable_api.h"
#include "persistence/savable_format.h"

using namespace Template::Scripts::Savable;

namespace {

// Every value of generation g is derived from g, so a mix of two writes shows.
void Fill(SavableAPI& store, std::int32_t g) {
  store.SaveInt(1, g);
  store.SaveLong(2, static_cast<std::int64_t>(g) * 3);
  store.SaveString(3, std::string(static_cast<std::size_t>(g * 37 % 3000), static_cast<char>('a' + g % 26)));
  store.SaveVector3(4, {static_cast<float>(g), static_cast<float>(-g), 0.5f});
}

// The generation the file holds, or -1 when it is not one whole generation.
int GenerationIn(const std::vector<unsigned char>& bytes) {
  const ReadResult r = ReadDataSource(bytes.data(), bytes.size());
  const DataSource& d = r.data;
  if (r.damaged || d.Ints.size() != 1 || d.Longs.size() != 1 || d.Strings.size() != 1 || d.Vector3s.size() != 1)
    return -1;
  const std::int32_t g = d.Ints[0];
  const bool whole = d.Longs[0] == static_cast<std::int64_t>(g) * 3 &&
                     d.Strings[0] == std::string(static_cast<std::size_t>(g * 37 % 3000), static_cast<char>('a' + g % 26)) &&
                     d.Vector3s[0] == Vector3(static_cast<float>(g), static_cast<float>(-g), 0.5f);
  return whole ? g : -1;
}

TEST(CrashTest, KilledWritersLeaveEitherThePreviousOrTheNewerFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("breachline-crash-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "store.bin").string();
  std::mt19937 random(20261223);
  int previous = 0;  // the generation the file holds; 0: no file yet
  int killedMidWrite = 0;
  int checked = 0;  // rounds that left a file to check

  for (int round = 0; round < 40; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      SavableAPI store(SavableContext{path}, std::make_shared<PlatformFileInterface>());
      store.savable().Dispose();  // one writer: this loop
      for (std::int32_t g = previous + 1;; ++g) {
        Fill(store, g);
        store.savable().WriteFile();  // the worker's write, made here back to back
        if (::write(fds[1], &g, sizeof g) != sizeof g) ::_exit(3);
      }
    }
    ::close(fds[1]);
    // Until a file exists there is nothing to check: the first writer reports
    // its first write before the random wait (a slow start under a sanitizer
    // or a loaded machine otherwise ends rounds before any write).
    int first = 0;
    if (previous == 0) ASSERT_EQ(::read(fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 20000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << " status " << status;
    int last = first ? first : previous, g = 0;
    while (::read(fds[0], &g, sizeof g) == sizeof g) last = g;
    ::close(fds[0]);

    std::vector<unsigned char> bytes = PlatformFileInterface().ReadBytes(path);
    if (previous == 0 && bytes.empty()) continue;  // killed before the first write ended
    const int held = GenerationIn(bytes);
    ASSERT_TRUE(held == last || held == last + 1)
        << "round " << round << ": the file holds generation " << held << ", the last finished write was " << last;
    if (held == last + 1) ++killedMidWrite;  // finished, but not reported before the kill
    previous = held;
    ++checked;
  }
  // How many writes a round finishes depends on the machine; what matters is
  // that the rounds left files to check.
  EXPECT_GT(checked, 20) << "most rounds should leave a file: the writer was killed before its first write";
  std::filesystem::remove_all(dir);
}

}  // namespace
