#include "persistence/savable_thread.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "persistence/savable_format.h"

namespace Template::Scripts::Savable {

SavableThread::SavableThread(SavableContext context, std::shared_ptr<IFileInterface> file,
                             ISavableContainer& container)
    : _file(std::move(file)), _context(std::move(context)), _container(container) {}

SavableThread::~SavableThread() { Dispose(); }

DataSource SavableThread::ReadFile(DataSource dataSource) {
  std::vector<unsigned char> bytes;
  try {
    bytes = _file->ReadBytes(_context.SourceFilePath);
  } catch (const std::exception& e) {
    // What the file holds is unknown: no write goes over it until it has
    // been read and copied aside.
    unread_.store(true);
    engine::Log::Error("SavableAPI: cannot read save file {} ({}); starting empty; it is not written over until "
                       "it can be read and kept aside",
                       _context.SourceFilePath, e.what());
    return dataSource;
  }
  ReadResult read = ReadDataSource(bytes.data(), bytes.size());
  if (read.cutShort && !bytes.empty())
    engine::Log::Warning("SavableAPI: save file {} was cut short; the missing values read as zero",
                         _context.SourceFilePath);
  if (read.damaged) {
    // Keep the damaged file beside the store's: the next write replaces it.
    const std::string copy = KeepCopy(bytes, ".damaged");
    engine::Log::Error("SavableAPI: damaged save file {} ({}); kept what was read before the damage; {}",
                       _context.SourceFilePath, read.damage,
                       copy.empty() ? std::string("no copy could be kept") : "a copy is kept as " + copy);
  }
  dataSource = std::move(read.data);
  return dataSource;
}

void SavableThread::StartAutoSave() {
  if (_isAutoSave.load()) {
    engine::Log::Warning("Thread is already started");
    return;
  }
  if (worker_.joinable()) worker_.join();  // a worker stopped by Dispose
  _isAutoSave.store(true);
  worker_ = std::thread([this] { Loop(); });
}

std::string SavableThread::KeepCopy(const std::vector<unsigned char>& bytes, const std::string& suffix) {
  for (int i = 0; i < 1000; ++i) {
    std::string candidate = _context.SourceFilePath + (i == 0 ? suffix : suffix + "." + std::to_string(i));
    try {
      if (!_file->ReadBytes(candidate).empty()) continue;
      _file->WriteBytes(candidate, bytes);
      return candidate;
    } catch (const std::exception&) {
      break;
    }
  }
  return {};
}

void SavableThread::SetAsideUnreadFile() {
  if (!unread_.load()) return;
  // Throws while the file still cannot be read: the write is refused and
  // retried, so the file is never replaced unseen.
  const std::vector<unsigned char> bytes = _file->ReadBytes(_context.SourceFilePath);
  if (!bytes.empty()) {
    const std::string copy = KeepCopy(bytes, ".unread");
    if (copy.empty()) throw std::runtime_error("the unread save file could not be kept aside");
    engine::Log::Warning("SavableAPI: save file {} was unreadable at start; it is kept as {}",
                         _context.SourceFilePath, copy);
  }
  unread_.store(false);
}

void SavableThread::WriteFile() {
  SetAsideUnreadFile();
  const ::Template::Scripts::Savable::DataSource d = _container.DataSource();
  GrowableBuffer buffer;
  WriteDataSource(d, buffer);
  _file->WriteBytes(_context.SourceFilePath, buffer.storage());
}

void SavableThread::Loop() {
  while (_isAutoSave.load()) {
    // The counter is read before the copy: a change during the write leaves
    // it above the recorded value and is written on the next cycle.
    const std::uint64_t t = _container.SavedTimes();
    if (_currentSaveTime < t) {
      try {
        WriteFile();
        _currentSaveTime = t;
      } catch (...) {
        _currentSaveTime = 0;  // retried next cycle
      }
    }
    std::unique_lock lock(wakeMutex_);
    wake_.wait_for(lock, kCycle, [this] { return !_isAutoSave.load(); });
  }
}

void SavableThread::Dispose() {
  {
    std::lock_guard lock(wakeMutex_);
    if (!_isAutoSave.exchange(false) && !worker_.joinable()) return;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  const std::uint64_t t = _container.SavedTimes();
  if (_currentSaveTime >= t) return;
  try {
    WriteFile();
    _currentSaveTime = t;
  } catch (const std::exception& e) {
    engine::Log::Error("SavableAPI: the last changes could not be written to {}: {}", _context.SourceFilePath,
                       e.what());
  }
}

}  // namespace Template::Scripts::Savable
