// The synthesised sounds as the client decodes them: every effect has a sensible length, peaks
// below full scale, is not silent, starts and ends without a click, and sits at an even loudness
// with the others; ambience and music loop without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "catalogo.h"
#include "platform/audio/audio.h"
#include "ui_kit/sonido.h"

namespace {

using namespace assetgen;

struct Medida {
  double segundos = 0;
  float pico = 0, rms = 0, sonoridad = 0;  // sonoridad: the loudest 50 ms window's RMS
  float primera = 0, ultima = 0;
  std::vector<float> m;  // first channel, -1..1
  int tasa = 0;
};

Medida medir(const std::string& ruta) {
  Medida r;
  auto s = platform::audio::load_ogg(ruta);
  if (!s) return r;
  s->ensure(s->total_frames);
  r.tasa = s->rate;
  r.segundos = s->length();
  std::size_t n = std::size_t(s->decoded_frames());
  r.m.resize(n);
  for (std::size_t i = 0; i < n; ++i) r.m[i] = float(s->samples[i * std::size_t(s->channels)]) / 32768.f;
  double acc = 0, ventana = 0, mejor = 0;
  std::size_t w = std::size_t(0.05 * s->rate);
  for (std::size_t i = 0; i < n; ++i) {
    for (int c = 0; c < s->channels; ++c)
      r.pico = std::max(r.pico, std::fabs(float(s->samples[i * std::size_t(s->channels) + std::size_t(c)]) / 32768.f));
    double v = double(r.m[i]) * r.m[i];
    acc += v;
    ventana += v;
    if (i >= w) ventana -= double(r.m[i - w]) * r.m[i - w];
    mejor = std::max(mejor, ventana / double(std::min(i + 1, w)));
  }
  r.rms = n ? float(std::sqrt(acc / double(n))) : 0.f;
  r.sonoridad = float(std::sqrt(mejor));
  if (n) r.primera = r.m.front(), r.ultima = r.m.back();
  return r;
}

float db(float x) {
  return 20.f * std::log10(std::max(x, 1e-9f));
}

TEST(Sonidos, EffectsHaveLengthHeadroomAndNoClicks) {
  std::vector<float> sonoridades;
  for (const std::string& id : SONIDOS()) {
    SCOPED_TRACE(id);
    Medida m = medir("assets/sfx/" + id + ".ogg");
    ASSERT_GT(m.tasa, 0) << "does not decode";
    EXPECT_GE(m.segundos, 0.05);
    EXPECT_LE(m.segundos, 4.0);
    EXPECT_LT(m.pico, 0.98f) << "clips";
    EXPECT_GT(db(m.rms), -45.f) << "silent";
    EXPECT_LT(std::fabs(m.primera), 0.02f) << "starts with a click";
    EXPECT_LT(std::fabs(m.ultima), 0.02f) << "ends with a click";
    sonoridades.push_back(db(m.sonoridad));
  }
  // Even loudness: every effect within 6 dB of the set's median.
  std::vector<float> orden = sonoridades;
  std::sort(orden.begin(), orden.end());
  float mediana = orden[orden.size() / 2];
  for (std::size_t i = 0; i < sonoridades.size(); ++i) EXPECT_NEAR(sonoridades[i], mediana, 6.f) << SONIDOS()[i];
}

// Where a looping sound jumps back, the waveform goes on as if it had not.
void sin_costura(const Medida& m, double desde) {
  ASSERT_GT(m.m.size(), 10u);
  std::size_t k = std::size_t(desde * m.tasa);
  ASSERT_LT(k, m.m.size());
  // The jump from the last sample to the loop point is no larger than the usual step between
  // neighbouring samples near it.
  float salto = std::fabs(m.m.back() - m.m[k]);
  float paso = 0;
  for (std::size_t i = m.m.size() - 200; i + 1 < m.m.size(); ++i) paso = std::max(paso, std::fabs(m.m[i + 1] - m.m[i]));
  EXPECT_LE(salto, std::max(paso * 2.f, 0.01f));
}

TEST(Sonidos, AmbiencesLoopSeamlessly) {
  for (const std::string& t : TEMAS_MESA()) {
    SCOPED_TRACE(t);
    Medida m = medir("assets/sfx/amb_" + t + ".ogg");
    ASSERT_GT(m.tasa, 0);
    EXPECT_GE(m.segundos, 15.0);
    EXPECT_LT(m.pico, 0.98f);
    EXPECT_GT(db(m.rms), -45.f);
    sin_costura(m, 0);
  }
}

TEST(Sonidos, MusicLoopsFromTheClientsLoopPointSeamlessly) {
  // The tracks the client plays (the menu's and the battle songs), looped where it loops them.
  std::vector<std::string> pistas = {"menu"};
  for (const char* c : Sonido::CANCIONES_PARTIDA) pistas.push_back(c);
  for (const std::string& p : pistas) {
    SCOPED_TRACE(p);
    EXPECT_DOUBLE_EQ(bucle_musica(p), Sonido::loop_de(p));
    Medida m = medir("assets/musica/" + p + ".ogg");
    ASSERT_GT(m.tasa, 0);
    EXPECT_GE(m.segundos, Sonido::loop_de(p) + 30.0);
    EXPECT_LT(m.pico, 0.98f);
    EXPECT_GT(db(m.rms), -40.f);
    sin_costura(m, Sonido::loop_de(p));
  }
}

}  // namespace
