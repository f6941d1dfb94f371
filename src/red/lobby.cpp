// The lobby of the game server: deck test of the hello, search queue and pairing, bot fill,
// room codes, private rooms and the list of waiting rooms.
#include <algorithm>
#include <map>

#include "platform/core/crypto.h"
#include "platform/core/text.h"
#include "red/servidor.h"

namespace red {

using platform::fmt;
using platform::Json;
namespace json = platform::json;

namespace {

// Turns a JSON id into text without failing on odd input: null gives "", a string is returned as
// it is, and anything else becomes its JSON text, so the number 7 gives "7".
std::string id_texto(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return json::dump(v);
}

std::vector<std::string> ids(const Json& lista) {
  std::vector<std::string> out;
  if (lista.is_array())
    for (auto& v : lista) out.push_back(id_texto(v));
  return out;
}

// Stand-ins used until the rules, bots and ladder are plugged in.
std::string reglas_sin_catalogo(const Json& deck) {
  // With no card catalogue any listed card counts as unknown. Every path here returns a message,
  // so while `servicios.reglas_mazo` is unset `probar_mazo` accepts only the two fixed decks.
  if (!json::get_arr(deck, "basicas").empty() || !json::get_arr(deck, "elites").empty())
    return "El mazo trae una carta desconocida.";
  std::string aviso = json::get_str(deck, "adalid").empty()    ? "Falta el Adalid."
                      : json::get_str(deck, "dominio").empty() ? "Falta el Dominio."
                                                               : "";
  if (aviso.empty()) aviso = platform::fmt("Faltan %d cartas Básicas.", {14});
  return platform::fmt("Tu mazo no cumple las reglas: %s", {aviso});
}

// Thirty random draws look for a name not in `ocupados`. The limit ends the loop even when all
// twelve names are taken; then a drawn name gets a number from 1 to 99, such as "Brasa42".
std::string nombre_bot_simple(platform::Rng& rng, const std::vector<std::string>& ocupados) {
  static const char* nombres[] = {"Kirsa_77", "ElNoctis", "Brasa",  "LunaRota", "Vexar", "Tormenta9",
                                  "Mirelle",  "ZaroK",    "Ceniza", "Orvalho",  "Quel",  "Draxx"};
  constexpr int n = sizeof(nombres) / sizeof(nombres[0]);
  for (int i = 0; i < 30; ++i) {
    std::string s = nombres[rng.below(n)];
    if (std::find(ocupados.begin(), ocupados.end(), s) == ocupados.end()) return s;
  }
  return std::string(nombres[rng.below(n)]) + std::to_string(rng.randi_range(1, 99));
}

}  // namespace

// An empty result means the deck is accepted; any other text is the reason for refusing it.
std::string RedServidor::probar_mazo(const Json& mazo) const {
  if (!mazo.is_object()) return "Mazo inválido.";
  // A fixed deck is accepted by its name alone, and any card lists sent with it are ignored.
  if (json::as_bool(json::at(mazo, "fijo"))) {
    std::string n = json::get_str(mazo, "nombre");
    return (n == "Alba" || n == "Crepúsculo") ? "" : "Mazo preconstruido desconocido.";
  }
  // The rules get a rebuilt deck with just these four keys, ids as text and lists as arrays, so a
  // wrongly typed or extra field from the client does not reach them.
  Json deck = Json::object();
  deck["adalid"] = id_texto(json::at(mazo, "adalid"));
  deck["dominio"] = id_texto(json::at(mazo, "dominio"));
  deck["basicas"] = ids(json::at(mazo, "basicas"));
  deck["elites"] = ids(json::at(mazo, "elites"));
  return servicios.reglas_mazo ? servicios.reglas_mazo(deck) : reglas_sin_catalogo(deck);
}

// `tiendas` takes precedence when present; otherwise the division comes from the account id, or is
// 0 when no service is set.
int RedServidor::division_de(const Conexion& c) {
  if (tiendas) return tiendas->division(c);
  return servicios.division ? servicios.division(c.cuenta_id) : 0;
}

// Queue membership goes by the connection's address, not by name or account.
bool RedServidor::en_cola(const Conexion& c) const {
  return std::any_of(cola_busqueda.begin(), cola_busqueda.end(), [&](const ConexionPtr& q) { return q.get() == &c; });
}

void RedServidor::sacar_de_cola(const Conexion& c) {
  std::erase_if(cola_busqueda, [&](const ConexionPtr& q) { return q.get() == &c; });
}

// A missing factory, or one that returns null, falls back to a plain `Sala`, so callers never get
// null.
std::unique_ptr<Sala> RedServidor::sala_nueva() {
  if (servicios.nueva_sala)
    if (auto s = servicios.nueva_sala(*this)) return s;
  return std::make_unique<Sala>(*this);
}

// Draws five letters until the code matches no key in `salas`. Finished rooms still in the map
// keep their code reserved.
std::string RedServidor::_codigo_nuevo() {
  for (;;) {
    std::string c;
    for (int i = 0; i < 5; ++i) c += LETRAS[platform::crypto::random_below(LETRAS.size())];
    if (!salas.count(c)) return c;
  }
}

// Takes ownership of the room. A preset code is kept if free, otherwise a new one is drawn. The
// returned reference stays valid after the move, because only the owning pointer moves, until
// `cerrar_sala` destroys the room. Callers announce the change themselves: matched rooms are
// public and never listed, so just private ones need `_enviar_salas`.
Sala& RedServidor::registrar_sala(std::unique_ptr<Sala> s) {
  if (s->codigo.empty() || salas.count(s->codigo)) s->codigo = _codigo_nuevo();
  Sala& ref = *s;
  orden_salas.push_back(s->codigo);
  salas[s->codigo] = std::move(s);
  return ref;
}

void RedServidor::cerrar_sala(Sala& s) {
  auto it = salas.find(s.codigo);
  // The address check keeps a room that is not registered, or whose code now belongs to another
  // room, from closing the wrong one.
  if (it == salas.end() || it->second.get() != &s) return;
  // Ownership leaves the map before the erase, so the room and its code are still alive when
  // `orden_salas` is cleaned. After the reset `s` refers to a destroyed room and must not be used.
  auto quitada = std::move(it->second);
  salas.erase(it);
  std::erase(orden_salas, quitada->codigo);
  quitada.reset();
  _enviar_salas();
}

bool RedServidor::en_lista(const Sala& s) {
  return !(s.publica || s.terminada || s.empezada || s.llena());
}

Json RedServidor::_paquete_salas() const {
  Json lista = Json::array();
  for (auto& cod : orden_salas) {
    auto it = salas.find(cod);
    if (it == salas.end()) continue;
    const Sala& s = *it->second;
    if (!en_lista(s)) continue;
    Json e{{"creador", s.creador}, {"adalid", s.adalid}, {"abierta", s.abierta}};
    // A closed room is listed too, but without its code, so its creator has to pass the code on.
    if (s.abierta) e["codigo"] = s.codigo;
    lista.push_back(std::move(e));
  }
  return Json{{"t", "salas"}, {"lista", std::move(lista)}};
}

void RedServidor::enviar_salas_a(Conexion& c) {
  c.enviar_texto(texto_salas());
}

const std::string& RedServidor::texto_salas() {
  return texto_salas_.de([this] {
    // No room listed is the common case, and its text is always the same: no tree to build.
    bool alguna = false;
    for (auto& cod : orden_salas) {
      auto it = salas.find(cod);
      if (it != salas.end() && en_lista(*it->second)) {
        alguna = true;
        break;
      }
    }
    // The fixed text must stay equal in content to what `_paquete_salas` gives for an empty list;
    // a change to that record has to be repeated here.
    return alguna ? json::dump(_paquete_salas()) : std::string(R"({"t":"salas","lista":[]})");
  });
}

void RedServidor::_enviar_salas() {
  texto_salas_.olvidar();  // the list as it stands now
  texto_salas();
  // Observers are only flagged as owing the list here. Call this after the rooms have changed,
  // since the text is rebuilt from their current state.
  marcar_observadores(&Conexion::debe_salas);
}

// Seats are read as well as connections because `sala_con_bot` puts its bots straight into a room.
// A seated person may appear twice, which does not matter for a test of whether a name is taken.
std::vector<std::string> RedServidor::nombres_en_uso() const {
  std::vector<std::string> v;
  for (auto& c : conexiones) v.push_back(c->nombre);
  for (auto& [cod, s] : salas)
    for (auto& j : s->jugadores)
      if (j) v.push_back(j->nombre);
  return v;
}

// Counts bots of level 2 or more in unfinished rooms. A bot still being built has no seat yet and
// is not counted.
int RedServidor::_dificiles_activos() const {
  int n = 0;
  for (auto& [cod, s] : salas) {
    if (s->terminada) continue;
    for (auto& j : s->jugadores)
      if (j && j->es_bot && j->nivel_bot >= 2) ++n;
  }
  return n;
}

// --- Search and pairing ------------------------------------------------------------------------

void RedServidor::buscar(const ConexionPtr& c, const Json& m) {
  // A repeated or untimely request is dropped without an answer, which also keeps a connection
  // from being queued twice.
  if (!c->listo || c->sala || en_cola(*c)) return;
  // Any value other than "clasif" means casual, so the queue compares just two modes.
  std::string modo = json::get_str(m, "modo") == "clasif" ? "clasif" : "casual";
  if (modo == "clasif" && !clasif_abierta) {
    c->enviar(Json{{"t", "error"}, {"msg", "La Clasificatoria abre muy pronto."}});
    return;
  }
  if (modo == "clasif" && c->cuenta_id <= 0) {
    c->enviar(Json{{"t", "error"},
                   {"msg",
                    "La Clasificatoria necesita una cuenta: entra o crea una (botón de la persona, arriba a la "
                    "derecha del menú)."}});
    return;
  }
  c->modo = modo;
  emparejar(c);
}

// Pairs `s` with a waiting rival at once, or leaves it in the queue, where a later arrival or
// `revisar_cola` picks it up.
void RedServidor::emparejar(const ConexionPtr& s) {
  bool clasif = s->modo == "clasif";
  auto division = [&](const Conexion& c) { return division_de(c); };
  ConexionPtr rival;
  int mejor = 0;
  for (auto& r : cola_busqueda) {
    // Entries that are gone, already in a room or in the other mode are passed over, not removed.
    if (r == s || !r->vivo || r->sala || !r->abierta() || r->modo != s->modo) continue;
    if (!clasif) {
      // New searches are appended at the back, so the first match in casual is the one that has
      // waited longest.
      rival = r;
      break;
    }
    // One account on two connections must not play a ranked match against itself.
    if (r->cuenta_id == s->cuenta_id) continue;
    int a = division(*s), b = division(*r);
    bool admite = servicios.pueden_jugar ? servicios.pueden_jugar(a, b) : a == b;
    if (!admite) continue;
    int pr = servicios.prioridad ? servicios.prioridad(a, b) : std::abs(a - b);
    // The lowest priority value wins, and the strict comparison keeps the earlier entry on a tie:
    // with values 2, 1, 1 the second rival is chosen.
    if (!rival || pr < mejor) {
      rival = r;
      mejor = pr;
    }
  }
  if (!rival) {
    s->t_cola = reloj;
    // Each search gets its own wait before a bot may step in, drawn between the two limits; equal
    // limits use no random number.
    s->espera_cola = espera_min == espera_max ? espera_min : rng.randf_range(espera_min, espera_max);
    cola_busqueda.push_back(s);
    s->enviar(Json{{"t", "buscando"}});
    _log(fmt("%s busca partida (%d en cola).%s", {s->nombre, static_cast<int>(cola_busqueda.size()), pl_de(s.get())}));
    empujar_presencia();
    return;
  }
  // `rival` is its own shared pointer, so the connection outlives its removal from the queue.
  sacar_de_cola(*rival);
  auto nueva = sala_nueva();
  nueva->publica = true;
  nueva->clasif = clasif;
  nueva->torneo = !clasif && torneo_activo;
  Sala& sala = registrar_sala(std::move(nueva));
  sala.entrar(rival);
  sala.entrar(s);
  _log(fmt("Emparejados%s: %s vs %s (sala %s).",
           {clasif ? " (clasificatoria)" : "", rival->nombre, s->nombre, sala.codigo}));
  empujar_presencia();
}

void RedServidor::cancelar(const ConexionPtr& c) {
  if (!en_cola(*c)) return;
  sacar_de_cola(*c);
  c->enviar(Json{{"t", "cancelado"}});
  empujar_presencia();
}

void RedServidor::revisar_cola() {
  if (!bots_activos || cola_busqueda.empty()) return;
  // `sala_con_bot` and the removal below change the queue, so the loop walks a copy, which also
  // keeps the connections alive.
  auto copia = cola_busqueda;
  for (auto& c : copia) {
    // With `t_cola` 100 and a wait of 8, the entry is passed over until `reloj` reaches 108.
    if (!c->vivo || c->sala || reloj - c->t_cola < c->espera_cola) continue;
    if (c->modo != "casual" && !bots_clasif) continue;
    sacar_de_cola(*c);
    sala_con_bot(c);
  }
}

void RedServidor::sala_con_bot(const ConexionPtr& s) {
  auto bot = std::make_shared<Conexion>();
  bot->es_bot = true;
  bot->listo = true;
  bot->modo = s->modo;
  bool clasif = s->modo == "clasif";
  // The roll comes first, so rooms are counted only when it succeeds. For ranked play this level
  // is replaced below.
  bot->nivel_bot = (rng.chance(PROB_DIFICIL) && _dificiles_activos() < MAX_DIFICILES) ? 2 : 1;
  if (clasif) {
    int d = division_de(*s);
    bot->div_bot = servicios.division_bot ? servicios.division_bot(d) : d;
    bot->nivel_bot = servicios.nivel_bot ? servicios.nivel_bot(bot->div_bot) : 1;
    // The cap on hard bots also holds for ranked play: at the limit the bot drops to level 1,
    // while `div_bot` stays as chosen.
    if (bot->nivel_bot >= 2 && _dificiles_activos() >= MAX_DIFICILES) bot->nivel_bot = 1;
  }
  auto usados = nombres_en_uso();
  bot->nombre = servicios.nombre_bot ? servicios.nombre_bot(usados) : nombre_bot_simple(rng, usados);
  bot->perfil =
      servicios.perfil_bot ? servicios.perfil_bot() : Json{{"avatar", ""}, {"titulo", ""}, {"marco", "clasico"}};
  bot->mazo = servicios.mazo_bot ? servicios.mazo_bot(bot->nivel_bot == 2) : Json{{"nombre", "Alba"}, {"fijo", true}};

  auto nueva = sala_nueva();
  nueva->publica = true;
  nueva->clasif = clasif;
  nueva->torneo = !clasif && torneo_activo;
  Sala& sala = registrar_sala(std::move(nueva));
  // A coin toss decides who enters first, so neither the person nor the bot has a fixed place.
  if (rng.chance(0.5)) {
    sala.entrar(bot);
    sala.entrar(s);
  } else {
    sala.entrar(s);
    sala.entrar(bot);
  }
  _log(fmt("Emparejados: %s vs %s [rival del juego, %s] (sala %s).",
           {s->nombre, bot->nombre, bot->nivel_bot >= 2 ? "difícil" : "normal", sala.codigo}));
  empujar_presencia();
}

// --- Graded copies shown in a match ------------------------------------------------------------

Json RedServidor::notas_de(const Conexion& c, const Json& mazo, const Json& tabla) {
  // Keys are the card id plus "|b" or "|e". The counts limit how many grades a card may show and
  // also tell which cards the deck holds.
  std::map<std::string, int> copias;
  std::vector<std::string> orden;  // keys in order of first copy
  auto contar = [&](const std::string& clave) {
    if (!copias.count(clave)) orden.push_back(clave);
    ++copias[clave];
  };
  std::string adalid = id_texto(json::at(mazo, "adalid"));
  // A deck with its own lists names the version by list; otherwise the version is worked out from
  // each entry of "cards" in `tabla`.
  if (json::has(mazo, "basicas")) {
    for (auto& id : ids(json::at(mazo, "basicas"))) contar(id + "|b");
    for (auto& id : ids(json::at(mazo, "elites"))) contar(id + "|e");
    if (!adalid.empty()) contar(adalid + "|b");
    std::string dominio = id_texto(json::at(mazo, "dominio"));
    if (!dominio.empty()) contar(dominio + "|b");
  } else {
    for (auto& id : ids(json::at(mazo, "cards"))) {
      const Json& r = json::at(tabla, id);
      // Only a unit that exists as elite and not as basic counts as elite; everything else goes
      // under "|b".
      bool elite = json::get_str(r, "tipo") == "unidad" && !json::get_bool(r, "basica") && json::get_bool(r, "elite");
      contar(id + (elite ? "|e" : "|b"));
    }
  }
  std::map<std::string, std::vector<std::pair<double, std::string>>> notas;
  if (c.es_bot) {
    // About one bot in five shows grades, on one or two different keys taken from its elites and
    // its Adalid.
    if (rng.chance(0.22)) {
      std::vector<std::string> claves;
      for (auto& k : orden)
        if (k.ends_with("|e") || (!adalid.empty() && k == adalid + "|b")) claves.push_back(k);
      rng.shuffle(claves);
      static const double grados[] = {8.0, 8.5, 9.0, 9.0, 9.5, 10.0};
      std::size_t n = std::min<std::size_t>(claves.size(), static_cast<std::size_t>(rng.randi_range(1, 2)));
      for (std::size_t i = 0; i < n; ++i) {
        bool es_adalid = claves[i] == adalid + "|b";
        // The bound 6 must match the length of `grados`. As 9.0 is listed twice, it comes up in a
        // third of the draws.
        notas[claves[i]].push_back({grados[rng.below(6)], es_adalid ? "a" : "e"});
      }
    }
  } else if (c.llave.size() >= 24 && tiendas) {
    const Json& codigos = json::get_arr(c.mazo, "calificadas");
    std::vector<std::string> vistos;
    // At most 60 entries are looked at, blanks and repeats included, which bounds the store
    // lookups one deck can cause.
    for (std::size_t i = 0; i < codigos.size() && i < 60; ++i) {
      std::string cod = platform::utf8_upper(platform::trim(json::as_str(codigos[i])));
      if (cod.empty() || std::find(vistos.begin(), vistos.end(), cod) != vistos.end()) continue;
      // Codes are compared after trimming and upper-casing, so "ab1" and " AB1 " count as one copy
      // and give one grade.
      vistos.push_back(cod);
      Json pub = tiendas->carta_calificada(cod, c.llave);
      if (!pub.is_object() || pub.empty() || !json::get_bool(pub, "mia")) continue;
      if (json::get_str(pub, "estado", "activa") != "activa") continue;
      std::string carta = json::get_str(pub, "carta"), version = json::get_str(pub, "version");
      bool unidad = json::get_str(json::at(tabla, carta), "tipo") == "unidad";
      // A card that is not a unit is filed under "|b" whatever version its copy carries, matching
      // how the deck was counted.
      std::string clave = carta + ((version == "b" || !unidad) ? "|b" : "|e");
      if (!copias.count(clave)) continue;
      notas[clave].push_back({json::get_num(pub, "nota"), version});
    }
  }
  Json out = Json::object();
  for (auto& k : orden) {
    auto it = notas.find(k);
    if (it == notas.end()) continue;
    auto& v = it->second;
    // Best grades come first, then the list is cut to the copies in the deck: two copies with
    // grades 8, 9.5 and 9 show 9.5 and 9.
    std::stable_sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.first > b.first; });
    if (v.size() > static_cast<std::size_t>(copias[k])) v.resize(copias[k]);
    Json lista = Json::array();
    for (auto& [g, ver] : v) lista.push_back(Json::array({g, ver}));
    out[k] = std::move(lista);
  }
  return out;
}

