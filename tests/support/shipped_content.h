#pragma once
// The shipped content of the source tree the test program was built from,
// wherever the build folder lies.
#include <gtest/gtest.h>

#include <filesystem>

namespace testing_support {

inline std::filesystem::path ShippedContentDir() {
  const std::filesystem::path dir = BREACHLINE_CONTENT_DIR;
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "build.json", ec))
      << "no shipped content at " << dir << " (build.json missing)";
  return dir;
}

}  // namespace testing_support
