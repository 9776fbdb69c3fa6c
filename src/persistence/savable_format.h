#pragma once
// The keyed store's file: eight sections (count, values, ids) in a fixed
// order, little-endian, texts with LEB128 lengths, zero padding to a size of
// 256 x 2^k bytes. No header, no checksum.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "persistence/data_source.h"

namespace Template::Scripts::Savable {

struct ReadResult {
  DataSource data;
  // A text or a vector ran past the end: `data` holds the sections read
  // whole before the damage, the damaged section and the rest are empty.
  bool damaged = false;
  std::string damage;
  // A number or a count lay past the end and read as zero (the game's rule
  // for short files); only the tool refuses such a file.
  bool cutShort = false;
  // Where the sections end, and whether only zero padding follows them.
  std::size_t end = 0;
  bool onlyPaddingAfter = true;
  // Every section read whole and nothing but padding after them.
  bool whole() const { return !damaged && !cutShort && onlyPaddingAfter; }
};

ReadResult ReadDataSource(const unsigned char* bytes, std::size_t size);

// The growable buffer of the writer: it starts empty, the first write makes
// it 256 bytes, and a write that does not fit grows it to the larger of the
// size needed and twice its size. No write adds more than 256 bytes.
class GrowableBuffer {
 public:
  void Write(const void* data, std::size_t size);
  template <class T>
  void WriteValue(T v) {
    Write(&v, sizeof v);
  }
  std::size_t length() const { return length_; }
  // The whole storage, zero bytes after the content.
  const std::vector<unsigned char>& storage() const { return storage_; }
  std::vector<unsigned char>& storage() { return storage_; }

 private:
  std::vector<unsigned char> storage_;
  std::size_t length_ = 0;
};

void WriteDataSource(const DataSource& d, GrowableBuffer& out);
// The file's bytes for `d`, padding included.
std::vector<unsigned char> EncodeDataSource(const DataSource& d);

}  // namespace Template::Scripts::Savable
