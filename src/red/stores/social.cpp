/*
 * Relays presence, invitations, chat and match watching between connections, reading the server
 * through snapshots taken from the world interface. Operations that depend on friendship suspend
 * while the accounts service answers, and the connection may move or close meanwhile. They
 * therefore fetch its snapshot again after the wait and stop silently if it is gone. Chat alone
 * uses the friendship cache and a sliding window per connection; invitations and private rooms ask
 * the service each time.
 */
#include "red/stores/social.h"

#include <algorithm>

#include "platform/core/text.h"

namespace red::tiendas {

using platform::json::as_int;
using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_str;

// Only the front of the queue is tested, so calls must pass times that do not go backwards. An
// entry exactly as old as the window still counts: with 5000, a time of 0 blocks at 5000 and is
// dropped at 5001. Refused attempts are not stored, so repeating them does not lengthen the wait.
bool Ventana::admitir(std::int64_t ahora) {
  while (!tiempos_.empty() && ahora - tiempos_.front() > ventana_) tiempos_.pop_front();
  if (tiempos_.size() >= max_) return false;
  tiempos_.push_back(ahora);
  return true;
}

// The world is held by reference and must outlive this object. An empty wall clock gets the system
// one, but the millisecond clock has no fallback and must be callable.
Social::Social(Mundo& mundo, std::function<std::int64_t()> ahora_ms, Reloj reloj)
    : mundo_(mundo), ahora_ms_(std::move(ahora_ms)), reloj_(reloj ? reloj : reloj_del_sistema()) {}

bool Social::es_social(const std::string& t) {
  return t == "amigos_estado" || t == "invitar" || t == "chat" || t == "espectar" || t == "dejar_mirar" ||
         t == "en_vivo";
}

platform::Task<void> Social::atender(int conexion, Json m) {
  std::string t = get_str(m, "t");
  if (t == "amigos_estado") {
    responder(conexion, amigos_estado(platform::json::at(m, "ids")));
  } else if (t == "invitar") {
    co_await invitar(conexion, get_int(m, "a"));
  } else if (t == "chat") {
    co_await chat(conexion, get_int(m, "a"), get_str(m, "txt"));
  } else if (t == "espectar") {
    co_await espectar(conexion, normalizar_codigo(get_str(m, "codigo")), get_int(m, "cuenta"));
  } else if (t == "dejar_mirar") {
    dejar_mirar(conexion);
  } else if (t == "en_vivo") {
    responder(conexion, en_vivo());
  }
}

Json Social::amigos_estado(const Json& ids) const {
  Json lista = Json::object();
  Json r = {{"t", "amigos_estado"}, {"lista", Json::object()}};
  if (!ids.is_array()) return r;
  std::vector<std::int64_t> buscados;
  // Ids past the first MAX_IDS are ignored, which bounds the search made below for each
  // connection.
  for (std::size_t i = 0; i < ids.size() && i < MAX_IDS; ++i) buscados.push_back(as_int(ids[i]));
  for (const Mundo::Conexion& c : mundo_.conexiones()) {
    if (!c.vivo || c.cuenta <= 0) continue;
    if (std::find(buscados.begin(), buscados.end(), c.cuenta) == buscados.end()) continue;
    Json e = Json::object();
    std::optional<Mundo::Sala> s = c.sala.empty() ? std::nullopt : mundo_.sala(c.sala);
    if (s && s->empezada && !s->terminada) {
      e["estado"] = "jugando";
      e["codigo"] = s->codigo;
      e["ronda"] = s->motor ? s->ronda : 0;
      int otro = c.asiento == 0 ? 1 : 0;
      e["rival"] = s->ocupado[otro] ? s->nombres[otro] : std::string();
    } else if (c.en_cola || s) {
      // A seat in a room that has not started, or has already ended, reads the same as waiting in
      // the queue.
      e["estado"] = "buscando";
    } else {
      e["estado"] = "menu";
    }
    std::string clave = std::to_string(c.cuenta);
    // One account may have several connections. The first one listed sets the state, and only a
    // playing one replaces it: menu then playing gives "jugando", while menu then queue stays
    // "menu".
    if (!lista.contains(clave) || get_str(e, "estado") == "jugando") lista[clave] = std::move(e);
  }
  r["lista"] = std::move(lista);
  return r;
}

Json Social::en_vivo() const {
  std::vector<Mundo::Sala> v;
  for (const Mundo::Sala& s : mundo_.salas())
    if (s.publica && s.empezada && !s.terminada && s.motor) v.push_back(s);
  // Sorting comes before the cut at MAX_EN_VIVO, so the matches in the highest rounds are kept.
  // Being stable, it leaves rooms in the same round in the order the world listed them.
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.ronda > b.ronda; });
  Json lista = Json::array();
  for (const Mundo::Sala& s : v) {
    if (lista.size() >= MAX_EN_VIVO) break;
    lista.push_back({{"codigo", s.codigo},
                     {"a", s.ocupado[0] ? s.nombres[0] : "?"},
                     {"b", s.ocupado[1] ? s.nombres[1] : "?"},
                     {"ronda", s.ronda},
                     {"mirando", s.espectadores},
                     {"clasif", s.clasif}});
  }
  return {{"t", "en_vivo"}, {"lista", std::move(lista)}};
}

