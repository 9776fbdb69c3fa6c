// The preference store: values, the file, when it is written, damaged files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// Shared by the loops that write and read the floats, so both use the same key: 3 gives "f3".
std::string FloatKey(std::size_t i) {
  std::string key = "f";
  key += std::to_string(i);
  return key;
}

// Reads the bytes as they are stored; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The store is static and outlives each test, so the fixture points it at a folder of the test's
// own and away again afterwards.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test runs at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("breachline-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    PlayerPrefs::SetDataFolder(dir);
  }
  void TearDown() override {
    PlayerPrefs::SetDataFolder(dir / "unused");  // drop what this test held
    // The writer thread may still be replacing the file.
    engine::PlayerPrefs::WaitForWrites();
    // Comes last: a write still under way could otherwise put files back into the removed folder.
    fs::remove_all(dir);
  }
  // Forgets memory and reads the file again, as the next run would.
  void Reload() {
    // Saved first, so that a failed write is seen here and not as a wrong value later.
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetDataFolder(dir / "elsewhere");
    PlayerPrefs::SetDataFolder(dir);
  }
  fs::path file() const { return dir / PlayerPrefs::kFileName; }

  fs::path dir;
  engine::LogCapture log;
};

TEST_F(PrefsTest, ValuesDefaultsTypesAndDeletes) {
  // Asking with a default must not create the key, which the next line checks.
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
  // The string has replaced the 4, so the int reads as the default, 9.
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentScene", 9), 9);
  PlayerPrefs::DeleteKey("CurrentScene");
  EXPECT_FALSE(PlayerPrefs::HasKey("CurrentScene"));
  PlayerPrefs::DeleteAll();
  EXPECT_TRUE(PlayerPrefs::Entries().empty());
}

TEST_F(PrefsTest, EveryValueRoundTripsThroughTheFile) {
  // Infinities and NaN have no JSON number form, -0.0f can lose its sign, 1e-45f becomes the
  // smallest denormal, and 16777217.0f is already rounded to 16777216 by the compiler. The NaN
  // carries a payload bit that must survive as well.
  const std::vector<float> floats = {0.1f, -0.0f, 1e-45f, std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                     std::bit_cast<float>(0x7fc00001u), 3.4028235e38f, 16777217.0f};
  for (std::size_t i = 0; i < floats.size(); ++i) PlayerPrefs::SetFloat(FloatKey(i), floats[i]);
  PlayerPrefs::SetInt("min", INT32_MIN);
  PlayerPrefs::SetInt("max", INT32_MAX);
  // Mixes what JSON must escape (newline, quote, backslash, tab, a control character) with UTF-8
  // sequences of up to four bytes.
  const std::string text = "line\nbreak \"quoted\" \\ tab\t \x01 ünïcødé ✓ 𝄞";
  PlayerPrefs::SetString("ключ ✓", text);
  // An empty key with an empty value is an entry like any other and must not be dropped.
  PlayerPrefs::SetString("", "");
  Reload();
  // Compared by bits, since NaN never equals itself and -0.0 equals 0.0, which would hide a lost
  // sign.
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
  // Refusing the new text must leave the old value "a" in place.
  PlayerPrefs::SetString("ok", std::string("\xff\xfe", 2));
  // 0xC3 opens a two-byte sequence that never ends, so keys are checked as well as values.
  PlayerPrefs::SetInt(std::string("\xc3", 1), 1);
  EXPECT_EQ(PlayerPrefs::GetString("ok"), "a");
  EXPECT_EQ(PlayerPrefs::Entries().size(), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "UTF-8"), 2);
}

