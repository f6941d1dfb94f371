/*
 * Checks the sound layer through its exposed state: which player holds which stream, at what
 * volume, and whether it is playing. The fixture replaces stream loading with silent streams named
 * after their path, so no audio files are needed; largos sets a stream's length and faltan makes a
 * path fail to load. Cases move time forward with frame() and run_for(), and the fades, gaps and
 * pauses are measured against that time. The holder has to be in the tree before anything plays,
 * so cases either call sonido_listo() first or test what happens before that.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/options.h"
#include "ui_kit/sonido.h"
#include "fixture.h"

using namespace platform;

struct SonidoTest : KitFixture {
  // Counts the effect players only; music, ambience and voices are reached through other fields of
  // the state.
  static int sonando() {
    int n = 0;
    for (auto& p : Sonido::estado().pool->players()) n += p->playing();
    return n;
  }
  static const audio::Player& musica(int i) { return *Sonido::estado().musica[i]; }
  static const audio::Player& actual() { return musica(Sonido::estado().musica_actual); }
  static std::string pista_de(const audio::Player& p) { return p.stream() ? p.stream()->name : ""; }
  void SetUp() override {
    KitFixture::SetUp();
    // Streams carry their path as their name, so a case can tell which track a player holds.
    Sonido::reiniciar_para_pruebas([this](const std::string& ruta) -> audio::StreamPtr {
      for (auto& f : faltan)
        if (ruta.find(f) != std::string::npos) return nullptr;
      auto it = largos.find(ruta);
      auto s = audio::make_silence(it == largos.end() ? 0.5 : it->second);
      s->name = ruta;
      return s;
    });
  }
};

TEST_F(SonidoTest, LevelsFollowTheSettings) {
  struct Caso {
    // Each scale is linear from level 1 to 10. Effects climb from -11 to -1, so level 5 is -11 + 4
    // x 10 / 9 = -6.556; music climbs 2 dB a level, and ambience stays 15 dB below the effects.
    int nivel;
    float efectos, musica, ambiente;
  } casos[] = {{1, -11, -22, -26}, {5, -6.556f, -14, -21.556f}, {10, -1, -4, -16}};
  for (auto& c : casos) {
    Ajustes::volumen_nivel = Ajustes::musica_nivel = c.nivel;
    EXPECT_NEAR(Sonido::volumen_db(), c.efectos, 0.01);
    EXPECT_NEAR(Sonido::musica_db(), c.musica, 0.01);
    EXPECT_NEAR(Sonido::ambiente_db(), c.ambiente, 0.01);
  }
  EXPECT_NEAR(Sonido::voces_db(), -5.33, 0.01);  // the default voice level, 7
  Ajustes::musica_activa = false;
  Ajustes::sonido_activo = false;
  EXPECT_EQ(Sonido::musica_db(), -80);
  EXPECT_EQ(Sonido::ambiente_db(), -80);
}

TEST_F(SonidoTest, EffectsKeepTheirGapAndPlayAtTheirGain) {
  sonido_listo();
  Sonido::play("ui_click");
  frame(5, 0.01);
  Sonido::play("ui_click");  // 0.05 s later: too soon
  EXPECT_EQ(sonando(), 1);
  frame(2, 0.01);
  Sonido::play("ui_click");  // 0.07 s after the first
  EXPECT_EQ(sonando(), 2);
  auto& p = *Sonido::estado().pool->players()[0];
  // This effect has its own gain of 2 dB on top of the general level, and its pitch varies by at
  // most 0.05 around 1.
  EXPECT_NEAR(p.volume_db, Sonido::volumen_db() + 2, 1e-4);
  EXPECT_NEAR(p.pitch, 1.0, 0.05 + 1e-6);
  EXPECT_NEAR(Sonido::since("ui_click"), 0.0, 1e-9);
  // An effect that was never played counts as played 10 s before the clock's zero, so the gap does
  // not hold back its first use.
  EXPECT_NEAR(Sonido::since("nunca"), Loop::get().real_time() + 10, 1e-9);
}

TEST_F(SonidoTest, NothingPlaysWhenOffHeadlessOrBeforeTheHolderIsIn) {
  Sonido::play("chime");  // the holder is made now but enters the tree only at the end of the frame
  EXPECT_FALSE(Sonido::estado().listo);
  // A request made too early is dropped and leaves no time behind, so it cannot block the next
  // one. The frame below does not play it late either.
  EXPECT_GE(Sonido::since("chime"), 10);
  frame();
  ASSERT_TRUE(Sonido::estado().listo);
  EXPECT_EQ(sonando(), 0);

  Ajustes::sonido_activo = false;
  Sonido::play("chime");
  EXPECT_EQ(sonando(), 0);
  EXPECT_GT(Sonido::since("chime"), 10);  // not even counted
  Ajustes::sonido_activo = true;
  features::force("headless", true);
  Sonido::play("chime");
  Sonido::play_music("menu");
  Sonido::play_ambiente("praderas");
  EXPECT_EQ(sonando(), 0);
  EXPECT_EQ(Sonido::estado().pista, "");
  EXPECT_FALSE(Sonido::estado().ambiente);
}

TEST_F(SonidoTest, MissingEffectCountsForTheGapAndLogsOnce) {
  sonido_listo();
  faltan = {"sfx/latido"};
  for (int i = 0; i < 4; ++i) {
    Sonido::play("latido");
    EXPECT_NEAR(Sonido::since("latido"), 0, 1e-9);
    // 0.12 s passes between calls, and since() returning to 0 each time shows that all four
    // attempts were counted and none was stopped by the gap.
    frame(6, 0.02);
  }
  EXPECT_EQ(sonando(), 0);
  EXPECT_EQ(count_logs("ERROR: no se encontró assets/sfx/latido.ogg"), 1);
}

TEST_F(SonidoTest, TheEleventhEffectTakesOverPlayersInTurn) {
  sonido_listo();
  const auto& jugadores = Sonido::estado().pool->players();
  // Ten different names keep the gap rule out of play, and no time passes, so all ten players are
  // still busy when the next effect arrives. It takes player 0, the one after it takes player 1,
  // and player 2 keeps its stream.
  for (int i = 0; i < 10; ++i) Sonido::play("efecto" + std::to_string(i));
  EXPECT_EQ(sonando(), 10);
  Sonido::play("efecto10");
  EXPECT_EQ(jugadores[0]->stream()->name, "assets/sfx/efecto10.ogg");
  Sonido::play("efecto11");
  EXPECT_EQ(jugadores[1]->stream()->name, "assets/sfx/efecto11.ogg");
  EXPECT_EQ(jugadores[2]->stream()->name, "assets/sfx/efecto2.ogg");
  EXPECT_EQ(sonando(), 10);
}

TEST_F(SonidoTest, MusicAskedBeforeTheHolderIsReadyPlaysTheLastRequest) {
  Sonido::play_music("menu");
  Sonido::play_music("batalla_2");
  // Only one request is kept while waiting, so the later one replaces the earlier. The other music
  // player stays without a stream, which shows that the menu track was never started.
  EXPECT_EQ(Sonido::estado().pendiente, "batalla_2");
  frame();
  EXPECT_EQ(Sonido::estado().pista, "batalla_2");
  EXPECT_EQ(pista_de(actual()), "assets/musica/batalla_2.ogg");
  EXPECT_TRUE(actual().loop);
  EXPECT_EQ(actual().loop_offset, 8);
  EXPECT_EQ(pista_de(musica(1 - Sonido::estado().musica_actual)), "");
}

TEST_F(SonidoTest, CrossfadesRepeatsAndMissingTracks) {
  largos["assets/musica/menu.ogg"] = 60;
  largos["assets/musica/batalla_1.ogg"] = 60;
  largos["assets/musica/batalla_3.ogg"] = 60;
  sonido_listo();
  Sonido::play_music("menu");
  run_for(2);
  const audio::Player* menu = &actual();
  EXPECT_NEAR(menu->volume_db, Sonido::musica_db(), 1e-3);
  Sonido::play_music("menu");  // the same track: nothing changes
  EXPECT_EQ(&actual(), menu);
  faltan = {"batalla_5"};
  Sonido::play_music("batalla_5");  // missing: the menu plays on
  EXPECT_EQ(&actual(), menu);
  EXPECT_TRUE(menu->playing());

  Sonido::play_music("batalla_1");
  // Points at the player and not the track, so the case can follow this player after actual() has
  // moved on to the other one.
  const audio::Player* primera = &actual();
  run_for(0.5);
  float alcanzado = primera->volume_db;
  EXPECT_GT(alcanzado, -60);
  EXPECT_LT(alcanzado, Sonido::musica_db());
  // The third track takes the player the menu was fading out on, while batalla_1 begins its own
  // fall from the level it had reached. A jump to full volume before the fall would be heard.
  Sonido::play_music("batalla_3");  // 0.5 s into the first change
  EXPECT_EQ(pista_de(actual()), "assets/musica/batalla_3.ogg");
  EXPECT_NEAR(primera->volume_db, alcanzado, 0.5);  // falls from where it was
  run_for(1.4);
  EXPECT_TRUE(primera->playing());
  EXPECT_TRUE(actual().playing());
  run_for(0.2);  // 1.5 s after the second change
  EXPECT_FALSE(primera->playing());
  EXPECT_TRUE(actual().playing());
  EXPECT_NEAR(actual().volume_db, Sonido::musica_db(), 1e-3);
}

TEST_F(SonidoTest, MusicOffDuckingAndLevelChanges) {
  largos["assets/musica/menu.ogg"] = 60;
  sonido_listo();
  Ajustes::musica_activa = false;
  Sonido::play_music("menu");
  run_for(2);
  EXPECT_NEAR(actual().volume_db, -80, 1e-3);
  Sonido::atenuar_musica(true);
  // Ducking takes 18 dB off even when music is off: -80 - 18 = -98.
  run_for(0.7);
  EXPECT_NEAR(actual().volume_db, -98, 1e-3);
  Ajustes::musica_activa = true;
  Ajustes::musica_nivel = 10;
  // Sets the new level at once, without a fade and without the 18 dB of the ducking asked for
  // earlier. Asking again below brings it down to -4 - 18 = -22.
  Sonido::actualizar_musica();
  EXPECT_NEAR(actual().volume_db, -4, 1e-3);
  Sonido::atenuar_musica(true, 0.6);
  run_for(0.7);
  EXPECT_NEAR(actual().volume_db, -22, 1e-3);
  Sonido::atenuar_musica(false, 0.6);
  run_for(0.7);
  EXPECT_NEAR(actual().volume_db, -4, 1e-3);
}

TEST_F(SonidoTest, BattleSongsNeverRepeatInARow) {
  std::set<std::string> vistas;
  std::string antes;
  for (int i = 0; i < 60; ++i) {
    std::string s = Sonido::cancion_partida();
    EXPECT_NE(s, antes);
    vistas.insert(s);
    antes = s;
  }
  // With an even choice among the four other songs, the chance that a given one is missed in 60
  // draws is about 0.75 to the 59th power, some 4 in 100 million.
  EXPECT_EQ(vistas.size(), 5u);
}

TEST_F(SonidoTest, AmbienceReplayedWhileFadingOutPlaysOn) {
  largos["assets/sfx/amb_praderas.ogg"] = 30;
  sonido_listo();
  Sonido::play_ambiente("praderas");
  run_for(2.1);
  const audio::Player* amb = Sonido::estado().ambiente;
  EXPECT_NEAR(amb->volume_db, Sonido::ambiente_db(), 1e-3);
  // The replay comes halfway through this 0.6 s fade. The run after it lasts well past the fade's
  // end, so a stop left over from it would silence the player and fail the check.
  Sonido::parar_ambiente(0.6);
  run_for(0.3);
  Sonido::play_ambiente("praderas");
  run_for(2.5);
  EXPECT_TRUE(amb->playing());
  EXPECT_EQ(Sonido::estado().nombre_ambiente, "praderas");
  // A theme without its file stops the ambience.
  faltan = {"amb_volcan"};
  Sonido::play_ambiente("volcan");
  run_for(1);
  EXPECT_FALSE(amb->playing());
  EXPECT_EQ(Sonido::estado().nombre_ambiente, "");
}

TEST_F(SonidoTest, VoicesYieldToDefeatLinesAndBreathBetweenEntries) {
  largos["assets/voz/cartas/kael_entra.ogg"] = 1.0;
  largos["assets/voz/cartas/kael_cae.ogg"] = 1.0;
  largos["assets/voz/cartas/lyra_entra.ogg"] = 1.0;
  largos["assets/voz/cartas/lyra_cae.ogg"] = 1.0;
  sonido_listo();
  // Read afresh on each use, because a defeat line moves the current voice to another player.
  auto voz = [] { return Sonido::estado().voz; };
  Sonido::voz_carta("kael", "entra");
  const audio::Player* kael = voz();
  ASSERT_TRUE(kael && kael->playing());
  run_for(0.2);
  Sonido::voz_carta("lyra", "entra");  // an entry over an entry: dropped
  EXPECT_EQ(voz(), kael);
  EXPECT_EQ(pista_de(*kael), "assets/voz/cartas/kael_entra.ogg");
  Sonido::voz_carta("lyra", "cae");  // a defeat line cuts it with a short fade
  EXPECT_NE(voz(), kael);
  EXPECT_EQ(Sonido::estado().voz_vieja, kael);
  // The line being cut drops 14 dB at once and is silent within 0.1 s, so the two voices barely
  // overlap.
  EXPECT_NEAR(kael->volume_db, Sonido::voces_db() - 14, 1e-3);
  run_for(0.1);
  EXPECT_FALSE(kael->playing());
  Sonido::voz_carta("kael", "cae");  // a defeat line over a defeat line: dropped
  EXPECT_EQ(pista_de(*voz()), "assets/voz/cartas/lyra_cae.ogg");

  // The line ends 1 s after it started; the next entry waits for a 300 ms breath.
  run_for(0.9 + 0.2);
  ASSERT_FALSE(voz()->playing());
  Sonido::voz_carta("kael", "entra");
  EXPECT_FALSE(voz()->playing());
  run_for(0.1);
  Sonido::voz_carta("kael", "entra");
  EXPECT_TRUE(voz()->playing());
  // The entry lasts 1 s, so only 0.1 s of breath has passed when the defeat line starts.
  run_for(1.1);
  Sonido::voz_carta("lyra", "cae");  // a defeat line never waits
  EXPECT_TRUE(voz()->playing());

  // Voices off: only a forced line (the level test) is heard.
  run_for(1.5);
  Ajustes::voces_cartas = false;
  Sonido::voz_carta("kael", "entra");
  EXPECT_FALSE(voz()->playing());
  // probar_voz() ignores the voices switch, so a player can hear the level while card voices are
  // off.
  Sonido::probar_voz();
  EXPECT_TRUE(voz()->playing());
  Ajustes::voces_nivel = 10;
  Sonido::probar_voz();  // while a line plays only its level changes
  EXPECT_NEAR(voz()->volume_db, 0, 1e-3);
}
