// Every text the program shows goes through the catalogues of data/traducciones: this suite
// gathers the Spanish source texts (the literals that the code hands to tr and trf, to the log
// macro and to the kit's text widgets, and the tables the screens translate when they show
// them) and lists those missing from the English or the Portuguese catalogue. A new text passed
// through tr needs its two translations here; a new widget that translates its argument needs a
// line in LLAMADAS below.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/card_data.h"
#include "engine/glosario.h"
#include "engine/mazos.h"
#include "engine/tutorial.h"
#ifdef LMR_CON_MENUS
#include "menus/main_menu.h"
#include "menus/pantalla_novedades.h"
#endif
#ifdef LMR_CON_PANTALLAS
#include "screens/controles.h"
#include "screens/pantalla_aprende.h"
#endif
#include "platform/core/json.h"
#include "platform/core/paths.h"
#include "player_data/calif.h"
#include "player_data/clasificatoria.h"
#include "player_data/coleccion.h"
#include "player_data/misiones.h"
#include "player_data/perfil.h"

namespace {

namespace fs = std::filesystem;
using platform::Json;

// Calls whose argument at that position is a Spanish text the callee translates.
struct Llamada {
  const char* nombre;
  int argumento;
};
const Llamada LLAMADAS[] = {
    {"tr", 0},    {"trf", 0},       {"LMR_LOGF", 0},       {"LMR_LOG", 0},       {"Boton", 0},    {"Etiqueta", 0},
    {"boton", 0}, {"etiqueta", 0},  {"seccion", 0},        {"pantalla", 1}, {"aviso", 1},
    {"Aviso", 0}, {"_game_btn", 0}, {"_icono_redondo", 1}, {"_entrada_menu", 1}, {"_label", 1},
    {"_opcion", 1}, {"boton_final", 1}, {"rotulo", 1}, {"boton_fila", 1}, {"nota_lista", 0},
    {"tarjeta", 1}, {"plano", 1}, {"_toggle", 1}, {"_barra", 1}, {"_fila", 0}, {"_subtitulo", 0},
    // The rules' questions, translated by the table that shows them.
    {"ask_card", 1}, {"ask_yes_no", 1}, {"_elegir_enemigo", 1}, {"_ferrus_desde_mano", 1},
};

int argumento_de(const std::string& nombre) {
  for (const Llamada& l : LLAMADAS)
    if (nombre == l.nombre) return l.argumento;
  return -1;
}

// The texts a source file hands to the calls above: string literals (adjacent ones joined)
// that stand directly in the argument, not inside a nested call.
void textos_de_fuente(const std::string& s, std::set<std::string>& out) {
  std::size_t i = 0, n = s.size();
  auto es_id = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // Reads a literal starting at the quote at j; returns its text and moves j past it.
  auto literal = [&](std::size_t& j) {
    std::string t;
    ++j;
    while (j < n && s[j] != '"') {
      if (s[j] == '\\' && j + 1 < n) {
        char e = s[++j];
        t += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      } else {
        t += s[j];
      }
      ++j;
    }
    ++j;
    return t;
  };
  auto saltar_comentario = [&](std::size_t& j) {
    if (s.compare(j, 2, "//") == 0) {
      while (j < n && s[j] != '\n') ++j;
      return true;
    }
    if (s.compare(j, 2, "/*") == 0) {
      std::size_t e = s.find("*/", j + 2);
      j = e == std::string::npos ? n : e + 2;
      return true;
    }
    return false;
  };
  while (i < n) {
    if (saltar_comentario(i)) continue;
    if (s[i] == '"') {
      literal(i);
      continue;
    }
    if (s[i] == '\'') {  // a character literal
      i += (i + 2 < n && s[i + 1] == '\\') ? 4 : 3;
      continue;
    }
    if (!es_id(s[i]) || (i > 0 && es_id(s[i - 1]))) {
      ++i;
      continue;
    }
    std::size_t a = i;
    while (i < n && es_id(s[i])) ++i;
    std::string nombre = s.substr(a, i - a);
    // add<UI::Boton>("..."): the widget's constructor.
    std::size_t j = i;
    if (nombre == "add" && j < n && s[j] == '<') {
      std::size_t c = s.find('>', j);
      if (c == std::string::npos) continue;
      std::string t = s.substr(j + 1, c - j - 1);
      nombre = t.substr(t.rfind(':') == std::string::npos ? 0 : t.rfind(':') + 1);
      j = c + 1;
    }
    while (j < n && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    int arg = argumento_de(nombre);
    if (arg < 0 || j >= n || s[j] != '(') continue;
    // Walk the argument list to the wanted argument and gather its top-level literals.
    int prof = 0, actual = 0;
    std::string junto;
    bool en_literal = false;
    for (++j; j < n; ++j) {
      if (saltar_comentario(j)) {
        --j;
        continue;
      }
      char c = s[j];
      if (c == '"') {
        std::string t = literal(j);
        --j;
        if (prof == 0 && actual == arg) {
          junto += t;
          en_literal = true;
        }
        continue;
      }
      if (!std::isspace(static_cast<unsigned char>(c)) && en_literal) {
        out.insert(junto);
        junto.clear();
        en_literal = false;
      }
      if (c == '(' || c == '{' || c == '[') ++prof;
      if (c == ')' || c == '}' || c == ']') {
        if (prof == 0) break;
        --prof;
      }
      if (c == ',' && prof == 0) ++actual;
    }
    if (en_literal) out.insert(junto);
  }
}

std::string leer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Texts that reach tr through a variable, with where they come from.
const char* DE_VARIABLES[] = {
    // The kit's and the table's tabs, buttons and the ready button's states.
    "HISTORIAL",
    "CHAT",
    // Deck rules messages translated by the lobby when it refuses a deck.
    "El mazo trae una carta desconocida.",
    "Falta el Adalid.",
    "Falta el Dominio.",
    "Mazo inválido.",
    "Mazo preconstruido desconocido.",
    // Copy counts in the deck rules.
    "copia",
    "copias",
    "Básicas",
    "Élite",
    // The deck picture's section titles.
    "BÁSICAS",
    "ÉLITE",
    // The end screen's titles, and the computer opponent's phrases in the match.
    "VICTORIA",
    "EMPATE",
    "DERROTA",
    "¡Por poco!",
    "Lo tenía calculado.",
    "Eso dolió.",
    "¡Gracias!",
    "¡Wow!",
};

// The texts the game server and the accounts service send for the client to show (refusals and
// confirmations in "msg", MSG_ constants) and the rules blocks (REGLAS_ constants): the client
// translates them when it shows them, so they belong to the catalogues too. A literal that only
// begins a joined text (followed by "+") is not one of them.
void textos_para_clientes(const std::string& s, std::set<std::string>& out) {
  static const std::regex RE(
      R"re((?:\{"msg",\s*(?:fmt\(\s*)?|\b(?:fallo|rechazo_o_almacen)\(\s*\d+,\s*|\bres\(\s*(?:true|false),\s*|\b(?:MSG|REGLAS)_[A-Z_]+ =\s*)((?:"(?:[^"\\]|\\.)*"\s*)+)[,)};])re");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), RE); it != std::sregex_iterator(); ++it) {
    // Adjacent literals joined, escapes read.
    std::string t = (*it)[1].str(), sin;
    bool dentro = false;
    for (std::size_t k = 0; k < t.size(); ++k) {
      if (t[k] == '"')
        dentro = !dentro;
      else if (!dentro)
        continue;
      else if (t[k] == '\\' && k + 1 < t.size())
        sin += t[++k] == 'n' ? '\n' : t[k];
      else
        sin += t[k];
    }
    out.insert(sin);
  }
}

