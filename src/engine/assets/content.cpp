#include "engine/assets/content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine::assets {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Deeper trees than this are refused rather than walked (a stack guard for broken files),
// counting every level of the prefabs a tree instances.
constexpr int kMaxDepth = 200;
// Field values nest no deeper than this (lists of records of lists...).
constexpr int kMaxValueDepth = 64;
// Objects one scene or prefab may expand to, prefabs included: a file that
// instances a prefab twice, which does the same, doubles at every step.
constexpr std::size_t kMaxExpandedObjects = 100000;

// The JSON pointer of the first value nested deeper than `limit`, walked
// without recursion (the parsed tree may be far too deep for the stack).
std::optional<std::string> TooDeep(const json& root, int limit) {
  // One value still to visit. It points into the caller's tree, which must not change during the
  // walk.
  struct Step {
    const json* value;
    int depth;
    std::string path;
  };
  // This list on the heap takes the place of recursion. The root has depth 0, so with a limit of 2
  // a value at /a/b/c, depth 3, is refused. The last one pushed is visited first, which decides
  // the one reported when several are too deep.
  std::vector<Step> todo{{&root, 0, ""}};
  while (!todo.empty()) {
    Step step = std::move(todo.back());
    todo.pop_back();
    if (step.depth > limit) return step.path;
    if (step.value->is_array()) {
      for (std::size_t i = 0; i < step.value->size(); ++i)
        todo.push_back({&(*step.value)[i], step.depth + 1, step.path + "/" + std::to_string(i)});
    } else if (step.value->is_object()) {
      for (const auto& item : step.value->items())
        todo.push_back({&item.value(), step.depth + 1, step.path + "/" + item.key()});
    }
  }
  return std::nullopt;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// A file name from content must stay inside the content folder.
bool IsSafeRelative(const std::string& file) {
  // A backslash separates folders on Windows but is an ordinary character elsewhere, and a NUL
  // would end the name early in system calls, so both are refused on every platform.
  if (file.empty() || file.find('\\') != std::string::npos || file.find('\0') != std::string::npos) return false;
  const fs::path p(file);
  // Three tests, because on Windows "C:x" is not absolute and yet replaces the content folder when
  // joined to it.
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Compares whole path parts: "a..b.json" passes, while "prefabs/../x.json" is refused although
  // it would land inside the folder.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// Whether `full`, with every symlink resolved, stays inside `root` (resolved too).
bool ResolvesInside(const fs::path& root, const fs::path& full) {
  std::error_code ec;
  // weakly_canonical resolves links in the part of the path that exists and normalises the rest,
  // so a missing file is still judged by its folders and the caller can report it as missing. An
  // error counts as outside.
  const fs::path r = fs::weakly_canonical(root, ec);
  if (ec) return false;
  const fs::path f = fs::weakly_canonical(full, ec);
  if (ec) return false;
  auto fi = f.begin();
  // Goes part by part instead of comparing text: the folder "content2" starts with the same
  // letters as "content" but is a different part. Running out of root parts with all of them
  // matched means the path is inside.
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++fi) {
    if (ri->empty()) continue;  // a trailing separator
    if (fi == f.end() || *fi != *ri) return false;
  }
  return true;
}

// What a file named by content is, as loading sees it.
enum class Where { Unsafe, Outside, Missing, Regular };

// Walks `file` (safe and relative) down from the root without following links:
// with no link on the way it cannot leave the root, wherever the root itself
// points, and the last step says whether it is a regular file. A link, or an
// error other than a missing part, takes the full resolution.
// `plain` holds the folders (relative, with a trailing "/") already found to be
// no links, within one pass over many files.
Where Locate(const fs::path& root, const std::string& file, std::uintmax_t* size = nullptr,
             std::unordered_set<std::string>* plain = nullptr) {
  if (!IsSafeRelative(file)) return Where::Unsafe;
  // A link on the way (or a step that cannot be looked at): the whole path
  // resolved, and kept inside the folder.
  auto resolved = [&] {
    const fs::path full = root / file;
    if (!ResolvesInside(root, full)) return Where::Outside;
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return Where::Missing;
    if (size) *size = fs::file_size(full, ec);
    return ec ? Where::Missing : Where::Regular;
  };
  fs::path at = root;
  struct stat st {};
  bool exists = true;
  const fs::path parts(file);
  std::string folder;
  for (auto part = parts.begin(); part != parts.end(); ++part) {
    at /= *part;
    const bool last = std::next(part) == parts.end();
    if (!last && plain) {
      folder += part->native() + "/";
      if (plain->count(folder)) continue;
    }
    if (::lstat(at.c_str(), &st) == 0) {
      if (!last && plain && S_ISDIR(st.st_mode)) plain->insert(folder);
      if (S_ISLNK(st.st_mode)) return resolved();
      continue;
    }
    if (errno != ENOENT && errno != ENOTDIR) return resolved();
    exists = false;
    break;
  }
  if (!exists || !S_ISREG(st.st_mode)) return Where::Missing;
  if (size) *size = static_cast<std::uintmax_t>(st.st_size);
  return Where::Regular;
}

// Reads into `into` until `room` bytes are in or the file ends, or once
// `enough` are in (a regular file reads short only at its end); -1 on an error.
ssize_t ReadUpTo(int fd, char* into, std::size_t room, std::size_t enough) {
  std::size_t got = 0;
  while (got < room) {
    const ssize_t n = ::read(fd, into + got, room - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      if (got == enough) break;
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      return -1;
    }
  }
  return static_cast<ssize_t>(got);
}

// The whole file; false when it cannot be read.
bool ReadText(const fs::path& full, std::string& text) {
  const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  text.clear();
  if (::fstat(fd, &st) == 0 && st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[16384];
  ssize_t n;
  while ((n = ReadUpTo(fd, chunk, sizeof chunk, sizeof chunk)) > 0) {
    text.append(chunk, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < sizeof chunk) break;
  }
  ::close(fd);
  return n >= 0;
}

// Whether the file holds exactly `text` (of a regular file `size` bytes long,
// as just found).
bool HoldsText(const fs::path& full, std::uintmax_t size, const std::string& text) {
  if (size != text.size()) return false;
  const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // One byte more than expected: a file that grew meanwhile reads longer.
  std::string buffer(text.size() + 1, '\0');
  const ssize_t got = ReadUpTo(fd, buffer.data(), buffer.size(), text.size());
  ::close(fd);
  return got == static_cast<ssize_t>(text.size()) && std::equal(text.begin(), text.end(), buffer.begin());
}

// Gives "prefabs" for "prefabs/units/a.json" and an empty string for "build.json", so a file
// directly in the content folder matches none of scenes, prefabs and configs.
std::string TopFolder(const std::string& file) {
  auto slash = file.find('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}
}  // namespace

// What one load found of every file it looked at: where it led and, for the
// files it read, their text.
struct SeenFiles {
  struct File {
    Where where = Where::Missing;
    bool read = false;
    std::string text;
    bool sceneOnly = true;  // read only as a scene of its own: no other scene's load depends on it
  };
  std::map<std::string, File> files;
  bool steady = true;  // false when a file read differently within the load

  void Note(const std::string& file, Where where, const std::string* text, bool asScene = false) {
    auto [it, fresh] = files.try_emplace(file, File{where, false, {}, true});
    if (!asScene) it->second.sceneOnly = false;
    if (!fresh && it->second.where != where) steady = false;
    if (!text) return;
    if (!it->second.read) {
      it->second.read = true;
      it->second.text = *text;
    } else if (it->second.text != *text) {
      steady = false;
    }
  }

  // The text read of `file`, when a load of `scene` compares it: null for any
  // other scene, and for files not read.
  const std::string* Text(const std::string& file, const std::string& scene) const {
    auto it = files.find(file);
    if (it == files.end() || !it->second.read || (it->second.sceneOnly && file != scene)) return nullptr;
    return &it->second.text;
  }

  // Whether every file a load of `scene` depends on still leads where it did
  // and reads as it did.
  bool Unchanged(const fs::path& root, const std::string& scene) const {
    std::unordered_set<std::string> plain;
    for (const auto& [file, seen] : files) {
      if (seen.sceneOnly && file != scene) continue;
      std::uintmax_t size = 0;
      if (Locate(root, file, &size, &plain) != seen.where) return false;
      if (seen.read && !HoldsText(root / file, size, seen.text)) return false;
    }
    return true;
  }
};

class Loader {
 public:
  Loader(const Content& content) : content_(content) {}

  Problems problems;
  bool building = false;
  SeenFiles* seen = nullptr;  // when set, every file looked at is noted there
  // When set, files just found unchanged there are read from it, not the disk.
  const SeenFiles* compared = nullptr;
  std::string comparedScene;

  void Report(const Origin& at, std::string message) {
    // The same problem can be met again, for instance once while checking and once while building.
    // Equal ones are stored once, so problems.size() grows only for a new problem.
    Problem p{at.file, at.path, std::move(message)};
    if (std::find(problems.begin(), problems.end(), p) == problems.end()) problems.push_back(std::move(p));
  }

  // ---- files ----------------------------------------------------------------

  // The parsed file, or nothing (reported at `from`, or in the file itself when unreadable JSON).
  // How a file read is noted in `seen`.
  enum class Use { Any, Scene, KeptAsset };

  std::optional<json> ReadJson(const std::string& file, const Origin& from, Use use = Use::Any) {
    // An asset file built without problems is kept by the Content and never
    // read again, so later loads do not depend on its text.
    SeenFiles* const noted = use == Use::KeptAsset ? nullptr : seen;
    const std::string* known = compared ? compared->Text(file, comparedScene) : nullptr;
    const Where where = known ? Where::Regular : Locate(content_.root_, file);
    if (!Usable(where, file, from)) {
      if (noted) noted->Note(file, where, nullptr, use == Use::Scene);
      return std::nullopt;
    }
    std::string read;
    if (!known && !ReadText(content_.root_ / file, read)) {
      if (seen) seen->steady = false;
      Report({file, ""}, "cannot be read");
      return std::nullopt;
    }
    const std::string& text = known ? *known : read;
    if (noted) noted->Note(file, where, &text, use == Use::Scene);
    try {
      json parsed = json::parse(text);
      // Objects nest through "children" (checked as they are read); values may
      // nest only so far. Refused before anything copies the tree.
      if (auto where = TooDeep(parsed, kMaxDepth * 2 + kMaxValueDepth)) {
        Report({file, where->substr(0, 200)}, "values nested too deeply");
        return std::nullopt;
      }
      return parsed;
    } catch (const json::exception& e) {
      std::string what = e.what();
      // "[json.exception.parse_error.101] parse error at line 1..." -> the part after the tag
      if (auto close = what.find("] "); what.rfind("[json.", 0) == 0 && close != std::string::npos)
        what = what.substr(close + 2);
      Report({file, ""}, "not valid JSON: " + what);
      return std::nullopt;
    }
  }

  bool CheckFile(const std::string& file, const Origin& from) {
    const Where where = Locate(content_.root_, file);
    if (seen) seen->Note(file, where, nullptr);
    return Usable(where, file, from);
  }

  // Whether a file can be read, reported at `from` when it cannot.
  bool Usable(Where where, const std::string& file, const Origin& from) {
    switch (where) {
      case Where::Unsafe:
        Report(from, "file " + Quote(file) + " must be a path inside the content folder");
        return false;
      case Where::Outside:
        Report(from, "file " + Quote(file) + " leads outside the content folder through a symlink");
        return false;
      case Where::Missing:
        Report(from, "missing asset " + Quote(file));
        return false;
      case Where::Regular:
        break;
    }
    return true;
  }

  // ---- documents ------------------------------------------------------------

  bool IsSceneRoot(const DocNode* n) const { return sceneRoots_.count(n) != 0; }

  // The object at `path` below `scope`; null when there is none, or when a
  // step of the path matches several siblings (`ambiguous` then names it).
  const DocNode* Find(const DocNode* scope, std::string_view path, std::string* ambiguous = nullptr) const {
    // A path starts with "/" and is followed one child at a time: from Tank, "/Turret/Gun" goes to
    // Turret and then to Gun. "/" alone gives the scope itself, unless that is a scene's root,
    // which stands for the file and is not an object.
    if (!scope || path.empty() || path.front() != '/') return nullptr;
    const DocNode* node = scope;
    std::string_view rest = path.substr(1);
    while (!rest.empty()) {
      const std::size_t slash = rest.find('/');
      const std::string_view name = rest.substr(0, slash);
      if (name.empty()) return nullptr;  // "//"
      const DocNode* next = nullptr;
      // The scan goes on after a match, because a second sibling of that name makes the step
      // ambiguous. The first one is not silently preferred.
      for (const auto& c : node->children) {
        if (c->name != name) continue;
        if (next) {
          if (ambiguous) *ambiguous = std::string(name);
          return nullptr;
        }
        next = c.get();
      }
      if (!next) return nullptr;
      node = next;
      if (slash == std::string_view::npos) break;
      rest = rest.substr(slash + 1);
      if (rest.empty()) return nullptr;  // a trailing "/"
    }
    return (node == scope && IsSceneRoot(scope)) ? nullptr : node;
  }

  // Levels of objects below and including `n` (bounded by kMaxDepth).
  static int Height(const DocNode& n) {
    // An object without children has height 1, and one with a grandchild has 3. Prefab stores the
    // result, so instances need not walk the tree again.
    int below = 0;
    for (const auto& c : n.children) below = std::max(below, Height(*c));
    return below + 1;
  }

  std::unique_ptr<DocNode> ParseScene(const std::string& file) {
    expanded_ = 0;
    auto root = std::make_unique<DocNode>();
    root->name = file;
    root->origin = {file, ""};
    sceneRoots_.insert(root.get());
    if (ReadScene(file, *root)) return root;
    // Forgotten with the tree: a later node at its address is no scene's root.
    sceneRoots_.erase(root.get());
    return nullptr;
  }

  bool ReadScene(const std::string& file, DocNode& root) {
    auto j = ReadJson(file, {file, ""}, Use::Scene);
    if (!j) return false;
    if (!j->is_object()) {
      Report({file, ""}, "wrong value type: expected an object with \"objects\", got " + JsonTypeName(*j));
      return false;
    }
    for (const auto& [key, v] : j->items())
      if (key != "objects") Report({file, "/" + key}, "unknown key " + Quote(key));
    auto objects = j->find("objects");
    if (objects == j->end()) {
      Report({file, ""}, "a scene needs an \"objects\" list");
      return false;
    }
    if (!objects->is_array()) {
      Report({file, "/objects"}, "wrong value type: expected a list, got " + JsonTypeName(*objects));
      return false;
    }
    for (std::size_t i = 0; i < objects->size(); ++i) {
      auto child = std::make_unique<DocNode>();
      child->parent = &root;
      if (ParseObject((*objects)[i], {file, "/objects/" + std::to_string(i)}, &root, *child, 1))
        root.children.push_back(std::move(child));
    }
    return true;
  }

  // The prefab's root document, parsed once; null when it has problems.
  // `depth` is the level its root takes where it is first instanced, so a
  // chain of prefabs counts as one tree.
  const DocNode* Prefab(const std::string& file, const Origin& from, int depth = 1) {
    // A file that is still being read is not in prefabs_ yet, so the lookup cannot hide a cycle
    // from the test below.
    if (auto it = prefabs_.find(file); it != prefabs_.end()) return it->second.get();
    // stack_ lists the prefabs being read, outermost first. If a.json instances b.json and b.json
    // instances a.json, the report shows a.json -> b.json -> a.json, each with its folder.
    if (std::find(stack_.begin(), stack_.end(), file) != stack_.end()) {
      std::string chain;
      for (auto it = std::find(stack_.begin(), stack_.end(), file); it != stack_.end(); ++it) chain += *it + " -> ";
      Report(from, "prefab cycle: " + chain + file);
      return nullptr;
    }
    if (TopFolder(file) != "prefabs") {
      Report(from, "prefab " + Quote(file) + " must be a file under prefabs/");
      return nullptr;
    }
    auto j = ReadJson(file, from);
    if (!j) return nullptr;
    stack_.push_back(file);
    const std::size_t before = problems.size();
    auto root = std::make_unique<DocNode>();
    const std::size_t outerCount = expanded_;
    // Counts this prefab's objects from zero and puts the outer count back afterwards. The stored
    // size is then the prefab's alone, and ParseObject adds it for each instance it copies.
    expanded_ = 0;
    // The root is passed as its own scope, so "/Arm" written in a prefab means the Arm below that
    // root wherever the prefab is used. The prefab counts as good only if parsing succeeded and
    // added no problem.
    const bool ok = ParseObject(*j, {file, ""}, root.get(), *root, depth) && problems.size() == before;
    const std::size_t size = expanded_;
    expanded_ = outerCount;
    stack_.pop_back();
    // A broken prefab is remembered as broken: its problems are reported once.
    auto& slot = prefabs_[file];
    if (ok) {
      slot = std::move(root);
      // Only good prefabs get a shape, which is why ParseObject may call shapes_.at once Prefab
      // has returned a node.
      shapes_[slot.get()] = {Height(*slot), size};
    }
    return slot.get();
  }

  // Reads one object (or prefab instance) into `out`. `scope` is what "/" names
  // for references written here.
  bool ParseObject(const json& j, const Origin& at, const DocNode* scope, DocNode& out, int depth) {
    if (depth > kMaxDepth) {
      Report(at, "objects nested too deeply");
      return false;
    }
    // Counted before any other work on the object, so a file that keeps multiplying its objects is
    // stopped while it is being read.
    if (++expanded_ > kMaxExpandedObjects) {
      Report(at, "this file expands to more than " + std::to_string(kMaxExpandedObjects) + " objects with its prefabs");
      return false;
    }
    if (!j.is_object()) {
      Report(at, "wrong value type: expected an object, got " + JsonTypeName(j));
      return false;
    }
    static const std::set<std::string> kObjectKeys = {"name", "tag",        "layer",    "active", "transform",
                                                      "components", "children", "prefab", "overrides"};
    // From here on most problems just clear ok and reading continues, so one run reports as many
    // as it can. The caller then drops the object with everything below it. A prefab that cannot
    // be used returns at once, since the other members would have nothing to build on.
    bool ok = true;
    for (const auto& [key, v] : j.items())
      if (!kObjectKeys.count(key)) {
        Report({at.file, at.path + "/" + key}, "unknown key " + Quote(key));
        ok = false;
      }
    out.origin = at;
    const DocNode* fieldScope = scope;
    auto prefab = j.find("prefab");
    if (prefab != j.end()) {
      const Origin where{at.file, at.path + "/prefab"};
      if (!prefab->is_string()) {
        Report(where, "wrong value type: expected a prefab file, got " + JsonTypeName(*prefab));
        return false;
      }
      const DocNode* source = Prefab(prefab->get<std::string>(), where, depth);
      if (!source) return false;
      const Shape shape = shapes_.at(source);
      // The prefab's root takes this object's own level, hence the minus one. A prefab 5 levels
      // high fits at level 196, where it reaches 196 + 5 - 1 = 200, and is refused at level 197.
      if (depth + shape.height - 1 > kMaxDepth) {
        Report(where, "objects nested too deeply: this prefab adds " + std::to_string(shape.height) +
                          " levels at level " + std::to_string(depth) + " (at most " + std::to_string(kMaxDepth) + ")");
        return false;
      }
      if (expanded_ + shape.size > kMaxExpandedObjects) {
        Report(where, "this file expands to more than " + std::to_string(kMaxExpandedObjects) +
                          " objects with its prefabs");
        return false;
      }
      expanded_ += shape.size - 1;  // the instance's root is counted below
      DocNode* parent = out.parent;
      std::unordered_map<const DocNode*, const DocNode*> map;
      // The copy comes before everything else the object says, so attributes written here replace
      // the prefab's, and components and children written here are added after the prefab's.
      CopyInto(*source, out, map);
      out.parent = parent;
      // Points at the place of the instance rather than at the prefab file. The copied components
      // and fields keep their own origins, so a bad value in a prefab is still reported there.
      out.origin = at;
    } else if (j.contains("overrides")) {
      Report({at.file, at.path + "/overrides"}, "overrides belong to prefab instances");
      ok = false;
    }
    ok &= ReadAttributes(j, at, out);
    if (auto comps = j.find("components"); comps != j.end()) {
      const Origin where{at.file, at.path + "/components"};
      if (!comps->is_array()) {
        Report(where, "wrong value type: expected a list, got " + JsonTypeName(*comps));
        ok = false;
      } else {
        // Each entry adds a component. Naming a type the prefab already has gives the object a
        // second one; the existing one is changed through "overrides".
        for (std::size_t i = 0; i < comps->size(); ++i)
          ok &= ParseComponent((*comps)[i], {at.file, where.path + "/" + std::to_string(i)}, fieldScope, out);
      }
    }
    if (auto kids = j.find("children"); kids != j.end()) {
      const Origin where{at.file, at.path + "/children"};
      if (!kids->is_array()) {
        Report(where, "wrong value type: expected a list, got " + JsonTypeName(*kids));
        ok = false;
      } else {
        for (std::size_t i = 0; i < kids->size(); ++i) {
          auto child = std::make_unique<DocNode>();
          child->parent = &out;
          // Children of a prefab's root see the prefab's scope; the root is its own scope.
          if (ParseObject((*kids)[i], {at.file, where.path + "/" + std::to_string(i)}, scope, *child, depth + 1))
            out.children.push_back(std::move(child));
          else
            ok = false;
        }
      }
    }
    // Overrides run last, so their paths can also reach children added just above, and an index
    // such as "#1" counts components added here.
    if (prefab != j.end()) {
      if (auto ov = j.find("overrides"); ov != j.end()) ok &= ApplyOverrides(*ov, {at.file, at.path + "/overrides"}, scope, out);
    }
    return ok;
  }

  // Serves objects and override patches alike. It touches only the keys that are present, so a
  // missing key keeps the default or the prefab's value, and a wrong value is reported and leaves
  // the old one in place.
  bool ReadAttributes(const json& j, const Origin& at, DocNode& out) {
    bool ok = true;
    auto sub = [&](const char* key) { return Origin{at.file, at.path + "/" + key}; };
    if (auto v = j.find("name"); v != j.end()) {
      if (!v->is_string()) {
        Report(sub("name"), "wrong value type: expected a string, got " + JsonTypeName(*v));
        ok = false;
      } else if (v->get_ref<const std::string&>().find('/') != std::string::npos) {
        Report(sub("name"), "a name may not contain \"/\" (paths use it)");
        ok = false;
      } else {
        out.name = v->get<std::string>();
      }
    }
    if (auto v = j.find("tag"); v != j.end()) {
      if (!v->is_string()) {
        Report(sub("tag"), "wrong value type: expected a string, got " + JsonTypeName(*v));
        ok = false;
      } else {
        out.tag = v->get<std::string>();
      }
    }
    if (auto v = j.find("layer"); v != j.end()) {
      if (v->is_string()) {
        // Names are looked up in the table from build.json. A number is accepted from 0 up to, but
        // not including, LayerMask::kLayers; it is compared as a long long first, so a huge one is
        // refused and not cut down to an int that happens to fit.
        const int layer = LayerMask::Find(LayerNames(), v->get<std::string>());
        if (layer < 0) {
          Report(sub("layer"), "unknown layer " + Quote(v->get<std::string>()));
          ok = false;
        } else {
          out.layer = layer;
        }
      } else if (v->is_number_integer() && v->get<long long>() >= 0 && v->get<long long>() < LayerMask::kLayers) {
        out.layer = v->get<int>();
      } else {
        Report(sub("layer"), "wrong value type: expected a layer name, got " + JsonTypeName(*v));
        ok = false;
      }
    }
    if (auto v = j.find("active"); v != j.end()) {
      if (!v->is_boolean()) {
        Report(sub("active"), "wrong value type: expected true or false, got " + JsonTypeName(*v));
        ok = false;
      } else {
        out.active = v->get<bool>();
      }
    }
    if (auto v = j.find("transform"); v != j.end()) ok &= ReadTransform(*v, sub("transform"), out);
    return ok;
  }

  bool ReadTransform(const json& t, const Origin& at, DocNode& out) {
    if (!t.is_object()) {
      Report(at, "wrong value type: expected an object, got " + JsonTypeName(t));
      return false;
    }
    bool ok = true;
    for (const auto& [key, v] : t.items()) {
      const Origin where{at.file, at.path + "/" + key};
      // The key chooses the vector to write, so a null target doubles as the sign of an unknown
      // key.
      glm::vec3* target = key == "position" ? &out.position : key == "rotation" ? &out.euler
                                                            : key == "scale"    ? &out.scale
                                                                                : nullptr;
      if (!target) {
        Report(where, "unknown key " + Quote(key));
        ok = false;
        continue;
      }
      // One number scales all three axes: 2 becomes (2, 2, 2). NullContext keeps this attempt
      // silent; if it fails, the vector conversion below has the last word and does the reporting.
      if (key == "scale" && v.is_number()) {
        float s = 0;
        NullContext none;
        if (Converters::Find(typeid(float))->convert(v, &s, none, where.path)) {
          *target = glm::vec3(s);
          continue;
        }
      }
      Scoped ctx(*this, at.file, nullptr);
      // Converted into a local first, so a value that fails partway leaves the transform as it
      // was.
      glm::vec3 value;
      if (Converters::Find(typeid(glm::vec3))->convert(v, &value, ctx, where.path))
        *target = value;
      else
        ok = false;
    }
    return ok;
  }

  bool ParseComponent(const json& c, const Origin& at, const DocNode* scope, DocNode& out) {
    if (!c.is_object()) {
      Report(at, "wrong value type: expected an object with \"type\", got " + JsonTypeName(c));
      return false;
    }
    auto typeName = c.find("type");
    if (typeName == c.end() || !typeName->is_string()) {
      Report(at, "a component needs a \"type\" name");
      return false;
    }
    const std::string& name = typeName->get_ref<const std::string&>();
    const ComponentType* type = ContentType(name, {at.file, at.path + "/type"});
    if (!type) return false;
    // Each object's transform is set by Create from the values ReadTransform stored, so listing it
    // as a component would give it a second source.
    if (type->type() == typeid(Transform)) {
      Report({at.file, at.path + "/type"}, "the Transform is set through the object's \"transform\"");
      return false;
    }
    // The result serves only as a yes or no. Types that cannot be created are refused here, before
    // the build reaches AddComponent with them.
    if (!type->Create()) {
      Report({at.file, at.path + "/type"}, "component type " + Quote(name) + " cannot be created");
      return false;
    }
    DocComponent dc;
    dc.type = type;
    dc.origin = at;
    // The entry is added even when one of its fields is wrong; the false result travels up and
    // makes the caller reject the object.
    bool ok = SetFields(c, at, scope, *type, dc, true);
    out.components.push_back(std::move(dc));
    return ok;
  }

  // The type a content name means; reports unknown and ambiguous names.
  const ComponentType* ContentType(const std::string& name, const Origin& at) {
    std::vector<const ComponentType*> several;
    const ComponentType* type = ComponentType::FindForContent(name, &several);
    if (type) return type;
    if (several.empty()) {
      Report(at, "unknown component type " + Quote(name));
    } else {
      // Joins the candidates for the message: two read as "A" or "B", three as "A", "B" or "C".
      std::string names;
      for (std::size_t i = 0; i < several.size(); ++i)
        names += (i == 0 ? "" : i + 1 == several.size() ? " or " : ", ") + Quote(several[i]->qualifiedName());
      Report(at, "component type " + Quote(name) + " is ambiguous: write " + names);
    }
    return nullptr;
  }

  // Adds or replaces field values of `dc` from the members of `j`.
  bool SetFields(const json& j, const Origin& at, const DocNode* scope, const ComponentType& type, DocComponent& dc,
                 bool skipType) {
    // Values are stored as raw JSON with their origin and scope, and ConvertFields converts them
    // once the whole tree exists. A value is replaced as a whole, so an override of a list swaps
    // the list and does not merge into it.
    bool ok = true;
    for (const auto& [key, v] : j.items()) {
      // A component entry carries "type" as its name and skips it. An override patch already names
      // the component by its key, so there the same word is an error.
      if (skipType && key == "type") continue;
      const Origin where{at.file, at.path + "/" + key};
      if (key == "type") {  // the key that names the component is never a field
        Report(where, "\"type\" names the component and is not a field of " + type.name());
        ok = false;
        continue;
      }
      const FieldInfo* field = nullptr;
      for (const auto& f : type.fields())
        if (f.name == key) field = &f;
      if (!field) {
        Report(where, "unknown field " + Quote(key) + " of " + type.name());
        ok = false;
        continue;
      }
      // A field that was set before is replaced in place with its origin and scope as well. An
      // object path written in an override is therefore resolved from the scene or prefab holding
      // the override, not from the overridden prefab.
      auto existing = std::find_if(dc.fields.begin(), dc.fields.end(), [&](const DocField& f) { return f.field == field; });
      DocField value{field, v, where, scope};
      if (existing != dc.fields.end())
        *existing = std::move(value);
      else
        dc.fields.push_back(std::move(value));
    }
    return ok;
  }

  bool ApplyOverrides(const json& ov, const Origin& at, const DocNode* scope, DocNode& instance) {
    if (!ov.is_object()) {
      Report(at, "wrong value type: expected an object of object paths, got " + JsonTypeName(ov));
      return false;
    }
    bool ok = true;
    // Each key is a path below the instance without the leading slash, such as "Turret/Gun". The
    // empty key means the instance itself.
    for (const auto& [path, patch] : ov.items()) {
      const Origin where{at.file, at.path + "/" + path};
      DocNode* target = &instance;
      if (!path.empty()) {
        std::string twice;
        const DocNode* found = Find(&instance, "/" + path, &twice);
        // Find returns a const node, but it lies below instance, which the caller passed as
        // changeable. That tree is this instance's own copy, so the prefab's cached document and
        // its other instances keep their values.
        target = const_cast<DocNode*>(found);
        if (!target && !twice.empty()) {
          Report(where, "override target " + Quote(path) + " is ambiguous: several objects there are named " + Quote(twice));
          ok = false;
          continue;
        }
      }
      if (!target) {
        Report(where, "override target " + Quote(path) + " resolves to nothing in the prefab");
        ok = false;
        continue;
      }
      if (!patch.is_object()) {
        Report(where, "wrong value type: expected an object, got " + JsonTypeName(patch));
        ok = false;
        continue;
      }
      // "prefab", "children" and "overrides" are not in this list: a patch changes objects that
      // exist and cannot add any.
      static const std::set<std::string> kPatchKeys = {"name", "tag", "layer", "active", "transform", "components"};
      for (const auto& [key, v] : patch.items())
        if (!kPatchKeys.count(key)) {
          Report({where.file, where.path + "/" + key}, "unknown key " + Quote(key));
          ok = false;
        }
      ok &= ReadAttributes(patch, where, *target);
      if (auto comps = patch.find("components"); comps != patch.end()) {
        const Origin cw{where.file, where.path + "/components"};
        if (!comps->is_object()) {
          Report(cw, "wrong value type: expected an object of component types, got " + JsonTypeName(*comps));
          ok = false;
          continue;
        }
        for (const auto& item : comps->items()) {
          const std::string& typeName = item.key();
          const auto& fields = item.value();
          const Origin fw{cw.file, cw.path + "/" + typeName};
          // "AudioSource#1" is the object's second AudioSource; a plain name the first.
          std::string baseName = typeName;
          std::size_t index = 0;
          if (auto hash = typeName.find('#'); hash != std::string::npos) {
            baseName = typeName.substr(0, hash);
            const std::string digits = typeName.substr(hash + 1);
            // At most four digits pass, so the largest index is 9999 and stoi cannot overflow.
            if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos) {
              Report(fw, "expected a component type, or a type and its index on the object (\"AudioSource#1\")");
              ok = false;
              continue;
            }
            index = static_cast<std::size_t>(std::stoi(digits));
          }
          const ComponentType* wanted = ContentType(baseName, fw);
          if (!wanted) {
            ok = false;
            continue;
          }
          // seen counts only components of the wanted type. With Collider, AudioSource,
          // AudioSource and index 1, the first AudioSource compares 0 and the second 1, where the
          // loop stops. Without a match dc ends at end(), which the two tests below turn into
          // messages.
          auto dc = target->components.begin();
          for (std::size_t seen = 0; dc != target->components.end(); ++dc)
            if (dc->type == wanted && seen++ == index) break;
          if (dc == target->components.end() && index > 0) {
            Report(fw, "override for " + typeName + ", but the object has fewer " + baseName + " components");
            ok = false;
            continue;
          }
          if (dc == target->components.end()) {
            Report(fw, "override for " + typeName + ", which the object does not have");
            ok = false;
            continue;
          }
          if (!fields.is_object()) {
            Report(fw, "wrong value type: expected an object of fields, got " + JsonTypeName(fields));
            ok = false;
            continue;
          }
          ok &= SetFields(fields, fw, scope, *dc->type, *dc, false);
        }
      }
    }
    return ok;
  }

  // Deep copy of a prefab document; references inside it follow the copy.
  void CopyInto(const DocNode& from, DocNode& to, std::unordered_map<const DocNode*, const DocNode*>& map) {
    // The first pass copies the nodes and notes the new one for each old one; the second
    // translates the scopes through that map. The root of a prefab nested inside this one is in
    // the map too, so its references follow its own copy.
    CopyTree(from, to, map);
    FixScopes(to, map);
  }
  void CopyTree(const DocNode& from, DocNode& to, std::unordered_map<const DocNode*, const DocNode*>& map) {
    map[&from] = &to;
    to.name = from.name;
    to.tag = from.tag;
    to.layer = from.layer;
    to.active = from.active;
    to.position = from.position;
    to.euler = from.euler;
    to.scale = from.scale;
    to.origin = from.origin;
    // Entries are copied by value, so an override can change them for this instance alone. Their
    // scopes still point into the source tree until FixScopes has run.
    to.components = from.components;
    to.children.clear();
    for (const auto& c : from.children) {
      auto child = std::make_unique<DocNode>();
      child->parent = &to;
      CopyTree(*c, *child, map);
      to.children.push_back(std::move(child));
    }
  }
  void FixScopes(DocNode& node, const std::unordered_map<const DocNode*, const DocNode*>& map) {
    // A scope that is not part of the copied tree stays as it is.
    for (auto& c : node.components)
      for (auto& f : c.fields)
        if (auto it = map.find(f.scope); it != map.end()) f.scope = it->second;
    for (auto& c : node.children) FixScopes(*c, map);
  }

  // ---- values ---------------------------------------------------------------

  class NullContext final : public ConvertContext {
   public:
    // This context drops reports and finds nothing, for trial conversions whose failure is not yet
    // an error.
    bool building() const override { return false; }
    void Report(const std::string&, std::string) override {}
    const DocNode* FindNode(std::string_view) override { return nullptr; }
    GameObject* Built(const DocNode*) override { return nullptr; }
    bool CheckFile(const std::string&, const std::string&) override { return false; }
    std::shared_ptr<const void> Asset(const std::string&, const RecordType&, const std::string&, bool* ok) override {
      *ok = false;
      return nullptr;
    }
    const DocNode* TemplateDoc(const std::string&, const std::string&) override { return nullptr; }
    GameObject* TemplateObject(const std::string&) override { return nullptr; }
  };

  // Values written in `file`, with object paths relative to `scope`.
  class Scoped final : public ConvertContext {
   public:
    // scope is where object paths start, and owner is the object whose component holds the field.
    // Both are null for configs and asset files, so object paths find nothing there.
    Scoped(Loader& l, std::string file, const DocNode* scope, const DocNode* owner = nullptr)
        : l_(l), file_(std::move(file)), scope_(scope), owner_(owner) {}
    const DocNode* Owner() override { return owner_; }
    bool building() const override { return l_.building; }
    void Report(const std::string& jsonPath, std::string message) override {
      l_.Report({file_, jsonPath}, std::move(message));
    }
    const DocNode* FindNode(std::string_view path) override { return l_.Find(scope_, path); }
    // Repeats the search just for the message, to tell a name shared by siblings from a path that
    // leads nowhere. The base class words the second case.
    std::string Unresolved(std::string_view path) override {
      std::string twice;
      l_.Find(scope_, path, &twice);
      if (!twice.empty())
        return "reference " + Quote(std::string(path)) + " is ambiguous: several objects there are named " + Quote(twice);
      return ConvertContext::Unresolved(path);
    }
    // Null as long as Create has not made an object for the node.
    GameObject* Built(const DocNode* node) override {
      auto it = l_.built_.find(node);
      return it == l_.built_.end() ? nullptr : it->second;
    }
    bool CheckFile(const std::string& file, const std::string& jsonPath) override {
      return l_.CheckFile(file, {file_, jsonPath});
    }
    std::shared_ptr<const void> Asset(const std::string& file, const RecordType& type, const std::string& jsonPath,
                                      bool* ok) override {
      return l_.Asset(file, type, {file_, jsonPath}, ok);
    }
    const DocNode* TemplateDoc(const std::string& file, const std::string& jsonPath) override {
      return l_.TemplateDoc(file, {file_, jsonPath});
    }
    GameObject* TemplateObject(const std::string& file) override { return l_.TemplateObject(file); }
    std::shared_ptr<const void> FileAsset(const std::string& file, const FileAssetKind& kind,
                                          const std::string& jsonPath, bool* ok) override {
      return l_.FileAsset(file, kind, {file_, jsonPath}, ok);
    }
    int NameToLayer(std::string_view name) override { return LayerMask::Find(l_.LayerNames(), name); }

   private:
    Loader& l_;
    std::string file_;
    const DocNode* scope_;
    const DocNode* owner_;
  };

  // Checks (or, when building, writes) every field value of the tree.
  bool ConvertFields(const DocNode& node) {
    // Goes on after a problem, so the result is false if any field in the tree failed, while the
    // other fields are still converted.
    bool ok = true;
    for (const auto& dc : node.components) {
      Component* target = nullptr;
      if (building) {
        auto it = builtComponents_.find(&dc);
        // While building, an entry that Create has not turned into a component has nothing to
        // write to.
        if (it == builtComponents_.end()) continue;
        target = it->second;
      }
      for (const auto& f : dc.fields) {
        const Converter* c = Converters::Find(*f.field->type);
        if (!c) {
          Report(f.origin, "field " + Quote(f.field->name) + " of " + dc.type->name() + " has a type content cannot set");
          ok = false;
          continue;
        }
        Scoped ctx(*this, f.origin.file, f.scope, &node);
        // A null address asks the converter to check only. File and pointer come from where the
        // value was written, so a wrong value in a prefab names the prefab and not the scene using
        // it.
        ok &= c->convert(f.value, target ? f.field->address(*target) : nullptr, ctx, f.origin.path);
      }
    }
    for (const auto& child : node.children) ok &= ConvertFields(*child);
    return ok;
  }

  // A config asset: checked once; built once per build.
  std::shared_ptr<const void> Asset(const std::string& file, const RecordType& type, const Origin& from, bool* ok) {
    *ok = false;
    // The two kinds of pass keep separate caches, because a checked config is stored with a null
    // value that a building pass could not hand out.
    auto& cache = building ? builtAssets_ : checkedAssets_;
    if (auto it = cache.find(file); it != cache.end()) {
      if (it->second.type != &type) {
        Report(from, "config " + Quote(file) + " is a " + it->second.type->name + ", not a " + type.name);
        return nullptr;
      }
      *ok = it->second.ok;
      return it->second.value;
    }
    if (TopFolder(file) != "configs") {
      Report(from, "config " + Quote(file) + " must be a file under configs/");
      return nullptr;
    }
    auto j = ReadJson(file, from);
    if (!j) return nullptr;
    const RecordType* actual = AssetType(*j, file);
    if (!actual) {
      // Remembered as failed, so the next field that names this file does not read it again.
      cache[file] = {&type, nullptr, false};
      return nullptr;
    }
    if (actual != &type) {
      Report(from, "config " + Quote(file) + " is a " + actual->name + ", not a " + type.name);
      cache[file] = {actual, nullptr, false};
      return nullptr;
    }
    std::shared_ptr<void> value = building ? type.make() : nullptr;
    // Without this entry, two configs that name each other would be read in turn without end.
    cache[file] = {&type, value, false};  // a config that refers to itself sees it unfinished
    Scoped ctx(*this, file, nullptr);
    const bool good = ConvertRecordObject(type, *j, value.get(), ctx, "");
    cache[file] = {&type, value, good};
    *ok = good;
    return value;
  }

  // An asset file of its own kind: checked once per load, built once per content folder.
  std::shared_ptr<const void> FileAsset(const std::string& file, const FileAssetKind& kind, const Origin& from,
                                        bool* ok) {
    // Asset files hold no references into scenes, so they are built while
    // checking too (fields such as a mixer group look inside them) and kept
    // for every later load of the folder.
    *ok = false;
    if (auto it = files_.find(file); it != files_.end()) {
      *ok = it->second.ok;
      return it->second.value;
    }
    if (auto it = content_.fileAssets_.find(file); it != content_.fileAssets_.end() && it->second.kind == &kind) {
      files_[file] = {&kind, it->second.value, true};
      *ok = true;
      return it->second.value;
    }
    if (TopFolder(file) != kind.folder) {
      Report(from, kind.type + " " + Quote(file) + " must be a file under " + kind.folder + "/");
      return nullptr;
    }
    auto j = ReadJson(file, from, Use::KeptAsset);
    if (!j) return nullptr;
    const FileAssetKind* actual = FileKind(*j, file);
    if (!actual) {
      files_[file] = {&kind, nullptr, false};
      return nullptr;
    }
    if (actual != &kind) {
      // Its folder says what a file is: the file is wrong, once, not every use of it.
      Report({file, "/type"}, "a file under " + kind.folder + "/ is a " + kind.type + ", not a " + actual->type);
      files_[file] = {&kind, nullptr, false};
      return nullptr;
    }
    files_[file] = {&kind, nullptr, false};  // a file that names itself sees it unfinished
    Scoped ctx(*this, file, nullptr);
    std::shared_ptr<void> value;
    const std::size_t before = problems.size();
    const bool good = kind.read(*j, &value, ctx) && problems.size() == before;
    files_[file] = {&kind, good ? value : nullptr, good};
    if (good) content_.fileAssets_[file] = {&kind, value};
    *ok = good;
    return good ? value : nullptr;
  }

  const FileAssetKind* FileKind(const json& j, const std::string& file) {
    if (!j.is_object()) {
      Report({file, ""}, "wrong value type: expected an object with \"type\", got " + JsonTypeName(j));
      return nullptr;
    }
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) {
      Report({file, ""}, "an asset file needs a \"type\" name");
      return nullptr;
    }
    const FileAssetKind* kind = FileAssetKind::Find(t->get<std::string>());
    if (!kind) {
      Report({file, "/type"}, "unknown asset type " + Quote(t->get<std::string>()));
      return nullptr;
    }
    return kind;
  }

  // ---- layers ---------------------------------------------------------------

  // The layer table of build.json, read once per load; its problems are
  // reported when build.json itself is checked.
  const LayerMask::Names& LayerNames() {
    if (!layersRead_) {
      layersRead_ = true;
      Loader quiet(content_);
      quiet.seen = seen;
      if (auto j = quiet.ReadJson("build.json", {"build.json", ""}); j && j->is_object()) {
        LayerSettings settings;
        quiet.ReadLayers(*j, settings);
        layers_ = settings.names;
      }
    }
    return layers_;
  }

  // Reads "layers" before "ignoreCollisions", because the pairs name layers from the table filled
  // first. A bad entry is reported and skipped, and the rest still take effect.
  void ReadLayers(const json& j, LayerSettings& out) {
    const std::string file = "build.json";
    if (auto layers = j.find("layers"); layers != j.end()) {
      if (!layers->is_object()) {
        Report({file, "/layers"}, "wrong value type: expected an object of layer numbers by name, got " +
                                      JsonTypeName(*layers));
      } else {
        for (const auto& [name, number] : layers->items()) {
          const Origin at{file, "/layers/" + name};
          // The range is tested on a long long, before the number is narrowed to an int and used
          // as an index below. A huge number thus cannot wrap round into a valid slot.
          if (!number.is_number_integer() || number.get<long long>() < LayerMask::kFirstUserLayer ||
              number.get<long long>() >= LayerMask::kLayers) {
            Report(at, "expected a layer number from " + std::to_string(LayerMask::kFirstUserLayer) + " to " +
                           std::to_string(LayerMask::kLayers - 1) + " (the ones below are the engine's)");
            continue;
          }
          // A name may appear once in the table, and the slot test below allows one name for each
          // number. In both cases the entry that came first keeps its place.
          if (name.empty() || LayerMask::Find(out.names, name) >= 0) {
            Report(at, name.empty() ? "a layer needs a name" : "layer " + Quote(name) + " is named twice");
            continue;
          }
          auto& slot = out.names[static_cast<std::size_t>(number.get<int>())];
          if (!slot.empty()) {
            Report(at, "layer " + std::to_string(number.get<int>()) + " is already " + Quote(slot));
            continue;
          }
          slot = name;
        }
      }
    }
    if (auto pairs = j.find("ignoreCollisions"); pairs != j.end()) {
      if (!pairs->is_array()) {
        Report({file, "/ignoreCollisions"}, "wrong value type: expected a list of layer name pairs, got " +
                                                JsonTypeName(*pairs));
        return;
      }
      for (std::size_t i = 0; i < pairs->size(); ++i) {
        const json& pair = (*pairs)[i];
        const std::string at = "/ignoreCollisions/" + std::to_string(i);
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
          Report({file, at}, "expected a pair of layer names");
          continue;
        }
        // Both names are looked up even if the first is unknown, so a pair with two wrong names
        // gives two reports. A good pair is stored as layer numbers.
        int layers[2];
        bool ok = true;
        for (std::size_t k = 0; k < 2; ++k) {
          layers[k] = LayerMask::Find(out.names, pair[k].get<std::string>());
          if (layers[k] < 0) {
            Report({file, at + "/" + std::to_string(k)}, "unknown layer " + Quote(pair[k].get<std::string>()));
            ok = false;
          }
        }
        if (ok) out.ignoredCollisions.emplace_back(layers[0], layers[1]);
      }
    }
  }

  const RecordType* AssetType(const json& j, const std::string& file) {
    if (!j.is_object()) {
      Report({file, ""}, "wrong value type: expected an object with \"type\", got " + JsonTypeName(j));
      return nullptr;
    }
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) {
      Report({file, ""}, "a config needs a \"type\" name");
      return nullptr;
    }
    const RecordType* type = RecordType::FindByName(t->get<std::string>());
    // Only record types marked as assets can be a file of their own. Naming any other record type
    // gets the same message as an unknown one.
    if (!type || !type->asset) {
      Report({file, "/type"}, "unknown config type " + Quote(t->get<std::string>()));
      return nullptr;
    }
    return type;
  }

  const DocNode* TemplateDoc(const std::string& file, const Origin& from) {
    const DocNode* root = Prefab(file, from);
    if (!root) return nullptr;
    // The name goes into the set before the fields are checked, so a prefab that names itself as a
    // template does not start the check again. building is turned off meanwhile, because this can
    // be reached from a building pass and must not write anything.
    if (checkedTemplates_.insert(file).second) {
      const bool was = building;
      building = false;
      ConvertFields(*root);
      building = was;
    }
    return root;
  }

  GameObject* TemplateObject(const std::string& file) {
    Ref<GameObject>& cached = content_.templates_[file];
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    // The cached template is used only if its reference still yields an object and that object
    // lives in the current engine's asset scene. Otherwise a new one is made and takes its place
    // in the cache.
    if (GameObject* go = cached.get(); go && &go->scene() == &engine->assets()) return go;
    const DocNode* root = Prefab(file, {file, ""});
    if (!root) return nullptr;
    LayerMask::SetNames(LayerNames());
    GameObject* go = Create(*root, engine->assets(), nullptr);
    cached = Ref<GameObject>(go);  // before its fields, so a template may name itself
    ConvertTree(*root);
    return go;
  }

  // ---- building -------------------------------------------------------------

  GameObject* Create(const DocNode& node, Scene& scene, Transform* parent) {
    // Makes the objects and components of the whole subtree and sets no component fields;
    // ConvertTree does that afterwards. built_ and builtComponents_ tie each document entry to
    // what was made from it.
    GameObject* go = scene.CreateGameObject(node.name);
    built_[&node] = go;
    go->tag(node.tag);
    go->layer(node.layer);
    if (parent) go->transform().SetParent(parent, false);
    // These are local values, set after the parent so that they are relative to it.
    go->transform().localPosition(node.position);
    go->transform().localEulerAngles(node.euler);
    go->transform().localScale(node.scale);
    // The key is the address of the entry inside node.components, so that list must not be changed
    // or moved between Create and ConvertTree.
    for (const auto& dc : node.components) builtComponents_[&dc] = go->AddComponent(*dc.type);
    for (const auto& child : node.children) Create(*child, scene, &go->transform());
    if (!node.active) go->SetActive(false);
    return go;
  }

  // Create must have run on this tree first, since ConvertFields passes over entries that have no
  // component.
  void ConvertTree(const DocNode& root) {
    const bool was = building;
    building = true;
    ConvertFields(root);
    building = was;
  }

  // All objects of the scene exist before the first field is written, so an object may refer to
  // one further down in the file. The root only groups them and does not become an object itself.
  void BuildScene(const DocNode& root, Scene& scene) {
    for (const auto& child : root.children) Create(*child, scene, nullptr);
    ConvertTree(root);
  }

  // ---- whole files ----------------------------------------------------------

  std::vector<std::string> BuildList() {
    // Bad entries are reported and left out, so the result keeps the file's order but can be
    // shorter than its list.
    std::vector<std::string> scenes;
    const std::string file = "build.json";
    auto j = ReadJson(file, {file, ""});
    if (!j) return scenes;
    if (!j->is_object()) {
      Report({file, ""}, "wrong value type: expected an object with \"scenes\", got " + JsonTypeName(*j));
      return scenes;
    }
    for (const auto& [key, v] : j->items())
      if (key != "scenes" && key != "layers" && key != "ignoreCollisions")
        Report({file, "/" + key}, "unknown key " + Quote(key));
    // Read here only to report problems in the layer table; the settings are then dropped.
    // LayerNames and Content::Layers read their own.
    LayerSettings layers;
    ReadLayers(*j, layers);
    auto list = j->find("scenes");
    if (list == j->end() || !list->is_array()) {
      Report({file, "/scenes"}, "expected a list of scene files");
      return scenes;
    }
    if (list->empty()) Report({file, "/scenes"}, "the build needs at least one scene");
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Origin at{file, "/scenes/" + std::to_string(i)};
      const json& s = (*list)[i];
      if (!s.is_string()) {
        Report(at, "wrong value type: expected a scene file, got " + JsonTypeName(s));
        continue;
      }
      const std::string name = s.get<std::string>();
      if (TopFolder(name) != "scenes") {
        Report(at, "scene " + Quote(name) + " must be a file under scenes/");
        continue;
      }
      // Tests that the scene file exists, not what it holds. Its contents are checked when the
      // scene itself is validated or built.
      if (CheckFile(name, at)) scenes.push_back(name);
    }
    return scenes;
  }

  void CheckFileOfAnyKind(const std::string& file) {
    const std::string top = TopFolder(file);
    if (file == "build.json") {
      BuildList();
    } else if (top == "scenes") {
      if (auto root = ParseScene(file)) {
        ConvertFields(*root);
        checkedScenes_.insert(file);
        // Done with: a load reads the scene again (kept, the prefab instances
        // of every scene would hold far more than the files they come from).
        sceneRoots_.erase(root.get());
      }
    } else if (top == "prefabs") {
      TemplateDoc(file, {file, ""});
    } else if (top == "configs") {
      auto j = ReadJson(file, {file, ""});
      if (!j) return;
      if (const RecordType* type = AssetType(*j, file)) {
        bool ok = false;
        Asset(file, *type, {file, ""}, &ok);
      }
    } else if (const FileAssetKind* kind = FileAssetKind::FindByFolder(top)) {
      bool ok = false;
      FileAsset(file, *kind, {file, ""}, &ok);
    } else {
      // Nothing can load it, so nothing it holds can break the game.
      problems.push_back({file, "", "not a scene, prefab, config or asset file: JSON content belongs under scenes/, prefabs/, "
                          "configs/ or an asset folder",
                          true});
    }
  }

 private:
  struct AssetEntry {
    const RecordType* type = nullptr;
    std::shared_ptr<void> value;
    bool ok = false;
  };
  const Content& content_;
  std::unordered_set<const DocNode*> sceneRoots_;
  std::map<std::string, std::unique_ptr<DocNode>> prefabs_;
  // A parsed prefab's levels and objects, so an instance is checked before it is copied.
  struct Shape {
    int height = 1;
    std::size_t size = 1;
  };
  std::unordered_map<const DocNode*, Shape> shapes_;
  std::size_t expanded_ = 0;  // objects of the file being read, prefabs expanded
  std::vector<std::string> stack_;
  std::unordered_map<std::string, AssetEntry> checkedAssets_, builtAssets_;
  struct FileEntry {
    const FileAssetKind* kind = nullptr;
    std::shared_ptr<void> value;
    bool ok = false;
  };
  std::unordered_map<std::string, FileEntry> files_;
  bool layersRead_ = false;
  LayerMask::Names layers_ = LayerMask::BuiltinNames();
  std::set<std::string> checkedTemplates_;
  std::unordered_map<const DocNode*, GameObject*> built_;
  std::unordered_map<const DocComponent*, Component*> builtComponents_;
  std::unordered_set<std::string> checkedScenes_;

 public:
  // Whether this loader checked the scene whole (as the validator does).
  bool CheckedScene(const std::string& file) const { return checkedScenes_.count(file) != 0; }

  // Builds a scene this loader checked, as a fresh load does after its own
  // check, reading the files as they were checked (and just compared with the
  // disk). `reachedMore` tells whether the build needed documents the check had
  // not read (they came from disk unchecked by any later comparison).
  Problems BuildChecked(const std::string& file, const SeenFiles& files, Scene& scene, bool* reachedMore) {
    const auto before = Counts();
    compared = &files;
    comparedScene = file;
    auto root = ParseScene(file);
    if (root && problems.empty()) {
      LayerMask::SetNames(LayerNames());
      BuildScene(*root, scene);
    }
    compared = nullptr;
    if (root) sceneRoots_.erase(root.get());
    *reachedMore = Counts() != before;
    Problems out;
    out.swap(problems);
    built_.clear();
    builtComponents_.clear();
    builtAssets_.clear();
    return out;
  }

 private:
  std::array<std::size_t, 5> Counts() const {
    return {prefabs_.size(), checkedTemplates_.size(), checkedAssets_.size(), files_.size(), sceneRoots_.size()};
  }
};

