/*
 * Checks the player's profile from loading to saving: how stored JSON is repaired, what happens
 * when the file is damaged or cannot be written, and how matches, decks, arts and pictures change
 * the record. The profile is one JSON document held in memory, and setters change it and then save
 * it. Most tests prepare files first, since the record is read from disk on first use. `reiniciar`
 * drops the copy in memory, so the next access has to load again.
 */
#include "player_data/perfil.h"

#include "fixture.h"

using platform::Json;

using PerfilTest = PlayerDataTest;

// JSON may hold whole numbers as floats, so loading turns 3.0 into the integer 3, inside nested
// arrays as well. 2.5 stays a float because it has a fraction, and 1e15 stays one although it is
// whole. The `reacciones_v2` mark keeps the phrase migration out of this test.
TEST_F(PerfilTest, LoadRestoresIntegersAndCompletesStats) {
  archivo_usuario(
      "perfil.json",
      R"({"auras": 3.0, "x": 2.5, "y": 1e15, "z": [{"n": 7.0}], "stats": {"partidas": 3}, "reacciones_v2": 1})");
  const Json& d = Perfil::datos();
  EXPECT_TRUE(d["auras"].is_number_integer());
  EXPECT_EQ(d["auras"], 3);
  EXPECT_TRUE(d["x"].is_number_float());
  EXPECT_TRUE(d["y"].is_number_float());
  EXPECT_TRUE(d["z"][0]["n"].is_number_integer());
  // The file had one statistic; the missing ones are filled in with their defaults and the stored
  // 3 is kept.
  EXPECT_EQ(d["stats"].size(), 7u);
  EXPECT_EQ(d["stats"]["partidas"], 3);
  EXPECT_EQ(d["stats"]["racha"], 0);
  EXPECT_EQ(Perfil::g("nombre"), "Jugador");  // unknown keys answered by the defaults
}

// A profile without `reacciones_v2` is migrated on load. Phrases outside the catalogue and repeats
// are dropped, and the starter phrases fill the gaps: one of three survives and three are added.
// Stickers are replaced with the starter set. No setter is called, so the file on disk shows that
// loading itself saved.
TEST_F(PerfilTest, ReactionsMigrationKeepsKnownPhrasesAndSavesAtOnce) {
  recurso("data/reacciones.json", R"({"frases": ["¡Qué jugada!", "¡Hola!"], "pegatinas": []})");
  archivo_usuario("perfil.json", R"({"frases": ["¡Qué jugada!", "texto viejo", "¡Qué jugada!"], "pegatinas": ["x"]})");
  Perfil::cargar();
  Json disco = perfil_en_disco();
  EXPECT_EQ(disco["reacciones_v2"], 1);
  EXPECT_EQ(disco["pegatinas"], Json(Perfil::PEGATINAS_INICIALES));
  EXPECT_EQ(disco["frases"], Json({"¡Qué jugada!", "¡Hola!", "¡Buena suerte!", "¡Bien jugado!"}));
}

TEST_F(PerfilTest, CorruptOrForeignFileIsKeptAsideAndNeverOverwritten) {
  // The three ways to be unusable: cut-off JSON, valid JSON that is not an object, and an empty
  // file.
  for (const std::string contenido : {"{\"auras\": 50, ", "[1, 2, 3]", ""}) {
    // Each case needs an unloaded profile, an empty folder and an empty log, or traces of the
    // previous one would satisfy the checks.
    reiniciar();
    for (auto& e : fs::directory_iterator(base_ / "user")) fs::remove_all(e.path());
    log_.clear();
    archivo_usuario("perfil.json", contenido);
    EXPECT_EQ(Perfil::auras(), 0) << contenido;
    EXPECT_TRUE(log_contiene("perfil.json")) << contenido;
    std::vector<fs::path> apartados;
    for (auto& e : fs::directory_iterator(base_ / "user"))
      if (e.path().filename().string().rfind("perfil_danado_", 0) == 0) apartados.push_back(e.path());
    ASSERT_EQ(apartados.size(), 1u) << contenido;
    EXPECT_TRUE(Perfil::sumar_auras(5));
    // The fallback "?" matters for the empty case: with "" an unreadable file would look like a
    // correct copy.
    EXPECT_EQ(platform::paths::read_file(apartados[0].string()).value_or("?"), contenido);
    EXPECT_EQ(perfil_en_disco()["auras"], 5);
  }
}

TEST_F(PerfilTest, FailedSaveIsReportedAndStillCounted) {
  std::ofstream(base_ / "bloqueo") << "x";
  platform::paths::set_user_dir((base_ / "bloqueo" / "sub").string());  // a folder that cannot exist
  // `cambios` counts changes to the record, not successful saves, so it rises although the write
  // fails.
  auto antes = Perfil::cambios();
  EXPECT_FALSE(Perfil::s("nombre", "Ana"));
  EXPECT_EQ(Perfil::cambios(), antes + 1);
  EXPECT_TRUE(log_contiene("No se pudo guardar perfil.json."));
  EXPECT_EQ(Perfil::g("nombre"), "Ana");  // the record in memory stays the truth
}

