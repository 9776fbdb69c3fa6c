#pragma once
// The autosave worker of a keyed store: every 100 ms it compares the store's
// change counter with the value its file reflects and, when the store has
// changed, writes the whole store. Changes within one cycle cost one write;
// the game thread never waits for storage.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "persistence/data_source.h"
#include "persistence/file_interface.h"

namespace Template::Scripts::Savable {

// The view of a store the worker reads. Both may be called from any thread.
class ISavableContainer {
 public:
  virtual ~ISavableContainer() = default;
  virtual std::uint64_t SavedTimes() const = 0;
  // A consistent copy of the whole content: every change counted so far.
  virtual ::Template::Scripts::Savable::DataSource DataSource() const = 0;
};

class SavableThread {
 public:
  static constexpr std::chrono::milliseconds kCycle{100};

  SavableThread(SavableContext context, std::shared_ptr<IFileInterface> file, ISavableContainer& container);
  ~SavableThread();
  SavableThread(const SavableThread&) = delete;
  SavableThread& operator=(const SavableThread&) = delete;

  // Reads the file into `dataSource`. A damaged file keeps what was read
  // before the damage, is copied aside and named in one error line; an
  // unreadable file is named and yields an empty store, and the first write
  // keeps a copy of it first (refused while it still cannot be read).
  // Caller's thread.
  ::Template::Scripts::Savable::DataSource ReadFile(::Template::Scripts::Savable::DataSource dataSource);
  void StartAutoSave();
  // Writes the container's current content; throws when the file cannot be
  // written, or when it was unreadable at start and still is.
  void WriteFile();
  // Stops the worker and writes changes it had not written yet, so nothing
  // counted before Dispose is lost. Waits for that write.
  void Dispose();

  bool IsRunning() const { return _isAutoSave.load(); }
  const SavableContext& context() const { return _context; }

 private:
  void Loop();
  // Copies `bytes` beside the store's file under the first free name with
  // `suffix`; the name, or empty when no copy could be written.
  std::string KeepCopy(const std::vector<unsigned char>& bytes, const std::string& suffix);
  void SetAsideUnreadFile();

  std::shared_ptr<IFileInterface> _file;
  SavableContext _context;
  ISavableContainer& _container;
  std::uint64_t _currentSaveTime = 0;  // the worker's own; read by Dispose after it joined
  std::atomic<bool> _isAutoSave{false};
  std::atomic<bool> unread_{false};  // the file could not be read at start
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  std::thread worker_;
};

}  // namespace Template::Scripts::Savable
