/*
 * Keeps files as byte vectors in a map behind one mutex, so a test and a store's worker thread can
 * use it together. A write is first counted as an attempt, then waits if a hold is on, then either
 * throws or replaces the stored bytes and counts as finished. Tests arm a hold or a failure before
 * the save that should meet it, then wait on the condition variable that writers signal.
 */
#pragma once
// A file interface in memory for the store's tests: counts writes, can fail
// hold a write until released, or fail reads of one file.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "persistence/file_interface.h"

namespace testing_support {

class MemoryFile final : public Template::Scripts::Savable::IFileInterface {
 public:
  void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) override {
    std::unique_lock lock(mutex_);
    ++attempts_;
    if (hold_) {
      // Announced before waiting, so WaitUntilHeld() can return. The wait gives up the mutex,
      // which lets Release(), reads and the counters run meanwhile.
      held_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return !hold_; });
    }
    // Tested after the hold, so a held write can still be made to fail once it is released.
    if (failures_ > 0) {
      --failures_;
      changed_.notify_all();
      throw std::runtime_error("storage unavailable");
    }
    files_[path] = bytes;
    ++writes_;
    changed_.notify_all();
  }
  std::vector<unsigned char> ReadBytes(const std::string& path) override {
    std::lock_guard lock(mutex_);
    if (path == unreadable_ && readFailures_ > 0) {
      // The name is dropped with the last failure: after FailReads(path, 2) two reads throw and
      // the third answers.
      if (--readFailures_ == 0) unreadable_.clear();
      throw std::runtime_error("input/output error");
    }
    auto it = files_.find(path);
    // An absent file reads as no bytes, just like an empty one; Has() tells them apart.
    return it == files_.end() ? std::vector<unsigned char>{} : it->second;
  }

  void Put(const std::string& path, std::vector<unsigned char> bytes) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(bytes);
  }
  bool Has(const std::string& path) {
    std::lock_guard lock(mutex_);
    return files_.count(path) != 0;
  }
  int writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  int attempts() {
    std::lock_guard lock(mutex_);
    return attempts_;
  }
  void FailNext(int n) {
    std::lock_guard lock(mutex_);
    failures_ = n;
  }
  // The next `n` reads of `path` fail.
  void FailReads(const std::string& path, int n) {
    std::lock_guard lock(mutex_);
    unreadable_ = path;
    readFailures_ = n;
  }
  // The next write waits inside WriteBytes until Release().
  void HoldNext() {
    std::lock_guard lock(mutex_);
    hold_ = true;
    // Cleared so that WaitUntilHeld() does not answer for an earlier hold.
    held_ = false;
  }
  bool WaitUntilHeld(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return held_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    hold_ = false;
    changed_.notify_all();
  }
  bool WaitForWrites(int n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    // `n` is a total since construction, not a number of further writes; Put() does not count.
    // False means the timeout passed first.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return writes_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::vector<unsigned char>> files_;
  int writes_ = 0, attempts_ = 0, failures_ = 0, readFailures_ = 0;
  std::string unreadable_;
  bool hold_ = false, held_ = false;
};

}  // namespace testing_support