// The reset forces a load from disk, so the values compared come from the file. A negative balance
// is kept as it is, not raised to 0.
TEST_F(PerfilTest, SaveWritesWholeRecordThatLoadsBack) {
  Perfil::s("nombre", "Ñandú «x»");
  Perfil::sumar_auras(-7);
  reiniciar();
  EXPECT_EQ(Perfil::g("nombre"), "Ñandú «x»");
  EXPECT_EQ(Perfil::auras(), -7);
}

TEST_F(PerfilTest, RecordingMatches) {
  // Eleven wins overflow the history of 10. The newest entry goes first, so "IA10" leads and "IA0"
  // is dropped. A final life of -2 is stored as 0.
  for (int i = 0; i < 11; ++i) Perfil::registrar_partida("victoria", "Alba", "IA" + std::to_string(i), "X", 5, -2);
  const Json& h = Perfil::datos()["historial"];
  ASSERT_EQ(h.size(), 10u);
  EXPECT_EQ(h[0]["rival"], "IA10");
  EXPECT_EQ(h[0]["vida"], 0);
  EXPECT_EQ(Perfil::datos()["stats"]["racha"], 11);

  struct Caso {
    std::string r;
    bool torre;
    int pago, racha, derrotas, empates;
  };
  // The cases run in order on the same counters, so each row holds running totals. Surrender is a
  // defeat that pays nothing, a tower win extends the streak without pay, and a draw leaves the
  // streak alone. An ordinary defeat pays 5, and an unknown result counts as a draw.
  for (const Caso& c :
       {Caso{"rendicion", false, 0, 0, 1, 0}, Caso{"victoria", true, 0, 1, 1, 0}, Caso{"empate", false, 0, 1, 1, 1},
        Caso{"derrota", false, 5, 0, 2, 1}, Caso{"otra cosa", false, 0, 0, 2, 2}}) {
    EXPECT_EQ(Perfil::registrar_partida(c.r, "Mio", "R", "Y", 3, 4, c.torre), c.pago) << c.r;
    const Json& s = Perfil::datos()["stats"];
    EXPECT_EQ(s["racha"], c.racha) << c.r;
    EXPECT_EQ(s["derrotas"], c.derrotas) << c.r;
    EXPECT_EQ(s["empates"], c.empates) << c.r;
  }
  EXPECT_EQ(Perfil::datos()["stats"]["mejor_racha"], 11);
  EXPECT_EQ(Perfil::datos()["stats"]["por_mazo"]["Mio"], Json({{"p", 5}, {"v", 1}}));
  // The eleven wins pay 20 each and the one ordinary defeat 5, which makes 225.
  EXPECT_EQ(Perfil::auras(), 11 * 20 + 5);
  EXPECT_EQ(perfil_en_disco()["auras"], 11 * 20 + 5);
}

TEST_F(PerfilTest, OwnDecksKeepTheActiveDeck) {
  Perfil::guardar_mazo({{"nombre", "Fuego"}});
  Perfil::s("mazo_activo", "Fuego");
  // Passing the old name renames the deck instead of adding a second one, and the active deck
  // follows the new name.
  Perfil::guardar_mazo({{"nombre", "Llama"}, {"x", 1}}, "Fuego");
  EXPECT_EQ(Perfil::g("mazo_activo"), "Llama");
  EXPECT_EQ(Perfil::mazo_propio("Llama")["x"], 1);
  EXPECT_TRUE(Perfil::mazo_propio("Fuego").empty());
  Perfil::borrar_mazo("Llama");
  // Deleting the active deck must not leave its name selected, so the choice goes back to "Alba".
  EXPECT_EQ(Perfil::g("mazo_activo"), "Alba");
  EXPECT_FALSE(Perfil::tiene_progreso());
}

