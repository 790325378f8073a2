/*
 * Reads the host's clock once per call and converts the C library's broken-down local time into
 * the program's own types.
 */
#include "base/clock.hpp"

#include <ctime>

namespace pwk {

namespace {

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

Date DayOf(const std::tm& local) {
  // tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

}  // namespace

Date SystemClock::Today() const {
  return DayOf(LocalNow());
}

LocalTime SystemClock::Now() const {
  // One reading serves both date and time, so midnight cannot fall between them.
  const std::tm local = LocalNow();
  return LocalTime{DayOf(local), local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace pwk
