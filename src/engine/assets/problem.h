#pragma once
// One thing wrong with a content file: where (file relative to the content
// folder, JSON pointer inside it) and what. The validator prints these lines
// and the game refuses a scene with the same ones.
#include <string>
#include <vector>

namespace engine::assets {

struct Problem {
  std::string file;
  std::string path;  // JSON pointer, "" for the whole file
  std::string message;

  std::string Line() const { return file + ": " + (path.empty() ? std::string("/") : path) + ": " + message; }
  bool operator==(const Problem&) const = default;
};

using Problems = std::vector<Problem>;

}  // namespace engine::assets
