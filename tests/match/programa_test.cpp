// The client program itself under a private Xvfb: "--autoplay --quit" plays Alba against
// Crepúsculo to the end, prints its line and exits 0; with "--shot" the captures land in the
// per-user folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "platform/ui/virtual_display.h"

namespace fs = std::filesystem;

TEST(Programa, AutoplayPlaysToTheEndSavesItsCapturesAndQuits) {
  using platform::ui::VirtualDisplay;
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
  auto display = VirtualDisplay::start(1600, 900);
  ASSERT_NE(display, nullptr);
  fs::path datos = fs::temp_directory_path() / ("lmr_autoplay_" + std::to_string(::getpid()));
  fs::remove_all(datos);
  fs::create_directories(datos);
  std::string orden = "LUMAREST_DATOS='" + datos.string() + "' SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy '" +
                      std::string(LMR_LUMAREST) + "' --autoplay --quit --shot 2>/dev/null";
  FILE* p = ::popen(orden.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int st = ::pclose(p);
  ASSERT_TRUE(WIFEXITED(st)) << out;
  EXPECT_EQ(WEXITSTATUS(st), 0) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("AUTOPLAY FIN: ganador ([012]) rondas (\\d+)\n"))) << out;
  int rondas = std::stoi(m[2]);
  EXPECT_GE(rondas, 1);
  // A capture at round 6 or later during a battle, at most three; matches reach battles by then.
  int capturas = 0;
  for (int i = 1; i <= 4; ++i) capturas += fs::exists(datos / ("shot_" + std::to_string(i) + ".png"));
  EXPECT_LE(capturas, 3);
  if (rondas >= 8) EXPECT_GE(capturas, 1) << out;
  EXPECT_FALSE(fs::exists(datos / "shot_4.png"));
  fs::remove_all(datos);
}