TEST_F(PerfilTest, PictureLookupsFallBack) {
  recurso("assets/cards/kael_e.webp", "x");
  recurso("assets/cards/provisional/kael_b.webp", "x");
  recurso("assets/cards/dorso.webp", "x");
  recurso("assets/cards/alt/kael.webp", "x");
  // There is no finished "b" picture, and the finished "e" one is preferred to the provisional
  // "b".
  EXPECT_EQ(Perfil::tex_carta("kael", "b"), "assets/cards/kael_e.webp");
  EXPECT_EQ(Perfil::tex_carta("kael", "a"), "");
  EXPECT_EQ(Perfil::tex_carta_mini("kael", "b"), "assets/cards/kael_e.webp");
  EXPECT_EQ(Perfil::tex_dorso("alba"), "assets/cards/dorso.webp");
  EXPECT_EQ(Perfil::tex_alt("kael", true), "assets/cards/alt/kael.webp");
  EXPECT_EQ(Perfil::ruta_arte("sobre:kael:firmada"), "");  // no fallback to the plain art here
  EXPECT_EQ(Perfil::ruta_arte("sobre:kael"), "assets/cards/alt/kael.webp");
  EXPECT_EQ(Perfil::nombre_arte("leonhart_alba"), "Alba");
  EXPECT_EQ(Perfil::nombre_arte("sobre:kael:firmada"), "Firmada");
  EXPECT_EQ(Perfil::carta_de_arte("torre:gorak"), "gorak");

  // A mission back not yet earned is not available, so the deck falls back to the profile back.
  Perfil::poner_dorso_mazo("Alba", "eclipse");
  EXPECT_EQ(Perfil::dorso_mazo("Alba"), "clasico");
  Perfil::lista_de("dorsos_ganados").push_back("eclipse");
  EXPECT_EQ(Perfil::dorso_mazo("Alba"), "eclipse");
  Perfil::renombrar_dorso_mazo("Alba", "Alba 2");
  EXPECT_EQ(Perfil::dorso_elegido_mazo("Alba 2"), "eclipse");

  Perfil::s("playmat", "personal");
  // The saved setting is still "personal"; once the file exists it takes effect without another
  // choice.
  EXPECT_EQ(Perfil::playmat_elegido(), "clasico");  // the custom file is missing
  archivo_usuario(Perfil::PLAYMAT_PERSONAL, "x");
  EXPECT_EQ(Perfil::playmat_elegido(), "personal");

  Perfil::Avatar a = Perfil::tex_avatar("kael");
  EXPECT_TRUE(a.ruta.empty());
  recurso("assets/cards/leonhart_a.webp", "x");
  a = Perfil::tex_avatar("leonhart");
  EXPECT_TRUE(a.recortar);
  EXPECT_DOUBLE_EQ(a.x, 265.0 / 600);
}

TEST_F(PerfilTest, CustomPlaymatCrop) {
  struct Caso {
    int w, h, x, y, cw, ch;
    bool ok;
  };
  // The crop keeps the proportion 1120:356 and centres it, rounding the offset down. For 800 × 200
  // the width is 200 × 1120 / 356 = 629 and x is (800 - 629) / 2 = 85. For 600 × 200 the height is
  // 191 and y is 4. An image of size 0 must end in an error as well.
  for (const Caso& c : {Caso{800, 200, 85, 0, 629, 200, true}, Caso{600, 200, 0, 4, 600, 191, true},
                        Caso{500, 400, 0, 0, 0, 0, false}, Caso{0, 0, 0, 0, 0, 0, false}}) {
    Perfil::Recorte r = Perfil::recorte_playmat(c.w, c.h);
    EXPECT_EQ(r.error.empty(), c.ok) << c.w;
    if (!c.ok) continue;
    EXPECT_EQ(std::vector<int>({r.x, r.y, r.w, r.h}), std::vector<int>({c.x, c.y, c.cw, c.ch})) << c.w;
  }
  EXPECT_EQ(Perfil::recorte_playmat(500, 400).error, "La imagen es muy pequeña: usa al menos 1120 × 356 píxeles.");
}

// Winning an art twice returns false, as does winning one whose picture is missing. Choosing an
// art does not grant it: "anaira" is neither owned nor packaged, so it stays out of the arts in
// use.
TEST_F(PerfilTest, ArtsInUseNeedOwnershipAndPicture) {
  recurso("assets/cards/alt/kael.webp", "x");
  EXPECT_TRUE(Perfil::ganar_arte_sobre("kael", false));
  EXPECT_FALSE(Perfil::ganar_arte_sobre("kael", false));
  EXPECT_FALSE(Perfil::ganar_arte_sobre("kael", true));  // the signed picture is not packaged
  Perfil::elegir_arte("kael", "sobre:kael");
  Perfil::elegir_arte("anaira", "sobre:anaira");
  EXPECT_EQ(Perfil::artes_en_uso(), Json({{"kael", "assets/cards/alt/kael.webp"}}));
  EXPECT_EQ(Perfil::artes_de("kael"), std::vector<std::string>({"sobre:kael"}));
  EXPECT_EQ(Perfil::arte_de("anaira"), "");
}

TEST_F(PerfilTest, ReplaceAndEmpty) {
  // A replacement record goes through the same completion as a loaded one: the lone statistic
  // grows to the full set.
  Perfil::reemplazar({{"auras", 9.0}, {"stats", {{"victorias", 2}}}, {"raro", true}});
  EXPECT_EQ(Perfil::auras(), 9);
  EXPECT_EQ(Perfil::datos()["stats"].size(), 7u);
  EXPECT_TRUE(Perfil::tiene_progreso());
  EXPECT_FALSE(Perfil::reemplazar(Json::array({1, 2})));  // not a profile: nothing is lost
  EXPECT_EQ(Perfil::auras(), 9);
  Perfil::vaciar();
  EXPECT_EQ(Perfil::datos(), Perfil::defaults());
  EXPECT_EQ(perfil_en_disco(), Perfil::defaults());
}
