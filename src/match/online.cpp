// The online match client: the start, the loop over the server's messages, the answers to its
// requests and their release, the end, the names, reactions and the connection error.
#include "match/online.h"

#include <algorithm>
#include <regex>

#include "match/entrega.h"
#include "match/main_screen.h"
#include "platform/core/log.h"
#include "platform/core/text.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"
#include "red/cliente.h"
#include "ui_kit/recursos.h"
#include "ui_kit/sonido.h"

namespace match {

namespace json = platform::json;
using platform::tr;
using platform::trf;
using red::Estado;

// ---- the connection ----

namespace {
// The players' names as the table shows them.
std::vector<std::string> nombres_mesa(const engine::Game& g) {
  std::vector<std::string> v;
  for (const auto& p : g.players) v.push_back(p.nombre);
  return v;
}


class EnlaceCliente final : public EnlaceRed {
 public:
  bool existe() const override { return red::RedCliente::existente() != nullptr; }
  std::deque<Json>& cola() override {
    static std::deque<Json> vacia;
    auto* c = red::RedCliente::existente();
    if (!c) {
      vacia.clear();
      return vacia;
    }
    return c->cola;
  }
  std::string estado() const override {
    auto* c = red::RedCliente::existente();
    return c ? c->estado : std::string("cerrado");
  }
  void enviar(const Json& m) override {
    if (auto* c = red::RedCliente::existente()) c->enviar(m);
  }
  void cerrar() override {
    if (auto* c = red::RedCliente::existente()) c->cerrar();
  }
  platform::Signal<Json>* mensaje() override {
    auto* c = red::RedCliente::existente();
    return c ? &c->mensaje : nullptr;
  }
};

// The room as the effects layer sees it (it tells the room the opening is over).
class CanalPartida final : public CanalSala {
 public:
  explicit CanalPartida(EnlaceRed& r) : r_(r) {}
  bool puede_enviar() const override { return r_.existe() && r_.estado() == "abierto"; }
  void enviar(const Json& m) override {
    if (puede_enviar()) r_.enviar(m);
  }

