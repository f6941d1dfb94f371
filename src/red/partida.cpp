/*
 * Runs one match between two seats on the server and shows it to the seats and to spectators.
 * empezar() builds both decks, gives each seat a controller and a snapshot codec, makes the room
 * the engine's pacer and starts the match as a task. From then on the engine drives: its pauses,
 * effects and events come back here and are encoded separately for each viewer. A decision goes
 * out through pedir(), which sleeps on aviso_ until mensaje() files the answer under the request's
 * id. A normal end, a surrender and a lost connection lead to fin(), which acts once.
 */
#include "red/partida.h"

#include <algorithm>

#include "engine/mazos.h"
#include "engine/personas.h"
#include "platform/core/loop.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "player_data/perfil.h"
#include "red/asientos.h"
#include "red/servidor.h"

namespace red {

using platform::fmt;
using platform::Json;
namespace json = platform::json;

namespace {

// bot_dice() sends these ids as they stand; pegatina_conocida() is asked about the stickers of
// players.
const std::vector<std::string> PEGATINAS_BOT = {"marglotar_risa",   "gorak_aprueba",    "glimrick_salud",
                                                "bati_asombro",     "glaciar_pensando", "icono_corazon"};
const std::vector<std::string> FRASES_BOT = {"¡Hola!", "¡Buena suerte!", "¡Bien jugado!", "¡Gracias!", "¡Wow!", "¡Uy!"};
// Seconds on the server clock, counted from the moment fx() sends the dialogue and not from the
// start of a wait: a wait entered 5 s later has 17 s left.
constexpr double ESPERA_INTRO = 22.0;
// A waiting room looks again at least this often (limits may change while it waits).
constexpr double VISTAZO = 1.0;
// Bytes of image text. The test in playmat() is strict, so 399999 passes and 400000 falls back to
// the classic mat.
constexpr std::size_t MAX_PLAYMAT = 400000;

// The catalogue and preconstructed decks, read once per process and shared by every match.
struct Catalogo {
  std::shared_ptr<const engine::CardDb> db;
  engine::DeckMap mazos;
};
const Catalogo& catalogo() {
  // A missing or unparsable file does not stop the server: the database stays as constructed, the
  // deck map stays empty, and that result is kept for the life of the process.
  static const Catalogo c = [] {
    Catalogo r;
    auto db = std::make_shared<engine::CardDb>();
    if (auto t = platform::paths::read_resource("data/cartas.json"))
      if (auto j = json::parse(*t)) db->load_json(*j, &r.mazos);
    r.db = std::move(db);
    return r;
  }();
  return c;
}

// Sticker ids are those of the packaged reactions, read once.
bool pegatina_conocida(const std::string& id) {
  // If the resource cannot be read or parsed, the list stays empty for the whole process and every
  // sticker from a player is refused.
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> v;
    if (auto t = platform::paths::read_resource("data/reacciones.json"))
      if (auto j = json::parse(*t))
        for (const Json& p : json::get_arr(*j, "pegatinas"))
          if (auto s = json::get_str(p, "id"); !s.empty()) v.push_back(s);
    return v;
  }();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Ids end up inside resource paths, so dots, slashes and spaces are refused and the length must be
// 1 to 64.
bool id_simple(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  return std::all_of(s.begin(), s.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
  });
}

}  // namespace

bool SalaPartida::arte_permitido(const std::string& ruta) {
  static const char* carpetas[] = {"assets/cards/alt_mision/", "assets/cards/alt/", "assets/cards/torre/"};
  // The lower bound has to be tested before the suffix: size() is unsigned, so subtracting 5 from
  // a shorter length would wrap round and make compare() throw.
  if (ruta.find("..") != std::string::npos || ruta.size() < 5 || ruta.size() > 200) return false;
  if (ruta.compare(ruta.size() - 5, 5, ".webp") != 0) return false;
  // rfind() from position 0 can match only at the start, which makes this a prefix test. The
  // closing slash counts: "assets/cards/alt/" does not cover "assets/cards/alt_mision/", so each
  // folder needs its own entry.
  bool dentro = std::any_of(std::begin(carpetas), std::end(carpetas),
                            [&](const char* c) { return ruta.rfind(c, 0) == 0; });
  if (!dentro) return false;
  // Only plain file names below the folder: no control characters, no backslashes.
  for (char ch : ruta)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == '\\') return false;
  return platform::paths::resource_exists(ruta);
}

