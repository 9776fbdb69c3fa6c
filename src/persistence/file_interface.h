#pragma once
// File access of the keyed store, so tests and tools can stand in for the disk.
#include <string>
#include <vector>

namespace Template::Scripts::Savable {

class IFileInterface {
 public:
  virtual ~IFileInterface() = default;
  // Stores `bytes` as the whole content of the file; throws on failure.
  virtual void WriteBytes(const std::string& filePath, const std::vector<unsigned char>& bytes) = 0;
  // The whole content; empty when the file does not exist; throws when it cannot be read.
  virtual std::vector<unsigned char> ReadBytes(const std::string& filePath) = 0;
};

// The platform's file system. Writes are atomic: a temporary file in the
// same folder, flushed, then renamed over the target, so a crash during a
// write leaves the previous file whole.
class PlatformFileInterface final : public IFileInterface {
 public:
  void WriteBytes(const std::string& filePath, const std::vector<unsigned char>& bytes) override;
  std::vector<unsigned char> ReadBytes(const std::string& filePath) override;
};

}  // namespace Template::Scripts::Savable
