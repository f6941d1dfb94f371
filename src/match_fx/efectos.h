// The effects layer of a match: the board animator. The match screen makes one for the match,
// binds it with `setup`, lays it over the board and, after every rebuild of the table, registers
// each card view under its place ("hand", "field", "zone") and the card's uid and calls
// `after_refresh`. The layer then snapshots the match, compares it with the previous snapshot,
// turns the differences into board events and stages each one: cards fly from where they were to
// where they go, numbers rise, status glyphs close, banners slide in, the board shakes. It also
// stages what the pacer announces (`fx`, `battle_fx`: banners, direct hits, challenges, fury,
// marks, the clash of two tokens) and what the screen hands on (abilities, saved cards, notices,
// the targeting line).
//
// The layer never changes the match and never takes the pointer. Effects run only while `on()`;
// `full()` (the full-effects setting) adds particles, ripples, rays, veils, the champion cut-in,
// hit-stops and shakes; most durations are multiplied by `dk()`. Every effect is a set of nodes
// under the layer (or under a node the caller names) that free themselves when their animation
// ends; the coroutines that drive them belong to the layer, so freeing the layer ends them all.
//
// Holding the pacer: the screen's pause waits while `banner_hold()` or `retener() > 0`, at most
// 4 s. Every hold is taken by an object that gives it back when its sequence ends in any way, so
// freeing a card view, an overlay or the layer mid-effect never leaves the pacer held; the time
// scale of a hit-stop or of the lethal hit's slow motion is restored by a tween of the tree, so it
// returns to 1 even when the layer is gone. Card views are only ever held through weak handles.
//
// Files: efectos.cpp (registry, snapshot and diff, gaps, slides, ripple, rays, motes),
// vuelos.cpp (flights), estados.cpp (status, numbers and life), ciclo.cpp (day and night,
// banners, shake), combate.cpp (combat stagings, targeting, shader squares), despacho.cpp (the
// pacer's dispatch and the clash).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "match/capas.h"
#include "match/card_view.h"
#include "match_fx/formas.h"
#include "match_fx/tablero.h"
#include "platform/fx/nodes.h"
#include "platform/gfx/material.h"
#include "platform/ui/tween.h"

namespace match {
class Main;
}

namespace match_fx {

using platform::Task;
using platform::gfx::MaterialPtr;

inline constexpr Color GREEN = Color::rgb8(0x7d, 0xff, 0x8a);
inline constexpr Color RED = Color::rgb8(0xff, 0x5a, 0x4a);
inline constexpr Color PURPLE = Color::rgb8(0xc7, 0x7d, 0xff);
inline constexpr Color GOLD = Color::rgb8(0xff, 0xd7, 0x5e);
inline constexpr Color BLUE = Color::rgb8(0x6f, 0xc3, 0xff);
inline constexpr Color ORANGE = Color::rgb8(0xff, 0x9a, 0x2e);
inline constexpr const char* IDEAL_LIST[5] = {"Ímpetu", "Sabiduría", "Armonía", "Audacia", "Ambición"};

// The colour of an ability kind ("AUTO", "VIC", "DER", "CMB", "SAC"; gold for any other).
Color color_habilidad(engine::EffType t);

using match::OpcionesBurst;
// The particle picture a burst names for the layer's shards ("" is the soft dot; any other name
// is one of the per-Ideal library's pictures).
inline constexpr const char* TEX_ESQUIRLA = "esquirla";

// Options of spark streaks.
struct OpcionesChispas {
  Vec2 dir{0, -1};
  float spread = 180;
  Vec2 gravity{0, 500};
  float size = 0.9f;
};

// A dropped still: the card's picture where the player let it go.
struct Soltada {
  Rect rect;
  std::uint64_t t = 0;  // real milliseconds
  ui::Weak<ui::Control> imagen;
};

// A place held open in a field row while a dying card dissolves.
struct Hueco {
  int uid = 0, p = 0;
  float x = 0;
  std::uint64_t t = 0;  // real milliseconds
};

// The battle result shown beside a clash.
struct Resultado {
  bool a_cae = false, d_cae = false;
  int sa = 0, sd = 0;
  std::string texto;
};

class Efectos;

// One blocking sequence: it counts in `retener` from its making to its end, however it ends.
class Retencion {
 public:
  explicit Retencion(Efectos& e);
  ~Retencion();
  Retencion(const Retencion&) = delete;
  Retencion& operator=(const Retencion&) = delete;
  void soltar();