namespace {

// Returned as text so that the caller can compare it with the viewer's last snapshot and also
// paste it into a message without encoding it twice.
std::string foto_texto(Estado& codec, const engine::Game& g, int vista) {
  return json::dump(codec.foto(g, vista));
}

Json pq(Estado& codec, const engine::Game& g, int vista, const Json& valor) {
  return codec.paquete(valor, vista, false, &g);
}

Json lista_cartas(const std::vector<int>& uids) {
  Json l = Json::array();
  for (int u : uids) l.push_back(Estado::carta(u));
  return l;
}

template <class T>
const T& uno_de(const std::vector<T>& v, platform::Rng& rng) {
  // Needs a non-empty vector, and the result refers into it, so the vector must outlive the use.
  return v[rng.below(v.size())];
}

}  // namespace

SalaPartida::SalaPartida(RedServidor& s) : Sala(s) {}

SalaPartida::~SalaPartida() {
  // The tasks refer to this room, and the match also uses the engine, the controllers and the
  // codecs, so both scopes are emptied before any member is destroyed.
  partida_.clear();
  lineas_.clear();
}

// True for a human seat whose connection is alive. Empty seats and bots give false, so the sending
// loops pass over them.
bool SalaPartida::vivo(int i) const {
  const auto& j = jugadores[i];
  return j && j->vivo && !j->es_bot;
}

// Needs an occupied seat. The id is checked before it goes into the path, and one without a
// packaged picture falls back to "clasico".
std::string SalaPartida::dorso(int i) const {
  std::string d = json::get_str(jugadores[i]->mazo, "dorso", "clasico");
  if (d == "clasico") return d;
  if (id_simple(d) && platform::paths::resource_exists(fmt("assets/cards/dorso_%s.webp", {d}))) return d;
  return "clasico";
}

// Gives an object with an id whatever the deck holds. "personal" carries its image along; another
// id must name a packaged mat or it becomes "clasico".
Json SalaPartida::playmat(int i) const {
  const Json& p = json::at(jugadores[i]->mazo, "playmat");
  if (!p.is_object()) return Json{{"id", "clasico"}};
  std::string id = json::get_str(p, "id", "clasico");
  if (id == "personal") {
    std::string img = json::get_str(p, "img");
    if (!img.empty() && img.size() < MAX_PLAYMAT) return Json{{"id", "personal"}, {"img", img}};
    return Json{{"id", "clasico"}};
  }
  if (id_simple(id) && platform::paths::resource_exists(fmt("assets/mesa/playmats/%s.webp", {id})))
    return Json{{"id", id}};
  return Json{{"id", "clasico"}};
}

// Stores seat i's deck in the match's deck map under `nombre`. A "fijo" deck is copied from the
// catalogue by its own name, and an unknown name leaves an empty record for setup() to judge.
// Other decks are built from the lists the player sent.
void SalaPartida::preparar_mazo(int i, const std::string& nombre) {
  const Json& m = jugadores[i]->mazo;
  engine::DeckRecord rec;
  if (json::get_bool(m, "fijo")) {
    auto it = catalogo().mazos.find(json::get_str(m, "nombre"));
    if (it != catalogo().mazos.end()) rec = it->second;
  } else {
    rec.has_basicas = true;
    rec.adalid = json::get_str(m, "adalid");
    rec.dominio = json::get_str(m, "dominio");
    for (auto& v : json::get_arr(m, "basicas")) rec.basicas.push_back(json::as_str(v));
    for (auto& v : json::get_arr(m, "elites")) rec.elites.push_back(json::as_str(v));
  }
  // A copied record still bears its catalogue name, while the key it is stored under may have
  // gained a " (2)".
  rec.nombre = nombre;
  // Arts come from this player's deck alone. A path that fails arte_permitido() is left out
  // without an error.
  rec.artes.clear();
  const Json& artes = json::at(m, "artes");
  if (artes.is_object())
    for (auto it = artes.begin(); it != artes.end(); ++it)
      if (it.value().is_string() && arte_permitido(it.value().get<std::string>()))
        rec.artes[it.key()] = it.value().get<std::string>();
  rec.notas.clear();
  // Notes also replace those of a copied record. Each key should hold a list of [number, text]
  // pairs: [3, "x"] is kept, ["x", 3] is skipped, and a key with no usable pair still gets an
  // empty list.
  Json notas = servidor.notas_de(*jugadores[i], m, Mazos::db());
  if (notas.is_object())
    for (auto it = notas.begin(); it != notas.end(); ++it) {
      auto& lista = rec.notas[it.key()];
      for (auto& e : it.value())
        if (e.is_array() && e.size() >= 2 && e[0].is_number() && e[1].is_string())
          lista.emplace_back(e[0].get<double>(), e[1].get<std::string>());
    }
  (*game->decks)[nombre] = std::move(rec);
}

