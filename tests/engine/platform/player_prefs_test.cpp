// The preference store: values, the file, when it is written, damaged files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"

using engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

std::string FloatKey(std::size_t i) {
  std::string key = "f";
  key += std::to_string(i);
  return key;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("breachline-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    PlayerPrefs::SetDataFolder(dir);
  }
  void TearDown() override {
    PlayerPrefs::SetDataFolder(dir / "unused");  // drop what this test held
    fs::remove_all(dir);
  }
  // Forgets memory and reads the file again, as the next run would.
  void Reload() {
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetDataFolder(dir / "elsewhere");
    PlayerPrefs::SetDataFolder(dir);
  }
  fs::path file() const { return dir / PlayerPrefs::kFileName; }

  fs::path dir;
  engine::LogCapture log;
};

TEST_F(PrefsTest, ValuesDefaultsTypesAndDeletes) {
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentScene", 1), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("CurrentScene"));
  PlayerPrefs::SetInt("CurrentScene", 4);
  PlayerPrefs::SetFloat("MELEE_PRICE", 12.5f);
  PlayerPrefs::SetString("unitlist", "{}");
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentScene", 1), 4);
  EXPECT_EQ(PlayerPrefs::GetFloat("MELEE_PRICE", 0), 12.5f);
  EXPECT_EQ(PlayerPrefs::GetString("unitlist"), "{}");
  // A key holds one value: another type reads as the default, setting it replaces.
  EXPECT_EQ(PlayerPrefs::GetFloat("CurrentScene", -1), -1);
  PlayerPrefs::SetString("CurrentScene", "x");
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentScene", 9), 9);
  PlayerPrefs::DeleteKey("CurrentScene");
  EXPECT_FALSE(PlayerPrefs::HasKey("CurrentScene"));
  PlayerPrefs::DeleteAll();
  EXPECT_TRUE(PlayerPrefs::Entries().empty());
}

TEST_F(PrefsTest, EveryValueRoundTripsThroughTheFile) {
  const std::vector<float> floats = {0.1f, -0.0f, 1e-45f, std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                     std::bit_cast<float>(0x7fc00001u), 3.4028235e38f, 16777217.0f};
  for (std::size_t i = 0; i < floats.size(); ++i) PlayerPrefs::SetFloat(FloatKey(i), floats[i]);
  PlayerPrefs::SetInt("min", INT32_MIN);
  PlayerPrefs::SetInt("max", INT32_MAX);
  const std::string text = "line\nbreak \"quoted\" \\ tab\t \x01 ünïcødé ✓ 𝄞";
  PlayerPrefs::SetString("ключ ✓", text);
  PlayerPrefs::SetString("", "");
  Reload();
  for (std::size_t i = 0; i < floats.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(PlayerPrefs::GetFloat(FloatKey(i), 7)),
              std::bit_cast<std::uint32_t>(floats[i]))
        << i;
  EXPECT_EQ(PlayerPrefs::GetInt("min", 0), INT32_MIN);
  EXPECT_EQ(PlayerPrefs::GetInt("max", 0), INT32_MAX);
  EXPECT_EQ(PlayerPrefs::GetString("ключ ✓"), text);
  EXPECT_TRUE(PlayerPrefs::HasKey(""));
  // Readable by a person: one pretty-printed JSON document.
  EXPECT_NE(ReadText(file()).find("\"max\": 2147483647"), std::string::npos);
}

TEST_F(PrefsTest, TextsThatAreNotUtf8AreRefused) {
  PlayerPrefs::SetString("ok", "a");
  PlayerPrefs::SetString("ok", std::string("\xff\xfe", 2));
  PlayerPrefs::SetInt(std::string("\xc3", 1), 1);
  EXPECT_EQ(PlayerPrefs::GetString("ok"), "a");
  EXPECT_EQ(PlayerPrefs::Entries().size(), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "UTF-8"), 2);
}

TEST_F(PrefsTest, WrittenAtTheEndOfEveryFrameWithAChangeOnly) {
  engine::Engine e;
  e.Frame(1.0f / 60);
  EXPECT_FALSE(fs::exists(file()));  // nothing changed: nothing written
  PlayerPrefs::SetInt("PlayerMoney", 10);
  EXPECT_FALSE(fs::exists(file()));
  e.Frame(1.0f / 60);
  ASSERT_TRUE(fs::exists(file()));
  EXPECT_FALSE(PlayerPrefs::IsDirty());
  const auto stamp = fs::last_write_time(file());
  fs::last_write_time(file(), stamp - std::chrono::hours(1));
  PlayerPrefs::SetInt("PlayerMoney", 10);  // the same value is no change
  e.Frame(1.0f / 60);
  EXPECT_EQ(fs::last_write_time(file()), stamp - std::chrono::hours(1));
  PlayerPrefs::SetInt("PlayerMoney", 11);
  e.Frame(1.0f / 60);
  EXPECT_NE(ReadText(file()).find("11"), std::string::npos);
  int others = 0;
  for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir)) ++others;
  EXPECT_EQ(others, 1) << "no temporary file is left";
}