// What the services build by joining or choosing texts and send in "msg" (the client finds a filled
// one by its pattern).
const char* DE_LOS_SERVICIOS[] = {
    "¡Ahora %s y tú son amigos!",
    "Solicitud enviada a %s.",
    "¡Ahora son amigos!",
    "Solicitud rechazada.",
    "Tu amigo no está conectado: no le llegó el mensaje.",
    "Ya jugaste tus %d partidas de este bloque.",
    "Tu cuenta ya está unida a %s.",
    // The weekend challenge's dates and block, and the names they are written with.
    "Bloque %d de %d · %s %s a %s",
    "%d al %d de %s",
    "%d de %s al %d de %s",
    "enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre",
    "noviembre", "diciembre", "domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado",
};

std::set<std::string> textos_del_programa() {
  std::set<std::string> t;
  fs::path src = fs::path(LMR_SOURCE_ROOT) / "src";
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::string fuente = leer(e.path());
    textos_de_fuente(fuente, t);
    textos_para_clientes(fuente, t);
  }
  for (const char* x : DE_VARIABLES) t.insert(x);
  for (const char* x : DE_LOS_SERVICIOS) t.insert(x);
  // Tables the screens translate when they show them.
  for (const auto& h : Glosario::HABILIDADES) t.insert(h.nombre), t.insert(h.explicacion);
  for (const auto& h : Glosario::TERMINOS) t.insert(h.nombre), t.insert(h.explicacion);
  for (engine::Kw k : {engine::Kw::Letal, engine::Kw::Aguante, engine::Kw::Furia, engine::Kw::Sigilo,
                       engine::Kw::Dominante, engine::Kw::Desafio, engine::Kw::Veloz})
    t.insert(std::string(engine::kw_name(k)));
  for (const char* c : {"Básica", "Élite", "Adalid", "Dominio"}) t.insert(c);
  for (const std::string& v : Coleccion::VERSIONES)
    t.insert(Coleccion::nombre_version(v)), t.insert(Calif::nombre_version(v));
  for (double n = 1; n <= 11; n += 0.5) t.insert(Calif::nombre_nota(n));
  for (int d = 0; d <= Clasificatoria::GRAN_MAESTRO; ++d) t.insert(Clasificatoria::nombre_rango(d));
  for (const std::string& dif : Misiones::DIFS) {
    t.insert(Misiones::NOMBRE_DIF(dif));
    for (const auto& m : Misiones::LISTA(dif)) t.insert(m.texto);
  }
  for (const auto& f : Misiones::coleccion_todas()) t.insert(f.texto);
  for (const auto& [id, nombre] : Perfil::DORSOS) t.insert(nombre);
  for (const auto& [id, pista] : Perfil::DORSOS_EXCLUSIVOS) t.insert(pista), t.insert(Perfil::NOMBRE_DORSO(id));
  for (const auto& [id, nombre] : Perfil::PLAYMATS) t.insert(nombre);
  for (const auto& [id, nombre] : Perfil::AVATARES) t.insert(nombre);
  for (const auto& [id, nombre] : Perfil::MARCOS) t.insert(nombre);
  for (const std::string& x : Perfil::TITULOS) t.insert(x);