 private:
  ui::Weak<ui::Node> efx_;
  bool activa_ = true;
};

class Efectos : public match::CapaEfectos {
 public:
  Efectos();
  ~Efectos() override;

  // ---- set-up and gates ----
  void setup(match::Main& m) override;
  void make_ambient(ui::Node& parent, int index) override;
  bool banner_hold() const override { return _banner_hold; }
  int retener() const override { return _retener; }
  Task<void> congelar(double t = 0.07);

  // ---- the rebuild's calls ----
  void clear_views() override;
  void register_view(std::string_view where, int uid, match::CardView& v) override;
  void poner_huecos(ui::Control& fila, int p) override;
  void after_refresh() override;
  void marcar_soltada(int uid, Vec2 global) override;

  // ---- registry and rects ----
  static std::string clave(std::string_view lugar, int uid);
  match::CardView* vista(const std::string& key) const;
  Rect card_rect(int uid) const;
  Rect _live_rect(const std::string& key) const;
  Rect _node_rect(const ui::Control* n) const;
  Rect _local(const Rect& pantalla) const;
  void _hide(const std::string& key);
  void _unhide(const std::string& key);
  bool oculta(const std::string& key) const { return _hidden_keys.count(key) > 0; }
  void _cache_rects();
  // Whether the views of the latest rebuild have laid out (fresh ones sit at their row's start
  // until the layout two frames after it), and a wait until they have (false: the layer went).
  bool _vistas_asentadas() const;
  Task<bool> _esperar_vistas();
  Rect _soltada(int uid);
  void _quitar_hueco(int uid);
  Color _card_color(int uid) const;
  const engine::Game* juego() const;
  const engine::CardInst* carta(int uid) const;

  // ---- screen effects of general use ----
  void onda(Vec2 pos, float r1 = 420, double dur = 0.6, float fuerza = 0.02f, float brillo = 0.15f);
  void rayos(Vec2 pos, Color col, float largo = 240, double dur = 0.55);

  // ---- flights (vuelos.cpp) ----
  Task<void> fly(TexturePtr tex0, TexturePtr tex1, Rect from, Rect to, double dur, double delay, bool trail,
                 std::string snd = "", float alto = -1);
  Task<void> _vuelo_alto(TexturePtr tex0, TexturePtr tex1, Rect from, Rect mid, Rect to, double t1, double espera,
                         double t2, float alto, Color col, bool oscurecer);
  Task<void> presentar(TexturePtr tex0, TexturePtr tex, Rect from, Rect to, Color col, std::string snd = "card_draw");
  Task<void> corte_adalid(int uid);
  void land(const Rect& r, Color col);
  void golpe_suelo(const Rect& r, Color col);
  void sombra_llegada(const Rect& to, double dur);
  void _columna(const Rect& r, Color col);
  void _trail(Volador& v, double dur);
  // The slot an entry or a draw flies to; without one the card shows at once (empty rect).
  Rect _destino(const EventoTablero& e);
  Task<void> _enter(EventoTablero e);
  Task<void> _draw_card(EventoTablero e);
  Task<void> _leave(EventoTablero e);
  void seguir(const std::string& key, int index);
  std::unique_ptr<ui::Control> fantasma_ficha(int uid, float lado);
  void _alma(Vec2 pos, Color col, Vec2 tam, double d);
  void habilidad(int uid, engine::EffType tipo) override;
  static Vec2 _top(const Rect& r);
  Imagen& _tex_rect(TexturePtr tex);
  void _pop_view(const std::string& key, float amount = 1.12f);
  void _pop_view_carta(int uid, float amount);

  // ---- status, numbers and life (estados.cpp) ----
  void float_text(Vec2 pos, const std::string& text, Color col, int fsize) override { flotar(pos, text, col, fsize); }
  // The rising text; returns it (null when the layer has no host).
  Texto* flotar(Vec2 pos, const std::string& text, Color col, int fsize = 32, double delay = 0);
  void ring(Vec2 center, Color col, float r0, float r1, float dur, float w) override;
  void anillo_simple(Vec2 center, Color col, float r0, float r1, double dur, float w = 4);
  ui::Control* burst(Vec2 pos, Color col, int amount = 24, float speed = 180, float life = 0.7f,
                     const OpcionesBurst& opts = {}) override;
  void glifo(Vec2 pos, const std::string& tipo, Color col, float lado, double d = 1.0, double delay = 0);
  void _tint_view(int uid, Color col);
  void _curse(int uid);
  void _ciega(int uid);
  void _silencio(int uid);
  void _aguante(int uid);
  void _kw(int uid, const std::vector<engine::Kw>& kws);
  void _haz(Vec2 cen, const Rect& r, Color col, double d);
  void golpe_carta(int uid, const std::string& texto);
  void _gain(int uid, int d, double delay = 0);
  void _wave(const EventoTablero& e);
  void _life(const EventoTablero& e);
  void _temblor_orbe(ui::Control* orb);
  Task<void> _agotar(ui::Weak<ui::Control> g, Rect from, int owner, double d);
  Task<void> golpe_letal(Rect r, int dl, ui::Weak<ui::Control> orb);
  void _corazon_estalla(Vec2 c, ui::Weak<ui::Control> orb);
  void intercambio_mazo(int p) override;