TEST_F(PrefsTest, WrittenAtTheEndOfEveryFrameWithAChangeOnly) {
  engine::Engine e;
  e.Frame(1.0f / 60);
  // Writing happens on another thread, so a missing file proves nothing until that thread is done.
  PlayerPrefs::WaitForWrites();
  EXPECT_FALSE(fs::exists(file()));  // nothing changed: nothing written
  PlayerPrefs::SetInt("PlayerMoney", 10);
  // Setting a value touches only memory; the file waits for the end of the frame.
  EXPECT_FALSE(fs::exists(file()));
  e.Frame(1.0f / 60);
  PlayerPrefs::WaitForWrites();
  ASSERT_TRUE(fs::exists(file()));
  EXPECT_FALSE(PlayerPrefs::IsDirty());
  const auto stamp = fs::last_write_time(file());
  // Set back an hour, so that a rewrite shows even where file times are coarse.
  fs::last_write_time(file(), stamp - std::chrono::hours(1));
  PlayerPrefs::SetInt("PlayerMoney", 10);  // the same value is no change
  e.Frame(1.0f / 60);
  PlayerPrefs::WaitForWrites();
  EXPECT_EQ(fs::last_write_time(file()), stamp - std::chrono::hours(1));
  PlayerPrefs::SetInt("PlayerMoney", 11);
  e.Frame(1.0f / 60);
  PlayerPrefs::WaitForWrites();
  EXPECT_NE(ReadText(file()).find("11"), std::string::npos);
  // Only the file and its backup may remain; a temporary left by the writer would show up here.
  for (const auto& f : fs::directory_iterator(dir)) {
    const auto name = f.path().filename().string();
    EXPECT_TRUE(name == "prefs.json" || name == "prefs.json.bak") << name << " is left";
  }
}

TEST_F(PrefsTest, ALaterEngineIsJoinedAfresh) {
  {
    // This engine is gone at the closing brace. The store must notice and join the second one, or
    // the later change would never be written.
    engine::Engine first;
    PlayerPrefs::SetInt("a", 1);
    first.Frame(0.01f);
    PlayerPrefs::WaitForWrites();
  }
  engine::Engine second;
  PlayerPrefs::SetInt("a", 2);
  second.Frame(0.01f);
  PlayerPrefs::WaitForWrites();
  EXPECT_FALSE(PlayerPrefs::IsDirty());
  EXPECT_NE(ReadText(file()).find("\"a\": 2"), std::string::npos);
}

TEST_F(PrefsTest, AChangeBeforeTheEngineIsWrittenInItsFirstFrame) {
  // No engine exists yet, so the change has to wait in memory until one is joined.
  PlayerPrefs::SetInt("early", 1);
  engine::Engine e;
  PlayerPrefs::JoinEngine(e);
  PlayerPrefs::JoinEngine(e);  // once is enough
  e.Frame(0.01f);
  PlayerPrefs::WaitForWrites();
  EXPECT_FALSE(PlayerPrefs::IsDirty());
  EXPECT_NE(ReadText(file()).find("early"), std::string::npos);
}

TEST_F(PrefsTest, PendingChangesAreWrittenAtExit) {
  // The exit is tried in a child process, which inherits the data folder and can end without
  // ending the test run.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PlayerPrefs::SetInt("last", 77);  // no frame, no Save(): only the exit writes it
    // std::exit runs exit handlers and static destructors, which _exit would skip.
    std::exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child's change is not in this process's memory, so 77 can only come from the file.
  PlayerPrefs::SetDataFolder(dir);  // read the file afresh
  EXPECT_EQ(PlayerPrefs::GetInt("last", 0), 77);
}

TEST_F(PrefsTest, AMissingFileIsAnEmptyStore) {
  EXPECT_TRUE(PlayerPrefs::Entries().empty());
  // A first start has no file, so not even a warning is expected.
  EXPECT_EQ(log.entries().size(), 0u);
}

TEST_F(PrefsTest, ADamagedFileIsSetAsideNamedOnceAndTheStoreStartsEmpty) {
  // The zeroes need their length given, as the string would otherwise end at the first one.
  const std::vector<std::string> damaged = {
      "{\"ints\": {\"a\": 1",                       // cut short
      "[1, 2]",                                     // not an object
      std::string("\0\0\0\0", 4),                   // zeroes
  };
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    fs::remove_all(dir);
    fs::create_directories(dir);
    { std::ofstream(file(), std::ios::binary) << damaged[i]; }
    PlayerPrefs::SetDataFolder(dir);
    // The file is read on first use and not by SetDataFolder, so clearing here still catches the
    // messages of the read below.
    log.Clear();
    EXPECT_TRUE(PlayerPrefs::Entries().empty());
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
    const fs::path aside = dir / (std::string(PlayerPrefs::kFileName) + ".damaged");
    // Together with the total of one above, this shows that the single error names the copy's
    // path.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, aside.string()), 1);
    EXPECT_EQ(ReadText(aside), damaged[i]);
    // The file was moved and not copied, which leaves its name free for the next save.
    EXPECT_FALSE(fs::exists(file()));
    PlayerPrefs::SetInt("fresh", 1);  // the store goes on working
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(ReadText(aside), damaged[i]) << "the set-aside copy is kept";
  }
}