// A clean check of the whole folder, kept for the loads after it.
struct Content::Checked {
  std::unique_ptr<Loader> loader;
  SeenFiles seen;
  // What content could mean when it was checked: the registrations, and each
  // component type with its fields (the documents point into them).
  std::uint64_t registrations = 0;
  std::vector<std::pair<const ComponentType*, const FieldInfo*>> types;
  // False makes the converters check values without writing them; true makes them write into
  // created components and config objects. A nested pass of the other kind has to restore the
  // former value when it ends.
  bool building = false;

  void NoteTypes() {
    registrations = RegistrationCount();
    types.clear();
    for (const ComponentType* t : ComponentType::All()) types.emplace_back(t, t->fields().data());
  }

  // Whether content still means what it meant. A component type that joined
  // since (the engine's own, as a game starts) changes nothing when no checked
  // type was rebuilt for it and it answers to none of their names.
  bool SameTypes() {
    if (registrations != RegistrationCount()) return false;
    const auto& all = ComponentType::All();
    if (all.size() == types.size()) return true;
    if (all.size() < types.size()) return false;
    for (std::size_t i = 0; i < types.size(); ++i)
      if (all[i] != types[i].first || all[i]->fields().data() != types[i].second) return false;
    for (std::size_t i = types.size(); i < all.size(); ++i)
      for (const auto& [old, fields] : types)
        for (const std::string* n : {&all[i]->name(), &all[i]->qualifiedName()})
          if (*n == old->name() || *n == old->qualifiedName()) return false;
    NoteTypes();
    return true;
  }
};