// Describes the match as seat i meets it, with the other seat as "rival". The names come from the
// engine, so setup() must have succeeded first.
Json SalaPartida::inicio_para(int i) const {
  int o = 1 - i;
  const auto& yo = jugadores[i];
  const auto& rival = jugadores[o];
  Json perfil = rival->perfil.is_object() ? rival->perfil : Json::object();
  // Written into the local copy, so the rank does not stay in the rival's own profile.
  if (clasif && servidor.tiendas) perfil["rango"] = rival->es_bot ? rival->div_bot : servidor.tiendas->division(*rival);
  return Json{{"t", "inicio"},
              {"yo", game->pname(i)},
              {"rival", game->pname(o)},
              {"mazo", nombres_mazos[i]},
              {"mazo_rival", nombres_mazos[o]},
              {"codigo", codigo},
              {"dorso_rival", dorso(o)},
              {"playmat_rival", playmat(o)},
              {"fondo", fondo},
              {"perfil_rival", perfil},
              {"clasif", clasif},
              {"torneo", torneo && !yo->token.empty()}};
}

// Same fields as inicio_para(), seen from the spectator's side. An empty opposite seat gives
// defaults, the rank is taken out, and the ranked and tournament flags go out as false whatever
// the room is.
Json SalaPartida::esp_inicio(int lado) const {
  int o = 1 - lado;
  bool hay = jugadores[o] != nullptr;
  Json perfil = hay && jugadores[o]->perfil.is_object() ? jugadores[o]->perfil : Json::object();
  perfil.erase("rango");
  return Json{{"t", "esp_inicio"},
              {"yo", game->pname(lado)},
              {"rival", game->pname(o)},
              {"mazo", nombres_mazos[lado]},
              {"mazo_rival", nombres_mazos[o]},
              {"codigo", codigo},
              {"fondo", fondo},
              {"dorso_rival", hay ? dorso(o) : std::string("clasico")},
              {"playmat_rival", hay ? playmat(o) : Json::object()},
              {"perfil_rival", perfil},
              {"clasif", false},
              {"torneo", false}};
}