TEST_F(PrefsTest, TheDataFolderFollowsXdg) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copied now, because the setenv below may make the pointer invalid.
  const std::string keep = oldXdg ? oldXdg : "";
  ::setenv("XDG_DATA_HOME", "/data/x", 1);
  EXPECT_EQ(PlayerPrefs::DefaultDataFolder(), fs::path("/data/x/breachline"));
  ::setenv("XDG_DATA_HOME", "relative", 1);  // ignored, as XDG says
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  // Without HOME there is no expected path to compare with, so the check is left out.
  if (!home.empty()) {
    EXPECT_EQ(PlayerPrefs::DefaultDataFolder(), fs::path(home) / ".local/share/breachline");
  }
  // A variable that was unset must be unset again; an empty one would not be the same.
  if (oldXdg) {
    ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  // Working out the default must not move the store from the folder it uses.
  EXPECT_EQ(PlayerPrefs::DataFolder(), dir);
}

TEST_F(PrefsTest, ChangingTheFolderWritesPendingChangesToTheOldOne) {
  PlayerPrefs::SetInt("kept", 5);
  PlayerPrefs::SetDataFolder(dir / "other");
  // The new folder starts empty: values in memory do not move along.
  EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
  PlayerPrefs::SetDataFolder(dir);
  // Save() was never called, so the 5 was written by the change of folder itself.
  EXPECT_EQ(PlayerPrefs::GetInt("kept", 0), 5);
}

TEST_F(PrefsTest, ABadEntryCostsOnlyItselfAndTheFileIsKept) {
  // `bad` is put into a whole document, and `named` is what the one error must mention.
  struct Case {
    std::string bad;  // one entry or section among sound ones
    std::string named;
  };
  // 99999999999 does not fit an int, 12345.5 is not whole, and 1e39 is above the largest float,
  // about 3.4e38. Each case also holds CurrentScene, to show that its neighbours survive.
  const std::vector<Case> cases = {
      {R"("ints": {"PlayerMoney": 99999999999, "CurrentScene": 4})", "PlayerMoney"},
      {R"("ints": {"PlayerMoney": 12345.5, "CurrentScene": 4})", "PlayerMoney"},
      {R"("ints": {"CurrentScene": 4}, "floats": {"Volume": "half"})", "Volume"},
      {R"("ints": {"CurrentScene": 4, "Board": {"a": 1}})", "Board"},
      {R"("ints": {"CurrentScene": 4}, "bools": {})", "bools"},
      {R"("ints": {"CurrentScene": 4}, "floats": [])", "floats"},
      {R"("ints": {"CurrentScene": 4}, "floats": {"Far": 1e39})", "Far"},
      {R"("ints": {"CurrentScene": 4, "Name": "five"})", "Name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The sound section comes after the bad one, so reading must go on past the fault.
    const std::string text = "{" + c.bad + R"(, "strings": {"unitlist": "{\"1\":2}"}})";
    { std::ofstream(file(), std::ios::binary) << text; }
    PlayerPrefs::SetDataFolder(dir);
    log.Clear();
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentScene", 0), 4);
    EXPECT_EQ(PlayerPrefs::GetString("unitlist"), "{\"1\":2}");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, c.named), 1);
    EXPECT_EQ(ReadText(file()), text) << "nothing is written without a change";
    // Unlike a file that does not parse, this one stays in place and the copy is extra.
    EXPECT_EQ(ReadText(dir / "prefs.json.damaged"), text) << "a copy keeps what was left out";
  }
}

TEST_F(PrefsTest, AFileThatCannotBeReadIsNeitherSetAsideNorWrittenOver) {
  // In each case something exists under the file's name but its content cannot be had, which must
  // not be taken for a missing file.
  const std::vector<std::string> kinds = {"folder", "fifo", "unreadable"};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind);
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (kind == "folder") {
      fs::create_directories(file());
    } else if (kind == "fifo") {
      ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    } else {
      if (::geteuid() == 0) continue;  // root reads anything
      { std::ofstream(file()) << R"({"ints": {"PlayerMoney": 5}})"; }
      fs::permissions(file(), fs::perms::none);
    }
    PlayerPrefs::SetDataFolder(dir);
    log.Clear();
    EXPECT_FALSE(PlayerPrefs::HasKey("PlayerMoney"));  // a FIFO must not hang this
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "cannot be read"), 1);
    PlayerPrefs::SetInt("PlayerMoney", 1);
    // Saving has to fail, since it would replace content the store has never seen.
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_FALSE(fs::exists(dir / "prefs.json.damaged"));
    // A folder or FIFO must not have been replaced by a regular file; the unreadable kind is one
    // from the start.
    EXPECT_FALSE(fs::is_regular_file(file()) && kind != "unreadable");
    fs::permissions(file(), fs::perms::owner_all);
  }
}

