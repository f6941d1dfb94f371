// Card records and deck records as the rules engine reads them.
//
// The card file is parsed once into typed `CardData` records held by a `CardDb`; every card copy
// of every match (and of every clone) points at its record, which is never modified. Card ids
// that the rules code are interned as `Cid` values so the hot paths never compare strings.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/json.h"

namespace engine {

// The seven keywords, in glossary order.
enum class Kw : std::uint8_t { None, Letal, Aguante, Furia, Sigilo, Dominante, Desafio, Veloz };
std::string_view kw_name(Kw k);          // "Letal" ... ; "" for None
Kw kw_from_name(std::string_view name);  // None when not a keyword

// An ordered set of keywords (each at most once), small enough to live inline in a card.
struct KwList {
  std::array<Kw, 7> k{};
  std::uint8_t n = 0;
  bool has(Kw x) const {
    for (std::uint8_t i = 0; i < n; ++i)
      if (k[i] == x) return true;
    return false;
  }
  void add(Kw x) {
    if (x != Kw::None && !has(x) && n < k.size()) k[n++] = x;
  }
  void remove(Kw x);
  void clear() { n = 0; }
  bool empty() const { return n == 0; }
  const Kw* begin() const { return k.data(); }
  const Kw* end() const { return k.data() + n; }
};

enum class Tipo : std::uint8_t { Unidad, Adalid, Dominio };
enum class EffType : std::uint8_t { None, AUTO, PSV, CMB, VIC, DER, SAC };
std::string_view eff_name(EffType t);  // "AUTO" ... ; "" for None

// Regions the rules compare with; any other region text is `Other` (its text stays in the record).
enum class Region : std::uint8_t {
  None,
  Elenaria,
  Aleria,
  Nyvalis,
  Volkris,
  Hanterra,
  Cahlama,
  Ventaris,
  Meiras,
  Zelphyd,
  Khaeros,
  Other
};
std::string_view region_name(Region r);  // "" for None and Other
Region region_from_name(std::string_view s);

enum class Clase : std::uint8_t {
  None,
  Sacerdote,
  Guerrero,
  Guardian,
  Dragon,
  Pirata,
  Explorador,
  Bestia,
  Erudito,
  Other
};
Clase clase_from_name(std::string_view s);

// Every card id whose behaviour the engine codes. Ids the rules do not know are `None`.
#define LMR_CARD_IDS(X)                                                                                                \
  X(gorak)                                                                                                             \
  X(liryuun)                                                                                                           \
  X(leonhart) X(orbrok) X(varkhan) X(verdanthys) X(tuyara) X(viperion) X(harlequet) X(pyroclast) X(seom) X(elara)      \
      X(krust) X(kaelor) X(ferrus) X(vharuun) X(mire) X(enater) X(quyen) X(kael) X(kazi) X(tyra) X(ishibu) X(valris)   \
          X(venursh) X(diana) X(saer) X(dromba) X(barnabus_croak) X(maelith) X(char_) X(vaini) X(thalyria)             \
              X(marglotar) X(meleste) X(mielena) X(voltharax) X(rokar) X(nasin) X(damila) X(cryvaelis) X(araxis)       \
                  X(tamarra) X(templo_de_luminaria) X(yunhae) X(eolith) X(puerto_de_vorgath) X(bahia_de_thalessa)      \
                      X(campanario_de_velmora) X(monolitos_de_aurion) X(orgathar) X(vaelzhar)                          \
                          X(gran_bazar_de_sahrazel) X(fosa_de_los_mil_custodios) X(nhar_kuun) X(mandibula_de_korthuul) \
                              X(verdalen) X(ilvareth) X(veyrhaal) X(shenaru) X(cat_labs) X(estandartes_del_alba)       \
                                  X(garganta_de_kharzun) X(aereon) X(aerinthos) X(anaira) X(aqualis) X(ashira)         \
                                      X(astralion) X(azrak) X(azuril) X(barum) X(bati) X(bjorn) X(celeste) X(dainiso)  \
                                          X(dr_flamigato) X(drakar) X(ealdred) X(elowyn) X(embera) X(floots)           \
                                              X(glaciar) X(glimrick) X(granvar) X(grimor) X(hadus) X(ibelun) X(irian)  \
                                                  X(joni) X(kaelmar) X(kaira) X(kaldrogh) X(kora) X(kraivus) X(lena)   \
                                                      X(lit) X(lyra) X(marc) X(marina) X(meaf) X(melthok) X(minva)     \
                                                          X(mix) X(mortimer_vex) X(nairus) X(nelieri) X(nephert)       \
                                                              X(nyssara) X(pandrel) X(pipwick) X(ralya) X(rhea)        \
                                                                  X(selene) X(skerrit) X(solarion) X(solenar)          \
                                                                      X(talina) X(tao) X(taorka) X(thalron) X(tiango)  \
                                                                          X(triz) X(valkar) X(veh) X(volt) X(willow)   \
                                                                              X(xir_tre) X(yggrael) X(yiel)

enum class Cid : std::uint16_t {
  None,
#define LMR_CID_ENUM(name) name,
  LMR_CARD_IDS(LMR_CID_ENUM)
#undef LMR_CID_ENUM
      Count
};
Cid cid_from_id(std::string_view id);  // "char" maps to Cid::char_
std::string_view cid_id(Cid c);        // the card id text; "" for None

struct Effect {
  EffType tipo = EffType::None;
  std::string tipo_text;  // as written in the file (empty or unknown types give EffType::None)
  std::string habilidad;  // a keyword name or ""
  Kw kw = Kw::None;       // `habilidad` as a keyword
  std::string texto;
};

// One card record of the card file, read once. Derived facts are computed at load time.
struct CardData {
  std::string id;
  std::string nombre = "?";
  Tipo tipo = Tipo::Unidad;
  std::string tipo_text = "unidad";
  int fuerza = 0;
  std::string lugar;  // region text
  Region region = Region::None;
  std::string clase;  // trimmed; "-" becomes ""
  Clase clase_id = Clase::None;
  std::vector<std::string> ideales;
  bool basica = false;
  bool elite = false;
  std::vector<Effect> efectos;