platform::Task<bool> Social::son_amigos(std::int64_t a, std::int64_t b, bool con_cache) {
  // The smaller id goes first, so a question about 7 and 3 shares the entry "3:7" with one about 3
  // and 7.
  std::string clave = std::to_string(std::min(a, b)) + ":" + std::to_string(std::max(a, b));
  std::int64_t ahora = ahora_ms_();
  if (con_cache) {
    auto it = amistades_.find(clave);
    if (it != amistades_.end() && ahora < it->second.hasta) co_return it->second.amigos;
  }
  Json cuerpo = Json::object();
  cuerpo["a"] = a;
  cuerpo["b"] = b;
  Json r = co_await mundo_.cuentas("interno/son_amigos", std::move(cuerpo));
  bool amigos = get_bool(r, "ok") && get_bool(r, "amigos");
  // The clock is read again here, so the ten minutes (600000 ms) start when the answer arrives and
  // not when it was asked for.
  if (con_cache) amistades_[clave] = Amistad{amigos, ahora_ms_() + AMISTAD_MS};
  co_return amigos;
}

platform::Task<void> Social::invitar(int conexion, std::int64_t a) {
  auto res = [&](bool ok, const std::string& msg) {
    responder(conexion, {{"t", "invitacion_res"}, {"ok", ok}, {"msg", msg}});
  };
  std::optional<Mundo::Conexion> p = mundo_.conexion(conexion);
  if (!p) co_return;
  std::optional<Mundo::Sala> s = p->sala.empty() ? std::nullopt : mundo_.sala(p->sala);
  if (p->cuenta <= 0 || a <= 0 || !s || s->empezada || !mundo_.hay_cuentas()) {
    res(false, "Primero crea una sala.");
    co_return;
  }
  // Copied before the wait, to check afterwards that the sender still sits in this same room;
  // otherwise the friend would be invited to a room the sender has left.
  std::string codigo = s->codigo;
  bool amigos = co_await son_amigos(p->cuenta, a, false);
  p = mundo_.conexion(conexion);
  if (!p || !p->vivo || p->sala != codigo) co_return;
  if (!amigos) {
    res(false, "Solo puedes invitar a tus amigos.");
    co_return;
  }
  int llegaron = 0;
  for (const Mundo::Conexion& c : mundo_.conexiones()) {
    // Only connections of that account with no seat and no watched room get the invitation. It
    // goes to each of them, and one is enough for success.
    if (!c.vivo || c.cuenta != a || !c.sala.empty() || !c.mirando.empty()) continue;
    mundo_.enviar(c.id, {{"t", "invitacion"}, {"de", p->nombre}, {"de_id", p->cuenta}, {"codigo", codigo}});
    ++llegaron;
  }
  if (llegaron > 0)
    res(true, "");
  else
    res(false, "Tu amigo no está en el menú ahora.");
  log_servidor(platform::fmt("Invitación de %s a la cuenta %d (sala %s): %s.",
                             {p->nombre, static_cast<long long>(a), codigo, llegaron > 0 ? "enviada" : "no está"}));
}

std::string Social::limpiar_chat(const std::string& txt) {
  return platform::clean_peer_text(txt, MAX_CHAT);
}

