// The keyed store's file, byte for byte, and how the store reads it back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "persistence/memory_file.h"
#include "persistence/savable_api.h"
#include "persistence/savable_format.h"

using namespace Template::Scripts::Savable;
using Bytes = std::vector<unsigned char>;

namespace {

const std::string kPath = "store.bin";

// Low byte first: 258 gives 02 01. Bits above the sixteenth are dropped.
Bytes Le16(unsigned v) { return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}; }
// Copies the value as the machine holds it in memory, so the expected files built from it are
// little-endian only on a little-endian host.
template <class T>
Bytes Raw(T v) {
  Bytes b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Fills up with zeros. A size below the current one would cut the bytes instead, so callers pass
// the full file size.
Bytes Padded(Bytes b, std::size_t size) {
  b.resize(size, 0);
  return b;
}

// Stores opened within one test share one in-memory file, so a second Open() reads what the first
// one wrote. The log capture starts before any store is opened and therefore sees messages from
// loading too.
class StoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<SavableAPI> Open() { return std::make_unique<SavableAPI>(SavableContext{kPath}, file); }
  // The file a store writes when it is disposed.
  Bytes Written(SavableAPI& store) {
    // Disposing writes the pending changes and ends the worker, so the read below cannot come
    // before the last write.
    store.Dispose();
    return file->ReadBytes(kPath);
  }

  engine::LogCapture log;
  std::shared_ptr<testing_support::MemoryFile> file = std::make_shared<testing_support::MemoryFile>();
};

TEST_F(StoreTest, OneIntIsThe256ByteExampleFile) {
  auto store = Open();
  store->SaveInt(7, 1);
  // Count 1, the value 1 in four bytes, then id 7 make eight bytes. The zero counts of the other
  // seven sections run into the padding.
  const Bytes expected = Padded({0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00}, 256);
  EXPECT_EQ(Written(*store), expected);
}

TEST_F(StoreTest, EverySectionInItsOrderAndEncoding) {
  auto store = Open();
  // Saved in the reverse of the file's order, so the section order checked below cannot come from
  // the order of the calls. The second int comes last and must still join the first section.
  store->SaveVector3(8, {1.0f, -2.0f, 0.5f});
  store->SaveString(7, "abc");
  store->SaveDouble(6, -0.25);
  store->SaveFloat(5, 1.5f);
  store->SaveULong(4, 0xFFFFFFFFFFFFFFFFull);
  store->SaveLong(3, -2);
  store->SaveUInt(2, 4000000000u);
  store->SaveInt(1, -1);
  store->SaveInt(9, 2);
  // Each section is its count, then all its values, then all its ids: the two ints give count 2,
  // the values -1 and 2, then the ids 1 and 9.
  const Bytes content = Cat({Le16(2), Raw<int32_t>(-1), Raw<int32_t>(2), Le16(1), Le16(9),  //
                             Le16(1), Raw<uint32_t>(4000000000u), Le16(2),                  //
                             Le16(1), Raw<int64_t>(-2), Le16(3),                            //
                             Le16(1), Raw<uint64_t>(0xFFFFFFFFFFFFFFFFull), Le16(4),        //
                             Le16(1), Raw(1.5f), Le16(5),                                   //
                             Le16(1), Raw(-0.25), Le16(6),                                  //
                             Le16(1), {0x03, 'a', 'b', 'c'}, Le16(7),                       //
                             Le16(1), Raw(1.0f), Raw(-2.0f), Raw(0.5f), Le16(8)});
  EXPECT_EQ(Written(*store), Padded(content, 256));
}

TEST_F(StoreTest, TextLengthsAreLeb128) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  };
  // Each prefix byte carries seven bits, lowest first, and its high bit says that more follow. 127
  // is the last length to fit one byte; 200 is 72 + 128, so it gives 0xC8 (72 with the high bit)
  // and 0x01; 16384 is 2^14 and needs a third byte.
  for (const Case& c : {Case{0, {0x00}}, Case{3, {0x03}}, Case{127, {0x7F}}, Case{128, {0x80, 0x01}},
                        Case{200, {0xC8, 0x01}}, Case{16384, {0x80, 0x80, 0x01}}}) {
    DataSource d;
    d.CountString = 1;
    d.Strings = {std::string(c.length, 'x')};
    d.StringIds = {3};
    const Bytes bytes = EncodeDataSource(d);
    const std::size_t at = 6 * 2 + 2;  // six empty sections, then the text count
    // Asserted rather than expected, because the iterators and the index below would run past the
    // end of a shorter file. The last 2 is the id.
    ASSERT_GE(bytes.size(), at + c.prefix.size() + c.length + 2) << c.length;
    EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + c.prefix.size()), c.prefix) << c.length;
    EXPECT_EQ(bytes[at + c.prefix.size() + c.length], 3) << "id after the text, length " << c.length;
    const ReadResult back = ReadDataSource(bytes.data(), bytes.size());
    EXPECT_FALSE(back.damaged);
    EXPECT_EQ(back.data, d) << c.length;
  }
}

