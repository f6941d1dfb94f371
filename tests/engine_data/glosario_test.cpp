// The glossary entries a card gets, and their rich text.
#include "engine/glosario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Json;
using Lista = std::vector<std::string>;

// Gives each text its own effect and leaves the effect's "habilidad" empty, so an entry can come
// only from the wording or from the separate keyword list.
Json con_textos(const Lista& textos) {
  Json efectos = Json::array();
  for (const std::string& t : textos) efectos.push_back({{"tipo", "CMB"}, {"habilidad", ""}, {"texto", t}});
  return {{"id", "x"}, {"efectos", efectos}};
}

// Keeps the order in which de_carta returns the entries, so the cases below check order as well as
// content.
Lista nombres(const Json& carta, const Lista& kws = {}) {
  Lista v;
  for (const auto& [n, e] : Glosario::de_carta(carta, kws)) v.push_back(n);
  return v;
}

TEST(Glosario, EntriesOfACard) {
  struct Caso {
    Lista textos, kws, esperado;
  };
  // Keywords passed in come first, in their own order: the repeated "Sigilo" counts once, "Galope"
  // yields nothing, and "Veloz", found in the text, follows "Letal". Terms found in a text don't
  // follow its word order: "Otorga Furia" gives Furia before Otorgar.
  const std::vector<Caso> casos = {
      {{"La carta queda Cegada."}, {}, {"Cegar"}},
      {{"Lyra ciega a la más fuerte."}, {}, {}},  // lower-case "ciega" is not the term
      {{"Ciega a un enemigo."}, {}, {"Cegar"}},
      {{"Otorga Furia a una carta aliada."}, {}, {"Furia", "Otorgar", "Aliado"}},
      {{"Maldice a un enemigo.", "Queda Maldecida y Agotada."}, {}, {"Agotar", "Maldecir"}},
      {{"Sacrifica un Aliado: Silencia a la rival."}, {}, {"Silenciar", "Sacrificar", "Aliado"}},
      {{"Obtiene Veloz y Sigilo."}, {"Sigilo", "Galope", "Letal", "Sigilo"}, {"Sigilo", "Letal", "Veloz"}},
      {{"Desafío y Aguante."}, {}, {"Desafío", "Aguante"}},
      {{"Sin palabras clave."}, {}, {}},
      {{"desafío en minúscula, inmaldito"}, {}, {}},
  };
  // The failure message reads textos[0], so a case needs at least one text.
  for (const Caso& c : casos) EXPECT_EQ(nombres(con_textos(c.textos), c.kws), c.esperado) << c.textos[0];
  EXPECT_TRUE(Glosario::de_carta(Json::object()).empty());
}

TEST(Glosario, RichText) {
  EXPECT_EQ(Glosario::bbcode(con_textos({"Sin nada."})), "");
  EXPECT_EQ(Glosario::bbcode(con_textos({"Queda Agotada."}), {"Veloz"}, "#123456"),
            "\n\n[img=22x22]assets/ui/habilidades/veloz.png[/img] [color=#123456][b]Veloz:[/b][/color] "
            "Al jugarla como tu acción, puede atacar de inmediato (solo ella)."
            "\n\n[color=#123456][b]Agotar:[/b][/color] "
            "Queda fuera de juego hasta el siguiente Día (si se agotó de día) o la siguiente Noche.");
  // The icon's file name drops the accent, and with no colour argument the default one is used.
  EXPECT_NE(Glosario::bbcode(con_textos({}), {"Desafío"}).find("habilidades/desafio.png"), std::string::npos);
  EXPECT_NE(Glosario::bbcode(con_textos({}), {"Desafío"}).find("[color=#ff9a2e]"), std::string::npos);
}

}  // namespace
