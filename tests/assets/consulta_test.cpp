// Every path the client looks up for a catalogue card, a card back, a playmat, a table theme, an
// avatar, a keyword icon, a tower or mission art, and every sound id: it is in the generator's
// manifest, the file exists under the resource root, and it decodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "catalogo.h"
#include "engine/glosario.h"
#include "engine/mazos.h"
#include "manifiesto.h"
#include "platform/audio/audio.h"
#include "platform/core/paths.h"
#include "platform/gfx/image.h"
#include "player_data/perfil.h"
#include "player_data/torres.h"

namespace {

using namespace assetgen;

const std::set<std::string>& lista() {
  static const std::set<std::string> s = [] {
    auto v = manifiesto(leer_entradas(platform::paths::resource_root()));
    return std::set<std::string>(v.begin(), v.end());
  }();
  return s;
}

// The path is one the generator makes, and it is there as a picture that decodes.
void es_imagen(const std::string& ruta) {
  SCOPED_TRACE(ruta);
  EXPECT_TRUE(lista().count(ruta)) << "not in the manifest";
  auto bytes = platform::paths::read_resource(ruta);
  ASSERT_TRUE(bytes.has_value()) << "missing";
  auto img = platform::gfx::decode_image(*bytes);
  ASSERT_TRUE(img.has_value()) << "does not decode";
  EXPECT_GT(img->width(), 8);
  EXPECT_GT(img->height(), 8);
}

void es_sonido(const std::string& ruta) {
  SCOPED_TRACE(ruta);
  EXPECT_TRUE(lista().count(ruta)) << "not in the manifest";
  auto s = platform::audio::load_ogg(ruta);
  ASSERT_NE(s, nullptr) << "missing or not Ogg Vorbis";
  EXPECT_GT(s->total_frames, 0);
}

TEST(Consultas, EveryCatalogueCardHasItsOwnFaceSmallPictureTokenCutAndAlternates) {
  auto cat = Mazos::catalogo();
  ASSERT_GT(cat.size(), 100u);
  for (const auto& e : cat) {
    std::string propia = "assets/cards/" + e.id + "_" + e.suf + ".webp";
    // The lookup finds the card's own version in the main folder, not a stand-in.
    EXPECT_EQ(Perfil::tex_carta(e.id, e.suf), propia);
    EXPECT_EQ(Perfil::tex_carta_mini(e.id, e.suf), "assets/cards/mini/" + e.id + "_" + e.suf + ".webp");
    es_imagen(propia);
    es_imagen("assets/cards/mini/" + e.id + "_" + e.suf + ".webp");
    if (e.suf != "d") {
      es_imagen("assets/fichas_arte/" + e.id + "_" + e.suf + ".webp");
      EXPECT_EQ(Perfil::tex_alt(e.id), "assets/cards/alt/" + e.id + ".webp");
      EXPECT_EQ(Perfil::tex_alt(e.id, true), "assets/cards/alt/" + e.id + "_firmada.webp");
      EXPECT_EQ(Perfil::ruta_arte("sobre:" + e.id + ":firmada"), "assets/cards/alt/" + e.id + "_firmada.webp");
      es_imagen(Perfil::tex_alt(e.id, true));
      es_imagen("assets/fichas_arte/alt__" + e.id + ".webp");
    }
  }
}

TEST(Consultas, BacksPlaymatsAvatarsTowerAndMissionArts) {
  for (const auto& [id, nombre] : Perfil::DORSOS) {
    std::string esperada = id == "clasico" ? "assets/cards/dorso.webp" : "assets/cards/dorso_" + id + ".webp";
    EXPECT_EQ(Perfil::tex_dorso(id), esperada);
    es_imagen(esperada);
  }
  for (const auto& [id, pista] : Perfil::DORSOS_EXCLUSIVOS) {
    EXPECT_EQ(Perfil::tex_dorso(id), "assets/cards/dorso_" + id + ".webp");
    es_imagen(Perfil::tex_dorso(id));
  }
  for (const auto& [id, nombre] : Perfil::PLAYMATS) {
    EXPECT_EQ(Perfil::tex_playmat(id), "assets/mesa/playmats/" + id + ".webp");
    es_imagen(Perfil::tex_playmat(id));
  }
  // Avatars: their own pictures, or for an Adalid the face square of its art.
  for (const auto& [id, nombre] : Perfil::AVATARES) {
    Perfil::Avatar a = Perfil::tex_avatar(id);
    EXPECT_EQ(a.recortar, Mazos::carta(id).is_object() && !Mazos::carta(id).empty()) << id;
    es_imagen(a.ruta);
  }
  for (const Carta& c : leer_entradas(platform::paths::resource_root()).cartas)
    if (c.es_adalid()) es_imagen(Perfil::tex_carta(c.id, "a"));
  for (const std::string& t : leer_entradas(platform::paths::resource_root()).torres) {
    EXPECT_EQ(Torres::tex_arte(t), "assets/cards/torre/" + t + ".webp");
    es_imagen(Torres::tex_arte(t));
  }
  for (const auto& m : Perfil::ARTES_MISION) {
    EXPECT_EQ(Perfil::ruta_arte(m.clave), "assets/cards/alt_mision/" + m.clave + ".webp");
    es_imagen(Perfil::ruta_arte(m.clave));
  }
}

TEST(Consultas, TableThemesIconsAndInterfacePictures) {
  for (const std::string& t : Perfil::FONDOS_MESA) {
    es_imagen("assets/mesa/mesas/" + t + ".webp");
    es_imagen("assets/mesa/fondos/" + t + ".webp");
    for (const char* p : {"listo_base", "listo_vidrio", "sol_on", "sol_off", "luna_on", "luna_off"})
      es_imagen("assets/ui/botones/" + t + "/" + p + ".webp");
    es_sonido("assets/sfx/amb_" + t + ".ogg");
  }
  for (const auto& [nombre, archivo] : Glosario::ICONOS) es_imagen(Glosario::icono(nombre));
  for (const Ideal& i : IDEALES()) es_imagen("assets/ui/ideales/" + i.clave + ".png");
  for (int r = 0; r < 8; ++r) es_imagen("assets/ui/insignias/r" + std::to_string(r) + ".png");
  ASSERT_EQ(FONDOS_MENU().size(), 30u);
  for (const std::string& f : FONDOS_MENU()) es_imagen("assets/fondos/fondo_" + f + ".webp");
  // The token's pentagon set: the silhouette and every frame with its signed frame and relief.
  es_imagen("assets/fichas_pentagono/mascara.png");
  es_imagen("assets/fichas_pentagono/halo.png");
  for (char k : {'a', 'e', 'b'})
    for (int n = 1; n <= 4; ++n) {
      std::string m = std::string(1, k) + std::to_string(n);
      es_imagen("assets/fichas_pentagono/" + m + ".png");
      es_imagen("assets/fichas_pentagono/f_" + m + ".png");
      es_imagen("assets/fichas_pentagono/normal_" + m + ".png");
      es_imagen("assets/fichas_pentagono/sombra" + std::to_string(n) + ".png");
    }
  for (const char* r :
       {"assets/ui/titulo.webp", "assets/icono/lumarest_icono.png", "assets/ui/aura.png", "assets/ui/espadas.png",
        "assets/ui/estuche_base.webp", "assets/ui/final/marco_victoria.webp", "assets/ui/final/marco_derrota.webp",
        "assets/ui/final/vidrio_roto.webp", "assets/ui/sobre.webp", "assets/ui/mesa_quelm.webp",
        "assets/ui/torres_fondo.webp", "assets/ui/icono_runa.png"})
    es_imagen(r);
  for (const std::string& p : Perfil::PEGATINAS_INICIALES) es_imagen("assets/pegatinas/" + p + ".webp");
}

TEST(Consultas, EverySoundIdAndMusicTrack) {
  for (const std::string& id : SONIDOS()) es_sonido("assets/sfx/" + id + ".ogg");
  for (const std::string& p : MUSICA()) es_sonido("assets/musica/" + p + ".ogg");
}

// The first group of every match of `patron` in the program's sources, comments left out.
std::set<std::string> en_el_codigo(const std::regex& patron) {
  std::set<std::string> vistos;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(LMR_SOURCE_ROOT) + "/src")) {
    if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
    std::ifstream f(e.path());
    for (std::string linea; std::getline(f, linea);) {
      std::size_t c = linea.find("//");
      if (c != std::string::npos) linea.resize(c);
      for (auto it = std::sregex_iterator(linea.begin(), linea.end(), patron); it != std::sregex_iterator(); ++it)
        vistos.insert((*it)[1].str());
    }
  }
  return vistos;
}

TEST(Consultas, EverySoundAndPictureTheCodeNamesOutrightIsMade) {
  // Sound ids written out in calls to the sound module, and fixed picture paths.
  auto sonidos = en_el_codigo(std::regex(R"re(Sonido::play\("([a-z0-9_]+)")re"));
  EXPECT_FALSE(sonidos.empty());
  for (const std::string& id : sonidos)
    EXPECT_TRUE(lista().count("assets/sfx/" + id + ".ogg")) << id << " is played but not made";
  auto imagenes = en_el_codigo(std::regex(R"re("(assets/[a-z0-9_/]+\.(png|webp|jpg))")re"));
  EXPECT_FALSE(imagenes.empty());
  for (const std::string& r : imagenes) EXPECT_TRUE(lista().count(r)) << r << " is looked up but not made";
}

TEST(Consultas, TheManifestHoldsOnlyFilesThatExist) {
  // Anything listed and missing means the generator and its list have drifted apart.
  std::vector<std::string> faltan;
  for (const std::string& r : lista())
    if (!platform::paths::resource_exists(r)) faltan.push_back(r);
  EXPECT_TRUE(faltan.empty()) << faltan.size() << " missing, first: " << (faltan.empty() ? "" : faltan.front());
}

}  // namespace