#ifdef LMR_CON_MENUS
  // The menu's play modes, the current release's headline and every release's notes.
  for (const auto& m : menus::MODOS) t.insert(m.titulo), t.insert(m.subtitulo);
  t.insert(menus::TITULO);
  t.insert(menus::RESUMEN);
  for (const auto& b : menus::NOTAS) {
    t.insert(b.version);
    for (const char* l : b.lineas) t.insert(l);
  }
#endif
#ifdef LMR_CON_PANTALLAS
  // The controls table.
  for (const auto& g : controles::LISTA) {
    t.insert(g.titulo);
    for (int i = 0; i < g.n; ++i) t.insert(g.filas[i].control), t.insert(g.filas[i].accion);
  }
  // The learn chooser's cards.
  for (const auto& m : screens::MANERAS) t.insert(m.titulo), t.insert(m.sub);
#endif
  // The rules manual: its section titles and texts.
  Json manual = platform::json::parse(leer(fs::path(LMR_SOURCE_ROOT) / "data/manual.json")).value_or(Json());
  for (const Json& s : manual.is_array() ? manual : Json::array())
    t.insert(platform::json::get_str(s, "titulo")), t.insert(platform::json::get_str(s, "texto"));
  // The tutorial's own pages, hints and notes, shown where its dialogue story cannot be loaded,
  // and the log fragments that raise its notes.
  for (const std::string& x : engine::tutorial::INTRO) t.insert(x);
  for (const auto& p : engine::tutorial::ACTIONS) t.insert(p.msg);
  for (const auto& [disparo, nota] : engine::tutorial::NOTES) t.insert(disparo), t.insert(nota);
  for (const std::string* x : {&engine::tutorial::VELOZ_MSG, &engine::tutorial::DEFEND_MSG, &engine::tutorial::END_TEXT})
    t.insert(*x);
  // Starter decks (their names are shown translated on the table) and the reactions.
  Json cartas = platform::json::parse(leer(fs::path(LMR_SOURCE_ROOT) / "data/cartas.json")).value_or(Json());
  if (cartas.contains("mazos"))
    for (auto it = cartas["mazos"].begin(); it != cartas["mazos"].end(); ++it) t.insert(it.key());
  // What a card face, the inspector and the rules' questions show of each card: its effect texts,
  // ability names, place, class and Ideals (the card's own name stays as it is).
  for (const Json& c : cartas.value("cartas", Json::array())) {
    for (const char* campo : {"lugar", "clase"}) t.insert(platform::json::get_str(c, campo));
    for (const Json& i : c.value("ideales", Json::array()))
      if (i.is_string()) t.insert(i.get<std::string>());
    for (const Json& e : c.value("efectos", Json::array()))
      t.insert(platform::json::get_str(e, "texto")), t.insert(platform::json::get_str(e, "habilidad"));
  }
  Json reac = platform::json::parse(leer(fs::path(LMR_SOURCE_ROOT) / "data/reacciones.json")).value_or(Json());
  for (const Json& p : reac.value("pegatinas", Json::array())) {
    if (p.contains("nombre")) t.insert(p["nombre"].get<std::string>());
    if (p.contains("expresa")) t.insert(p["expresa"].get<std::string>());
  }
  for (const Json& f : reac.value("frases", Json::array()))
    if (f.is_string()) t.insert(f.get<std::string>());
  t.erase("");
  // Texts without a letter (numbers, symbols, placeholders alone) need no translation.
  for (auto it = t.begin(); it != t.end();) {
    bool letra = false;
    std::string sin = std::regex_replace(*it, std::regex("%[-+0-9.]*[sdif]|\\[/?[a-z_]+[^\\]]*\\]"), "");
    for (unsigned char c : sin) letra = letra || std::isalpha(c);
    it = letra ? std::next(it) : t.erase(it);
  }
  return t;
}