TEST_F(StoreTest, FileSizeIsTheSmallest256TimesPowerOfTwo) {
  // Content: 14 bytes of empty counts + count 2 + prefix 2 + text + id 2.
  struct Case {
    std::size_t text, file;
  };
  // The sizes sit on both sides of a step: 236 characters make 14 + 2 + 2 + 236 + 2 = 256 bytes
  // and just fit, 237 make 257 and double the file. Likewise 492 fills 512 exactly, and 5000 needs
  // 5020 bytes, so 8192.
  for (const Case& c : {Case{0, 256}, Case{236, 256}, Case{237, 512}, Case{492, 512}, Case{493, 1024},
                        Case{5000, 8192}}) {
    DataSource d;
    d.CountString = 1;
    d.Strings = {std::string(c.text, 'y')};
    d.StringIds = {1};
    const Bytes bytes = EncodeDataSource(d);
    EXPECT_EQ(bytes.size(), c.file) << c.text;
    EXPECT_EQ(ReadDataSource(bytes.data(), bytes.size()).data, d) << c.text;
  }
  DataSource empty;
  const Bytes bytes = EncodeDataSource(empty);
  // Eight zero counts take 16 bytes, yet the file does not go below 256.
  EXPECT_EQ(bytes, Bytes(256, 0));
}