void SalaPartida::empezar() {
  if (empezada || !llena()) return;
  // Set before anything can fail, so that a second call returns at once and a failed setup still
  // counts as a started room.
  empezada = true;
  fondo = uno_de(Perfil::FONDOS_MESA, servidor.rng);
  game = std::make_unique<engine::Game>();
  game->as_written = true;  // each client reads the lines in its own language
  // Comes before preparar_mazo(), which adds the two decks of this match to game->decks.
  game->load_db(catalogo().db, &catalogo().mazos);

  for (int i = 0; i < 2; ++i) {
    std::string n = json::get_str(jugadores[i]->mazo, "nombre", "Mazo");
    if (n.empty()) n = "Mazo (2)";
    // Decks are stored by name, so equal names would make the second overwrite the first. Two
    // decks called "Fuego" become "Fuego" and "Fuego (2)"; two with empty names become "Mazo (2)"
    // and "Mazo (2) (2)".
    if (i == 1 && n == nombres_mazos[0]) n += " (2)";
    nombres_mazos[i] = n;
    preparar_mazo(i, n);
  }
  std::string n0 = jugadores[0]->nombre, n1 = jugadores[1]->nombre;
  if (n1 == n0) n1 += " 2";
  // The random number stays below 2^62, so the cast to a signed 64-bit value cannot turn it
  // negative.
  if (!game->setup(nombres_mazos[0], nombres_mazos[1], n0, n1,
                   static_cast<std::int64_t>(servidor.rng.below(std::uint64_t(1) << 62)))) {
    // A deck the catalogue cannot build (the lobby refuses these; a preconstructed name may be gone).
    servidor._log(fmt("Sala %s: no se pudo preparar la partida.", {codigo}));
    // From here tiene_motor() is false. The room records -1, nobody, while both clients receive 2,
    // a draw. fin() is not called, so no ranked or tournament result is passed on.
    game.reset();
    terminar(-1);
    for (int i = 0; i < 2; ++i)
      if (jugadores[i]) jugadores[i]->enviar(Json{{"t", "fin"}, {"ganador", 2}, {"motivo", "partida"}});
    return;
  }
  for (int i = 0; i < 2; ++i) {
    if (jugadores[i]->es_bot) {
      auto b = std::make_unique<BotJugador>(jugadores[i]->nivel_bot, *this, i);
      b->con_demora = true;
      controles_[i] = std::move(b);
    } else {
      controles_[i] = std::make_unique<Remoto>(*this, i);
    }
    // The engine gets a bare pointer; controles_ keeps the ownership and has to outlast the match
    // task.
    game->controllers[i] = controles_[i].get();
    estados_[i] = std::make_unique<Estado>(i, false);
  }
  game->pacer = this;
  // Connected after setup(), so what the engine might log or emit during it is not forwarded to
  // the clients.
  game->logged.connect([this](std::string t) { on_log(t); });
  game->evento.connect([this](engine::Event e) { on_evento(e); });

  // The start message goes before the first snapshot, which enviar_estado() sends below because
  // ultimos_ is still empty.
  for (int i = 0; i < 2; ++i) jugadores[i]->enviar(inicio_para(i));
  for (int i = 0; i < 2; ++i)
    if (jugadores[i]->es_bot && servidor.rng.chance(0.6))
      lineas_.spawn(bot_dice(i, bots::FRASES_INICIO, servidor.rng.randf_range(1.5, 3.5)));
  enviar_estado(0.0);
  servidor._log(fmt("Sala %s: empieza %s vs %s.%s%s",
                    {codigo, jugadores[0]->nombre, jugadores[1]->nombre, RedServidor::pl_de(jugadores[0].get()),
                     RedServidor::pl_de(jugadores[1].get())}));
  // Started last, since the match relies on the controllers, codecs and connections made above.
  partida_.spawn(correr());
}

platform::Task<void> SalaPartida::correr() {
  co_await game->run();
  // A surrender or a lost connection has already been through fin() with its own reason; this
  // covers the match that ran to its end.
  if (!terminada) fin("partida");
}

// --- What each viewer sees ---------------------------------------------------------------------

void SalaPartida::enviar_estado(double pausa) {
  // Each viewer's snapshot is compared with the last one sent to that viewer. An equal one is not
  // repeated: the client gets just the pause, or nothing when the pause is 0.
  if (!game) return;
  auto enviar = [&](Conexion& c, Estado& codec, std::string& ultimo, int vista) {
    std::string texto = foto_texto(codec, *game, vista);
    if (texto == ultimo) {
      if (pausa > 0) c.enviar(Json{{"t", "pausa"}, {"pausa", pausa}});
      return;
    }
    ultimo = texto;
    // Joined by hand because `texto` is already encoded JSON; putting it in a tree would mean
    // parsing and dumping the whole snapshot again.
    c.enviar_texto("{\"t\":\"estado\",\"pausa\":" + json::dump(Json(pausa)) + ",\"s\":" + texto + "}");
  };
  for (int i = 0; i < 2; ++i)
    if (vivo(i) && estados_[i]) enviar(*jugadores[i], *estados_[i], ultimos_[i], i);
  limpiar_espectadores();
  for (auto& m : miradores_) enviar(*m.con, *m.codec, m.ultimo, m.lado);
}

void SalaPartida::limpiar_espectadores() {
  // Run before the loops over miradores_, so that nobody who closed the connection or went to
  // watch another room is written to.
  std::erase_if(miradores_, [&](const Mirador& m) { return !m.con->vivo || m.con->mirando != this; });
  std::erase_if(espectadores, [&](const ConexionPtr& e) { return !e->vivo || e->mirando != this; });
}

void SalaPartida::on_log(const std::string& texto) {
  enviar_todos(Json{{"t", "log"}, {"texto", texto}});
}

