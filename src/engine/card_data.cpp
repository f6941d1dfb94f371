/*
 * Turns card JSON into typed records and keeps them in a catalogue keyed by id. Loading goes from
 * load_file to load_json, which has parse_card build each record and DeckRecord::from_json build
 * the decks. The name tables at the top serve both directions: an enum value is the index of its
 * text, so each table must keep the order of its enum. Text that matches nothing becomes None or
 * Other instead of failing. What the rules need from an effect's wording is worked out once, in
 * parse_card, and stored as masks and flags.
 */
#include "engine/card_data.h"

#include <algorithm>

#include "platform/core/text.h"

namespace engine {

namespace pj = platform::json;

namespace {

constexpr std::array<std::string_view, 8> KW_NAMES = {"",       "Letal",     "Aguante", "Furia",
                                                      "Sigilo", "Dominante", "Desafío", "Veloz"};
constexpr std::array<std::string_view, 7> EFF_NAMES = {"", "AUTO", "PSV", "CMB", "VIC", "DER", "SAC"};
// The empty text at the end belongs to Region::Other, so region_name can index with it without
// leaving the table.
constexpr std::array<std::string_view, 12> REGION_NAMES = {"",        "Elenaria", "Aleria",   "Nyvalis",
                                                           "Volkris", "Hanterra", "Cahl'ama", "Ventaris",
                                                           "Meiras",  "Zelphyd",  "Khaeros",  ""};
constexpr std::array<std::string_view, 9> CLASE_NAMES = {"",       "Sacerdote",  "Guerrero", "Guardián", "Dragón",
                                                         "Pirata", "Explorador", "Bestia",   "Erudito"};

// Built from the same list as the Cid enum, with an empty text first for None, so CID_IDS[i] is
// the text of Cid(i) even after ids are added or reordered.
constexpr std::string_view CID_IDS[] = {"",
#define LMR_CID_TEXT(name) #name,
                                        LMR_CARD_IDS(LMR_CID_TEXT)
#undef LMR_CID_TEXT
};

bool contains(const std::string& hay, std::string_view needle) {
  return hay.find(needle) != std::string::npos;
}

}  // namespace

std::string_view kw_name(Kw k) {
  return KW_NAMES[std::size_t(k)];
}

Kw kw_from_name(std::string_view name) {
  for (std::size_t i = 1; i < KW_NAMES.size(); ++i)
    if (KW_NAMES[i] == name) return Kw(i);
  // The table holds the accented spelling; this accepts the plain one too.
  if (name == "Desafio") return Kw::Desafio;
  return Kw::None;
}

// Closes the gap in place and keeps the order: {Letal, Furia, Veloz} without Furia becomes {Letal,
// Veloz} with n = 2. The old entry past n stays in the array but is not read.
void KwList::remove(Kw x) {
  std::uint8_t j = 0;
  for (std::uint8_t i = 0; i < n; ++i)
    if (k[i] != x) k[j++] = k[i];
  n = j;
}

std::string_view eff_name(EffType t) {
  return EFF_NAMES[std::size_t(t)];
}

static EffType eff_from_name(std::string_view s) {
  for (std::size_t i = 1; i < EFF_NAMES.size(); ++i)
    if (EFF_NAMES[i] == s) return EffType(i);
  return EffType::None;
}

std::string_view region_name(Region r) {
  return REGION_NAMES[std::size_t(r)];
}

Region region_from_name(std::string_view s) {
  if (s.empty()) return Region::None;
  // The bound stops before the last slot, which stands for Other. Text that is present but unknown
  // therefore ends as Other, and only empty text gives None.
  for (std::size_t i = 1; i + 1 < REGION_NAMES.size(); ++i)
    if (REGION_NAMES[i] == s) return Region(i);
  return Region::Other;
}

Clase clase_from_name(std::string_view s) {
  if (s.empty()) return Clase::None;
  for (std::size_t i = 1; i < CLASE_NAMES.size(); ++i)
    if (CLASE_NAMES[i] == s) return Clase(i);
  return Clase::Other;
}

Cid cid_from_id(std::string_view id) {
  // Built on the first call and then shared. The keys are views of string literals, which live as
  // long as the program.
  static const std::unordered_map<std::string_view, Cid> map = [] {
    std::unordered_map<std::string_view, Cid> m;
    for (std::size_t i = 1; i < std::size(CID_IDS); ++i) m.emplace(CID_IDS[i], Cid(i));
    // "char" is a reserved word in C++, so the enum uses char_ while the card id is "char". The
    // generated key is swapped for the real one, and cid_id makes the same exception the other
    // way.
    m.erase("char_");
    m.emplace("char", Cid::char_);
    return m;
  }();
  auto it = map.find(id);
  return it == map.end() ? Cid::None : it->second;
}

std::string_view cid_id(Cid c) {
  if (c == Cid::char_) return "char";
  auto i = std::size_t(c);
  return i < std::size(CID_IDS) ? CID_IDS[i] : std::string_view();
}

CardData CardDb::parse_card(const platform::Json& j) {
  using namespace platform::json;
  using platform::trim;
  using platform::utf8_lower;
  CardData c;
  c.raw = j;
  c.id = get_str(j, "id");
  c.nombre = get_str(j, "nombre", "?");
  c.tipo_text = get_str(j, "tipo", "unidad");
  // An unknown type counts as a Unidad, while tipo_text keeps what was written.
  c.tipo = c.tipo_text == "adalid" ? Tipo::Adalid : c.tipo_text == "dominio" ? Tipo::Dominio : Tipo::Unidad;
  // Clamped while still 64 bits wide, so a huge number cannot wrap when narrowed to int: 5000 is
  // stored as 1000.
  c.fuerza = int(std::clamp<std::int64_t>(get_int(j, "fuerza", 0), -1000, 1000));
  c.lugar = get_str(j, "lugar");
  c.region = region_from_name(c.lugar);
  c.clase = trim(get_str(j, "clase"));
  // Must come before the lookup below, or "-" would be classed as Other instead of None.
  if (c.clase == "-") c.clase.clear();
  c.clase_id = clase_from_name(c.clase);
  for (const auto& v : get_arr(j, "ideales"))
    if (v.is_string()) c.ideales.push_back(v.get<std::string>());
  c.basica = get_bool(j, "basica", false);
  c.elite = get_bool(j, "elite", false);
  for (const auto& e : get_arr(j, "efectos")) {
    if (!e.is_object()) continue;
    Effect ef;
    ef.tipo_text = get_str(e, "tipo");
    ef.tipo = eff_from_name(ef.tipo_text);
    ef.habilidad = get_str(e, "habilidad");
    ef.kw = kw_from_name(ef.habilidad);
    ef.texto = get_str(e, "texto");
    c.efectos.push_back(std::move(ef));
  }
  c.cid = cid_from_id(c.id);
  switch (c.cid) {
    case Cid::leonhart:
    case Cid::orbrok:
    case Cid::varkhan:
    case Cid::verdanthys:
    case Cid::tuyara:
    case Cid::viperion:
      c.passive_strength = true;
      break;
    default:
      break;
  }
  if (!c.efectos.empty()) c.kw_first = c.efectos.front().kw;
  for (const auto& ef : c.efectos) {
    // Added before the type test, so a keyword counts even when its effect has no known type. The
    // list ignores None and repeats.
    c.kw_adalid.add(ef.kw);
    if (ef.tipo == EffType::None) continue;
    // CMB has value 3 and sets bit 8; the highest, SAC with 6, sets 64 and still fits the byte.
    c.type_mask |= std::uint8_t(1u << unsigned(ef.tipo));
    std::string t = utf8_lower(trim(ef.texto));
    // The space after "puede" keeps out longer words such as "pueden". One optional effect marks
    // its whole type, even if the card has another effect of that type.
    if (t.rfind("puedes", 0) == 0 || t.rfind("puede ", 0) == 0 || contains(t, "opcional"))
      c.optional_mask |= std::uint8_t(1u << unsigned(ef.tipo));
  }
  // A separate pass, because the loop above skips effects without a known type and their text
  // counts here too.
  for (const auto& ef : c.efectos) {
    std::string t = utf8_lower(ef.texto);
    if (contains(t, "ambos jugadores") || contains(t, "ambos campos")) c.affects_both = true;
  }
  return c;
}

bool CardDb::load_json(const platform::Json& file, DeckMap* decks_out) {
  if (!file.is_object() || !file.contains("cartas") || !file["cartas"].is_array()) return false;
  for (const auto& j : file["cartas"]) {
    if (!j.is_object() || !j.contains("id") || !j["id"].is_string()) continue;
    auto rec = std::make_unique<CardData>(parse_card(j));
    auto it = by_id_.find(rec->id);
    if (it != by_id_.end()) {
      const CardData* old = it->second.get();
      // The old pointer leaves the order list before the assignment below destroys its record. The
      // replacement goes to the end, so it does not keep the old position.
      std::erase(order_, old);
      it->second = std::move(rec);
      order_.push_back(it->second.get());
    } else {
      // The raw pointer is taken before the move; moving the unique_ptr leaves the record at the
      // same address.
      const CardData* p = rec.get();
      by_id_.emplace(p->id, std::move(rec));
      order_.push_back(p);
    }
  }
  if (decks_out) {
    const auto& m = pj::get_obj(file, "mazos");
    for (auto it = m.begin(); it != m.end(); ++it)
      if (it.value().is_object()) (*decks_out)[it.key()] = DeckRecord::from_json(it.value(), it.key());
  }
  return true;
}

bool CardDb::load_file(const std::string& path, DeckMap* decks_out) {
  auto j = pj::read_file(path);
  return j && load_json(*j, decks_out);
}

const CardData* CardDb::find(std::string_view id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second.get();
}

DeckRecord DeckRecord::from_json(const platform::Json& j, std::string_view name) {
  using namespace platform::json;
  using platform::Json;
  DeckRecord d;
  d.nombre = get_str(j, "nombre", name);
  d.adalid = get_str(j, "adalid");
  d.dominio = get_str(j, "dominio");
  auto strs = [](const Json& arr) {
    std::vector<std::string> out;
    for (const auto& v : arr)
      if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
  };
  // The key alone decides, so a deck with an empty "basicas" list still counts as a player's deck.
  d.has_basicas = j.is_object() && j.contains("basicas");
  d.basicas = strs(get_arr(j, "basicas"));
  d.elites = strs(get_arr(j, "elites"));
  d.cards = strs(get_arr(j, "cards"));
  const auto& artes = get_obj(j, "artes");
  for (auto it = artes.begin(); it != artes.end(); ++it)
    if (it.value().is_string()) d.artes[it.key()] = it.value().get<std::string>();
  const auto& notas = get_obj(j, "notas");
  for (auto it = notas.begin(); it != notas.end(); ++it) {
    // Creates the entry first, so a key whose value is not a list is still present with no grades.
    auto& list = d.notas[it.key()];
    if (!it.value().is_array()) continue;
    for (const auto& e : it.value()) {
      // A grade belongs to a copy by its position, so skipping a bad entry would shift the later
      // grades onto the wrong copies. With the second of three entries malformed, only the first
      // is kept.
      if (!e.is_array() || e.size() < 2) break;
      list.emplace_back(as_num(e[0], 0.0), e[1].is_string() ? e[1].get<std::string>() : dump(e[1]));
    }
  }
  return d;
}

}  // namespace engine