// ReadTransform uses the float and vector converters without testing for null, so they must be
// registered before the first load.
Content::Content(std::filesystem::path root) : root_(std::move(root)) { RegisterBuiltinValues(); }

// Entries that are wrong are missing from the result, and the problems are appended to the
// caller's list. A build.json that is not an object gives default settings without a report here;
// BuildList reports that case.
LayerSettings Content::Layers(Problems& problems) const {
  Loader l(*this);
  LayerSettings settings;
  if (auto j = l.ReadJson("build.json", {"build.json", ""}); j && j->is_object()) l.ReadLayers(*j, settings);
  problems.insert(problems.end(), l.problems.begin(), l.problems.end());
  return settings;
}

std::vector<std::string> Content::BuildScenes(Problems& problems) const {
  Loader l(*this);
  auto scenes = l.BuildList();
  problems.insert(problems.end(), l.problems.begin(), l.problems.end());
  return scenes;
}

// The result can include problems in other files: checking a scene also reads the prefabs and
// configs it names.
Problems Content::ValidateFile(const std::string& file) const {
  Loader l(*this);
  l.CheckFileOfAnyKind(file);
  return l.problems;
}

Problems Content::ValidateAll() const {
  checked_.value.reset();
  auto checked = std::make_shared<Checked>();
  checked->NoteTypes();
  checked->loader = std::make_unique<Loader>(*this);
  Loader& l = *checked->loader;
  l.seen = &checked->seen;
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) {
    l.Report({root_.string(), ""}, "content folder not found");
    return l.problems;
  }
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The walk does not enter symlinked folders: one that stays inside is
    // checked where it points; one that leads out is refused, as the game refuses it.
    std::error_code linkError;
    if (it->is_symlink(linkError) && !ResolvesInside(root_, it->path())) {
      l.Report({it->path().lexically_relative(root_).generic_string(), ""},
               "leads outside the content folder through a symlink");
      continue;
    }
    if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
    // The walk enters no linked folder, so below the root only a linked file
    // has anything to resolve.
    files.push_back(it->is_symlink(linkError) ? fs::relative(it->path(), root_, ec).generic_string()
                                              : it->path().lexically_relative(root_).generic_string());
  }
  std::sort(files.begin(), files.end());
  if (std::find(files.begin(), files.end(), "build.json") == files.end())
    l.Report({"build.json", ""}, "missing asset \"build.json\"");
  for (const auto& f : files) l.CheckFileOfAnyKind(f);
  l.seen = nullptr;
  // Only a folder without a single problem is kept: loads of its scenes then
  // build what was checked here while every file it read still reads the same.
  if (l.problems.empty() && checked->seen.steady && checked->SameTypes()) {
    checked_.value = std::move(checked);
    return {};
  }
  return l.problems;
}