// The same message goes to everyone without passing through a codec, so it must hold nothing that
// one of the viewers may not see.
void SalaPartida::enviar_todos(const Json& m, bool espectadores_tambien) {
  for (int i = 0; i < 2; ++i)
    if (vivo(i)) jugadores[i]->enviar(m);
  if (!espectadores_tambien) return;
  limpiar_espectadores();
  for (auto& e : miradores_) e.con->enviar(m);
}

// Encoded once per viewer, with that viewer's codec and side, because an event can name cards that
// not everyone may see.
void SalaPartida::on_evento(const engine::Event& e) {
  std::string tipo(engine::event_name(e.type));
  for (int i = 0; i < 2; ++i)
    if (vivo(i))
      jugadores[i]->enviar(Json{{"t", "evento"}, {"tipo", tipo}, {"d", estados_[i]->paquete(Estado::valor_evento(e), i, false, game.get())}});
  limpiar_espectadores();
  for (auto& m : miradores_)
    m.con->enviar(Json{{"t", "evento"}, {"tipo", tipo}, {"d", m.codec->paquete(Estado::valor_evento(e), m.lado, false, game.get())}});
}

// The length `t` travels to the clients inside the message; this method does not sleep for it. The
// one thing it waits for is a pending opening dialogue.
platform::Task<void> SalaPartida::pause(engine::Game&, double t) {
  enviar_estado(t);
  if (intro_pendiente_) co_await esperar_intro();
}

// Reduces every kind of effect to two arguments, `a` and `b`, encoded for each viewer. Kinds that
// need fewer send null, so the message keeps one shape.
platform::Task<void> SalaPartida::fx(engine::Game& g, const engine::Fx& f) {
  using engine::FxKind;
  std::string k(engine::fx_name(f.kind));
  auto mandar = [&](Conexion& c, Estado& codec, int lado) {
    Json a, b;  // arguments as the viewer sees them
    // Each viewer counts their own side as 0. For side 1, seat 1 becomes 0 and seat 0 becomes 1; a
    // value that is not a seat passes unchanged.
    auto lado_de = [&](int p) { return lado == 1 && (p == 0 || p == 1) ? 1 - p : p; };
    switch (f.kind) {
      case FxKind::dado: {
        Json r{{"n", f.roll.n}, {"motivo", f.roll.motivo}, {"regla", f.roll.regla}};
        // Left out when the roll had no test, so that the client can tell this from a failed one.
        if (f.roll.has_test) r["cumple"] = f.roll.cumple;
        a = pq(codec, g, lado, Json(lado_de(f.seat)));
        b = pq(codec, g, lado, r);
        break;
      }
      case FxKind::sorteo:
      case FxKind::dialogo:
        a = pq(codec, g, lado, Json(lado_de(f.seat)));
        b = pq(codec, g, lado, Json(f.flag));
        break;
      case FxKind::desafio:
      case FxKind::marca:
        a = pq(codec, g, lado, Estado::carta(f.a));
        b = pq(codec, g, lado, Estado::carta(f.b));
        break;
      case FxKind::escena_batalla:
        a = pq(codec, g, lado, lista_cartas(f.list));
        b = pq(codec, g, lado, Json());
        break;
      case FxKind::directo:
        a = pq(codec, g, lado, Estado::carta(f.a));
        b = pq(codec, g, lado, Json(lado_de(f.seat)));
        break;
      case FxKind::furia:
        a = pq(codec, g, lado, Estado::carta(f.a));
        b = pq(codec, g, lado, Json());
        break;
      case FxKind::fin_batallas:
        a = pq(codec, g, lado, Json());
        b = pq(codec, g, lado, Json());
        break;
    }
    c.enviar(Json{{"t", "fx"}, {"k", k}, {"a", std::move(a)}, {"b", std::move(b)}});
  };
  for (int i = 0; i < 2; ++i)
    if (vivo(i)) mandar(*jugadores[i], *estados_[i], i);
  // Spectators receive every kind except the dialogue, and the dialogue alone goes on to arm the
  // wait below.
  if (f.kind != FxKind::dialogo) {
    limpiar_espectadores();
    for (auto& m : miradores_) mandar(*m.con, *m.codec, m.lado);
    co_return;
  }
  // The opening dialogue: the match waits for the seats to show it at its next pause or decision.
  intro_listos_ = {false, false};
  // The time limit runs from here, however late the match reaches its next pause or decision.
  intro_desde_ = servidor.reloj;
  intro_pendiente_ = true;
}

