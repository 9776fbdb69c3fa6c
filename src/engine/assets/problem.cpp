/*
 * Turns a problem into one printable line and tells whether a list holds more than warnings. Text
 * is walked byte by byte: printable ASCII passes, a byte of 0x80 or above is offered to the UTF-8
 * decoder, and whatever that refuses is written as an escape.
 */
#include "engine/assets/problem.h"

#include <cstdint>
#include <cstdio>

namespace engine::assets {
namespace {

// Length of the UTF-8 sequence at `i`, or 0 when it is not one.
std::size_t SequenceAt(const std::string& s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n;
  std::uint32_t cp;
  if ((c >> 5) == 0x6) n = 1, cp = c & 0x1Fu;
  else if ((c >> 4) == 0xE) n = 2, cp = c & 0x0Fu;
  else if ((c >> 3) == 0x1E) n = 3, cp = c & 0x07u;
  else return 0;
  // The lead byte announces n more bytes, so a sequence cut off by the end of the text is refused
  // before the loop can read past it.
  if (s.size() - i <= n) return 0;
  for (std::size_t k = 1; k <= n; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc >> 6) != 0x2) return 0;
    cp = (cp << 6) | (cc & 0x3Fu);
  }
  // Overlong spellings are refused: C0 AF decodes to 0x2F, below the 0x80 that two bytes must
  // reach.
  if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp < 0xA0))  // C1 controls too
    return 0;
  return n + 1;
}

}  // namespace

std::string EscapeForTerminal(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c >= 0x80) {
      if (const std::size_t n = SequenceAt(text, i)) {
        out.append(text, i, n);
        i += n;
        continue;
      }
    }
    // One byte is escaped at a time, so scanning resumes right after a bad lead byte.
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    out += buf;
    ++i;
  }
  return out;
}

std::string Problem::Line() const {
  return EscapeForTerminal(file + ": " + (path.empty() ? std::string("/") : path) + ": " + (warning ? "warning: " : "") +
                           message);
}

bool HasErrors(const Problems& problems) {
  for (const auto& p : problems)
    if (!p.warning) return true;
  return false;
}

}  // namespace engine::assets
