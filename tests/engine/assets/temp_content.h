/*
 * Gives a test its own directory tree: Write fills it, creating parent folders as needed, Remove
 * takes single entries out, and destruction deletes whatever is left.
 */
#pragma once
// A content folder in a fresh temporary directory, removed afterwards.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

class TempContent {
 public:
  TempContent() {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "breachline-content-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  ~TempContent() {
    // With an error_code, a failed removal does not throw out of the destructor, which would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // A copy would delete the same directory a second time.
  TempContent(const TempContent&) = delete;
  TempContent& operator=(const TempContent&) = delete;

  const std::filesystem::path& root() const { return root_; }
  void Write(const std::string& file, const std::string& text) const {
    const auto full = root_ / file;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << text;
  }
  void Remove(const std::string& file) const { std::filesystem::remove(root_ / file); }

 private:
  std::filesystem::path root_;
};

}  // namespace testing_support