// Waits end at their time limit or when `aviso_` is notified (an answer, a seat ready, a seat
// gone, the end): no wait of a room needs a frame of its own while nothing happens.
platform::Task<void> SalaPartida::esperar_intro() {
  while (intro_pendiente_) {
    bool todos = true;
    // Bots and seats that have gone count as ready, so a match between a player and a bot waits
    // for one answer.
    for (int i = 0; i < 2; ++i)
      if (vivo(i) && !intro_listos_[i]) todos = false;
    double queda = ESPERA_INTRO - (servidor.reloj - intro_desde_);
    if (todos || !game || game->winner >= 0 || queda <= 0.0) break;
    // With the dialogue sent at 100 and the wait entered at 103, 19 s remain, slept in steps of at
    // most 1 s.
    co_await aviso_.wait(std::min(queda, VISTAZO));
  }
  // Cleared whatever ended the wait, so later pauses and decisions do not wait again.
  intro_pendiente_ = false;
}

platform::Task<void> SalaPartida::battle_fx(engine::Game& g, int a, int d) {
  for (int i = 0; i < 2; ++i)
    if (vivo(i))
      jugadores[i]->enviar(
          Json{{"t", "choque"}, {"a", pq(*estados_[i], g, i, Estado::carta(a))}, {"d", pq(*estados_[i], g, i, Estado::carta(d))}});
  limpiar_espectadores();
  for (auto& m : miradores_)
    m.con->enviar(Json{{"t", "choque"}, {"a", pq(*m.codec, g, m.lado, Estado::carta(a))}, {"d", pq(*m.codec, g, m.lado, Estado::carta(d))}});
  co_return;
}

// --- Decisions ---------------------------------------------------------------------------------

platform::Task<std::optional<Json>> SalaPartida::pedir(int asiento, std::string metodo, Json args) {
  // Sends a question under a fresh id and sleeps until mensaje() files an answer for it. Empty
  // results cover a bad seat number, a closed connection, a decided match, the time limit and
  // whatever Estado::respuesta() turns down.
  if (asiento < 0 || asiento > 1 || !game) co_return std::nullopt;
  // Holding this pointer keeps the connection object alive across the waits below, even if the
  // seat is emptied meanwhile.
  ConexionPtr c = jugadores[asiento];
  if (!c || !c->vivo || game->winner >= 0) co_return std::nullopt;
  if (intro_pendiente_) co_await esperar_intro();
  // Tested again because the dialogue wait may have taken many seconds, in which the seat can
  // leave or the match can end.
  if (!c->vivo || game->winner >= 0) co_return std::nullopt;
  // Ids start at 1, which leaves 0 in esperando_ free to mean that no request is open.
  int id = ++pedidos_;
  // Sent before the question, so that the player decides on the table as it stands now.
  enviar_estado(0.0);
  esperando_[asiento] = id;
  Json pq = estados_[asiento]->paquete(args, asiento, true, game.get());
  c->enviar(Json{{"t", "pide"}, {"id", id}, {"m", metodo}, {"args", std::move(pq)}});
  double desde = servidor.reloj;
  std::optional<Json> r;
  for (;;) {
    // Looked up before the exit tests, so an answer already filed counts even if the limit has
    // just passed.
    auto it = respuestas_.find(id);
    if (it != respuestas_.end()) {
      r = Estado::respuesta(*game, it->second.v, asiento);
      respuestas_.erase(it);
      break;
    }
    double queda = servidor.espera_decision - (servidor.reloj - desde);
    if (game->winner >= 0 || !c->vivo || queda < 0.0) break;
    // The extra millisecond carries the last sleep past the limit, because the loop leaves when
    // `queda` is below zero: with 0.4 s left it sleeps 0.401 s and then finds about -0.001.
    co_await aviso_.wait(std::min(queda + 1e-3, VISTAZO));
  }
  // Another request for this seat may have put its own id here in the meantime; that one must stay
  // open.
  if (esperando_[asiento] == id) esperando_[asiento] = 0;
  respuestas_.erase(id);
  co_return r;
}