TEST_F(StoreTest, RoundTripThroughAReload) {
  {
    // The block ends this store before the next one opens the same file, so the values below come
    // from the file and not from memory.
    auto store = Open();
    store->SaveString(1, "first");
    // Characters of several bytes: a length counted in characters instead of bytes would cut this
    // text short.
    store->SaveString(2, "ünïcødé ✓");
    store->SaveVector3(1, {0.1f, 0.2f, 0.3f});
    store->SaveFloat(1, 0.1f);
    store->SaveDouble(1, 0.1);
    store->SaveLong(1, INT64_MIN);
    store->SaveULong(1, UINT64_MAX);
    store->SaveUInt(1, UINT32_MAX);
    store->SaveInt(3, INT32_MIN);
  }
  auto store = Open();
  EXPECT_EQ(store->GetString(1, ""), "first");
  EXPECT_EQ(store->GetString(2, ""), "ünïcødé ✓");
  EXPECT_EQ(store->GetVector(1), Vector3(0.1f, 0.2f, 0.3f));
  // The float 0.1f widened to double differs from the double 0.1, so comparing with a plain 0.1
  // would fail.
  EXPECT_EQ(store->GetFloat(1, 0), static_cast<double>(0.1f));
  EXPECT_EQ(store->GetDouble(1, 0), 0.1);
  EXPECT_EQ(store->GetLong(1, 0), INT64_MIN);
  EXPECT_EQ(store->GetULong(1, 0), UINT64_MAX);
  EXPECT_EQ(store->GetUInt(1, 0), UINT32_MAX);
  EXPECT_EQ(store->GetInt(3, 0), INT32_MIN);
  EXPECT_EQ(store->DataSource().CountString, 2);
  EXPECT_EQ(store->GetAllIdsOfString(), (std::vector<std::uint16_t>{1, 2}));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(StoreTest, UpdatesKeepPlaceDeletesCloseTheGapIdsAreSeparatePerType) {
  auto store = Open();
  store->SaveInt(3, 1);
  store->SaveInt(4, 5);
  store->SaveInt(3, 2);
  EXPECT_EQ(store->DataSource().Ints, (std::vector<int32_t>{2, 5}));
  store->DeleteInt(3);
  // The id was deleted, so this save appends instead of updating: the ids go from {3, 4} to {4}
  // and then to {4, 3}.
  store->SaveInt(3, 9);
  auto d = store->DataSource();
  EXPECT_EQ(d.IntIds, (std::vector<std::uint16_t>{4, 3}));
  EXPECT_EQ(d.Ints, (std::vector<int32_t>{5, 9}));
  EXPECT_EQ(d.CountInts, 2);

  store->SaveString(3, "three");
  store->SaveVector3(3, {3, 3, 3});
  EXPECT_EQ(store->GetInt(3, 0), 9);
  EXPECT_EQ(store->GetString(3, ""), "three");
  EXPECT_EQ(store->GetVector(3), Vector3(3, 3, 3));
}

TEST_F(StoreTest, GetStoresTheDefaultWithoutCountingAChange) {
  auto store = Open();
  // A get for an absent id adds an entry holding the default, which raises the type's count while
  // SavedTimes() stays at 0.
  EXPECT_EQ(store->GetInt(5, 42), 42);
  EXPECT_EQ(store->DataSource().CountInts, 1);
  EXPECT_EQ(store->SavedTimes(), 0u);
  EXPECT_EQ(store->GetVector(2), Vector3(0));
  EXPECT_EQ(store->DataSource().CountVector3, 1);
  store->DeleteUInt(99);  // absent: no change, still counted
  EXPECT_EQ(store->SavedTimes(), 1u);
  // The delete counted as a change, so disposing writes the file, and the default that GetInt
  // stored goes out with it.
  const Bytes bytes = Written(*store);
  const auto back = ReadDataSource(bytes.data(), bytes.size()).data;
  EXPECT_EQ(back.IntIds, (std::vector<std::uint16_t>{5}));
  EXPECT_EQ(back.Ints, (std::vector<int32_t>{42}));
}

TEST_F(StoreTest, RepeatedIdsReadAndUpdateTheFirstDeleteTheLast) {
  DataSource d;
  d.CountInts = 3;
  // Id 3 stands at both ends. The save changes the first entry, 10 to 12, and the delete removes
  // the last, 20, so id 3 is still present afterwards with the value 12.
  d.IntIds = {3, 4, 3};
  d.Ints = {10, 11, 20};
  file->Put(kPath, EncodeDataSource(d));
  auto store = Open();
  EXPECT_EQ(store->GetInt(3, 0), 10);
  store->SaveInt(3, 12);
  EXPECT_EQ(store->DataSource().Ints, (std::vector<int32_t>{12, 11, 20}));
  store->DeleteInt(3);
  auto now = store->DataSource();
  EXPECT_EQ(now.IntIds, (std::vector<std::uint16_t>{3, 4}));
  EXPECT_EQ(now.Ints, (std::vector<int32_t>{12, 11}));
  EXPECT_EQ(now.CountInts, 2);
}

TEST_F(StoreTest, ShortFilesReadMissingPartsAsDefaults) {
  struct Case {
    Bytes bytes;
    std::vector<std::uint16_t> ids;
    std::vector<int32_t> ints;
  };
  // A value that does not fit consumes nothing, so the id reads the bytes after the count.
  for (const Case& c : {Case{{}, {}, {}}, Case{{0x01}, {}, {}}, Case{{0x01, 0x00}, {0}, {0}},
                        Case{{0x01, 0x00, 0x05, 0x00}, {5}, {0}}, Case{{0x02, 0x00, 0x05, 0x00, 0x00, 0x00, 0x07}, {0, 0}, {5, 0}},
                        Case{{0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x07, 0x00}, {7}, {5}}}) {
    // In the seven-byte case the count is 2 and the first value 5; the one byte left fits neither
    // a second value nor an id, so these read as 0. The eight-byte case holds a complete int
    // section but is still short, as the other counts are missing.
    const ReadResult r = ReadDataSource(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(r.damaged);
    EXPECT_TRUE(r.cutShort) << c.bytes.size() << ": flagged, so the tool can refuse it";
    EXPECT_EQ(r.data.IntIds, c.ids) << c.bytes.size();
    EXPECT_EQ(r.data.Ints, c.ints) << c.bytes.size();
    EXPECT_EQ(r.data.CountString, 0);
  }
  const Bytes whole = EncodeDataSource(DataSource{});
  EXPECT_TRUE(ReadDataSource(whole.data(), whole.size()).whole());
  Bytes trailing = whole;
  // The size stays valid; a single byte that is not zero in the padding is enough for the file not
  // to be whole.
  trailing.back() = 1;
  EXPECT_FALSE(ReadDataSource(trailing.data(), trailing.size()).whole());
  // The game's reader keeps the rule, and says the file was short.
  file->Put(kPath, Bytes{0x01, 0x00, 0x05, 0x00});
  // Hides the fixture's capture, so the count below covers only this store's load.
  engine::LogCapture log;
  auto store = Open();
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "cut short"), 1);
}

