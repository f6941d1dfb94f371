/*
 * Checks the small core services one by one: files and resources, command-line options, random
 * numbers, digests and the clock. Overlays, options, forced features and the fake time are shared
 * by the whole process, so the tests that set them clear them again at their end. Otherwise a
 * later test would see a false file, flag or date.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/clock.h"
#include "platform/core/crypto.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/core/rng.h"

using namespace platform;

TEST(Paths, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  std::string dir = ::testing::TempDir() + "/lmr_atomic/sub";
  // Starting without the directory makes the first write create the missing parents as well.
  std::filesystem::remove_all(dir);
  std::string f = dir + "/perfil.json";
  ASSERT_TRUE(paths::write_atomic(f, "uno"));
  ASSERT_TRUE(paths::write_atomic(f, "dos"));
  EXPECT_EQ(*paths::read_file(f), "dos");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++entries;
  }
  // The second write went over an existing file, so a count above one would mean that a temporary
  // was left beside it.
  EXPECT_EQ(entries, 1);
  // Directories cannot be created under /proc, not even by root, so the failure must come back as
  // false.
  EXPECT_FALSE(paths::write_atomic("/proc/no/such/dir/x", "x"));
}

TEST(Paths, OverlayShadowsDisk) {
  // An overlay answers with the content or with nullopt, which means that it does not have the
  // file.
  paths::add_overlay([](std::string_view rel) -> std::optional<std::string> {
    if (rel == "data/x.json") return std::string("{}");
    return std::nullopt;
  });
  EXPECT_EQ(paths::read_resource("data/x.json").value_or(""), "{}");
  EXPECT_TRUE(paths::resource_exists("data/x.json"));
  paths::clear_overlays();
  EXPECT_FALSE(paths::resource_exists("data/x.json"));
}

TEST(Options, FlagsAndValues) {
  // Covers both spellings of a value, as the next argument and after an equals sign, plus a
  // repeated flag whose values are kept in order.
  options::set({"--servidor", "--puerto", "8000", "--parche", "a.pck", "--parche=b.pck", "--api", "--x"});
  EXPECT_TRUE(options::has("--servidor"));
  EXPECT_EQ(options::int_value("--puerto", 7777), 8000);
  EXPECT_EQ(options::values("--parche"), (std::vector<std::string>{"a.pck", "b.pck"}));
  EXPECT_EQ(options::value("--api", "def"), "def");  // followed by another flag: no value
  // Names must match whole; a prefix of --puerto is not enough.
  EXPECT_FALSE(options::has("--pue"));
  EXPECT_TRUE(features::has("headless"));
  features::force("mobile", true);
  EXPECT_TRUE(features::has("mobile"));
  features::clear_forced();
  options::set({});
}

TEST(Rng, SeededShuffleIsReproducibleAndUniform) {
  Rng a(42), b(42);
  std::vector<int> va{1, 2, 3, 4, 5, 6, 7, 8}, vb = va;
  a.shuffle(va);
  b.shuffle(vb);
  EXPECT_EQ(va, vb);
  Rng r(7);
  int counts[6] = {};
  for (int i = 0; i < 60000; ++i) {
    int f = r.randi_range(1, 6);
    ASSERT_GE(f, 1);
    ASSERT_LE(f, 6);
    ++counts[f - 1];
  }
  // Each face is expected 10000 times with a standard deviation of about 91, so 400 is more than
  // four deviations. The fixed seed makes the outcome repeatable.
  for (int c : counts) EXPECT_NEAR(c, 10000, 400);
}

TEST(Crypto, DigestsAndEncodings) {
  EXPECT_EQ(crypto::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(crypto::md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(crypto::base64_encode("hola!"), "aG9sYSE=");
  EXPECT_EQ(crypto::base64_decode("aG9sYSE=").value_or("?"), "hola!");
  EXPECT_FALSE(crypto::base64_decode("a$=="));
  // The argument counts hex digits, not bytes.
  EXPECT_EQ(crypto::random_hex(48).size(), 48u);
  EXPECT_NE(crypto::random_hex(32), crypto::random_hex(32));
  EXPECT_TRUE(crypto::constant_time_equal("abc", "abc"));
  EXPECT_FALSE(crypto::constant_time_equal("abc", "abd"));
}

TEST(Clock, FakeTimeAndCivilDates) {
  clock::set_fake_now(1767225600);  // 2026-01-01 00:00:00 UTC
  // Three hours behind UTC, midnight on 1 January is still 21:00 on 31 December, so day, month and
  // year all have to roll back.
  clock::set_fake_tz_offset(-3 * 3600);
  auto d = clock::civil_from_local(clock::local_now());
  EXPECT_EQ(d.year, 2025);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(d.hour, 21);
  EXPECT_EQ(d.weekday, 3);  // Wednesday
  // Three hours more bring local time to midnight, and the day becomes 1.
  clock::advance(3 * 3600);
  EXPECT_EQ(clock::civil_from_local(clock::local_now()).day, 1);
  // nullopt removes the fake value, for the time and for the offset alike.
  clock::set_fake_now(std::nullopt);
  clock::set_fake_tz_offset(std::nullopt);
}
