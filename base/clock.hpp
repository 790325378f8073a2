#pragma once
// Where the program's date comes from: the host's local time, or a fixed day in tests.

#include <chrono>

namespace pwk {

// A calendar day; weekday 0 is Sunday.
struct Date {
  int year = 0;
  int month = 1;
  int day = 1;
  int weekday = 0;
  bool operator==(const Date&) const = default;
};

// The day with its weekday worked out.
constexpr Date DateOf(int year, int month, int day) {
  using namespace std::chrono;
  const year_month_day ymd{std::chrono::year{year},
                           std::chrono::month{static_cast<unsigned>(month)},
                           std::chrono::day{static_cast<unsigned>(day)}};
  return Date{year, month, day, static_cast<int>(weekday{sys_days{ymd}}.c_encoding())};
}

// A moment of local time, to the second: what a file name or a record of when is made of.
struct LocalTime {
  Date date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const LocalTime&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date Today() const = 0;
  // Now, to the second; a clock that knows only the day gives its midnight.
  virtual LocalTime Now() const { return LocalTime{Today()}; }
};

// Today in local time.
class SystemClock final : public Clock {
 public:
  Date Today() const override;
  LocalTime Now() const override;
};

// The same day (and time of day) whenever asked.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(Date today) : now_{today} {}
  explicit FixedClock(LocalTime now) : now_(now) {}
  Date Today() const override { return now_.date; }
  LocalTime Now() const override { return now_; }

 private:
  LocalTime now_;
};

}  // namespace pwk
