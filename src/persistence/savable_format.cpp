/*
 * Turns a DataSource into the file's bytes and back. Both directions walk kSections in the same
 * order and handle count, values, then ids, so a change to one side must be matched in the other.
 * Reading goes through one shared ByteStream, where the readers record a short or damaged input
 * instead of throwing, and the first damage stops further sections. Writing fills a GrowableBuffer
 * whose whole storage, zero tail included, becomes the file.
 */
#include "persistence/savable_format.h"

#include <algorithm>
#include <tuple>

#include "persistence/byte_readers.h"
#include "persistence/savable_api_utils.h"

namespace Template::Scripts::Savable {

// The length comes in groups of seven bits, lowest first, with the high bit set on each byte but
// the last: AC 02 gives 44 + (2 << 7) = 300. Failing the first check counts as cut short, which
// lets later sections go on; running out after that is damage.
std::string StringReader::Read() {
  if (!IsAbleToRead()) {
    _reader.MarkCutShort();
    return {};
  }
  std::uint64_t length = 0;
  int shift = 0;
  for (;;) {
    if (_reader.remaining() == 0) {
      _reader.MarkDamaged("a text length runs past the end");
      return {};
    }
    const unsigned char b = _reader.TakeByte();
    length |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) break;
    shift += 7;
    // Five bytes use the shifts 0, 7, 14, 21 and 28; a sixth would need 35.
    if (shift > 28) {
      _reader.MarkDamaged("a text length has more than five bytes");
      return {};
    }
  }
  // Checked before taking the text, so a corrupt length never asks for more bytes than the stream
  // has left.
  if (length > INT32_MAX || length > _reader.remaining()) {
    _reader.MarkDamaged("a text runs past the end");
    return {};
  }
  return _reader.TakeText(static_cast<std::size_t>(length));
}

Vector3 VectorReader::Read() {
  if (!IsAbleToRead()) {
    _reader.MarkCutShort();
    return {};
  }
  // Three floats of four bytes. Testing them together keeps a partial vector from mixing stored
  // and missing components.
  if (_reader.remaining() < 12) {
    _reader.MarkDamaged("a vector runs past the end");
    return {};
  }
  Vector3 v;
  v.x = _reader.Take<float>();
  v.y = _reader.Take<float>();
  v.z = _reader.Take<float>();
  return v;
}

namespace {

// Left undefined, so a section type without a reader below fails to compile.
template <class T>
struct ReaderFor;
template <>
struct ReaderFor<std::int32_t> {
  using type = IntReader;
};
template <>
struct ReaderFor<std::uint32_t> {
  using type = UIntReader;
};
template <>
struct ReaderFor<std::int64_t> {
  using type = LongReader;
};
template <>
struct ReaderFor<std::uint64_t> {
  using type = ULongReader;
};
template <>
struct ReaderFor<float> {
  using type = FloatReader;
};
template <>
struct ReaderFor<double> {
  using type = DoubleReader;
};
template <>
struct ReaderFor<std::string> {
  using type = StringReader;
};
template <>
struct ReaderFor<Vector3> {
  using type = VectorReader;
};

template <class T>
void WriteValueOf(GrowableBuffer& out, const T& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    std::uint32_t n = static_cast<std::uint32_t>(v.size());
    unsigned char len[5];
    std::size_t k = 0;
    // The loop runs at least once, so an empty text still writes a single zero length byte. 300
    // becomes AC, then 02; a 32-bit length needs at most five bytes.
    do {
      unsigned char b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      len[k++] = b;
    } while (n);
    out.Write(len, k);
    // Long texts go in pieces, as the buffer takes at most 256 bytes a write.
    for (std::size_t at = 0; at < v.size(); at += 256) out.Write(v.data() + at, std::min<std::size_t>(256, v.size() - at));
  } else if constexpr (std::is_same_v<T, Vector3>) {
    out.WriteValue(v.x);
    out.WriteValue(v.y);
    out.WriteValue(v.z);
  } else {
    out.WriteValue(v);
  }
}

}  // namespace

ReadResult ReadDataSource(const unsigned char* bytes, std::size_t size) {
  ReadResult result;
  ByteStream stream(bytes, size);
  UShortReader ushorts(stream);
  std::apply(
      [&](const auto&... section) {
        (
            [&](const auto& s) {
              using T = typename std::decay_t<decltype(result.data.*(s.values))>::value_type;
              // The fold cannot break early, so every section after the damage returns here and
              // stays empty.
              if (stream.damaged()) return;
              typename ReaderFor<T>::type reader(stream);
              const std::uint16_t count = ushorts.Read();
              // Values come before ids in the file, and both calls advance the same stream, so
              // their order must not change.
              auto values = SavableAPIUtils<T>::Create(count, reader);
              auto ids = SavableAPIUtils<std::uint16_t>::Create(count, ushorts);
              if (stream.damaged()) return;  // values without their ids mean nothing
              result.data.*(s.count) = count;
              result.data.*(s.values) = std::move(values);
              result.data.*(s.ids) = std::move(ids);
            }(section),
            ...);
      },
      kSections);
  result.damaged = stream.damaged();
  result.damage = stream.damage();
  result.cutShort = !result.damaged && stream.cutShort();
  if (!result.damaged && !result.cutShort) {
    // Set only for a complete read; otherwise end stays 0 and onlyPaddingAfter stays true, so
    // neither says anything about the file.
    result.end = stream.position();
    for (std::size_t i = result.end; i < size; ++i) result.onlyPaddingAfter = result.onlyPaddingAfter && bytes[i] == 0;
  }
  return result;
}

void GrowableBuffer::Write(const void* data, std::size_t size) {
  if (size == 0) return;
  const std::size_t needed = length_ + size;
  // With 250 bytes held, 12 more need 262 and the storage doubles from 256 to 512. As long as no
  // write exceeds 256 bytes, doubling is enough and the size stays 256 x 2^k. The resize zeroes
  // the new bytes, which become the padding, and may move the storage, so data must not point into
  // it.
  if (needed > storage_.size()) {
    std::size_t grown = storage_.empty() ? 256 : std::max(needed, storage_.size() * 2);
    storage_.resize(std::max(grown, needed));
  }
  std::memcpy(storage_.data() + length_, data, size);
  length_ = needed;
}

void WriteDataSource(const DataSource& d, GrowableBuffer& out) {
  std::apply(
      [&](const auto&... section) {
        (
            [&](const auto& s) {
              const std::uint16_t count = d.*(s.count);
              const auto& values = d.*(s.values);
              const auto& ids = d.*(s.ids);
              // Never more than the arrays hold, whatever the count says.
              const std::size_t n = std::min<std::size_t>({count, values.size(), ids.size()});
              // Writes the clamped n, not the stored count, so the reader finds exactly as many
              // values and ids as announced.
              out.WriteValue(static_cast<std::uint16_t>(n));
              for (std::size_t i = 0; i < n; ++i) WriteValueOf(out, values[i]);
              for (std::size_t i = 0; i < n; ++i) out.WriteValue(ids[i]);
            }(section),
            ...);
      },
      kSections);
}

// An empty store gives eight zero counts, 16 bytes, in a 256-byte result.
std::vector<unsigned char> EncodeDataSource(const DataSource& d) {
  GrowableBuffer buffer;
  WriteDataSource(d, buffer);
  return std::move(buffer.storage());
}

}  // namespace Template::Scripts::Savable
