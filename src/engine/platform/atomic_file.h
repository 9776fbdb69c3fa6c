#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file in the same folder, are flushed to the disk, and the
// temporary file then replaces the target in one rename.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace engine::platform {

// Replaces the content of `path` with `size` bytes at `data`. The folder must
// exist. Throws std::system_error when any step fails; the previous file is
// then untouched. With `keepPrevious`, the file it replaces stays as "<path>.bak"
// (a hard link and a rename, no copy; nothing when the folder has no links).
void WriteFileAtomically(const std::filesystem::path& path, const void* data, std::size_t size,
                         bool keepPrevious = false);

// Removes temporary files of `path` that a killed writer left behind (a
// writer holds a lock on its temporary until it ends). Readers call it when
// they first load a file.
void RemoveStaleTemporaries(const std::filesystem::path& path);

// The whole content of a file; `exists` tells an absent file from an empty one.
// Throws std::system_error when the file exists but cannot be read, or is not
// a regular file (a FIFO is refused, not waited on).
std::vector<unsigned char> ReadWholeFile(const std::filesystem::path& path, bool* exists = nullptr);

// Copies or renames a damaged file aside under a name that is not taken yet:
// "<name>.damaged", "<name>.damaged.1", ... Returns the new path, or an empty
// path when that failed.
std::filesystem::path SetAside(const std::filesystem::path& path, bool keepOriginal);

}  // namespace engine::platform
