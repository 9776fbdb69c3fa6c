#pragma once
// Opens web addresses in the system's browser. Only http and https addresses
// are opened; anything else (files, other schemes, text that could pass for
// a command-line option) is refused with a log line.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Hands a checked address to the system; false when that failed.
  virtual bool Open(const std::string& url) = 0;
};

// xdg-open, started directly (fork and execvp, never a shell) and detached.
class SystemUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url) override;
};

class Browser {
 public:
  // True when the address was handed to the opener.
  static bool OpenURL(std::string_view url);
  static bool IsWebAddress(std::string_view url);
  // None restores the system opener.
  static void SetOpener(std::shared_ptr<UrlOpener> opener);
};

}  // namespace engine