// --- Private rooms -------------------------------------------------------------------------------

void RedServidor::crear(const ConexionPtr& c, const Json& m) {
  if (!c->listo || c->sala) return;
  sacar_de_cola(*c);
  auto nueva = sala_nueva();
  nueva->abierta = json::as_bool(json::at(m, "abierta"));
  nueva->creador = c->nombre;
  if (c->mazo.contains("adalid")) {
    std::string id = id_texto(c->mazo["adalid"]);
    // The id comes from the client's deck, so an unknown one is shown to others as empty.
    nueva->adalid = id_conocido("adalid", id) ? id : "";
  } else {
    std::string n = json::get_str(c->mazo, "nombre");
    nueva->adalid = n == "Alba" ? "leonhart" : n == "Crepúsculo" ? "solarion" : "";
  }
  // Registration comes before entering because it assigns the code, which the reply below needs.
  Sala& sala = registrar_sala(std::move(nueva));
  sala.entrar(c);
  c->enviar(Json{{"t", "sala"}, {"codigo", sala.codigo}, {"abierta", sala.abierta}});
  _log(fmt("Sala %s creada por %s (%s).", {sala.codigo, c->nombre, sala.abierta ? "abierta" : "cerrada"}));
  _enviar_salas();
}

// Attempts to join by code are few for a person and many for whoever tries codes in turn: each
// connection and each address has its own allowance.
bool RedServidor::admitir_union(Conexion& c) {
  bool propia = c.uniones.tomar(reloj, UNIR_POR_SEGUNDO, UNIR_RAFAGA);
  // A connection past its own allowance stops here and does not use up the one shared by its
  // address.
  if (!propia) return false;
  if (c.direccion.empty()) return true;
  if (uniones_por_direccion_.size() > 20000)  // forget addresses whose allowance is whole again
    std::erase_if(uniones_por_direccion_, [&](auto& e) {
      // Burst divided by rate is the time an empty allowance takes to refill: a burst of 10 at 0.5
      // per second would need 20 seconds. Dropping an entry older than that loses nothing.
      return reloj - e.second.t > UNIR_DIRECCION_RAFAGA / UNIR_DIRECCION_POR_SEGUNDO;
    });
  return uniones_por_direccion_[c.direccion].tomar(reloj, UNIR_DIRECCION_POR_SEGUNDO, UNIR_DIRECCION_RAFAGA);
}

