// The short money texts and the time texts.
#include "game/hud/string_utils.h"

#include <gtest/gtest.h>

namespace {

// Digits are cut and never rounded, so 1999 gives "$1,9K" and 999999 stays "$999,9K". The sign
// before the last digit is a comma up to the millions and a point from exactly 1000000000 on.
TEST(StringUtilsTest, IntegerMoneyCutsTheDigitAfterTheLastGroupAndSwitchesToPointsAtBillions) {
  const std::pair<int, const char*> cases[] = {
      {0, "$0"},         {999, "$999"},           {1000, "$1,0K"},          {1999, "$1,9K"},
      {12345, "$12,3K"}, {999999, "$999,9K"},     {1000000, "$1,0M"},       {12345678, "$12,3M"},
      {999999999, "$999,9M"}, {1000000000, "$1.0B"}, {2147483647, "$2.1B"}, {-5, "$-5"},
  };
  for (auto [num, text] : cases) EXPECT_EQ(StringUtils::ToKMB(num), text) << num;
}

// The float version differs from the int one at the edge: exactly 1e9 is still written in
// millions. Trillions and the next step already begin below one whole unit, so 5e11 reads "$0.5T".
// A negative fraction goes down, from -0.5 to -1.
TEST(StringUtilsTest, FloatMoneyKeepsEachThresholdAsWritten) {
  const std::pair<float, const char*> cases[] = {
      {12.7f, "$12"},     {-0.5f, "$-1"},          {999.9f, "$1,0K"},         {1500.0f, "$1,5K"},
      {1e9f, "$1,000,0M"}, {1.5e9f, "$1.5B"},     {5e11f, "$0.5T"},          {5e14f, "$0.5Q"},
      {2e36f, "$2.0W"},
  };
  for (auto [num, text] : cases) EXPECT_EQ(StringUtils::ToKMB(num), text) << num;
}

// 3725 seconds are 1 hour, 2 minutes and 5 seconds. 25 hours show as "01:00" because the full day
// is left out.
TEST(StringUtilsTest, TimeTextsDropWholeDays) {
  EXPECT_EQ(StringUtils::ToDateFromSecondsOneLine(3725), "01:02");
  EXPECT_EQ(StringUtils::ToDateFromSecondsOneLine(25 * 3600), "01:00");
  EXPECT_EQ(StringUtils::ToDateHourMinutes_Format1(3725), "01H:02m");
  EXPECT_EQ(StringUtils::ToDateFromSecondsOneLineWithSeconds(3725), "01:02:05");
  EXPECT_EQ(StringUtils::ToDateFromSecondsTwoLines(3725), "01 Hours \n 02 Minutes");
  EXPECT_EQ(StringUtils::ToDateMinutes_Format1(30), "1 minute");
  EXPECT_EQ(StringUtils::ToDateMinutes_Format1(0), "0 minutes");
  EXPECT_EQ(StringUtils::ToDateMinutes_Format1(60), "1 minutes");
  EXPECT_EQ(StringUtils::ToDateMinutes_Format1(90), "1.5 minutes");
}

}  // namespace
