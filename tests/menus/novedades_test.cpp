// The release-notes table and the news screen.
#include <regex>
#include <set>

#include "fixture.h"
#include "menus/pantalla_novedades.h"
#include "red/version.h"
#include "ui_kit/ui.h"

using menus::NOTAS;
using platform::Json;
namespace ui = platform::ui;

namespace {
// The version numbers a label names (two for a range).
std::vector<std::vector<long>> versiones(const std::string& etiqueta) {
  std::vector<std::vector<long>> out;
  static const std::regex v("(\\d+)\\.(\\d+)\\.(\\d+)");
  // The default-constructed iterator marks the end. A label holding 1.0.3 and 1.0.7 gives {1,0,3}
  // and {1,0,7}; as numbers, 1.0.10 sorts after 1.0.9, which it would not as text.
  for (std::sregex_iterator it(etiqueta.begin(), etiqueta.end(), v), fin; it != fin; ++it)
    out.push_back({std::stol((*it)[1]), std::stol((*it)[2]), std::stol((*it)[3])});
  return out;
}
}  // namespace

TEST(Novedades, EtiquetasUnicasYDecrecientesDesdeLaVersionMostrada) {
  ASSERT_FALSE(NOTAS.empty());
  // Raising the displayed version without adding its block at the top of the table fails here.
  EXPECT_EQ(std::string(NOTAS[0].version), std::string(red::version::MOSTRAR));
  std::set<std::string> vistas;
  std::map<std::string, std::vector<long>> ultima;  // by label form: the lowest number seen so far
  for (const auto& b : NOTAS) {
    std::string e = b.version;
    EXPECT_TRUE(vistas.insert(e).second) << "repeated " << e;
    // The word before the first space. Each form keeps its own descending sequence, so a "Beta"
    // number is not compared with a "Versión" one.
    std::string forma = e.substr(0, e.find(' '));
    ASSERT_TRUE(forma == "Beta" || forma == "Versión") << e;
    auto vs = versiones(e);
    ASSERT_FALSE(vs.empty()) << e;
    auto alto = *std::max_element(vs.begin(), vs.end()), bajo = *std::min_element(vs.begin(), vs.end());
    // The highest number of a block must lie below the lowest of the previous block of its form.
    // After a range from 1.0.5 to 1.0.8, the next may reach 1.0.4 at most, so ranges cannot
    // overlap.
    if (ultima.count(forma)) EXPECT_LT(alto, ultima[forma]) << e << " after a lower or equal one";
    ultima[forma] = bajo;
    EXPECT_FALSE(b.lineas.empty()) << e;
    for (const char* l : b.lineas) {
      std::string t = l;
      EXPECT_EQ(t.find('\n'), std::string::npos) << e;
      // The ellipsis takes three bytes in UTF-8, hence the 3.
      EXPECT_TRUE(t.back() == '.' || t.back() == '!' || t.find("…") == t.size() - 3) << t;
    }
  }
}

class NovedadesTest : public MenusTest {};

TEST_F(NovedadesTest, LaPantallaMuestraCadaBloqueEnOrdenYElAvisoDelTelefonoPrimero) {
  for (bool aviso : {false, true}) {
    // Set directly, with no request; an empty object means that there is no notice.
    AvisoApk::nueva = aviso ? Json{{"version", "2.0.0"}, {"notas", "Beta 2.0.0: otra."}} : Json::object();
    auto& p = platform::ui::tree().root().add<menus::PantallaNovedades>();
    frame(2);
    ASSERT_NE(p.lista, nullptr);
    const auto& hijos = p.lista->children();
    // Position of the next expected child. Matching it with the list's size at the end shows that
    // nothing extra follows the last block.
    std::size_t i = 0;
    if (aviso) {
      EXPECT_EQ(hijos[0]->name, "AvisoApk");
      EXPECT_NE(dynamic_cast<UI::Separador*>(hijos[1].get()), nullptr);
      i = 2;
    }
    // Heading, one bullet per line, separator: block after block, nothing left out.
    for (const auto& b : NOTAS) {
      // `at` throws when the list is too short, so a missing row fails the test instead of reading
      // past the end.
      auto* cab = dynamic_cast<ui::Label*>(hijos.at(i++).get());
      ASSERT_NE(cab, nullptr);
      EXPECT_EQ(cab->text(), b.version);
      EXPECT_TRUE(cab->uppercase);
      for (const char* l : b.lineas) {
        auto* t = dynamic_cast<ui::Label*>(hijos.at(i++).get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text(), std::string("•  ") + l);
        EXPECT_TRUE(t->autowrap);
      }
      EXPECT_NE(dynamic_cast<UI::Separador*>(hijos.at(i++).get()), nullptr);
    }
    EXPECT_EQ(i, hijos.size());
    // Removed before the next pass, which adds a screen of its own to the same root.
    p.queue_free();
    frame();
  }
}
