// A private per-user folder and resource root for each test, and a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "player_data/ajustes.h"
#include "player_data/cartas.h"
#include "player_data/misiones.h"
#include "player_data/perfil.h"
#include "player_data/sobres.h"
#include "player_data/torres.h"

namespace fs = std::filesystem;

// A small catalogue: two Adalids (leonhart with a packaged alternate art), two domains, units of
// three Ideals with keywords.
inline const char* CATALOGO_MINI = R"({
 "cartas": [
  {"id": "leonhart", "nombre": "Leonhart", "tipo": "adalid", "ideales": ["Ímpetu", "Armonía"],
   "efectos": [{"tipo": "PSV", "habilidad": "Aguante", "texto": ""}]},
  {"id": "solarion", "nombre": "Solarion", "tipo": "adalid", "ideales": ["Sabiduría", "Ambición"], "efectos": []},
  {"id": "templo", "nombre": "Templo", "tipo": "dominio"},
  {"id": "torre_n", "nombre": "Torre Negra", "tipo": "dominio"},
  {"id": "kael", "nombre": "Kael", "tipo": "unidad", "ideales": ["Ímpetu"], "basica": true, "elite": true,
   "efectos": [{"tipo": "AUTO", "habilidad": "Veloz", "texto": ""}]},
  {"id": "anaira", "nombre": "Anaira", "tipo": "unidad", "ideales": ["Armonía"], "basica": true, "elite": true,
   "efectos": [{"tipo": "PSV", "habilidad": "Sigilo", "texto": ""}]},
  {"id": "orbrok", "nombre": "Orbrok", "tipo": "unidad", "ideales": ["Sabiduría"], "basica": true, "elite": false},
  {"id": "zafra", "nombre": "Zafra", "tipo": "unidad", "ideales": ["Ambición"], "basica": false, "elite": true}
 ],
 "mazos": {}
})";

// Gives a test its own folders, catalogue and clock. The stores under test keep global state, so
// it is reset both before and after the test body. Tests place files with recurso() and
// archivo_usuario(), then inspect what was saved or logged.
class PlayerDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int contador = 0;
    // The process id separates test programs running at once, and the counter separates tests
    // within one process.
    base_ = fs::temp_directory_path() / ("lmr_pd_" + std::to_string(::getpid()) + "_" + std::to_string(++contador));
    // A crashed run may have left a folder under a reused process id.
    fs::remove_all(base_);
    fs::create_directories(base_ / "user");
    fs::create_directories(base_ / "res" / "data");
    platform::paths::set_user_dir((base_ / "user").string());
    platform::paths::set_resource_root((base_ / "res").string());
    recurso("data/cartas.json", CATALOGO_MINI);
    platform::clock::set_fake_now(1'800'000'000);
    platform::clock::set_fake_tz_offset(0);
    platform::set_log_quiet(true);
    // The line is copied because a string_view does not own its text. The sink holds this, so
    // TearDown must detach it before the fixture dies.
    platform::set_log_sink([this](std::string_view l) { log_.emplace_back(l); });
    // Comes last so that whatever the stores read from here on is found in the new folders with
    // the fake clock set.
    reiniciar();
  }
  void TearDown() override {
    platform::set_log_sink(nullptr);
    platform::clock::set_fake_now(std::nullopt);
    platform::clock::set_fake_tz_offset(std::nullopt);
    reiniciar();
    fs::remove_all(base_);
  }
  // Everything the stores keep in memory is forgotten, as after a restart.
  void reiniciar() {
    Perfil::reiniciar_para_pruebas();
    Cartas::recargar();
    Misiones::reiniciar_para_pruebas();
    Torres::reiniciar_para_pruebas();
    Ajustes::reiniciar_para_pruebas();
    Sobres::productos() = platform::Json::array();
  }
  // Replaces an existing file. The temporary stream closes at the end of its statement, so the
  // content can be read on return.
  void recurso(const std::string& rel, const std::string& contenido) {
    fs::path p = base_ / "res" / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << contenido;
  }
  // Stores are not told about the new file: if one has already loaded, call reiniciar() first, as
  // the settings tests do.
  void archivo_usuario(const std::string& rel, const std::string& contenido) {
    fs::path p = base_ / "user" / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << contenido;
  }
  std::string leer_usuario(const std::string& rel) {
    // A missing file reads as an empty string, so this cannot tell the two apart.
    return platform::paths::read_file((base_ / "user" / rel).string()).value_or("");
  }
  // Shows what was really saved, not what Perfil holds in memory. A missing or malformed file
  // gives a null Json.
  platform::Json perfil_en_disco() {
    return platform::json::parse(leer_usuario("perfil.json")).value_or(platform::Json());
  }
  // Looks for the fragment, case included, in the lines logged since SetUp installed the sink;
  // reiniciar() does not clear them.
  bool log_contiene(const std::string& trozo) const {
    for (const auto& l : log_)
      if (l.find(trozo) != std::string::npos) return true;
    return false;
  }

  fs::path base_;
  std::vector<std::string> log_;
};
