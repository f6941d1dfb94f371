/*
 * Turns sound requests into work for players owned by one holder node, with the rest of the state
 * in a single `Modulo`. `asegurar` makes the holder and defers adding it to the tree; until then
 * effects and ambience are dropped, while the last music request waits in `pendiente` for `ready`.
 * Music alternates between two players so that one can fade out under the other, and voices swap
 * players in a similar way when one line cuts another. The `actualizar_` functions bring sounding
 * players to the current settings.
 */
#include "ui_kit/sonido.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/rng.h"
#include "platform/ui/node.h"
#include "platform/ui/tree.h"
#include "player_data/ajustes.h"

namespace Sonido {

namespace audio = platform::audio;
using audio::PlayerPtr;
using audio::StreamPtr;
using platform::Loop;

namespace {

struct Ganancia {
  const char* id;
  float db;
};
constexpr Ganancia GAIN[] = {
    {"ui_click", 2},      {"hover", -2},         {"chime", 4},          {"card_draw", 0},       {"card_play", 2},
    {"shuffle", 0},       {"clash", 2},          {"hit", 2},            {"card_dust", -1},      {"dominio", 0},
    {"turn", -1},         {"day", -1},           {"night", -1},         {"buff", -2},           {"curse", 0},
    {"shield", 0},        {"desafio", 0},        {"furia", 0},          {"veloz", -1},          {"victory", 2},
    {"defeat", 2},        {"victory_sting", 0},  {"defeat_sting", 0},   {"dice", 0},            {"match_found", 0},
    {"pegatina", -3},     {"sobre_rasgar", 0},   {"sobre_rara", 0},     {"sobre_voltear", -2},  {"frase", -2},
    {"latido", 2},
};

struct Bucle {
  const char* pista;
  double desde;
};
constexpr Bucle LOOP[] = {{"menu", 4},      {"batalla_1", 8}, {"batalla_2", 8},
                          {"batalla_3", 4}, {"batalla_4", 4}, {"batalla_5", 4}};

// The holder: the effect pool, the two music players, the ambience and the voices.
class Nodo : public platform::ui::Node {
 public:
  // The two music players exist from the start, so code may use them unchecked; ambience and voice
  // players are made on first use and need a null check.
  Nodo() : Node("Sonido"), pool(POOL) {
    process_mode = platform::ui::ProcessMode::Always;
    for (auto& m : musica) {
      m = audio::make_player();
      m->volume_db = -80.f;
    }
  }
  ~Nodo() override {
    for (auto& p : pool.players()) p->stop();
    for (auto* p : {&musica[0], &musica[1], &ambiente, &voz, &voz_vieja})
      if (*p) (*p)->stop();
  }
  void ready() override;

