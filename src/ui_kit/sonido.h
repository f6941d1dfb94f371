// Everything the game makes heard: short effects named by a sound id, one music track at a time
// with crossfades and loop points, one looping ambience under the match table, and the cards'
// spoken lines. State lives for the whole process; the players hang under one holder node named
// "Sonido" (made on first need, added under the root at the end of that frame, kept running while
// the game is paused). Levels come from the settings store.
//
// Files: effects assets/sfx/<id>.ogg, music assets/musica/<track>.ogg, ambience
// assets/sfx/amb_<theme>.ogg, voices assets/voz/cartas/<card>_<line>.ogg. A missing effect logs
// one line the first time it is asked for and stays silent; missing music, ambience or voices are
// skipped quietly. Nothing reaches the caller as a failure.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/audio/audio.h"

namespace Sonido {

inline constexpr int POOL = 10;
inline constexpr int VOZ_RESPIRO_MS = 300;
inline constexpr double VOZ_FUNDIDO = 0.08;
inline constexpr float AMB_BAJO_DB = -15.f;
inline constexpr float SILENCIO_DB = -80.f;
inline constexpr std::array<const char*, 5> CANCIONES_PARTIDA = {"batalla_1", "batalla_2", "batalla_3", "batalla_4",
                                                                  "batalla_5"};
inline constexpr std::array<const char*, 8> VOCES_MUESTRA = {"leonhart", "marina", "kael",           "gorak",
                                                              "lyra",     "selene", "barnabus_croak", "floots"};

// The gain offset in dB of a sound id (0 for ids without one).
float gain(std::string_view id);
// Where a track restarts when it loops, in seconds (0 for tracks without an entry).
double loop_de(std::string_view pista);

// Levels in dB from the settings.
float volumen_db();   // effects: -11 .. -1 across the levels 1..10
float musica_db();    // -22 .. -4, or -80 with music off
float voces_db();     // -16 .. 0
float ambiente_db();  // effects level - 15, or -80 with effects off

// Makes sure the holder exists (the menu and the match call it when they open).
void preparar();
// An effect: nothing with effects off, headless, before the holder is in the tree, or when the
// same id was accepted less than min_gap seconds ago.
void play(std::string_view name, float gain_db = 0.f, float pitch_var = 0.05f, double min_gap = 0.06);
// Seconds since the id's last accepted request (10 more than the time since start when never).
double since(std::string_view name);

void play_music(std::string_view name);
// One of the battle songs, never the one picked last.
std::string cancion_partida();
void actualizar_musica();
void atenuar_musica(bool atenuar, double dur = 0.6);

void play_ambiente(std::string_view nombre);
void parar_ambiente(double dur = 0.8);
void actualizar_ambiente();

// cual: "entra" or "cae". A "cae" line cuts an "entra" line; an "entra" line waits for a breath
// after the last line unless forced.
void voz_carta(std::string_view id, std::string_view cual, bool forzar = false);
void probar_voz();

// What the players are doing (tests and the settings screen's meters).
struct Estado {
  const platform::audio::EffectPool* pool = nullptr;  // null until the holder exists
  const platform::audio::Player* musica[2] = {nullptr, nullptr};
  int musica_actual = 0;
  std::string pista, pendiente;
  const platform::audio::Player* ambiente = nullptr;
  std::string nombre_ambiente;
  const platform::audio::Player* voz = nullptr;
  const platform::audio::Player* voz_vieja = nullptr;
  int voz_prioridad = 0;
  bool listo = false;  // the holder is in the tree
};
Estado estado();

// Tests: streams come from this function instead of the packaged files (null = missing file);
// an empty function goes back to the files. Also forgets the module's state.
using Cargador = std::function<platform::audio::StreamPtr(const std::string& ruta)>;
void reiniciar_para_pruebas(Cargador cargador = {});

}  // namespace Sonido