Problems Content::BuildScene(const std::string& file, Scene& scene) const {
  // Held for the build, and used by one build at a time: a load started from
  // within another takes the plain way.
  if (std::shared_ptr<Checked> checked = checked_.value; checked && !checked->building) {
    if (!checked->SameTypes()) {
      checked_.value.reset();
    } else if (checked->seen.Text(file, file) && checked->loader->CheckedScene(file)) {
      if (checked->seen.Unchanged(root_, file)) {
        bool reachedMore = false;
        checked->building = true;
        Problems problems = checked->loader->BuildChecked(file, checked->seen, scene, &reachedMore);
        checked->building = false;
        if (reachedMore && checked_.value == checked) checked_.value.reset();
        return problems;
      }
      // A file changed under the game: this load checks it as it is now.
      checked_.value.reset();
    }
  }
  Loader l(*this);
  auto root = l.ParseScene(file);
  if (root) l.ConvertFields(*root);
  if (!root || !l.problems.empty()) return l.problems;
  // The scene runs with the layer names it was written against, so code that
  // asks for a layer by name finds the one the objects are on.
  LayerMask::SetNames(l.LayerNames());
  l.BuildScene(*root, scene);
  return l.problems;
}

std::vector<SceneEntry> Content::MakeBuildList(Problems& problems) const {
  std::vector<SceneEntry> entries;
  for (const std::string& file : BuildScenes(problems)) {
    // The scene's name is its file name without folder and extension: "scenes/levels/One.json"
    // becomes "One". Files in different folders can therefore end up with the same name.
    std::string name = fs::path(file).stem().string();
    // The entry keeps this pointer, so the Content must outlive the list. The file is read when
    // the entry is run and not now, so its problems go to the log instead of the caller's list.
    entries.push_back({name, [this, file](Scene& scene) {
                         for (const Problem& p : BuildScene(file, scene)) Log::Error("{}", p.Line());
                       }});
  }
  return entries;
}

