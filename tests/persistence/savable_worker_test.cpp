// The autosave worker: coalescing, retries, changes during a write, start and
// stop, and the platform file's atomic writes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/core/log.h"
#include "persistence/memory_file.h"
#include "persistence/savable_api.h"
#include "persistence/savable_format.h"

using namespace Template::Scripts::Savable;
using namespace std::chrono_literals;
using Bytes = std::vector<unsigned char>;

namespace {

const std::string kPath = "worker.bin";

class WorkerTest : public ::testing::Test {
 protected:
  std::unique_ptr<SavableAPI> Open() { return std::make_unique<SavableAPI>(SavableContext{kPath}, file); }
  DataSource InFile() {
    // A file not yet written gives no bytes, which decode to an empty DataSource rather than an
    // error.
    const Bytes b = file->ReadBytes(kPath);
    return ReadDataSource(b.data(), b.size()).data;
  }
  engine::LogCapture log;
  std::shared_ptr<testing_support::MemoryFile> file = std::make_shared<testing_support::MemoryFile>();
};

TEST_F(WorkerTest, AStoreThatNeverChangesNeverWrites) {
  auto store = Open();
  store->GetInt(1, 5);  // a get is no change
  // Gives a running worker time to make a write it should not; checking at once could pass merely
  // because it had not got round to it.
  std::this_thread::sleep_for(250ms);
  store->Dispose();
  EXPECT_EQ(file->attempts(), 0);
  EXPECT_FALSE(file->Has(kPath));
}

TEST_F(WorkerTest, ChangesDuringAWriteCoalesceIntoOneWriteOnTheNextCycle) {
  auto store = Open();
  // Armed before the save, so the worker's first write is sure to be caught. It carries only id 1
  // with the value 0.
  file->HoldNext();
  store->SaveInt(1, 0);
  ASSERT_TRUE(file->WaitUntilHeld());
  // Ten saves within 50 ms while the first write is under way.
  for (int i = 1; i <= 10; ++i) store->SaveInt(static_cast<std::uint16_t>(i), i);
  file->Release();
  ASSERT_TRUE(file->WaitForWrites(2));
  // The wait above returns at the second write, so only this further time can reveal a third.
  std::this_thread::sleep_for(250ms);
  EXPECT_EQ(file->writes(), 2);
  const DataSource d = InFile();
  EXPECT_EQ(d.CountInts, 10);
  // Id 1 was updated in place and ids 2 to 10 were appended, so id 10 with the value 10 is last.
  EXPECT_EQ(d.Ints.back(), 10);
}

TEST_F(WorkerTest, AFailedWriteIsRetriedWithoutANewChange) {
  auto store = Open();
  // Two failures and the success make the three attempts checked below, all from a single save.
  file->FailNext(2);
  store->SaveString(4, "kept");
  ASSERT_TRUE(file->WaitForWrites(1));
  EXPECT_EQ(file->attempts(), 3);
  EXPECT_EQ(InFile().Strings, (std::vector<std::string>{"kept"}));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);  // retries are silent
  EXPECT_EQ(store->GetString(4, ""), "kept");
}

TEST_F(WorkerTest, StartingTwiceWarnsOnceAndRunsOneWorker) {
  auto store = Open();
  // Open() has already started the worker, so this call is the second start.
  store->savable().StartAutoSave();
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Thread is already started"), 1);
  EXPECT_EQ(log.entries().size(), 1u);
  store->SaveInt(1, 1);
  ASSERT_TRUE(file->WaitForWrites(1));
  std::this_thread::sleep_for(250ms);
  EXPECT_EQ(file->writes(), 1);
}

TEST_F(WorkerTest, DisposeWritesPendingChangesBeforeTheWorkerEnds) {
  auto store = Open();
  std::this_thread::sleep_for(20ms);  // the worker sleeps in its first cycle
  store->SaveLong(1, 123);
  store->SaveVector3(2, {1, 2, 3});
  store->Dispose();
  EXPECT_FALSE(store->savable().IsRunning());
  const DataSource d = InFile();
  EXPECT_EQ(d.Longs, (std::vector<int64_t>{123}));
  EXPECT_EQ(d.Vector3s.size(), 1u);
  const int writes = file->writes();
  store->Dispose();  // once is enough
  EXPECT_EQ(file->writes(), writes);
}

TEST_F(WorkerTest, DisposeNamesTheFileWhenTheLastChangesCannotBeWritten) {
  auto store = Open();
  std::this_thread::sleep_for(20ms);
  // Set before the save and high enough to outlast the retries, so the write made while disposing
  // fails as well.
  file->FailNext(1000);
  store->SaveInt(1, 1);
  store->Dispose();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, kPath), 1);
}

// Looks an id up in a decoded file, where the entries stand in the order they were added. -1 means
// absent, so callers should store other values.
int IntIn(const DataSource& d, std::uint16_t id) {
  for (std::size_t i = 0; i < d.IntIds.size(); ++i)
    if (d.IntIds[i] == id) return d.Ints[i];
  return -1;
}