Json catalogo(const std::string& lang) {
  return platform::json::parse(leer(fs::path(LMR_SOURCE_ROOT) / "data/traducciones" / (lang + ".json")))
      .value_or(Json());
}

std::multiset<std::string> marcas(const std::string& s) {
  std::multiset<std::string> m;
  static const std::regex RE("%[-+0-9.]*[sdif%]|\\[/?[a-z_]+(=[^\\]]*)?\\]");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), RE); it != std::sregex_iterator(); ++it) {
    std::string x = it->str();
    // A colour tag keeps its kind, whatever its value.
    if (x.rfind("[color=", 0) == 0) x = "[color]";
    m.insert(x);
  }
  return m;
}

TEST(Traducciones, EveryTextOfTheProgramHasItsEnglishAndPortuguese) {
  std::set<std::string> textos = textos_del_programa();
  ASSERT_GT(textos.size(), 100u);
  for (const char* lang : {"en", "pt"}) {
    Json c = catalogo(lang);
    ASSERT_TRUE(c.is_object()) << lang;
    std::vector<std::string> faltan;
    for (const std::string& t : textos)
      if (!c.contains(t) || !c[t].is_string() || c[t].get<std::string>().empty()) faltan.push_back(t);
    std::string lista;
    for (const std::string& f : faltan) lista += "\n  " + Json(f).dump();
    EXPECT_TRUE(faltan.empty()) << faltan.size() << " texts missing from data/traducciones/" << lang
                                << ".json:" << lista;
  }
}

TEST(Traducciones, TranslationsKeepPlaceholdersMarkupAndLineBreaks) {
  for (const char* lang : {"en", "pt"}) {
    Json c = catalogo(lang);
    ASSERT_TRUE(c.is_object()) << lang;
    for (auto it = c.begin(); it != c.end(); ++it) {
      SCOPED_TRACE(std::string(lang) + ": " + it.key());
      ASSERT_TRUE(it->is_string());
      std::string v = it->get<std::string>();
      EXPECT_FALSE(v.empty());
      EXPECT_EQ(marcas(v), marcas(it.key()));
      EXPECT_EQ(std::count(v.begin(), v.end(), '\n'), std::count(it.key().begin(), it.key().end(), '\n'));
    }
  }
}

}  // namespace