  Cid cid = Cid::None;
  KwList kw_adalid;                // every named `habilidad` (an Adalid's printed keywords)
  Kw kw_first = Kw::None;          // the first effect's keyword (an elite unit's printed keyword)
  std::uint8_t type_mask = 0;      // bit per EffType present among `efectos`
  std::uint8_t optional_mask = 0;  // bit per EffType whose text makes the effect optional
  bool affects_both = false;       // a domain whose text speaks of both players or both fields
  bool passive_strength = false;   // its id has a passive strength bonus
  platform::Json raw;              // the record as read, for modules that want its other fields

  bool has_type(EffType t) const { return type_mask & (1u << unsigned(t)); }
};

// Decks, as the player's editor, the computer and the card file give them.
struct DeckRecord {
  std::string nombre;
  std::string adalid;
  std::string dominio;
  bool has_basicas = false;  // a player's deck; otherwise `cards` (a preconstructed deck)
  std::vector<std::string> basicas;
  std::vector<std::string> elites;
  std::vector<std::string> cards;
  std::map<std::string, std::string> artes;  // card id -> image path of the alternate art in use
  // "id|e" or "id|b" -> graded copies, best first: (grade, version key). A malformed entry ends
  // its list, so that copy and every later one with the same key get no grade.
  std::map<std::string, std::vector<std::pair<double, std::string>>> notas;

  // Reads a deck record or a preconstructed deck; never fails (missing fields stay empty).
  static DeckRecord from_json(const platform::Json& j, std::string_view name = "");
};

using DeckMap = std::map<std::string, DeckRecord>;

// The catalogue the engine plays with. Records never move once loaded.
class CardDb {
 public:
  // Parses a card file. False (and the db untouched) when the text is not a JSON object with a
  // "cartas" list; records without an "id" are skipped; a later record replaces an earlier one.
  bool load_json(const platform::Json& file, DeckMap* decks_out = nullptr);
  bool load_file(const std::string& path, DeckMap* decks_out = nullptr);

  const CardData* find(std::string_view id) const;
  std::size_t size() const { return by_id_.size(); }
  const std::vector<const CardData*>& all() const { return order_; }

  static CardData parse_card(const platform::Json& j);

 private:
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::unique_ptr<CardData>, IdHash, std::equal_to<>> by_id_;
  std::vector<const CardData*> order_;
};

}  // namespace engine