platform::Task<void> Social::chat(int conexion, std::int64_t a, std::string txt) {
  std::string limpio = limpiar_chat(txt);
  auto res = [&](bool ok, const std::string& msg) {
    // Builds the answer without sending it, because the last one still needs the cleaned text and
    // the time added.
    Json r = {{"t", "chat_res"}, {"ok", ok}, {"a", a}, {"msg", msg}};
    return r;
  };
  std::optional<Mundo::Conexion> p = mundo_.conexion(conexion);
  if (!p) co_return;
  if (p->cuenta <= 0 || a <= 0 || a == p->cuenta || limpio.empty()) {
    responder(conexion, res(false, "Entra a tu cuenta para chatear."));
    co_return;
  }
  // Messages are counted before friendship is checked, so those refused for not being friends use
  // up the allowance too. The iterator is not used after the wait, during which olvidar may erase
  // the entry.
  auto it = chats_.try_emplace(conexion, CHAT_RAFAGA, CHAT_VENTANA_MS).first;
  if (!it->second.admitir(ahora_ms_())) {
    responder(conexion, res(false, "Vas muy rápido: espera unos segundos."));
    co_return;
  }
  bool amigos = co_await son_amigos(p->cuenta, a, true);
  p = mundo_.conexion(conexion);
  if (!p || !p->vivo) co_return;
  if (!amigos) {
    responder(conexion, res(false, "Solo puedes chatear con tus amigos."));
    co_return;
  }
  // Read once, so every delivered copy and the sender's answer carry the same time.
  std::int64_t ts = reloj_();
  int llegaron = 0;
  for (const Mundo::Conexion& c : mundo_.conexiones()) {
    // Unlike an invitation, chat also reaches connections that are seated or watching.
    if (!c.vivo || c.cuenta != a) continue;
    mundo_.enviar(c.id, {{"t", "chat"}, {"de", p->nombre}, {"de_id", p->cuenta}, {"txt", limpio}, {"ts", ts}});
    ++llegaron;
  }
  Json r = res(llegaron > 0, llegaron > 0 ? "" : "Tu amigo no está conectado: no le llegó el mensaje.");
  r["txt"] = limpio;
  r["ts"] = ts;
  responder(conexion, std::move(r));
}

platform::Task<void> Social::espectar(int conexion, std::string codigo, std::int64_t amigo) {
  std::optional<Mundo::Conexion> sp = mundo_.conexion(conexion);
  if (!sp || !sp->sala.empty()) co_return;
  std::optional<Mundo::Sala> s = mundo_.sala(codigo);
  if (!s || !s->empezada || s->terminada) {
    responder(conexion, {{"t", "esp_error"}, {"msg", "Esa partida ya terminó."}});
    co_return;
  }
  // The view is from seat 0 unless the named friend holds a seat: a friend in seat 1 gives asiento
  // 1.
  int asiento = 0;
  bool de_amigo = false;
  if (amigo > 0)
    for (int i = 0; i < 2; ++i)
      if (s->ocupado[i] && s->cuentas[i] == amigo) {
        asiento = i;
        de_amigo = true;
        break;
      }
  // A public room skips this block and so has no wait, which leaves both snapshots current. A
  // private one needs a signed-in viewer and a friend who is seated in that very room, not merely
  // any friend.
  if (!s->publica) {
    bool permitido = false;
    if (de_amigo && sp->cuenta > 0 && mundo_.hay_cuentas()) {
      permitido = co_await son_amigos(sp->cuenta, amigo, false);
      sp = mundo_.conexion(conexion);
      if (!sp || !sp->vivo) co_return;
    }
    if (!permitido) {
      responder(conexion, {{"t", "esp_error"}, {"msg", "Solo puedes mirar las salas privadas de tus amigos."}});
      co_return;
    }
    // The room may have ended or the viewer sat down while the answer came.
    s = mundo_.sala(codigo);
    if (!s || !s->empezada || s->terminada) {
      responder(conexion, {{"t", "esp_error"}, {"msg", "Esa partida ya terminó."}});
      co_return;
    }
    if (!sp->sala.empty()) co_return;
  }
  // The earlier room is left first, so that the connection is not a spectator of two rooms at
  // once.
  if (!sp->mirando.empty()) mundo_.quitar_espectador(conexion);
  int n = mundo_.agregar_espectador(conexion, codigo, asiento);
  log_servidor(platform::fmt("%s mira la sala %s (%d espectadores).", {sp->nombre, codigo, n}));
}

void Social::dejar_mirar(int conexion) {
  mundo_.quitar_espectador(conexion);
}

// The friendship cache is left alone: its entries belong to pairs of accounts, not to a
// connection, and expire by time.
void Social::olvidar(int conexion) {
  chats_.erase(conexion);
}

}  // namespace red::tiendas
