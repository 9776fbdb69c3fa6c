// JSON of plain records: compact, in declaration order, lenient only where sound.
#include <gtest/gtest.h>

#include "engine/platform/json_record.h"

namespace {

struct Inner {
  float x = 0;
  bool on = false;
  // Ties each JSON name to a member; the order of this tuple is the order of the output.
  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("x", &Inner::x), Field("on", &Inner::on));
  }
  bool operator==(const Inner&) const = default;
};

// "zeta" stands before "alpha" so that sorting by name would show, and `small` is narrower than
// int to test its own range.
struct Outer {
  int zeta = 0;
  std::string alpha;
  std::vector<Inner> items;
  double d = 0;
  unsigned short small = 0;
  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("zeta", &Outer::zeta), Field("alpha", &Outer::alpha), Field("items", &Outer::items),
                           Field("d", &Outer::d), Field("small", &Outer::small));
  }
  bool operator==(const Outer&) const = default;
};

TEST(JsonRecord, CompactInDeclarationOrderWithShortestFloats) {
  // 0.1f must come out as 0.1, the shortest text that reads back as the same float; printed as a
  // double it would be 0.10000000149011612.
  Outer o{-3, "a\"b", {{0.1f, true}, {1e-7f, false}}, 0.1, 7};
  const std::string text = engine::json::ToJson(o);
  EXPECT_EQ(text,
            R"({"zeta":-3,"alpha":"a\"b","items":[{"x":0.1,"on":true},{"x":1e-07,"on":false}],"d":0.1,"small":7})");
  EXPECT_EQ(engine::json::FromJson<Outer>(text), o);
}

TEST(JsonRecord, ReadsUnexpectedAndMissingMembersAsFarAsSound) {
  // The members come in another order, unknown ones are skipped with all they contain, and absent
  // ones keep their defaults.
  const auto o = engine::json::FromJson<Outer>(R"({"items":[{"on":true,"more":[1,2]}],"extra":{"a":null},"zeta":5})");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->zeta, 5);
  EXPECT_EQ(o->alpha, "");
  ASSERT_EQ(o->items.size(), 1u);
  EXPECT_TRUE(o->items[0].on);
}

TEST(JsonRecord, RefusesWhatIsNotJsonOrIllShaped) {
  struct Case {
    const char* text;
    const char* why;
  };
  // The path starts at $ and names member and index. 2147483648 is one above the largest 32-bit
  // int, and -1 must be refused rather than wrap to 65535.
  for (const Case& c : {Case{"", "not JSON"}, Case{"{\"zeta\":1", "not JSON"}, Case{"[]", "$ is not an object"},
                        Case{R"({"zeta":"1"})", "$.zeta is not an integer"},
                        Case{R"({"zeta":1.5})", "$.zeta is not an integer"},
                        Case{R"({"zeta":2147483648})", "$.zeta is out of range"},
                        Case{R"({"small":-1})", "$.small is out of range"},
                        Case{R"({"items":{}})", "$.items is not an array"},
                        Case{R"({"items":[{"x":"0"}]})", "$.items[0].x is not a number"},
                        Case{R"({"items":[null]})", "$.items[0] is not an object"}}) {
    // New for each case, so a reason left by the case before cannot pass for this one.
    std::string why;
    EXPECT_FALSE(engine::json::FromJson<Outer>(c.text, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
}

}  // namespace
