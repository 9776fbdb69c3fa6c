#include "persistence/file_interface.h"

#include <filesystem>

#include "engine/platform/atomic_file.h"

namespace Template::Scripts::Savable {

void PlatformFileInterface::WriteBytes(const std::string& filePath, const std::vector<unsigned char>& bytes) {
  const std::filesystem::path path(filePath);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  engine::platform::WriteFileAtomically(path, bytes.data(), bytes.size());
}

std::vector<unsigned char> PlatformFileInterface::ReadBytes(const std::string& filePath) {
  // The store reads its file once, at start: what killed writers left goes then.
  engine::platform::RemoveStaleTemporaries(filePath);
  return engine::platform::ReadWholeFile(filePath);
}

}  // namespace Template::Scripts::Savable