TEST_F(PrefsTest, ADamagedFileThatCannotBeSetAsideIsNotWrittenOver) {
  fs::create_directories(dir);
  { std::ofstream(file()) << "{\"ints\": "; }
  { std::ofstream(dir / "prefs.json.damaged") << "x"; }
  // With the plain name and .1 to .999 all taken, no name is left for the copy.
  for (int i = 1; i < 1000; ++i) std::ofstream(dir / ("prefs.json.damaged." + std::to_string(i))) << "x";
  PlayerPrefs::SetDataFolder(dir);
  PlayerPrefs::SetInt("PlayerMoney", 1);
  // Writing now would destroy the only copy of the damaged text, so the save is refused.
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_EQ(ReadText(file()), "{\"ints\": ");
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "could not be set aside"), 1);
}

TEST_F(PrefsTest, ADamagedFileStartsFromThePreviousGeneration) {
  const std::vector<std::string> damages = {"truncated", "flipped byte"};
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage);
    fs::remove_all(dir);
    PlayerPrefs::SetDataFolder(dir);
    PlayerPrefs::SetInt("PlayerMoney", 10);
    PlayerPrefs::SetInt("CurrentScene", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    // The second save puts 20 in the file and keeps the one with 10 as the previous generation.
    PlayerPrefs::SetInt("PlayerMoney", 20);
    ASSERT_TRUE(PlayerPrefs::Save());
    std::string text = ReadText(file());
    // Half the text no longer parses. In the other case 0x20 turns the opening { (0x7B) into [
    // (0x5B), so the length stays but the brackets do not match.
    if (damage == "truncated") text.resize(text.size() / 2);
    else text[0] ^= 0x20;
    { std::ofstream(file(), std::ios::binary | std::ios::trunc) << text; }
    // Nothing is pending here, so leaving the folder does not write over the damage just made.
    PlayerPrefs::SetDataFolder(dir / "elsewhere");
    PlayerPrefs::SetDataFolder(dir);
    log.Clear();
    // 10 comes from the generation before; the 20 is lost with the damaged file.
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerMoney", 0), 10);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentScene", 0), 3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "previous"), 1);
    EXPECT_EQ(ReadText(dir / "prefs.json.damaged"), text);
    // No value was set since the recovery, yet the save must write, as the main file was set
    // aside.
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_NE(ReadText(file()).find("\"PlayerMoney\": 10"), std::string::npos) << "the file comes back";
  }
}

TEST_F(PrefsTest, WrittenForItsOwnerOnlyAndThroughASymlink) {
  fs::create_directories(dir / "real");
  const auto target = dir / "real" / "prefs.json";
  { std::ofstream(target) << "{}"; }
  // Renaming a new file onto this name would replace the link, so the store has to write to where
  // it points.
  fs::create_symlink(target, file());
  // With no mask, the 0600 checked below must come from the store and not from the user's
  // settings.
  const mode_t old = ::umask(0);
  PlayerPrefs::SetInt("PlayerMoney", 7);
  // Kept in a variable so that the mask is put back before a failed assertion can leave the test.
  const bool saved = PlayerPrefs::Save();
  ::umask(old);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_NE(ReadText(target).find("\"PlayerMoney\": 7"), std::string::npos);
  struct stat st{};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PrefsTest, TemporariesOfKilledWritersGoAtStartButNotThoseOfLiveOnes) {
  fs::create_directories(dir);
  // Both names have the same form; only the lock tells a dead writer's file from a live one's.
  const auto dead = dir / "prefs.json.tmp-AAAAAA";
  const auto live = dir / "prefs.json.tmp-BBBBBB";
  { std::ofstream(dead) << "x"; }
  { std::ofstream(live) << "x"; }
  const int fd = ::open(live.c_str(), O_RDONLY);
  // flock belongs to the open file and not to the process, so it holds off the store even within
  // this same process.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // as a writer under way holds it
  PlayerPrefs::SetDataFolder(dir);
  // This first use makes the store read its folder and clear out temporaries.
  EXPECT_FALSE(PlayerPrefs::HasKey("x"));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  ::close(fd);
}

}  // namespace