TEST_F(PrefsTest, ALaterEngineIsJoinedAfresh) {
  {
    engine::Engine first;
    PlayerPrefs::SetInt("a", 1);
    first.Frame(0.01f);
  }
  engine::Engine second;
  PlayerPrefs::SetInt("a", 2);
  second.Frame(0.01f);
  EXPECT_FALSE(PlayerPrefs::IsDirty());
  EXPECT_NE(ReadText(file()).find("\"a\": 2"), std::string::npos);
}

TEST_F(PrefsTest, AChangeBeforeTheEngineIsWrittenInItsFirstFrame) {
  PlayerPrefs::SetInt("early", 1);
  engine::Engine e;
  PlayerPrefs::JoinEngine(e);
  PlayerPrefs::JoinEngine(e);  // once is enough
  e.Frame(0.01f);
  EXPECT_FALSE(PlayerPrefs::IsDirty());
  EXPECT_NE(ReadText(file()).find("early"), std::string::npos);
}

TEST_F(PrefsTest, PendingChangesAreWrittenAtExit) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PlayerPrefs::SetInt("last", 77);  // no frame, no Save(): only the exit writes it
    std::exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  PlayerPrefs::SetDataFolder(dir);  // read the file afresh
  EXPECT_EQ(PlayerPrefs::GetInt("last", 0), 77);
}

TEST_F(PrefsTest, AMissingFileIsAnEmptyStore) {
  EXPECT_TRUE(PlayerPrefs::Entries().empty());
  EXPECT_EQ(log.entries().size(), 0u);
}

TEST_F(PrefsTest, ADamagedFileIsSetAsideNamedOnceAndTheStoreStartsEmpty) {
  const std::vector<std::string> damaged = {
      "{\"ints\": {\"a\": 1",                       // cut short
      "[1, 2]",                                     // not an object
      "{\"ints\": {\"a\": \"one\"}}",               // wrong type
      "{\"ints\": {\"a\": 4294967296}}",            // out of range
      "{\"floats\": {\"a\": \"0xzz\"}}",            // bad bits
      std::string("\0\0\0\0", 4),                   // zeroes
  };
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    fs::remove_all(dir);
    fs::create_directories(dir);
    { std::ofstream(file(), std::ios::binary) << damaged[i]; }
    PlayerPrefs::SetDataFolder(dir);
    log.Clear();
    EXPECT_TRUE(PlayerPrefs::Entries().empty());
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
    const fs::path aside = dir / (std::string(PlayerPrefs::kFileName) + ".damaged");
    EXPECT_EQ(log.Count(engine::LogLevel::Error, aside.string()), 1);
    EXPECT_EQ(ReadText(aside), damaged[i]);
    EXPECT_FALSE(fs::exists(file()));
    PlayerPrefs::SetInt("fresh", 1);  // the store goes on working
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(ReadText(aside), damaged[i]) << "the set-aside copy is kept";
  }
}

TEST_F(PrefsTest, TheDataFolderFollowsXdg) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string keep = oldXdg ? oldXdg : "";
  ::setenv("XDG_DATA_HOME", "/data/x", 1);
  EXPECT_EQ(PlayerPrefs::DefaultDataFolder(), fs::path("/data/x/breachline"));
  ::setenv("XDG_DATA_HOME", "relative", 1);  // ignored, as XDG says
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  if (!home.empty()) {
    EXPECT_EQ(PlayerPrefs::DefaultDataFolder(), fs::path(home) / ".local/share/breachline");
  }
  if (oldXdg) {
    ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(PlayerPrefs::DataFolder(), dir);
}

TEST_F(PrefsTest, ChangingTheFolderWritesPendingChangesToTheOldOne) {
  PlayerPrefs::SetInt("kept", 5);
  PlayerPrefs::SetDataFolder(dir / "other");
  EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
  PlayerPrefs::SetDataFolder(dir);
  EXPECT_EQ(PlayerPrefs::GetInt("kept", 0), 5);
}

}  // namespace