TEST_F(StoreTest, DamagedFileKeepsWhatCameBeforeLogsOnceAndKeepsACopy) {
  DataSource d;
  d.CountInts = 1;
  d.IntIds = {1};
  d.Ints = {77};
  d.CountDouble = 1;
  d.DoubleIds = {2};
  d.Doubles = {2.5};
  d.CountString = 2;
  d.StringIds = {1, 2};
  d.Strings = {"ok", std::string(100, 'z')};
  Bytes bytes = EncodeDataSource(d);
  // Cut in the middle of the second text: its length promises more than remains.
  const std::size_t textStart = 8 + 4 * 2 + 12;  // ints, four empty sections, the double
  // The texts start at 8 + 8 + 12 = 28. Their count takes 2 bytes, "ok" with its prefix 3 and the
  // second prefix 1, then 40 of 100 characters remain, so the cut falls at byte 74.
  const std::size_t cut = textStart + 2 + 3 + 1 + 40;
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Keeps everything up to and including the text count. The two bytes added next both have the
  // high bit set, so the length asks for another byte where the file ends.
  Bytes longLength = Bytes(bytes.begin(), bytes.begin() + static_cast<long>(textStart + 2));
  longLength.insert(longLength.end(), {0x80, 0x80});  // a length that never ends
  Bytes shortVector = EncodeDataSource(DataSource{});
  // 14 bytes are the seven empty counts before the vectors; the padding has to go so that the
  // vector section ends the file.
  shortVector.resize(14);
  shortVector.insert(shortVector.end(), {0x01, 0x00, 0x00, 0x00, 0x80});  // one vector, 3 bytes of it
  for (const Case& c : {Case{"text", Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut))},
                        Case{"length", longLength}, Case{"vector", shortVector}}) {
    SCOPED_TRACE(c.what);
    log.Clear();
    // Each case needs a fresh file, since a copy left by the case before would make this one's
    // copy take another name.
    file = std::make_shared<testing_support::MemoryFile>();
    file->Put(kPath, c.bytes);
    auto store = Open();
    const auto loaded = store->DataSource();
    // The vector case is built from an empty source, so it has no ints or doubles to keep.
    if (std::string(c.what) != "vector") {
      EXPECT_EQ(loaded.Ints, (std::vector<int32_t>{77}));
      EXPECT_EQ(loaded.Doubles, (std::vector<double>{2.5}));
    }
    // The damaged section is dropped as a whole: "ok" was complete, yet it is not kept either.
    EXPECT_EQ(loaded.CountString, 0);
    EXPECT_EQ(loaded.CountVector3, 0);
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, kPath), 1);
    EXPECT_EQ(file->ReadBytes(kPath + ".damaged"), c.bytes);
  }
  // A second damaged load keeps the first copy and adds another.
  file->Put(kPath, Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x05});
  auto again = Open();
  // The file object is still the one from the loop's last case, so the first copy holds the vector
  // bytes.
  EXPECT_EQ(file->ReadBytes(kPath + ".damaged"), shortVector);
  EXPECT_TRUE(file->Has(kPath + ".damaged.1"));
}

TEST_F(StoreTest, ANewIdInAFullTypeIsRefusedAndTheStoreIsUnchanged) {
  DataSource d;
  // 65535 is the most a 16-bit count can hold. The loop uses ids 0 to 65534, which leaves 65535 as
  // the only id that is new to this type.
  d.CountInts = 65535;
  for (int i = 0; i < 65535; ++i) {
    d.IntIds.push_back(static_cast<std::uint16_t>(i));
    d.Ints.push_back(i);
  }
  file->Put(kPath, EncodeDataSource(d));
  auto store = Open();
  store->SaveInt(65535, 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "65,535"), 1);
  EXPECT_EQ(store->SavedTimes(), 0u);
  EXPECT_EQ(store->DataSource(), d);
  EXPECT_EQ(store->GetInt(65535, 8), 8);  // the default is returned, not stored
  EXPECT_EQ(store->DataSource().CountInts, 65535);
  store->SaveInt(10, -10);  // an existing id still updates
  EXPECT_EQ(store->GetInt(10, 0), -10);
  store->SaveUInt(65535, 1);  // other types have their own room
  EXPECT_EQ(store->GetUInt(65535, 0), 1u);
  const Bytes bytes = Written(*store);
  EXPECT_EQ(ReadDataSource(bytes.data(), bytes.size()).data.CountInts, 65535);
}

}  // namespace
