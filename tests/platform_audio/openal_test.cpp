// The OpenAL backend, heard through OpenAL Soft's file writer instead of a sound card: a looping
// stream keeps sounding across its loop point, a muted bus is silent and a stopped player falls
// quiet. Runs in real time (about two seconds).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/core/paths.h"

using namespace platform;
using namespace platform::audio;
namespace fs = std::filesystem;

namespace {

StreamPtr tone(double seconds) {
  auto s = std::make_shared<Stream>();
  s->rate = 22050;
  s->channels = 1;
  s->total_frames = std::int64_t(seconds * s->rate);
  for (std::int64_t i = 0; i < s->total_frames; ++i) s->samples.push_back(std::int16_t(12000 * std::sin(i * 0.1)));
  return s;
}

using Clock = std::chrono::steady_clock;

// Feeds the players in real time; gives the seconds since start when it returns.
double play_for(double seconds, Clock::time_point start) {
  auto last = Clock::now();
  auto end = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto now = Clock::now();
    update(std::chrono::duration<double>(now - last).count());
    last = now;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Peak level of each tenth of a second of the written file (32-bit float samples).
std::vector<float> levels(const std::string& wav) {
  auto d = paths::read_file(wav).value_or("");
  std::vector<float> out;
  auto fmt = d.find("fmt "), data = d.find("data");
  if (fmt == std::string::npos || data == std::string::npos) return out;
  std::uint16_t ch = 0;
  std::uint32_t rate = 0;
  std::memcpy(&ch, d.data() + fmt + 10, 2);
  std::memcpy(&rate, d.data() + fmt + 12, 4);
  std::size_t per = std::size_t(rate / 10) * ch, n = (d.size() - data - 8) / 4;
  const char* p = d.data() + data + 8;
  for (std::size_t i = 0; i + per <= n; i += per) {
    float peak = 0;
    for (std::size_t k = 0; k < per; ++k) {
      float v;
      std::memcpy(&v, p + (i + k) * 4, 4);
      peak = std::max(peak, std::abs(v));
    }
    out.push_back(peak);
  }
  return out;
}

}  // namespace

TEST(OpenAL, StreamsLoopsMutesAndStops) {
  auto dir = fs::temp_directory_path() / ("lmr_openal_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string wav = (dir / "salida.wav").string(), conf = (dir / "alsoft.conf").string();
  std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << wav << "\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  auto start = Clock::now();  // the file's time starts when the device opens
  if (!init(Backend::Auto) || is_silent()) GTEST_SKIP() << "OpenAL Soft has no file writer here";

  auto p = make_player("Musica");
  p->set_stream(tone(0.5));
  p->loop = true;
  p->loop_offset = 0.2;
  p->play();
  double t_mute = play_for(1.0, start);  // a 0.5-second stream, then twice its 0.3-second loop
  EXPECT_TRUE(p->playing());
  set_bus_mute("Musica", true);
  double t_unmute = play_for(0.5, start);
  set_bus_mute("Musica", false);
  double t_stop = play_for(0.5, start);
  p->stop();
  play_for(0.5, start);
  shutdown();

  auto lv = levels(wav);
  auto at = [&](double t) { return lv.at(std::min(lv.size() - 1, std::size_t(t * 10))); };
  ASSERT_GE(lv.size(), 15u);
  for (double t = 0.3; t < t_mute - 0.2; t += 0.1) EXPECT_GT(at(t), 0.05f) << "sounding at " << t << " s";
  EXPECT_LT(at((t_mute + t_unmute) / 2), 0.01f) << "the muted bus is silent";
  EXPECT_GT(at((t_unmute + t_stop) / 2), 0.05f) << "and sounds again when unmuted";
  EXPECT_LT(lv.back(), 0.01f) << "a stopped player is quiet";

  // The device can be opened again; players made before get new sources.
  auto again = Clock::now();
  ASSERT_TRUE(init(Backend::Auto));
  p->loop = false;
  p->play();
  play_for(0.3, again);
  EXPECT_TRUE(p->playing());
  shutdown();
  auto lv2 = levels(wav);
  ASSERT_GE(lv2.size(), 2u);
  EXPECT_GT(lv2[1], 0.05f) << "heard after reopening";
  fs::remove_all(dir);
}
