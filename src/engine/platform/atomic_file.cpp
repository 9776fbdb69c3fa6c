#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace engine::platform {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int err) {
  throw std::system_error(err, std::generic_category(), what + " " + path.string());
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

void WriteAll(int fd, const unsigned char* p, std::size_t size, const std::filesystem::path& path) {
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", path, errno);
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, const void* data, std::size_t size, bool keepPrevious) {
  // A fresh temporary name for every write, so two writers of one file never
  // share a temporary file.
  std::string pattern = path.string() + ".tmp-XXXXXX";
  Fd fd(::mkostemp(pattern.data(), O_CLOEXEC));
  const std::filesystem::path temp = pattern;
  if (fd.get() < 0) Fail("cannot create a temporary file beside", path, errno);
  // Held until the process ends: a temporary nobody holds was left by a killed writer.
  ::flock(fd.get(), LOCK_EX);
  // Player data: readable by its owner only, whatever the umask.
  if (::fchmod(fd.get(), 0600) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    Fail("cannot set the mode of", temp, err);
  }
  try {
    WriteAll(fd.get(), static_cast<const unsigned char*>(data), size, temp);
    if (::fdatasync(fd.get()) != 0) Fail("cannot flush", temp, errno);
    if (::close(fd.release()) != 0) Fail("cannot close", temp, errno);
    // The file being replaced becomes "<path>.bak" through a third name, so the
    // file and its backup never share an inode (damage to one is never both).
    std::filesystem::path fresh = path;
    fresh += ".bak-new";
    const bool linked = keepPrevious && (::unlink(fresh.c_str()), ::link(path.c_str(), fresh.c_str()) == 0);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
      const int err = errno;
      if (linked) ::unlink(fresh.c_str());
      Fail("cannot replace", path, err);
    }
    if (linked) {
      std::filesystem::path backup = path;
      backup += ".bak";
      if (::rename(fresh.c_str(), backup.c_str()) != 0) ::unlink(fresh.c_str());
    }
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  // The folder is not synced: after a power cut the rename may be undone,
  // which leaves the previous whole file; only the very last save is at risk.
}

void RemoveStaleTemporaries(const std::filesystem::path& path) {
  const std::string prefix = path.filename().string() + ".tmp-";
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    // A writer under way (in this or another process) holds its temporary's lock.
    Fd fd(::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (fd.get() < 0) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
  }
  // A backup a killed writer did not put in place.
  std::filesystem::path fresh = path;
  fresh += ".bak-new";
  ::unlink(fresh.c_str());
}

std::vector<unsigned char> ReadWholeFile(const std::filesystem::path& path, bool* exists) {
  if (exists) *exists = false;
  // Non-blocking, so a FIFO in the file's place cannot hold the open.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT) return {};
    Fail("cannot open", path, errno);
  }
  if (exists) *exists = true;
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) Fail("cannot read", path, errno);
  if (!S_ISREG(st.st_mode)) throw std::system_error(EINVAL, std::generic_category(), "not a regular file " + path.string());
  std::vector<unsigned char> out;
  unsigned char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read", path, errno);
    }
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  return out;
}

std::filesystem::path SetAside(const std::filesystem::path& path, bool keepOriginal) {
  std::error_code ec;
  for (int i = 0; i < 1000; ++i) {
    std::filesystem::path target = path;
    target += i == 0 ? std::string(".damaged") : ".damaged." + std::to_string(i);
    if (std::filesystem::exists(target, ec)) continue;
    if (keepOriginal) {
      std::filesystem::copy_file(path, target, std::filesystem::copy_options::none, ec);
    } else {
      std::filesystem::rename(path, target, ec);
    }
    return ec ? std::filesystem::path() : target;
  }
  return {};
}

}  // namespace engine::platform