void RedServidor::unir(const ConexionPtr& c, const Json& m) {
  if (!c->listo || c->sala) return;
  if (!admitir_union(*c)) {
    c->enviar(Json{{"t", "error"}, {"msg", "Demasiados pedidos: espera un momento."}});
    return;
  }
  sacar_de_cola(*c);
  // The text is cleaned and cut to 16 characters before use, as it is echoed in the error replies;
  // " ab3cd " is looked up as "AB3CD".
  std::string codigo =
      platform::utf8_upper(platform::trim(platform::utf8_cut(platform::utf8_sanitize(json::get_str(m, "codigo")), 16)));
  auto it = salas.find(codigo);
  // A finished room still in the map gets the same answer as a code that does not exist.
  if (it == salas.end() || it->second->terminada) {
    c->enviar(Json{{"t", "error"}, {"msg", fmt("No existe una sala con el código %s.", {codigo})}});
    return;
  }
  Sala& sala = *it->second;
  if (sala.llena()) {
    c->enviar(Json{{"t", "error"}, {"msg", fmt("La sala %s ya tiene dos jugadores.", {codigo})}});
    return;
  }
  sala.entrar(c);
  _log(fmt("%s entró a la sala %s.", {c->nombre, codigo}));
  _enviar_salas();
}

void RedServidor::salir(const ConexionPtr& c) {
  // The room handles the departure itself; a search in the queue is ended by `cancelar` instead.
  if (c->sala) c->sala->se_fue(*c, "salió");
}

}  // namespace red
