/*
 * Turns amounts into short money texts and seconds into time texts. The money path picks a suffix
 * by size: small values print whole, thousands and millions are cut out of the grouped text from
 * Currency, and larger ones are divided and rounded by Scaled. The time path splits the seconds
 * into a Span, from which each format takes the parts it needs.
 */
#include "game/hud/string_utils.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Rounds half away from zero, as the money formats do.
double RoundAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

std::string Grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  const int len = static_cast<int>(digits.size());
  for (int i = 0; i < len; ++i) {
    // A comma goes in wherever the digits left are a multiple of three: for 1234567 that is at i =
    // 1 and i = 4, giving 1,234,567.
    if (i > 0 && (len - i) % 3 == 0) out += ',';
    out += digits[static_cast<std::size_t>(i)];
  }
  return out;
}

// "$" + the value divided by `divisor` with one decimal digit + the suffix.
std::string Scaled(double value, double divisor, const char* suffix) {
  // Rounding in tenths lets a carry reach the whole part: 1960000000 over 1e9 is 19.6 tenths,
  // which rounds to 20 and prints "$2.0B".
  const double tenths = RoundAway(value / divisor * 10);
  const bool negative = tenths < 0;
  const double mag = std::fabs(tenths);
  const double whole = std::floor(mag / 10);
  const int digit = static_cast<int>(mag - whole * 10);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", whole);
  return std::string(negative ? "-$" : "$") + buf + "." + std::to_string(digit) + suffix;
}

// The currency text with its last `cut` characters dropped and `suffix` added.
std::string Cut(double value, std::size_t cut, const char* suffix) {
  // The comma of the grouped text doubles as the decimal mark: 1999 becomes "$1,999", loses two
  // characters and reads "$1,9K". Digits are dropped, not rounded.
  std::string c = StringUtils::Currency(value);
  return c.substr(0, c.size() > cut ? c.size() - cut : 0) + suffix;
}

struct Span {
  int hours, minutes, seconds;
  double totalMinutes;
};

Span ToSpan(float num) {
  const double total = std::isfinite(num) ? static_cast<double>(num) : 0.0;
  const double whole = std::trunc(total);
  // The bound sits just under the 64-bit limit, past which the cast would be undefined; such
  // totals count as 0.
  const auto s = static_cast<std::int64_t>(std::fabs(whole) < 9.2e18 ? whole : 0);
  const std::int64_t a = s < 0 ? -s : s;
  const int sign = s < 0 ? -1 : 1;
  // Whole days fall away: 90061 seconds give 1 hour, 1 minute, 1 second. Only the total minutes
  // keep the days and the fraction.
  return {sign * static_cast<int>(a / 3600 % 24), sign * static_cast<int>(a / 60 % 60),
          sign * static_cast<int>(a % 60), total / 60};
}

std::string Two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

std::string StringUtils::Currency(double value) {
  const double r = RoundAway(value);
  const std::string body = Grouped(static_cast<std::uint64_t>(std::fabs(r)));
  // The sign is taken after rounding, so -0.4 gives "$0" and not "-$0".
  return (r < 0 ? "-$" : "$") + body;
}

std::string StringUtils::ToKMB(float num) {
  struct Step {
    float above;
    double divisor;
    const char* suffix;
  };
  static const Step steps[] = {{1e35f, 1e36, "W"}, {1e32f, 1e33, "E"}, {1e29f, 1e30, "Y"}, {1e26f, 1e27, "Z"},
                               {1e23f, 1e24, "L"}, {1e20f, 1e21, "A"}, {1e17f, 1e18, "P"}, {1e14f, 1e15, "Q"},
                               {1e11f, 1e12, "T"}, {1e9f, 1e9, "B"}};
  // The first match wins, so the table must run from large to small. Steps above "B" begin at a
  // tenth of their divisor: 2e11 prints "$0.2T".
  for (const Step& s : steps)
    if (num > s.above || num < -s.above) return Scaled(num, s.divisor, s.suffix);
  if (num > 999999.0f || num < -999999.0f) return Cut(num, 6, "M");
  if (num > 999.0f || num < -999.0f) return Cut(num, 2, "K");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", std::floor(static_cast<double>(num)));
  return std::string("$") + buf;
}

std::string StringUtils::ToKMB(int num) {
  if (num < -999999999 || num > 999999999) return Scaled(num, 1e9, "B");
  if (num < -999999 || num > 999999) return Cut(num, 6, "M");
  if (num < -999 || num > 999) return Cut(num, 2, "K");
  return "$" + std::to_string(num);
}

std::string StringUtils::ToDateFromSecondsOneLine(float num) {
  const Span t = ToSpan(num);
  return Two(t.hours) + ":" + Two(t.minutes);
}

std::string StringUtils::ToDateHourMinutes_Format1(float num) {
  const Span t = ToSpan(num);
  return Two(t.hours) + "H:" + Two(t.minutes) + "m";
}

std::string StringUtils::ToDateFromSecondsOneLineWithSeconds(float num) {
  const Span t = ToSpan(num);
  return Two(t.hours) + ":" + Two(t.minutes) + ":" + Two(t.seconds);
}

std::string StringUtils::ToDateFromSecondsTwoLines(float num) {
  const Span t = ToSpan(num);
  return Two(t.hours) + " Hours \n " + Two(t.minutes) + " Minutes";
}

std::string StringUtils::ToDateMinutes_Format1(float num) {
  const double m = ToSpan(num).totalMinutes;
  // Part of a first minute counts as one: 30 seconds give "1 minute", 90 give "1.5 minutes".
  if (m > 0 && m < 1) return "1 minute";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", m);
  return std::string(buf) + " minutes";
}