 private:
  EnlaceRed& r_;
};

// The messages with which the room goes on with the match: once one is queued while a request is
// open, the room no longer waits for that answer.
bool de_la_partida(const std::string& t) {
  static const char* const TIPOS[] = {"estado", "pausa", "log", "evento", "fx", "choque", "pide", "fin"};
  return std::find(std::begin(TIPOS), std::end(TIPOS), t) != std::end(TIPOS);
}

// A card of a decoded value: its display uid when it names a card of the display copy.
std::optional<int> carta_de(const engine::Game& g, const Json& v, bool nula_vale) {
  if (v.is_null()) return nula_vale ? std::optional<int>(0) : std::nullopt;
  int u = Estado::uid_de(v);
  if (u <= 0 || !g.valid(u)) return std::nullopt;
  return u;
}

std::optional<std::vector<int>> cartas_de(const engine::Game& g, const Json& v) {
  if (!v.is_array() || v.size() > Estado::MAX_LISTA) return std::nullopt;
  std::vector<int> out;
  for (const Json& e : v) {
    auto u = carta_de(g, e, false);
    if (!u) return std::nullopt;
    out.push_back(*u);
  }
  return out;
}

std::optional<engine::ChoiceKind> tipo_eleccion(const Json& v) {
  if (!v.is_string()) return std::nullopt;
  for (int k = 0; k <= int(engine::ChoiceKind::ver); ++k)
    if (engine::choice_kind_name(engine::ChoiceKind(k)) == v.get_ref<const std::string&>()) return engine::ChoiceKind(k);
  return std::nullopt;
}

// An integer of a decoded record (a whole number only), with a default.
int entero(const Json& d, const char* k, int def = 0) {
  auto v = Estado::entero(json::at(d, k));
  return v ? *v : def;
}
int carta(const Json& d, const char* k) {
  return Estado::uid_de(json::at(d, k));
}

}  // namespace

std::unique_ptr<EnlaceRed> enlace_cliente() {
  if (!red::RedCliente::existente()) return nullptr;
  return std::make_unique<EnlaceCliente>();
}

std::function<std::unique_ptr<EnlaceRed>()>& fabrica_enlace() {
  static std::function<std::unique_ptr<EnlaceRed>()> f = [] { return enlace_cliente(); };
  return f;
}

// ---- decoding ----

std::optional<engine::Event> evento_de(const std::string& tipo, const Json& d) {
  using engine::EventType;
  static const char* const NOMBRES[] = {"sorteo",  "inicio",    "turno", "jugar",   "daño",       "ciega",
                                        "ataque",  "desafio",   "golpe", "furia",   "choque",     "batalla",
                                        "derrota", "habilidad", "kazi",  "salvada", "sacrificio", "intercambio"};
  auto it = std::find(std::begin(NOMBRES), std::end(NOMBRES), tipo);
  if (it == std::end(NOMBRES) || !d.is_object()) return std::nullopt;
  engine::Event e;
  e.type = EventType(it - std::begin(NOMBRES));
  e.p = entero(d, "p", -1);
  e.c = carta(d, "c");
  e.first = entero(d, "first", -1);
  e.dia = json::get_bool(d, "dia");
  e.n = entero(d, "n");
  e.a = carta(d, "a");
  e.d = carta(d, "d");
  e.a_cae = json::get_bool(d, "a_cae");
  e.d_cae = json::get_bool(d, "d_cae");
  e.win = carta(d, "win");
  e.lose = carta(d, "lose");
  e.desafio = json::get_bool(d, "desafio");
  e.letal = json::get_bool(d, "letal");
  e.dominante = json::get_bool(d, "dominante");
  e.batalla = json::get_bool(d, "batalla");
  e.f = carta(d, "f");
  std::string t = json::get_str(d, "tipo");
  for (auto k : {engine::EffType::AUTO, engine::EffType::PSV, engine::EffType::CMB, engine::EffType::VIC,
                 engine::EffType::DER, engine::EffType::SAC})
    if (engine::eff_name(k) == t) e.tipo = k;
  return e;
}

std::optional<engine::Fx> fx_de(const std::string& k, const Json& a, const Json& b) {
  using engine::FxKind;
  engine::Fx f;
  bool hallado = false;
  for (int i = 0; i <= int(FxKind::marca); ++i)
    if (engine::fx_name(FxKind(i)) == k) {
      f.kind = FxKind(i);
      hallado = true;
    }
  if (!hallado) return std::nullopt;
  auto asiento = [](const Json& v) {
    auto n = Estado::entero(v);
    return n ? *n : -1;
  };
  switch (f.kind) {
    case FxKind::dado:
      f.seat = asiento(a);
      f.roll.n = entero(b, "n");
      f.roll.motivo = json::get_str(b, "motivo");
      f.roll.regla = json::get_str(b, "regla");
      f.roll.has_test = json::at(b, "cumple").is_boolean();
      f.roll.cumple = json::get_bool(b, "cumple");
      break;
    case FxKind::sorteo:
    case FxKind::dialogo:
      f.seat = asiento(a);
      f.flag = b.is_boolean() && b.get<bool>();
      break;
    case FxKind::desafio:
    case FxKind::marca:
      f.a = Estado::uid_de(a);
      f.b = Estado::uid_de(b);
      break;
    case FxKind::escena_batalla:
      if (a.is_array())
        for (const Json& e : a) f.list.push_back(Estado::uid_de(e));
      break;
    case FxKind::directo:
      f.a = Estado::uid_de(a);
      f.seat = asiento(b);
      break;
    case FxKind::furia:
      f.a = Estado::uid_de(a);
      break;
    case FxKind::fin_batallas:
      break;
  }
  return f;
}

Json accion_json(const engine::Action& a) {
  static const char* const TIPOS[] = {"pass", "play", "attack", "dominio", "pass"};
  Json cartas = Json::array(), zonas = Json::array();
  for (int c : a.cards) cartas.push_back(Estado::carta(c));
  for (int z : a.zones) zonas.push_back(z);
  return Json{{"type", TIPOS[int(a.type)]},
              {"card", Estado::carta(a.card)},
              {"zone", a.zone},
              {"cards", cartas},
              {"zones", zonas}};
}

void guardar_titulos(const Json& tits) {
  if (!tits.is_array() || tits.empty()) return;
  Json& ganados = Perfil::lista_de("titulos_ganados");
  bool alguno = false;
  for (const Json& t : tits) {
    std::string s = t.is_string() ? t.get<std::string>() : json::dump(t);
    if (Perfil::en_lista(ganados, s)) continue;
    ganados.push_back(s);
    alguno = true;
  }
  if (alguno) Perfil::guardar();
}

// ---- the screen's entry and release ----

Task<void> Main::_start_red() {
  red_partida = std::make_unique<PartidaRed>(*this, fabrica_enlace()());
  co_await red_partida->correr();
}

void Main::_red_desbloquear() {
  red_pidiendo = false;
  if (drag_card) _soltar_arrastre();
  _liberar_eleccion();
  if (cere) cere->soltar_eleccion();
}

// ---- the client ----

PartidaRed::PartidaRed(Main& m_, std::unique_ptr<EnlaceRed> r) : m(m_), red(std::move(r)) {}

PartidaRed::~PartidaRed() {
  tareas_.clear();
  if (m.efx) m.efx->canal.reset();
}

Task<void> PartidaRed::correr() {
  m.en_red = true;
  m.modo_espectador = MainMenu::espectador;
  MainMenu::espectador = false;
  m.partida_real = !m.modo_espectador;
  // The rival's looks.
  CardView::dorso_rival = MainMenu::red_dorso_rival;
  if (m.deck_piles[1]) m.deck_piles[1]->dorso = recursos::textura(Perfil::tex_dorso(MainMenu::red_dorso_rival));
  if (auto t = PerfilUI::tex_playmat_red(MainMenu::red_playmat_rival)) m.poner_playmat_rival(t);
  if (!MainMenu::red_fondo.empty()) m.poner_fondo(MainMenu::red_fondo);
  m.rival_avatar = json::get_str(MainMenu::red_perfil_rival, "avatar");
  if (red)
    if (auto* s = red->mensaje()) mensaje_ = s->connect([this](const Json& msg) { _red_mensaje(msg); });
  m.red_mi_nombre = MainMenu::red_mi_nombre;
  if (!m.modo_espectador && !m.red_mi_nombre.empty()) red_regex.emplace(m.red_mi_nombre);
  // The display copy: the catalogue, the screen as seat 0's controller, no pacer, never run.
  m.game_owner = std::make_unique<engine::Game>();
  m.game = m.game_owner.get();
  if (!Main::_cargar_catalogo(*m.game)) platform::log("[partida] ", "no se pudo leer data/cartas.json");
  m.game->controllers = {&m, nullptr};
  if (m.partida_real) m.seguimiento = std::make_unique<Seguimiento>(*m.game, m.human);
  m._instalar(*m.game);
  m.game->pacer = nullptr;
  if (red) {
    canal_ = std::make_shared<CanalPartida>(*red);
    if (m.efx) m.efx->canal = canal_;
    m.enviar_red = [this](const Json& msg) {
      if (red && red->existe() && red->estado() == "abierto") red->enviar(msg);
    };
  }
  if (m.modo_espectador) _ui_espectador();
  if (!red || !red->existe()) {
    tareas_.spawn(_red_error(tr("No hay conexión con el servidor.")));
    co_return;
  }
  m.add_timer().start(0.15, [] { Sonido::play("shuffle"); });
  bool ok = co_await _bucle_red();
  m._refresh();
  if (m.modo_espectador) {
    co_await _fin_espectador(ok);
    co_return;
  }
  if (!ok) {
    if (red->existe()) red->cerrar();
    co_return;
  }
  Json rango, torneo;
  if (MainMenu::red_clasif) rango = co_await _esperar_rango();
  if (MainMenu::red_torneo) torneo = co_await _esperar_msg("torneo_res", ESPERA_TORNEO);
  if (red->existe()) red->cerrar();
  if (rango.is_object() && !rango.empty()) co_await _panel_rango(rango);
  if (muestra_torneo(torneo)) co_await _panel_torneo(torneo);
  int r = co_await m._end_screen(tr("Otro duelo"));
  MainMenu::abrir_red = r == 1;
  m._al_menu();
}

Task<bool> PartidaRed::_bucle_red() {
  const std::string perdida = tr("Se perdió la conexión con el servidor.");
  for (;;) {
    if (!red->existe()) {
      tareas_.spawn(_red_error(perdida));
      co_return false;
    }
    auto& cola = red->cola();
    bool abierta = red->estado() == "abierto";
    if (m.red_pidiendo) {
      bool sigue = std::any_of(cola.begin(), cola.end(), [](const Json& x) { return de_la_partida(json::get_str(x, "t")); });
      if (sigue) {
        // The room went on without this answer: close the question and read on, in order.
        m._red_desbloquear();
        continue;
      }
      if (!abierta) {
        m._red_desbloquear();
        tareas_.spawn(_red_error(perdida));
        co_return false;
      }
      co_await platform::loop().next_frame();
      continue;
    }
    if (cola.empty()) {
      if (!abierta) {
        tareas_.spawn(_red_error(perdida));
        co_return false;
      }
      co_await platform::loop().next_frame();
      continue;
    }
    Json msg = std::move(cola.front());
    cola.pop_front();
    std::string t = json::get_str(msg, "t");
    engine::Game& g = *m.game;
    if (t == "estado") {
      red_est.aplicar(g, json::at(msg, "s"));
      _red_nombres();
      co_await m.pause(g, json::get_num(msg, "pausa", 0.0));
    } else if (t == "pausa") {
      co_await m.pause(g, json::get_num(msg, "pausa", 0.0));
    } else if (t == "log") {
      g.log_msg(linea_del_servidor(json::get_str(msg, "texto"), m.modo_espectador ? std::string() : m.red_mi_nombre,
                                   nombres_mesa(g)));
    } else if (t == "evento") {
      Json d = red_est.leer_paquete(g, json::at(msg, "d"));
      if (auto e = evento_de(json::get_str(msg, "tipo"), d)) g.emit(*e);
    } else if (t == "fx") {
      Json a = red_est.leer_paquete(g, json::at(msg, "a"));
      Json b = red_est.leer_paquete(g, json::at(msg, "b"));
      if (auto f = fx_de(json::get_str(msg, "k"), a, b)) {
        // A die's reason and rule come written by the server's rules, like its log lines.
        std::string yo = m.modo_espectador ? std::string() : m.red_mi_nombre;
        if (!f->roll.motivo.empty()) f->roll.motivo = dado_del_servidor(f->roll.motivo, yo, nombres_mesa(g));
        if (!f->roll.regla.empty()) f->roll.regla = dado_del_servidor(f->roll.regla, yo, nombres_mesa(g));
        co_await m.fx(g, *f);
      }
    } else if (t == "choque") {
      int a = Estado::uid_de(red_est.leer_paquete(g, json::at(msg, "a")));
      int d = Estado::uid_de(red_est.leer_paquete(g, json::at(msg, "d")));
      co_await m.battle_fx(g, a, d);
    } else if (t == "pide") {
      m.red_pidiendo = true;
      tareas_.spawn(_red_responder(std::move(msg)));
    } else if (t == "fin") {
      _red_fin(msg);
      co_return true;
    } else if (t == "espectadores") {
      _mostrar_espectadores(entero(msg, "n"));
    }
  }
}

namespace {
// The rules' lines whose value is a word of the rules, never a player's name: the cycle of a
// round, the toss's parity, dawn and dusk. A player called "Noche" must neither turn the night of
// "— Ronda 2 · Noche —" into "Tú" nor keep it untranslated as a name.
// Each with a fixed text of its own: a line without it is not tried, as most lines are none of
// these and a regular expression costs far more than a search.
struct LineaConPalabra {
  std::string_view fija;
  std::regex re;
};
const std::vector<LineaConPalabra>& lineas_con_palabra() {
  static const std::vector<LineaConPalabra> v = [] {
    std::vector<LineaConPalabra> r;
    const std::pair<std::string_view, const char*> tabla[] = {
        {"— Ronda ", "^— Ronda \\d+ · (Día|Noche) —$"},
        {" elige comenzar de ", "^.+ elige comenzar de (Día|Noche)\\.$"},
        {" queda Agotada: vuelve en la próxima ", "^.+ queda Agotada: vuelve en la próxima (Día|Noche)\\.$"},
        {"Sorteo: ", "^Sorteo: .+ elige (Par|Impar)\\.$"},
        {"Eliges ", "^Eliges (Par|Impar)$"},
        {"Sale ", "^Sale \\d+ \\((par|impar)\\): comienza .+\\.$"},
        {" carta(s) recuperan su daño no permanente.",
         "^(Amanece|Anochece): \\d+ carta\\(s\\) recuperan su daño no permanente\\.$"}};
    for (const auto& [fija, patron] : tabla) r.push_back({fija, std::regex(patron)});
    return r;
  }();
  return v;
}
constexpr std::string_view PALABRA = "\x1f";  // where the rules' word stands while names are read

// Whether the `n` bytes at `i` of a rules' line stand where the rules write a card, never a player:
// an effect's source ("Solarion: ..."), a card's mark or strength ("Solarion (Élite)", "Solarion
// (5)"), after the words that take a card ("juega Solarion", "defiende contra Solarion") or before
// a card's own verbs ("Solarion es derrotada."). A player called like a card is not the card.
bool donde_va_una_carta(std::string_view linea, std::size_t i, std::size_t n) {
  static constexpr std::string_view DETRAS[] = {
      ":",           " (",        " es ",          " está silenciada", " gana la batalla", " defiende ",
      " resiste ",   " sigue ",   " desafía ",     " no puede atacar", " obtiene ",      " +",
      " -",          " tiene ",   " queda ",       " se sacrifica",  " se pone ",        " hace un ataque",
      " entra ",     " sobrevive ", " pasa a ser ", " ataca una vez"};
  static constexpr std::string_view DELANTE[] = {
      "juega ",   "sacrifica ", "descarta ",  "muestra ",    "con ",         "contra ",       " a ",
      "control de ", "Dominio ",  "Batalla: ", "vs ",         "VIC de ",      "Aguante de ",
      "golpe de ", "golpe directo de ", "pone ", "("};
  std::string_view antes = linea.substr(0, i), despues = linea.substr(i + n);
  for (std::string_view d : DETRAS)
    if (despues.substr(0, d.size()) == d) return true;
  for (std::string_view d : DELANTE)
    if (antes.size() >= d.size() && antes.substr(antes.size() - d.size()) == d) return true;
  return false;
}
}  // namespace

std::string linea_del_servidor(const std::string& linea, const std::string& mi_nombre,
                               const std::vector<std::string>& nombres) {
  std::string t = linea, parte;
  // The die's line carries its reason within parentheses, a text of its own ("Sorteo", "Harlequet ·
  // Ana robó una carta"): it is read by itself.
  static const std::regex dado("^Dado: .+ lanza el dado \\((.+)\\): sale \\d+\\.$");
  std::smatch m;
  if (linea.rfind("Dado: ", 0) == 0 && std::regex_match(linea, m, dado)) {
    parte = linea_del_servidor(m.str(1), mi_nombre, nombres);
  } else {
    for (const auto& [fija, re] : lineas_con_palabra())
      if (linea.find(fija) != std::string::npos && std::regex_match(linea, m, re)) {
        parte = tr(m.str(1));
        break;
      }
  }
  if (!m.empty()) t.replace(std::size_t(m.position(1)), std::size_t(m.length(1)), PALABRA);
  if (!mi_nombre.empty())
    t = NombrePropio(mi_nombre).reemplazar(
        t, "Tú", [&](std::string_view l, std::size_t i) { return !donde_va_una_carta(l, i, mi_nombre.size()); });
  std::vector<std::string> tal_cual;
  for (const std::string& n : nombres)
    if (!n.empty() && n != "Tú") tal_cual.push_back(n);
  std::string r = platform::tr_filled(t, tal_cual);
  if (!m.empty())
    if (std::size_t i = r.find(PALABRA); i != std::string::npos) r.replace(i, PALABRA.size(), parte);
  return r;
}

std::string dado_del_servidor(const std::string& texto, const std::string& mi_nombre,
                              const std::vector<std::string>& nombres) {
  return Main::_second_person(linea_del_servidor(texto, mi_nombre, nombres));
}

Task<std::optional<Json>> PartidaRed::_llamar(std::string met, Json args) {
  engine::Game& g = *m.game;
  int yo = m.human;
  if (!args.is_array() || g.players.size() != 2) co_return std::nullopt;
  std::size_t n = args.size();
  // The server's rules ask in Spanish, quoting card texts: the question reads in the player's
  // language, the players' names as written ("¿Noche intercambia su mazo…?").
  auto pregunta = [&g](const Json& v) { return platform::tr_filled(v.get<std::string>(), nombres_mesa(g)); };
  if (met == "choose_parity" && n == 0) co_return Json(co_await m.choose_parity(g, yo));
  if (met == "choose_cycle" && n == 0) co_return Json(co_await m.choose_cycle(g, yo));
  if (met == "choose_action" && n == 0) co_return accion_json(co_await m.choose_action(g, yo));
  if (met == "choose_veloz_attack" && n == 1) {
    auto c = carta_de(g, args[0], false);
    if (!c) co_return std::nullopt;
    co_return Json(co_await m.choose_veloz_attack(g, yo, *c));
  }
  if (met == "choose_defenders" && n == 1) {
    auto at = cartas_de(g, args[0]);
    if (!at) co_return std::nullopt;
    std::vector<int> d = co_await m.choose_defenders(g, yo, *at);
    Json r = Json::array();
    for (int u : d) r.push_back(Estado::carta(u));
    co_return r;
  }
  if (met == "choose_card" && n == 5) {
    auto op = cartas_de(g, args[1]);
    auto kind = tipo_eleccion(args[3]);
    auto fuente = carta_de(g, args[4], true);
    if (!args[0].is_string() || !op || !args[2].is_boolean() || !kind || !fuente) co_return std::nullopt;
    int u = co_await m.choose_card(g, yo, pregunta(args[0]), *op, args[2].get<bool>(), *kind, *fuente);
    co_return Estado::carta(u);
  }
  if (met == "choose_yes_no" && n == 2) {
    auto fuente = carta_de(g, args[1], true);
    if (!args[0].is_string() || !fuente) co_return std::nullopt;
    co_return Json(co_await m.choose_yes_no(g, yo, pregunta(args[0]), *fuente));
  }
  co_return std::nullopt;
}

Task<void> PartidaRed::_red_responder(Json pide) {
  int gen = ++pide_gen_;
  Json id = json::at(pide, "id");
  Json args = red_est.leer_paquete(*m.game, json::at(pide, "args"));
  std::optional<Json> v = co_await _llamar(json::get_str(pide, "m"), std::move(args));
  // Released meanwhile (the end, a lost connection, a surrender, the room going on): nothing goes.
  bool abierta = m.red_pidiendo && gen == pide_gen_;
  if (abierta && red->existe()) red->enviar(Json{{"t", "resp"}, {"id", id}, {"v", red_est.codificar_respuesta(v.value_or(Json()))}});
  if (gen == pide_gen_) m.red_pidiendo = false;
}

void PartidaRed::_red_fin(const Json& fin) {
  engine::Game& g = *m.game;
  auto ganador = Estado::entero(json::at(fin, "ganador"));
  // A surrender or a player leaving is told by the room's own line before the end: the log says
  // it once.
  if (ganador && *ganador >= 0 && *ganador <= 2) g.winner = *ganador;
}

void PartidaRed::_red_nombres() {
  engine::Game& g = *m.game;
  if (g.players.size() != 2) return;
  g.players[0].nombre = m.modo_espectador && !m.red_mi_nombre.empty() ? m.red_mi_nombre : tr("Tú");
  if (!MainMenu::rival_nombre.empty()) g.players[1].nombre = MainMenu::rival_nombre;
}

Task<Json> PartidaRed::_esperar_rango() {
  Json r = co_await _esperar_msg("rango", ESPERA_RANGO);
  if (r.is_object() && !r.empty()) {
    MainMenu::rango_clasif = r;
    guardar_titulos(json::at(r, "titulos"));
  }
  co_return r;
}

Task<Json> PartidaRed::_esperar_msg(std::string tipo, double segundos) {
  double esperado = 0;
  while (esperado < segundos) {
    if (!red || !red->existe()) co_return Json::object();
    auto& cola = red->cola();
    if (!cola.empty()) {
      Json msg = std::move(cola.front());
      cola.pop_front();
      if (json::get_str(msg, "t") == tipo) co_return msg;
      continue;
    }
    co_await platform::loop().next_frame();
    esperado += platform::loop().last_dt();
  }
  co_return Json::object();
}

void PartidaRed::_red_mensaje(const Json& msg) {
  if (json::get_str(msg, "t") != "reaccion" || !m.game || m.game->players.size() != 2) return;
  std::string tipo = json::get_str(msg, "tipo");
  const Json& v = json::at(msg, "valor");
  if (!v.is_string()) return;
  std::string valor = v.get<std::string>();
  if (tipo == "chat") {
    m.registrar_chat(m.game->pname(1), valor, "#c79bff");
    Sonido::play("frase", -6.f, 0.06f, 0.0);
  } else if (tipo == "frase") {
    if (m.reac) m.reac->mostrar(1, "frase", valor);
  } else if (tipo == "pegatina") {
    if (m.reac && m.reac->textura(valor)) m.reac->mostrar(1, "pegatina", valor);
  }
}

Task<void> PartidaRed::_red_error(std::string texto) {
  m._set_prompt(texto);
  Sonido::play("turn", 0.f, 0.f, 0.0);
  Main::Botones b{{tr("Volver al menú"), 1}};
  co_await m.ask(ui::escape_bbcode(texto) + "\n" + tr("La partida en línea terminó."), {}, std::move(b), 1);
  if (red && red->existe()) red->cerrar();
  m._al_menu();
}

}  // namespace match
