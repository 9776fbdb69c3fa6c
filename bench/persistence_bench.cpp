// The keyed store's write against a plain copy and write of the same bytes,
// and a burst of saves with the autosave worker running.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>

#include "persistence/savable_api.h"
#include "persistence/savable_format.h"

using namespace Template::Scripts::Savable;

namespace {

class Discard final : public IFileInterface {
 public:
  void WriteBytes(const std::string&, const std::vector<unsigned char>& bytes) override {
    benchmark::DoNotOptimize(bytes.data());
  }
  std::vector<unsigned char> ReadBytes(const std::string&) override { return {}; }
};

std::string BenchPath(const char* name) {
  return (std::filesystem::temp_directory_path() / ("breachline-bench-" + std::to_string(::getpid()) + name)).string();
}

// n entries spread over ints, floats, texts and vectors.
void Fill(SavableAPI& store, int n) {
  for (int i = 0; i < n; ++i) {
    const auto id = static_cast<std::uint16_t>(i / 4);
    switch (i % 4) {
      case 0: store.SaveInt(id, i); break;
      case 1: store.SaveFloat(id, static_cast<float>(i) * 0.5f); break;
      case 2: store.SaveString(id, "entry-" + std::to_string(i)); break;
      default: store.SaveVector3(id, {1.0f, 2.0f, static_cast<float>(i)}); break;
    }
  }
}

void BM_WriteFile_Encode(benchmark::State& state) {
  SavableAPI store(SavableContext{"unused"}, std::make_shared<Discard>());
  store.Dispose();
  Fill(store, static_cast<int>(state.range(0)));
  for (auto _ : state) store.savable().WriteFile();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(EncodeDataSource(store.DataSource()).size()));
}
BENCHMARK(BM_WriteFile_Encode)->Arg(100)->Arg(1000)->Arg(10000);

// The baseline: the file's bytes copied once.
void BM_Memcpy(benchmark::State& state) {
  SavableAPI store(SavableContext{"unused"}, std::make_shared<Discard>());
  store.Dispose();
  Fill(store, static_cast<int>(state.range(0)));
  const std::vector<unsigned char> bytes = EncodeDataSource(store.DataSource());
  std::vector<unsigned char> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_Memcpy)->Arg(100)->Arg(1000)->Arg(10000);

// WriteFile through the platform file: copy, encode, temporary file,
// flush to disk, rename.
void BM_WriteFile_Disk(benchmark::State& state) {
  const std::string path = BenchPath("-store.bin");
  SavableAPI store(SavableContext{path}, std::make_shared<PlatformFileInterface>());
  store.Dispose();
  Fill(store, static_cast<int>(state.range(0)));
  for (auto _ : state) store.savable().WriteFile();
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteFile_Disk)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The baseline on disk: memcpy plus one plain write of the same bytes; with
// state.range(1) set, flushed to disk like the store's write.
void BM_PlainWrite_Disk(benchmark::State& state) {
  const std::string path = BenchPath("-plain.bin");
  SavableAPI store(SavableContext{"unused"}, std::make_shared<Discard>());
  store.Dispose();
  Fill(store, static_cast<int>(state.range(0)));
  const std::vector<unsigned char> bytes = EncodeDataSource(store.DataSource());
  std::vector<unsigned char> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (::write(fd, copy.data(), copy.size()) != static_cast<ssize_t>(copy.size())) state.SkipWithError("write");
    if (state.range(1)) ::fdatasync(fd);
    ::close(fd);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_PlainWrite_Disk)
    ->Args({100, 0})->Args({1000, 0})->Args({10000, 0})
    ->Args({100, 1})->Args({1000, 1})->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

// 10,000 saves on the game thread; range(0) = 1 with the worker writing a
// real file meanwhile. Reports the slowest single save.
void BM_SaveBurst(benchmark::State& state) {
  const std::string path = BenchPath("-burst.bin");
  SavableAPI store(SavableContext{path}, std::make_shared<PlatformFileInterface>());
  Fill(store, 4000);  // a store of some size, so each worker copy takes a while
  if (!state.range(0)) store.Dispose();
  double slowest = 0;
  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      store.SaveInt(static_cast<std::uint16_t>(i % 1000), i + round);
      const auto t1 = std::chrono::steady_clock::now();
      slowest = std::max(slowest, std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    ++round;
  }
  state.counters["slowest_save_us"] = slowest;
  store.Dispose();
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveBurst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

#include "engine/core/engine.h"
#include "engine/platform/player_prefs.h"

namespace {

// A preference store of game size (about 40 keys and a board save).
std::filesystem::path FillPrefs() {
  const auto dir = std::filesystem::temp_directory_path() / ("breachline-bench-prefs-" + std::to_string(::getpid()));
  engine::PlayerPrefs::SetDataFolder(dir);
  for (int i = 0; i < 40; ++i) engine::PlayerPrefs::SetInt("KEY" + std::to_string(i), i);
  engine::PlayerPrefs::SetString("unitlist", R"({"container":[{"level":1,"type":1,"spawnId":2},{"level":3,"type":2,"spawnId":5}]})");
  return dir;
}

// A change and a write on the game thread, waiting for the disk: what the end
// of a frame cost before the writer thread (and what Save() still costs).
void BM_PlayerPrefsSave(benchmark::State& state) {
  const auto dir = FillPrefs();
  int money = 0;
  for (auto _ : state) {
    engine::PlayerPrefs::SetInt("PlayerMoney", ++money);
    engine::PlayerPrefs::Save();
  }
  engine::PlayerPrefs::SetDataFolder(dir / "unused");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayerPrefsSave)->Unit(benchmark::kMicrosecond);

// The same change saved by the end of an engine frame: the game thread copies
// the values for the writer thread and goes on. Timed: the change and the frame
// (an empty engine's frame is the rest); the writer's disk work is not waited for.
void BM_PlayerPrefsEndOfFrameSave(benchmark::State& state) {
  const auto dir = FillPrefs();
  engine::Engine e;
  engine::PlayerPrefs::JoinEngine(e);
  int money = 0;
  for (auto _ : state) {
    engine::PlayerPrefs::SetInt("PlayerMoney", ++money);
    e.Frame(1.0f / 60);
  }
  engine::PlayerPrefs::WaitForWrites();  // after the timed loop
  if (engine::PlayerPrefs::GetInt("PlayerMoney", 0) != money || engine::PlayerPrefs::IsDirty())
    state.SkipWithError("the last change was not handed to the writer");
  engine::PlayerPrefs::SetDataFolder(dir / "unused");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayerPrefsEndOfFrameSave)->Unit(benchmark::kMicrosecond);

// An engine frame with no change, to tell the save from the frame.
void BM_EmptyEngineFrame(benchmark::State& state) {
  engine::Engine e;
  for (auto _ : state) e.Frame(1.0f / 60);
}
BENCHMARK(BM_EmptyEngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