// --- Messages from the seats -------------------------------------------------------------------

void SalaPartida::mensaje(Conexion& c, const Json& m) {
  if (c.sala != this || c.asiento < 0 || c.asiento > 1) return;
  int yo = c.asiento;
  std::string t = json::get_str(m, "t");
  if (t == "resp") {
    auto id = Estado::entero(json::at(m, "id"));
    if (!id || *id <= 0 || *id != esperando_[yo]) return;  // late, foreign or another seat's request
    respuestas_[*id] = Respuesta{yo, json::at(m, "v")};
    // Closed at once so that the first answer stands: with request 7 open, a second message with
    // id 7 is compared with 0 and dropped.
    esperando_[yo] = 0;
    aviso_.notify();
    return;
  }
  if (t == "intro_listo") {
    intro_listos_[yo] = true;
    aviso_.notify();
    return;
  }
  if (t == "rendirse") {
    // se_fue() compares this text exactly, accent included, to tell a surrender from a lost
    // connection.
    se_fue(c, "rendición");
    return;
  }
  if (t == "reaccion") {
    const Json& vv = json::at(m, "valor");
    // A value that is not text is taken as its JSON text, so 5 becomes "5"; null becomes empty and
    // is refused below.
    std::string valor = vv.is_string() ? vv.get<std::string>() : (vv.is_null() ? "" : json::dump(vv));
    valor = platform::clean_peer_text(valor, 140);
    std::string tipo = json::get_str(m, "tipo");
    int o = 1 - yo;
    if (!jugadores[o] || valor.empty() || (tipo != "chat" && tipo != "frase" && tipo != "pegatina")) return;
    if (tipo == "pegatina" && !pegatina_conocida(valor)) return;
    if (jugadores[o]->es_bot) {
      // A bot answers about 35 reactions in 100. For a sticker that makes 0.35 x 0.6 = 21 in 100
      // answered with a sticker and 14 with a phrase.
      if (terminada || !servidor.rng.chance(0.35)) return;
      double demora = servidor.rng.randf_range(1.5, 4.0);
      if (tipo == "pegatina" && servidor.rng.chance(0.6))
        lineas_.spawn(bot_dice(o, PEGATINAS_BOT, demora, "pegatina"));
      else
        lineas_.spawn(bot_dice(o, FRASES_BOT, demora, "frase"));
      return;
    }
    jugadores[o]->enviar(Json{{"t", "reaccion"}, {"tipo", tipo}, {"valor", valor}});
  }
}

platform::Task<void> SalaPartida::bot_dice(int asiento, std::vector<std::string> opciones, double demora,
                                           std::string tipo) {
  co_await platform::Loop::get().seconds(demora);
  // The rival is looked at after the delay, since they may have left during it. The options were
  // taken by value, so they outlive the caller's list.
  int o = 1 - asiento;
  if (opciones.empty() || !vivo(o)) co_return;
  std::string v = uno_de(opciones, servidor.rng);
  jugadores[o]->enviar(Json{{"t", "reaccion"}, {"tipo", tipo}, {"valor", v}});
}

// --- Leaving and the end -----------------------------------------------------------------------

void SalaPartida::se_fue(Conexion& c, const std::string& motivo) {
  if (terminada || c.sala != this || c.asiento < 0 || c.asiento > 1) return;
  aviso_.notify();
  if (!empezada || !game) {
    // This call may destroy the room, so no member may be touched after it.
    Sala::se_fue(c, motivo);  // before the start: frees the seat (an emptied room closes)
    return;
  }
  // The engine has already decided. correr() reports that result, and leaving now does not change
  // it.
  if (game->winner >= 0) return;
  int gana = 1 - c.asiento;
  // Set before fin(), which reads it, and it also makes pedir() and esperar_intro() give up.
  game->winner = gana;
  std::string quien = game->pname(c.asiento);
  // Two whole sentences, so that a client finds each in its catalogue.
  on_log(motivo == "rendición" ? platform::fmt("%s se rinde. ¡%s gana la partida!", {quien, game->pname(gana)})
                               : platform::fmt("%s se desconectó. ¡%s gana la partida!", {quien, game->pname(gana)}));
  fin(motivo == "rendición" ? "rendición" : "desconexión");
}

