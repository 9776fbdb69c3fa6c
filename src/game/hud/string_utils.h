#pragma once
// Short money texts ($1,5K, $2.1B) and time texts from a number of seconds.
#include <string>

class StringUtils {
 public:
  static std::string ToKMB(float num);
  static std::string ToKMB(int num);
  static std::string ToDateFromSecondsOneLine(float num);
  static std::string ToDateHourMinutes_Format1(float num);
  static std::string ToDateMinutes_Format1(float num);
  static std::string ToDateFromSecondsOneLineWithSeconds(float num);
  static std::string ToDateFromSecondsTwoLines(float num);

  // Whole dollars grouped in threes: $1,500, -$1,500.
  static std::string Currency(double value);
};