TEST_F(WorkerTest, AFileUnreadableAtStartIsKeptAsideBeforeTheFirstWriteOverIt) {
  DataSource old;
  old.CountInts = 1;
  old.IntIds = {9};
  old.Ints = {4242};
  GrowableBuffer buffer;
  WriteDataSource(old, buffer);
  const Bytes oldBytes = buffer.storage();
  file->Put(kPath, oldBytes);
  {
    // Unreadable at start, and at the first write too: that write is refused.
    file->FailReads(kPath, 2);
    auto store = Open();
    EXPECT_EQ(store->GetInt(9, 0), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, kPath), 1);
    store->SaveInt(1, 7);
    // Readable again on the retry: the old file is copied aside, then replaced.
    ASSERT_TRUE(file->WaitForWrites(2));
    // The two writes awaited above are the copy kept aside and the new file; the old bytes came
    // through Put(), which is not counted.
    store->Dispose();
    EXPECT_EQ(file->ReadBytes(kPath + ".unread"), oldBytes);
    EXPECT_EQ(InFile(), store->DataSource());
  }
  const DataSource written = InFile();
  ASSERT_EQ(IntIn(written, 1), 7);
  {
    // Never readable: the file is never written over.
    file->FailReads(kPath, 1000000);
    auto store = Open();
    store->SaveInt(1, 8);
    std::this_thread::sleep_for(250ms);
    store->Dispose();
    // A count of 0 ends the failures. Without it the reads of this file below would throw.
    file->FailReads(kPath, 0);
    EXPECT_EQ(file->ReadBytes(kPath + ".unread"), oldBytes);
    EXPECT_FALSE(file->Has(kPath + ".unread.1"));
    EXPECT_EQ(InFile(), written);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "could not be written to " + kPath), 1);
  }
}

TEST_F(WorkerTest, ConcurrentStoreOperationsReachTheFileWhole) {
  auto store = Open();
  // The worker copies while the game thread inserts, updates and deletes.
  for (int round = 0; round < 2000; ++round) {
    // Ids repeat every 50 rounds, so later saves mostly update. Each seventh round deletes the int
    // that is saved three rounds later, which then has to be inserted anew.
    const auto id = static_cast<std::uint16_t>(round % 50);
    store->SaveInt(id, round);
    store->SaveString(id, std::string(static_cast<std::size_t>(round % 300), 'a'));
    if (round % 7 == 0) store->DeleteInt(static_cast<std::uint16_t>((round + 3) % 50));
    // The pauses let the worker run between changes, so its copies meet the store in many
    // different states.
    if (round % 100 == 0) std::this_thread::sleep_for(1ms);
  }
  // Taken before disposing and with no change after it, so it is exactly what the last write must
  // hold.
  const DataSource expected = store->DataSource();
  store->Dispose();
  EXPECT_EQ(InFile(), expected);
}

class PlatformFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs and tests that go on side by side out of each
    // other's folder.
    dir = std::filesystem::temp_directory_path() /
          ("breachline-file-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  PlatformFileInterface files;
};

TEST_F(PlatformFileTest, WritesReplaceTheWholeFileAndLeaveNoTemporaryFile) {
  // The folder "sub" does not exist yet: reading must answer with no bytes, and the first write
  // has to create it.
  const std::string path = (dir / "sub" / "s.bin").string();
  EXPECT_TRUE(files.ReadBytes(path).empty());
  files.WriteBytes(path, Bytes(600, 7));
  // Much shorter than the 600 bytes before it, so writing over the old file in place would leave a
  // tail behind.
  files.WriteBytes(path, Bytes{1, 2, 3});
  EXPECT_EQ(files.ReadBytes(path), (Bytes{1, 2, 3}));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "sub")) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(PlatformFileTest, AFailedWriteLeavesThePreviousFileWhole) {
  const std::string path = (dir / "s.bin").string();
  files.WriteBytes(path, Bytes{9, 9});
  // A file size limit stands in for a full disk: the write stops half-way.
  ::signal(SIGXFSZ, SIG_IGN);
  // With the signal ignored, a write past the limit returns an error instead of ending the test
  // process.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit is lowered, which a process may raise again. It holds for the whole
  // process, so it is put back before the checks and the tests that follow.
  rlimit small = old;
  small.rlim_cur = 100;
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(files.WriteBytes(path, Bytes(300, 1)), std::system_error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(files.ReadBytes(path), (Bytes{9, 9}));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1) << "the temporary file is removed";
}

TEST_F(PlatformFileTest, TemporariesOfKilledWritersAreRemovedWhenTheFileIsRead) {
  const std::string path = (dir / "s.bin").string();
  // Two temporaries belong to s.bin and one to t.bin; their names differ only in the file's name
  // and the ending, so a match on ".tmp-" alone would take too many.
  const std::filesystem::path dead = path + ".tmp-AbC123", live = path + ".tmp-XyZ789", other = dir / "t.bin.tmp-AbC123";
  for (const auto& p : {dead, live, other}) std::ofstream(p) << "half";
  // An flock lock belongs to the open descriptor, so it also stands against another open of the
  // file in this same process, and it lasts until the close below.
  const int held = ::open(live.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // as a writer under way holds its temporary
  // This read is what triggers the removal, although s.bin itself does not exist.
  EXPECT_TRUE(files.ReadBytes(path).empty());
  EXPECT_FALSE(std::filesystem::exists(dead)) << "however young: its writer is gone";
  EXPECT_TRUE(std::filesystem::exists(live)) << "it belongs to a write under way";
  EXPECT_TRUE(std::filesystem::exists(other)) << "another file's";
  ::close(held);
}

TEST_F(PlatformFileTest, AnUnreadableFileIsNamedAndTheStoreStartsEmpty) {
  const std::string path = (dir / "s.bin").string();
  std::filesystem::create_directories(path);  // a folder where the file should be
  engine::LogCapture log;
  {
    SavableAPI store(SavableContext{path}, std::make_shared<PlatformFileInterface>());
    EXPECT_EQ(store.DataSource(), DataSource{});
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error, path), 1);
}

}  // namespace