void SalaPartida::fin(const std::string& motivo) {
  if (terminada) return;
  int g = game ? game->winner : -1;
  // The final table goes out before the "fin" message, so clients have it when the result arrives.
  enviar_estado(0.0);
  terminar(g);
  // Turns the winner's seat into the viewer's terms, where 0 is their own side: if seat 1 wins,
  // side 1 receives 0 and side 0 receives 1. A draw (2) and nobody (-1) stay as they are.
  auto relativo = [&](int lado) { return (lado == 1 && (g == 0 || g == 1)) ? 1 - g : g; };
  for (int i = 0; i < 2; ++i)
    if (jugadores[i]) jugadores[i]->enviar(Json{{"t", "fin"}, {"ganador", relativo(i)}, {"motivo", motivo}});
  limpiar_espectadores();
  for (auto& m : miradores_) {
    m.con->enviar(Json{{"t", "fin"}, {"ganador", relativo(m.lado)}, {"motivo", motivo}, {"espectador", true}});
    if (m.con->mirando == this) m.con->mirando = nullptr;
  }
  miradores_.clear();
  espectadores.clear();
  servidor._log(fmt("Sala %s terminada (%s).", {codigo, motivo}));
  // Needs a winning seat: draws and matches without a winner are not passed on.
  if ((g == 0 || g == 1) && servidor.tiendas) {
    if (clasif) servidor.tiendas->partida_clasif(*this, g);
    if (torneo) servidor.tiendas->partida_torneo(*this, g, motivo, ronda());
  }
  // The delay of at most 2 s fits within the 5 s that terminar() leaves before the room closes.
  if (motivo == "partida")
    for (int i = 0; i < 2; ++i)
      if (jugadores[i] && jugadores[i]->es_bot && servidor.rng.chance(0.7))
        lineas_.spawn(bot_dice(i, g == i ? bots::FRASES_FIN_GANA : bots::FRASES_FIN_PIERDE,
                               servidor.rng.randf_range(0.8, 2.0)));
  // llena() has to come before the tokens, because it guards the two pointers read after it.
  if (!servidor.cuentas_url.empty() && motivo == "partida" && llena() && !jugadores[0]->token.empty() &&
      !jugadores[1]->token.empty())
    servidor.avisar_partida(
        Json{{"tokens", {jugadores[0]->token, jugadores[1]->token}}, {"rondas", ronda()}, {"motivo", motivo}});
}

// --- Spectators --------------------------------------------------------------------------------

int SalaPartida::agregar_espectador(const ConexionPtr& c, int lado) {
  if (!c) return static_cast<int>(espectadores.size());
  // With no engine running there is no view to encode, so the base class just lists the spectator.
  if (!game || terminada) return Sala::agregar_espectador(c, lado);
  if (c->mirando && c->mirando != this) c->mirando->quitar_espectador(*c);
  lado = lado == 1 ? 1 : 0;
  // Someone already watching this room is not added twice and keeps the side they had.
  if (c->mirando != this) {
    espectadores.push_back(c);
    c->mirando = this;
    Mirador m;
    m.con = c;
    m.codec = std::make_unique<Estado>(lado, true);
    m.lado = lado;
    c->enviar(esp_inicio(lado));
    // Kept as the last text sent, so the next enviar_estado() does not repeat it unless the table
    // has changed.
    m.ultimo = foto_texto(*m.codec, *game, lado);
    c->enviar_texto("{\"t\":\"estado\",\"pausa\":0.0,\"s\":" + m.ultimo + "}");
    miradores_.push_back(std::move(m));
  }
  avisar_espectadores();
  return static_cast<int>(espectadores.size());
}

void SalaPartida::quitar_espectador(Conexion& c) {
  // Drops the view with its codec; the base class then takes the connection off its list, so the
  // count announced afterwards is the new one.
  std::erase_if(miradores_, [&](const Mirador& m) { return m.con.get() == &c; });
  Sala::quitar_espectador(c);
  avisar_espectadores();
}

void SalaPartida::avisar_espectadores() {
  for (int i = 0; i < 2; ++i)
    if (vivo(i)) jugadores[i]->enviar(Json{{"t", "espectadores"}, {"n", static_cast<int>(espectadores.size())}});
}

}  // namespace red