std::shared_ptr<const void> Content::LoadAsset(const std::string& file, const RecordType& type,
                                               Problems& problems) const {
  // The first Loader only checks, so no object is filled from a config with problems. The second
  // starts with empty caches and reads the files again with building set.
  Loader check(*this);
  bool ok = false;
  check.Asset(file, type, {file, ""}, &ok);
  if (!check.problems.empty() || !ok) {
    problems.insert(problems.end(), check.problems.begin(), check.problems.end());
    return nullptr;
  }
  Loader l(*this);
  l.building = true;
  auto value = l.Asset(file, type, {file, ""}, &ok);
  problems.insert(problems.end(), l.problems.begin(), l.problems.end());
  return ok ? value : nullptr;
}

std::shared_ptr<void> Content::LoadFileAsset(const std::string& file, const FileAssetKind& kind,
                                             Problems& problems) const {
  // One pass is enough, because FileAsset builds the value while it checks the file.
  Loader l(*this);
  bool ok = false;
  auto value = l.FileAsset(file, kind, {file, ""}, &ok);
  problems.insert(problems.end(), l.problems.begin(), l.problems.end());
  // The value is the one cached in Content, so a change made through this pointer is seen by
  // everything that loads the same file from it.
  return ok ? std::const_pointer_cast<void>(value) : nullptr;
}

GameObject* Content::LoadTemplate(const std::string& file, Problems& problems) const {
  Loader l(*this);
  // Checks the prefab before anything is created. The parsed tree stays in this Loader, so
  // TemplateObject below finds it there instead of reading the file again.
  const DocNode* root = l.TemplateDoc(file, {file, ""});
  if (!root || !l.problems.empty()) {
    problems.insert(problems.end(), l.problems.begin(), l.problems.end());
    return nullptr;
  }
  return l.TemplateObject(file);
}

}  // namespace engine::assets
