#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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

void WriteFileAtomically(const std::filesystem::path& path, const void* data, std::size_t size) {
  // One fixed temporary name per target: a crash leaves at most one stray
  // file, which the next write reuses.
  std::filesystem::path temp = path;
  temp += ".tmp";
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0) Fail("cannot create", temp, errno);
  try {
    WriteAll(fd.get(), static_cast<const unsigned char*>(data), size, temp);
    if (::fdatasync(fd.get()) != 0) Fail("cannot flush", temp, errno);
    if (::close(fd.release()) != 0) Fail("cannot close", temp, errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) Fail("cannot replace", path, errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  // Make the rename itself durable; a failure here leaves a whole file either way.
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.get() >= 0) ::fsync(d.get());
}

std::vector<unsigned char> ReadWholeFile(const std::filesystem::path& path, bool* exists) {
  if (exists) *exists = false;
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return {};
    Fail("cannot open", path, errno);
  }
  if (exists) *exists = true;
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