  // ---- day and night, banners, shake (ciclo.cpp) ----
  void set_day(bool day, bool animate);
  void ciclo_sincronizar();
  void ciclo_refrescar() override;
  void cambio_ciclo(bool dia);
  void ciclo_turno(int cur);
  void banner(const std::string& title, const std::string& sub, Color col);
  Task<void> anuncio_central(ui::Control& padre, std::string titulo, std::string sub, Color col, float cy,
                             double dur = 1.5) override;
  void shake(float strength, float dur) override;
  void _ciclo_poner(bool dia, int lado, bool animar);
  void _ola_ciclo(bool dia);
  void _set_day_v(float v);

  // ---- combat, targeting, primitives (combate.cpp) ----
  Task<void> direct_attack(int a, int seat);
  Task<void> desafio_cadena(int a, int t, std::function<Rect()> donde);
  Task<void> desafio_line(int a, int t, std::string etiqueta = "¡DESAFÍO!");
  void furia(int uid);
  void start_energia(int fuente, const std::vector<int>& opciones, Vec2 origen) override;
  void stop_energia() override;
  void aviso_efecto(int uid, const std::string& texto, const std::vector<int>& objetivos) override;
  void escudo(int uid, int fuente) override;
  static void animar_boton(ui::Control& b, float amount = 1.05f);
  void destello(Vec2 pos, Color col, float lado = 520, double dur = 0.45, ui::Control* parent = nullptr,
                float angulo = 0, float pico = 1.2f) override;
  void anillo(Vec2 pos, Color col, float radio_final = 220, double dur = 0.5, float grosor = 0.025f,
              ui::Control* parent = nullptr) override;
  void runa(Vec2 pos, Color col, float lado, double dur, ui::Control* parent) override { runa_(pos, col, lado, dur, parent); }
  CuadroShader* runa_(Vec2 pos, Color col, float lado = 260, double dur = 0.9, ui::Control* parent = nullptr);
  platform::fx::ParticlesNode* chispas(Vec2 pos, Color col, Color col2, int amount = 40, float speed = 700,
                                       double life = 0.5, ui::Control* parent = nullptr, const OpcionesChispas& o = {});
  std::unique_ptr<ui::TextureRect> carta_vfx(int uid, Vec2 tam, Color aura_col);
  const TexturePtr& tex_chispa();
  void _release_ghost();

  // ---- the pacer's dispatch and the clash (despacho.cpp) ----
  Task<void> fx(engine::Game& g, const engine::Fx& f) override;
  Task<void> battle_fx(engine::Game& g, int a, int d) override;
  void _escena_batalla(const std::vector<int>& cartas);
  Task<void> _choque_fichas(int a, int d);
  match::CardView* _vista_ficha(int uid) const;
  Resultado _esc_resultado(int a, int d) const;
  Rect _destino_desafio(int a, int t) const;

  // ---- what tests and the benchmark read ----
  const std::vector<EventoTablero>& ultimos_eventos() const { return ultimos_; }
  const std::deque<std::array<std::string, 2>>& cola_banners() const { return _banners_txt; }
  bool banner_ocupado() const { return _banner_busy; }
  int ciclo_dia() const { return _ciclo_dia; }
  int ciclo_lado() const { return _ciclo_lado; }
  float day_v() const { return _day_v; }
  int gen_refresco() const { return _gen_refresco; }
  const std::vector<Hueco>& huecos() const { return _huecos; }
  const std::map<int, Soltada>& soltadas() const { return _soltadas; }
  bool tiene_rect(const std::string& key) const { return rects.count(key) > 0; }
  // The rect cache itself (tests nudge it to stage a card that moved).
  std::unordered_map<std::string, Rect>& rects_para_pruebas() { return rects; }
  // Live particles of every emitter the layer made (the motes included).
  int particulas_vivas();
  // A clash, a direct hit or a challenge is being staged.
  int combates() const { return _combates; }
  ui::Control* energia() const { return _energia.get(); }
  ui::Control* fantasma_desafio() const { return _cadena_fantasma.get(); }
  int avisos_abiertos();

