// The per-viewer match codec (`Estado`): one instance stands for one viewer of one online match.
//
// On the server it turns the live match into what that viewer may see: the snapshot record of
// every "estado" message (`foto`) and the packet record that carries event, staged-effect, battle
// and request arguments (`paquete`). The viewer is always player 0; cards the viewer may not see
// travel as hidden entries under negative ids; each card is written once per message in the
// message's card table ("cartas") and referred to elsewhere as {"_c": id}.
//
// On the client it applies snapshots to a display copy of the match (`aplicar`) and decodes
// packets into values that refer to the display copy's cards (`leer_paquete`). The display copy's
// cards are its own: every id the server names gets one display card, appended to the display
// copy's pool the first time it is seen, so the display copy is a self-consistent `Game` whose
// lists, combat and card fields hold display uids.
//
// Cards inside the values given to and returned by the codec are card markers (`carta(uid)`,
// read back with `uid_de`): a JSON binary value that parsed network text can never produce, so a
// peer cannot forge one. On the server a marker holds a live uid, on the client a display uid.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/game.h"
#include "platform/core/json.h"

namespace red {

class Estado {
 public:
  using Json = platform::Json;

  // Card fields never written as values.
  static constexpr std::array<std::string_view, 7> SALTAR = {"id",   "nombre", "lugar",    "clase",
                                                             "tipo", "data",   "copy_data"};
  // Keys whose integer values are player indices and get the seat swap.
  static constexpr std::array<std::string_view, 8> CLAVES_JUGADOR = {"p",     "first", "side",       "winner",
                                                                     "ganador", "owner", "controller", "idx"};
  // The card record every hidden card gets on the client.
  static const engine::CardData& OCULTA();

  // Limits on what the client accepts from the network.
  static constexpr std::size_t MAX_TABLA = 512;    // card-table entries read per message
  static constexpr std::size_t MAX_CACHE = 4096;   // display cards one codec creates in a match
  static constexpr std::size_t MAX_LISTA = 256;    // entries read per card list
  static constexpr std::size_t MAX_TEXTO = 256;    // characters of a name or path read
  static constexpr int MAX_PROFUNDIDAD = 32;       // nesting of a decoded value

  explicit Estado(int viewer = 0, bool espectador_ = false);

  int v = 0;                // seat of the viewer
  bool espectador = false;  // both hands hidden
  bool revelar = false;     // only while a packet with revealed cards is built

  // ---- server side ----
  // The match as seen by seat `viewer`.
  Json foto(const engine::Game& g, int viewer);
  // Any value (cards as markers) for one viewer; with `revelar_cartas` every card in it is sent
  // whole, deck and rival hand cards included. Without g the match of the last snapshot is used.
  Json paquete(const Json& valor, int viewer, bool revelar_cartas = false, const engine::Game* g = nullptr);
  // Decodes an answer from a seat: {"_c": uid} becomes the live card's marker (null when the card
  // is not in the match or the id is hidden), whole floats become integers.
  static Json respuesta(const engine::Game& g, const Json& x, int viewer);
  // The uid when a card with that uid lies in a place of the match (hands, fields, decks, graves,
  // exhausted piles, domain slots, combat), else 0.
  static int buscar(const engine::Game& g, int uid);
  static bool es_carta(const Json& x);
  // Every declared card field but `SALTAR`, with a fresh card's value, in wire order.
  static const Json& defectos();

  // A whole number a peer sent where an int is meant: an integer or a whole float within int range;
  // nothing for anything else (1e300, 2^32, 2.5, "3"), so no peer number is ever converted out of
  // range.
  static std::optional<int> entero(const Json& x);

  // Card markers.
  static Json carta(int uid);         // null for uid <= 0
  static int uid_de(const Json& x);   // the uid of a marker, else 0
  // An engine event's record with its cards as markers (0 as null).
  static Json valor_evento(const engine::Event& e);

  // ---- client side ----
  void aplicar(engine::Game& g, const Json& s);
  void cargar_tabla(engine::Game& g, const Json& t);
  Json leer_paquete(engine::Game& g, const Json& pq);
  // Encodes an answer for "resp": display-card markers become {"_c": the id the server gave}.
  Json codificar_respuesta(const Json& x) const;
  // The display uid of a server id (0 when never delivered) and the server id of a display uid.
  int local(int id) const;
  int remoto(int display_uid) const;

  // The hidden id a live card got in the last snapshot or packet (0 when none).
  int oculta_de(int uid) const;

 private:
  // server
  const engine::Game* g_ = nullptr;
  Json tabla_ = Json::object();
  std::vector<int> ocultas_;     // live uid -> hidden id
  std::vector<char> es_oculta_;  // live uid -> hidden at the moment of encoding
  int extra_ = 0;
  std::vector<char> escrita_;    // live uid -> 1 hidden, 2 visible entry written in this message
  std::vector<std::pair<std::string, Json>> entradas_;  // the card table, in order of first reference

  void marcar_ocultas(const engine::Game& g);
  int swap(int p) const { return (v == 1 && (p == 0 || p == 1)) ? 1 - p : p; }
  Json ref(int uid);
  Json carta_entrada(const engine::CardInst& c);
  Json valor(const Json& x, int depth);
  Json lista(const std::vector<int>& l);

  // client
  std::unordered_map<int, int> cartas_;  // server id -> display uid
  std::vector<int> remotos_;             // display uid -> server id
  const engine::Game* g_cli_ = nullptr;  // the display copy the cache belongs to
  void vincular(engine::Game& g);
  static bool json_oculta(const Json& e);
  int leer_ref(const Json& x) const;     // display uid of {"_c": id}, 0 otherwise
  Json leer(const Json& x, int depth) const;
  void leer_carta(engine::Game& g, engine::CardInst& c, const Json& e);
};

}  // namespace red
