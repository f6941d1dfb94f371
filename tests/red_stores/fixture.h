// A private folder and resource root per test, a movable clock, and captured log lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/task.h"
#include "player_data/cartas.h"
#include "player_data/perfil.h"

namespace fs = std::filesystem;
using platform::Json;

// A five-card catalogue written to each test's own resource folder, so the results do not depend
// on the game's real card list.
inline const char* CATALOGO_TIENDAS = R"({
 "cartas": [
  {"id": "leonhart", "nombre": "Leonhart", "tipo": "adalid", "ideales": ["Ímpetu"], "efectos": []},
  {"id": "solarion", "nombre": "Solarion", "tipo": "adalid", "ideales": ["Sabiduría"], "efectos": []},
  {"id": "templo", "nombre": "Templo", "tipo": "dominio"},
  {"id": "kael", "nombre": "Kael", "tipo": "unidad", "ideales": ["Ímpetu"], "basica": true, "elite": true},
  {"id": "anaira", "nombre": "Anaira", "tipo": "unidad", "ideales": ["Ímpetu"], "basica": true, "elite": true}
 ],
 "mazos": {}
})";

// Paths, clock, log sink and loaded cards are shared by the whole process. SetUp points them at
// this test, so two tests of this kind must not run at once in one process.
class TiendaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    // The process id separates test programs running side by side, and the counter separates the
    // tests within one.
    base_ = fs::temp_directory_path() / ("lmr_tiendas_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::remove_all(base_);
    fs::create_directories(base_ / "srv");
    fs::create_directories(base_ / "res" / "data");
    fs::create_directories(base_ / "user");
    // The temporary stream closes at the end of the statement, so the catalogue is complete on
    // disk before the cards are reloaded below.
    std::ofstream(base_ / "res" / "data" / "cartas.json") << CATALOGO_TIENDAS;
    platform::paths::set_resource_root((base_ / "res").string());
    platform::paths::set_user_dir((base_ / "user").string());
    Perfil::reiniciar_para_pruebas();
    Cartas::recargar();
    platform::clock::set_fake_now(ahora_);
    platform::set_log_quiet(true);
    platform::set_log_sink([this](std::string_view l) { log_.emplace_back(l); });
  }
  void TearDown() override {
    // The sink holds a pointer to this object, so it has to be removed before the test object is
    // destroyed.
    platform::set_log_sink(nullptr);
    platform::clock::set_fake_now(std::nullopt);
    Perfil::reiniciar_para_pruebas();
    fs::remove_all(base_);
  }
  std::string ruta(const std::string& n) const { return (base_ / "srv" / n).string(); }
  void escribir(const std::string& n, const std::string& texto) { std::ofstream(base_ / "srv" / n) << texto; }
  // A missing or unreadable file gives a null value.
  Json en_disco(const std::string& n) const { return platform::json::read_file(ruta(n)).value_or(Json()); }
  std::vector<std::string> archivos() const {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(base_ / "srv")) v.push_back(e.path().filename().string());
    return v;
  }
  bool log_tiene(const std::string& trozo) const {
    for (const auto& l : log_)
      if (l.find(trozo) != std::string::npos) return true;
    return false;
  }
  std::string log_entero() const {
    std::string s;
    for (const auto& l : log_) s += l + "\n";
    return s;
  }
  // Makes the next writes of a store file fail (a non-empty folder stands where the file goes;
  // the file on disk is kept aside and put back by `permitir`).
  void bloquear(const std::string& n) {
    std::error_code ec;
    // The file may not exist yet; the error code lets that case pass without an exception. The
    // copy goes outside "srv", so it does not show up in the list of store files.
    fs::rename(base_ / "srv" / n, base_ / ("guardado_" + n), ec);
    fs::create_directories(base_ / "srv" / n / "x");
  }
  void permitir(const std::string& n) {
    // The folder has to go first, or the saved file could not take its name back.
    fs::remove_all(base_ / "srv" / n);
    std::error_code ec;
    fs::rename(base_ / ("guardado_" + n), base_ / "srv" / n, ec);
  }

  std::int64_t ahora_ = 1'800'000'000;
  fs::path base_;
  std::vector<std::string> log_;
  // Reads the field at each call, so a test moves the store's time by changing it. The platform
  // clock was set once in SetUp and does not follow.
  std::function<std::int64_t()> reloj_ = [this] { return ahora_; };
};

// Runs a task to its end (the stores' tasks only wait on what the test gives them).
template <typename T>
T correr(platform::Task<T> t) {
  t.start();
  // A task still waiting here would never be resumed, since nothing runs a loop. The check is not
  // an assertion because those need a function that returns void.
  EXPECT_TRUE(t.done());
  if constexpr (!std::is_void_v<T>) return t.result();
}

// "G" and 7 give "G7".
inline std::string con_numero(const char* prefijo, int n) {
  char b[64];
  std::snprintf(b, sizeof b, "%s%d", prefijo, n);
  return b;
}

inline const std::string LLAVE_A = std::string(48, 'a');
inline const std::string LLAVE_B = std::string(48, 'b');