  // The particle textures made in code (the host, `main`, is the base's).
  TexturePtr dot_tex, shard_tex;

  // Starts an effect sequence that belongs to the layer (freeing the layer ends it).
  bool spawn(Task<void> t) { return tareas_.spawn(std::move(t)); }

 private:
  friend class Retencion;
  friend class Seguidor;
  Task<void> _after_refresh();
  std::vector<EventoTablero> _diff(const Foto& a, const Foto& b);
  struct Origen {
    Rect rect;
    bool flip = false, soltada = false, mazo = false;
  };
  Origen _origin(const Foto& a, int uid, int p);
  void _dispatch(const EventoTablero& e);
  void _registrar_huecos(const std::vector<EventoTablero>& ev);
  void _deslizar_campo(const std::vector<EventoTablero>& ev);
  void _deslizar_soltadas();
  Task<void> _banner_cola();
  Task<void> _show_banner(std::string title, std::string sub, Color col);
  // Waits t seconds (game time, or real); false once the layer is gone or out of the tree.
  Task<bool> esperar(double t, bool real = false);
  // Waits up to t seconds frame by frame while n lives; false when n went first or the layer left.
  Task<bool> durante(ui::Weak<ui::Node> n, double t, bool real = false);
  void emisor(platform::fx::ParticlesNode* p);
  void _liberar_en(ui::Node& n, double t);
  void _hora_de_parar(platform::fx::ParticlesNode& n, double t);

  std::unordered_map<std::string, ui::Weak<match::CardView>> views;
  std::unordered_map<std::string, Rect> rects;
  std::set<std::string> _hidden_keys;
  std::unordered_map<std::string, float> _opacidades;
  std::unordered_map<int, std::string> ultimo_lugar;
  Foto prev;
  std::map<int, Soltada> _soltadas;
  std::vector<Hueco> _huecos;
  int _gen_refresco = 0;
  std::uint64_t _cuadro_refresco = 0;  // the frame of the latest rebuild
  bool _banner_hold = false;
  int _retener = 0;
  ui::Weak<platform::fx::ParticlesNode> ambient;
  platform::ScopedConnection _ambient_resize;
  std::vector<EventoTablero> ultimos_;
  std::vector<ui::Weak<platform::fx::ParticlesNode>> _emisores;

  // Day and night, banners, shake.
  float _day_v = 1;
  int _ciclo_dia = -1, _ciclo_lado = -1;
  std::deque<std::array<std::string, 2>> _banners_txt;
  std::deque<Color> _banners_col;
  bool _banner_busy = false;
  ui::TweenPtr _shake_tw, _day_tw;
  float _shake_fase = 0;

  // Challenge chain, targeting line, notices.
  ui::Weak<ui::Control> _cadena_fantasma;
  std::string _cadena_key;
  double _cadena_t = 0;
  int _cadena_n = 0;
  ui::Weak<ui::Control> _energia;
  struct Aviso {
    ui::Weak<ui::Control> panel;
    Rect carta;           // its card's rect when it was raised
    bool abajo = false;   // below its card
    bool puesto = false;  // laid out and given its place
  };
  std::vector<Aviso> _avisos;
  TexturePtr _tex_chispa;
  int _combates = 0;

  // Runs t as one of the layer's sequences and waits for it from a caller outside the layer (the
  // match's pacing): the caller goes on once t ends, or once the layer is gone.
  Task<void> propia(Task<void> t);
  Task<void> _fx(engine::FxKind kind, int seat, int a, int b, engine::DieRoll roll, std::vector<int> list);
  // The layer's sequences, declared last so that they end before the members they use.
  platform::TaskScope tareas_;
};

// The clock of the ages of dropped stills and gaps, in real milliseconds (tests may replace it).
extern std::uint64_t (*reloj_ms)();

// Slows the whole game to `escala` now and brings the time scale back to 1 after `espera` seconds
// of real time, over `vuelta` seconds. The restoring tween belongs to the tree, so the time scale
// returns to 1 even when whatever slowed it is freed meanwhile; a newer slowdown takes over.
void frenar_tiempo(double escala, double espera, double vuelta);

// Every card view's content moves by `d` (the view stays where its row put it).
void desplazar_contenido(ui::Control& v, Vec2 d);

}  // namespace match_fx
