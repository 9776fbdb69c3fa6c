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
  // Worth a look but harmless (a file nothing can load): printed as "warning: ...",
  // it refuses nothing and leaves the validator's exit status alone.
  bool warning = false;

  // Control characters and bytes that are not UTF-8 are escaped ("\x1b"), so
  // content can never drive the terminal that shows the line.
  std::string Line() const;
  bool operator==(const Problem&) const = default;
};

using Problems = std::vector<Problem>;

// Whether any problem is more than a warning.
bool HasErrors(const Problems& problems);

// `text` with control characters and invalid UTF-8 written as "\xNN".
std::string EscapeForTerminal(const std::string& text);

}  // namespace engine::assets
