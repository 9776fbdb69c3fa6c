#pragma once
// Readers of the keyed store's encodings over one byte stream. A value that
// cannot be read any more reads as its type's default and consumes nothing,
// so a file cut short loads as if the missing parts were zero. A text or a
// vector that starts but runs past the end marks the stream damaged; every
// later read then yields defaults.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "persistence/data_source.h"

namespace Template::Scripts::Savable {

class ByteStream {
 public:
  ByteStream(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return damaged_ ? 0 : size_ - pos_; }
  bool damaged() const { return damaged_; }
  // A value was read past the end (as its default): the file was cut short.
  bool cutShort() const { return cutShort_; }
  void MarkCutShort() { cutShort_ = true; }
  const std::string& damage() const { return damage_; }
  void MarkDamaged(std::string why) {
    if (damaged_) return;
    damaged_ = true;
    damage_ = std::move(why);
  }
  template <class T>
  T Take() {
    T v;
    std::memcpy(&v, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  unsigned char TakeByte() { return data_[pos_++]; }
  std::string TakeText(std::size_t n) {
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool damaged_ = false;
  bool cutShort_ = false;
  std::string damage_;
};

template <class T>
class IByteReader {
 public:
  virtual ~IByteReader() = default;
  virtual T Read() = 0;
  virtual bool IsAbleToRead() = 0;
};

// Fixed-size little-endian numbers (the file and this machine agree on order).
template <class T>
class FixedReader : public IByteReader<T> {
 public:
  explicit FixedReader(ByteStream& reader) : _reader(reader) {}
  bool IsAbleToRead() override { return _reader.remaining() >= sizeof(T); }
  T Read() override {
    if (IsAbleToRead()) return _reader.Take<T>();
    _reader.MarkCutShort();
    return T{};
  }

 private:
  ByteStream& _reader;
};

static_assert(std::endian::native == std::endian::little, "the store's file is little-endian");

class IntReader final : public FixedReader<std::int32_t> {
  using FixedReader::FixedReader;
};
class UShortReader final : public FixedReader<std::uint16_t> {
  using FixedReader::FixedReader;
};
class UIntReader final : public FixedReader<std::uint32_t> {
  using FixedReader::FixedReader;
};
class LongReader final : public FixedReader<std::int64_t> {
  using FixedReader::FixedReader;
};
class ULongReader final : public FixedReader<std::uint64_t> {
  using FixedReader::FixedReader;
};
class FloatReader final : public FixedReader<float> {
  using FixedReader::FixedReader;
};
class DoubleReader final : public FixedReader<double> {
  using FixedReader::FixedReader;
};

// LEB128 length, then that many UTF-8 bytes.
class StringReader final : public IByteReader<std::string> {
 public:
  explicit StringReader(ByteStream& reader) : _reader(reader) {}
  bool IsAbleToRead() override { return _reader.remaining() >= 1; }
  std::string Read() override;

 private:
  ByteStream& _reader;
};

class VectorReader final : public IByteReader<Vector3> {
 public:
  explicit VectorReader(ByteStream& reader) : _reader(reader) {}
  bool IsAbleToRead() override { return _reader.remaining() >= 1; }
  Vector3 Read() override;

 private:
  ByteStream& _reader;
};

}  // namespace Template::Scripts::Savable
