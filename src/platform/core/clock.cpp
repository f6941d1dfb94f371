/*
 * Gives the current time in Unix seconds and in local seconds, and splits local seconds into a
 * calendar date. A fake time and a fake zone offset can each replace the system's; every reading
 * checks them first.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <ctime>

namespace platform::clock {

namespace {
std::optional<std::int64_t> g_fake;
std::optional<int> g_fake_tz;
}  // namespace

std::int64_t unix_now() {
  if (g_fake) return *g_fake;
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double unix_now_precise() {
  if (g_fake) return static_cast<double>(*g_fake);
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int tz_offset_seconds() {
  if (g_fake_tz) return *g_fake_tz;
  // The offset is looked up for the current moment, fake or real, so daylight saving follows it.
  std::time_t t = static_cast<std::time_t>(unix_now());
  std::tm lt{};
  ::localtime_r(&t, &lt);
  return static_cast<int>(lt.tm_gmtoff);
}

std::int64_t local_now() { return unix_now() + tz_offset_seconds(); }

void set_fake_now(std::optional<std::int64_t> s) { g_fake = s; }
// Without a fake time this does nothing.
void advance(std::int64_t s) {
  if (g_fake) *g_fake += s;
}
void set_fake_tz_offset(std::optional<int> s) { g_fake_tz = s; }

LocalDate civil_from_local(std::int64_t t) {
  // Rounds down before 1970 too: -1 gives day -1 and second 86399, which is 23:59:59 on 31
  // December 1969.
  std::int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  std::int64_t secs = t - days * 86400;
  // Howard Hinnant's civil_from_days.
  std::int64_t z = days + 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, which puts the leap day last; January and February therefore
  // belong to the next year below.
  unsigned mp = (5 * doy + 2) / 153;
  unsigned d = doy - (153 * mp + 2) / 5 + 1;
  unsigned m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  LocalDate r{};
  r.year = static_cast<int>(y);
  r.month = static_cast<int>(m);
  r.day = static_cast<int>(d);
  r.hour = static_cast<int>(secs / 3600);
  r.minute = static_cast<int>((secs % 3600) / 60);
  r.second = static_cast<int>(secs % 60);
  std::int64_t wd = (days + 4) % 7;  // 1970-01-01 was a Thursday
  // Sunday is 0. Day -5 leaves -1, which becomes 6, a Saturday.
  r.weekday = static_cast<int>(wd < 0 ? wd + 7 : wd);
  return r;
}

}  // namespace platform::clock
