// Wall-clock time, injectable: Unix time in seconds and the local time-zone offset. Missions count
// their periods in local time; tests move the clock across periods, days and seasons.
#pragma once

#include <cstdint>
#include <optional>

namespace platform::clock {

std::int64_t unix_now();      // seconds since the epoch
double unix_now_precise();    // with fractions
int tz_offset_seconds();      // local time minus UTC, now
std::int64_t local_now() ;    // unix_now() + tz_offset_seconds()

// Fixing the clock (tests). An unset value follows the system.
void set_fake_now(std::optional<std::int64_t> unix_seconds);
void advance(std::int64_t seconds);  // only while faked
void set_fake_tz_offset(std::optional<int> seconds);

struct LocalDate {
  int year, month, day, hour, minute, second, weekday;  // weekday 0 = Sunday
};
// The calendar date of a local Unix time (unix + offset), computed without the system's zone.
LocalDate civil_from_local(std::int64_t local_seconds);

}  // namespace platform::clock