  audio::EffectPool pool;
  PlayerPtr musica[2];
  PlayerPtr ambiente, voz, voz_vieja;
  platform::Timer parada;  // stops the track that a crossfade took over
};

struct Modulo {
  // Weak because the tree owns the holder once it is added; a freed holder reads as null and
  // `asegurar` makes another.
  platform::ui::Weak<Nodo> nodo;
  std::map<std::string, StreamPtr, std::less<>> efectos;  // null: the file is missing
  std::map<std::string, StreamPtr, std::less<>> voces;
  audio::GapLimiter limite;
  int musica_idx = 0;
  std::string pista, pendiente, ultima_batalla;
  std::string nombre_ambiente;
  int voz_prio = 0;
  // Far in the past, so the first line never has to wait for a breath.
  long long voz_fin_ms = -1000000;
  Cargador cargador;
};
Modulo& M() {
  static Modulo m;
  return m;
}

double ahora() { return Loop::get().real_time(); }
long long ahora_ms() { return std::llround(ahora() * 1000.0); }

bool sin_pantalla() { return platform::features::has("headless"); }

StreamPtr cargar(const std::string& ruta) {
  if (M().cargador) return M().cargador(ruta);
  return audio::load_ogg(ruta);
}

float lerp_nivel(float a, float b, int nivel) {
  // Levels 1 to 10 map to 0 to 1: effects at level 4 get t = 3/9, so -11 + 10 / 3, about -7.7 dB.
  float t = (std::clamp(nivel, Ajustes::VOL_MIN, Ajustes::VOL_MAX) - 1) / 9.f;
  return a + (b - a) * t;
}

// The holder, made when missing; null only while it is being freed.
Nodo* asegurar() {
  Modulo& m = M();
  if (Nodo* n = m.nodo.get()) return n->is_queued_for_deletion() ? nullptr : n;
  audio::init();
  // The shared wrapper keeps the lambda copyable, which a captured unique_ptr would not. It owns
  // the node until the deferred call hands it to the tree; the weak pointer is set already, so
  // further calls meanwhile find this node and make no second one.
  auto caja = std::make_shared<std::unique_ptr<Nodo>>(std::make_unique<Nodo>());
  m.nodo = platform::ui::Weak<Nodo>(caja->get());
  Loop::get().call_deferred([caja] {
    if (*caja) platform::ui::tree().root().add_child(std::move(*caja));
  });
  return m.nodo.get();
}

// Null also during the wait between making the holder and adding it, so callers must be ready to
// drop or store the request.
Nodo* listo() {
  Nodo* n = asegurar();
  return n && n->is_inside_tree() ? n : nullptr;
}

void Nodo::ready() {
  Modulo& m = M();
  if (m.pendiente.empty()) return;
  std::string p = std::move(m.pendiente);
  m.pendiente.clear();
  // Forgetting the track keeps `play_music` from returning early when the waiting name equals the
  // one last played: this holder's players are new and silent.
  m.pista.clear();
  play_music(p);
}

const StreamPtr& efecto(std::string_view name) {
  Modulo& m = M();
  auto it = m.efectos.find(name);
  if (it != m.efectos.end()) return it->second;
  std::string ruta = "assets/sfx/" + std::string(name) + ".ogg";
  StreamPtr s = cargar(ruta);
  // Logged once per id: the miss is remembered, and a sound asked for in every frame would
  // otherwise fill the log.
  if (!s) platform::log("", "ERROR: no se encontró " + ruta + " (¿se importaron los sonidos?)");
  // Map entries do not move on insertion, so the returned reference survives later loads.
  return m.efectos.emplace(std::string(name), std::move(s)).first->second;
}

}  // namespace

float gain(std::string_view id) {
  for (auto& g : GAIN)
    if (id == g.id) return g.db;
  return 0.f;
}

double loop_de(std::string_view pista) {
  for (auto& l : LOOP)
    if (pista == l.pista) return l.desde;
  return 0.0;
}

float volumen_db() { return lerp_nivel(-11.f, -1.f, Ajustes::volumen_nivel); }
float musica_db() { return Ajustes::musica_activa ? lerp_nivel(-22.f, -4.f, Ajustes::musica_nivel) : SILENCIO_DB; }
float voces_db() { return lerp_nivel(-16.f, 0.f, Ajustes::voces_nivel); }
float ambiente_db() { return Ajustes::sonido_activo ? volumen_db() + AMB_BAJO_DB : SILENCIO_DB; }

void preparar() { asegurar(); }

void play(std::string_view name, float gain_db, float pitch_var, double min_gap) {
  if (!Ajustes::sonido_activo || sin_pantalla()) return;
  Nodo* n = listo();
  if (!n) return;
  // The limiter runs before the file is looked up, so a request for a missing sound still counts
  // as accepted, also for `since`.
  if (!M().limite.accept(std::string(name), ahora(), min_gap)) return;
  const StreamPtr& s = efecto(name);
  if (!s) return;
  float pitch = 1.f + static_cast<float>(platform::global_rng().randf_range(-pitch_var, pitch_var));
  // Three offsets add up: "hit" at effects level 10 with no extra gain plays at -1 + 2 + 0 = 1 dB.
  n->pool.play(s, volumen_db() + gain(name) + gain_db, pitch);
}

double since(std::string_view name) { return M().limite.since(std::string(name), ahora()); }

void play_music(std::string_view name) {
  if (sin_pantalla()) return;
  Modulo& m = M();
  Nodo* n = listo();
  if (!n) {
    m.pendiente = std::string(name);
    return;
  }
  if (name == m.pista) return;
  // Stored before loading, so a missing track is not looked for again while the same name is asked
  // for; the previous music plays on.
  m.pista = std::string(name);
  StreamPtr s = cargar("assets/musica/" + m.pista + ".ogg");
  if (!s) return;
  // The player about to be reused is the one the last crossfade faded out. Its pending stop would
  // silence the new track, and its fade would pull the volume down.
  n->parada.stop();
  for (auto& p : n->musica) p->cancel_fade();
  PlayerPtr viejo = n->musica[m.musica_idx];
  m.musica_idx = 1 - m.musica_idx;
  PlayerPtr nuevo = n->musica[m.musica_idx];
  nuevo->set_stream(s);
  nuevo->loop = true;
  nuevo->loop_offset = loop_de(m.pista);
  nuevo->volume_db = -60.f;
  nuevo->pitch = 1.f;
  nuevo->play();
  nuevo->fade_to(musica_db(), 1.5, audio::ease_sine_in_out);
  if (viejo->playing()) {
    // The fade ends at 1.2 s and the timer stops the player at 1.5 s, once it is already quiet.
    viejo->fade_to(-60.f, 1.2);
    std::weak_ptr<audio::Player> w = viejo;
    n->parada.start(
        1.5,
        [w] {
          if (auto p = w.lock()) p->stop();
        },
        false, true);
  }
}

std::string cancion_partida() {
  Modulo& m = M();
  std::vector<std::string> opciones;
  // The first call chooses among all five songs, later ones among the four others, so the list is
  // never empty.
  for (const char* c : CANCIONES_PARTIDA)
    if (m.ultima_batalla != c) opciones.emplace_back(c);
  m.ultima_batalla = opciones[platform::global_rng().below(opciones.size())];
  return m.ultima_batalla;
}

void actualizar_musica() {
  Nodo* n = M().nodo.get();
  if (!n) return;
  auto& p = n->musica[M().musica_idx];
  // A fade still running would overwrite the level set below.
  p->cancel_fade();
  p->volume_db = musica_db();
}

void atenuar_musica(bool atenuar, double dur) {
  Nodo* n = M().nodo.get();
  if (!n) return;
  auto& p = n->musica[M().musica_idx];
  if (!p->playing()) return;
  // Ducking takes 18 dB off: at music level 10, -4 becomes -22.
  p->fade_to(atenuar ? musica_db() - 18.f : musica_db(), dur, audio::ease_sine_in_out);
}

void play_ambiente(std::string_view nombre) {
  if (sin_pantalla()) return;
  Nodo* n = listo();
  if (!n) return;
  Modulo& m = M();
  // The name alone is not enough: the player must still be sounding. `parar_ambiente` clears the
  // name, so asking for the same ambience during its fade-out starts it again.
  if (nombre == m.nombre_ambiente && n->ambiente && n->ambiente->playing()) return;
  StreamPtr s = cargar("assets/sfx/amb_" + std::string(nombre) + ".ogg");
  if (!s) {
    parar_ambiente();
    return;
  }
  if (!n->ambiente) n->ambiente = audio::make_player();
  auto& p = *n->ambiente;
  // Drops a fade-out left by `parar_ambiente`, which would otherwise act on the new stream.
  p.cancel_fade();
  p.set_stream(s);
  p.loop = true;
  p.loop_offset = 0;
  m.nombre_ambiente = std::string(nombre);
  p.volume_db = -60.f;
  p.play();
  p.fade_to(ambiente_db(), 2.0, audio::ease_sine_in_out);
}

void parar_ambiente(double dur) {
  M().nombre_ambiente.clear();
  Nodo* n = M().nodo.get();
  if (!n || !n->ambiente || !n->ambiente->playing()) return;
  n->ambiente->fade_to(-60.f, dur, audio::ease_linear, true);
}

void actualizar_ambiente() {
  Nodo* n = M().nodo.get();
  if (!n || !n->ambiente || !n->ambiente->playing()) return;
  n->ambiente->cancel_fade();
  n->ambiente->volume_db = ambiente_db();
}

void voz_carta(std::string_view id, std::string_view cual, bool forzar) {
  if (!Ajustes::voces_cartas && !forzar) return;
  Modulo& m = M();
  std::string ruta = "assets/voz/cartas/" + std::string(id) + "_" + std::string(cual) + ".ogg";
  auto it = m.voces.find(ruta);
  // Missing lines are stored as null too, so each path is loaded at most once.
  if (it == m.voces.end()) it = m.voces.emplace(ruta, cargar(ruta)).first;
  const StreamPtr& s = it->second;
  if (!s) return;
  Nodo* n = asegurar();
  if (!n) return;
  if (!n->voz) n->voz = audio::make_player();
  int prio = cual == "cae" ? 2 : 1;
  if (n->voz->playing()) {
    // Only a higher priority cuts: "cae" (2) interrupts "entra" (1), but equal lines never cut
    // each other, even when forced.
    if (prio <= m.voz_prio) return;
    // The cut line keeps its player and fades as `voz_vieja`, while the new line takes the other
    // one. That other player may still be fading an earlier line, so it is stopped first.
    if (n->voz_vieja) n->voz_vieja->stop();
    PlayerPtr cortada = n->voz;
    n->voz = n->voz_vieja ? n->voz_vieja : audio::make_player();
    n->voz_vieja = cortada;
    cortada->volume_db -= 14.f;
    cortada->fade_to(-60.f, VOZ_FUNDIDO, audio::ease_linear, true);
  } else if (cual == "entra" && !forzar && ahora_ms() < m.voz_fin_ms + VOZ_RESPIRO_MS) {
    // With a breath of 300 ms, a line due to end at 5000 ms holds back an unforced "entra" until
    // 5300; "cae" does not wait.
    return;
  }
  auto& p = *n->voz;
  p.cancel_fade();
  p.set_stream(s);
  p.loop = false;
  p.pitch = 1.f;
  p.volume_db = voces_db();
  p.play();
  m.voz_prio = prio;
  m.voz_fin_ms = ahora_ms() + std::llround(s->length() * 1000.0);
}

void probar_voz() {
  Nodo* n = M().nodo.get();
  if (n && n->voz && n->voz->playing()) {
    // A sample already sounding just takes the new level, so repeated calls do not restart it.
    n->voz->volume_db = voces_db();
    return;
  }
  voz_carta(VOCES_MUESTRA[platform::global_rng().below(VOCES_MUESTRA.size())], "entra", true);
}

Estado estado() {
  Modulo& m = M();
  Estado e;
  e.musica_actual = m.musica_idx;
  e.pista = m.pista;
  e.pendiente = m.pendiente;
  e.nombre_ambiente = m.nombre_ambiente;
  e.voz_prioridad = m.voz_prio;
  // These are plain pointers into the holder, good only while it lives and its players are not
  // replaced; ask again rather than keep them.
  if (Nodo* n = m.nodo.get()) {
    e.pool = &n->pool;
    e.musica[0] = n->musica[0].get();
    e.musica[1] = n->musica[1].get();
    e.ambiente = n->ambiente.get();
    e.voz = n->voz.get();
    e.voz_vieja = n->voz_vieja.get();
    e.listo = n->is_inside_tree();
  }
  return e;
}

void reiniciar_para_pruebas(Cargador cargador) {
  Modulo& m = M();
  m = Modulo{};
  // Set after the reset, which clears the loader along with everything else.
  m.cargador = std::move(cargador);
}

}  // namespace Sonido
