// The boot screen against a download host on loopback: what it asks for, what lands in the data
// folder, what gets mounted, and that every path ends in the hand-over to the next scene.
#include <fstream>

#include "anfitrion.h"
#include "fixture.h"
#include "menus/arranque.h"
#include "menus/firma.h"
#include "platform/core/crypto.h"
#include "platform/net/http.h"
#include "platform/pck/pck.h"

using menus::Arranque;
using platform::Json;
namespace A = Actualizacion;
namespace json = platform::json;

namespace {

const platform::crypto::KeyPair& llaves() {
  static auto par = platform::crypto::rsa_generate(3072);
  return *par;
}

constexpr const char* RECURSO = "data/prueba_actualizacion.txt";
constexpr const char* ARCHIVO = "lumarest_9.0.0.pck";

// What a pass showed, frame by frame, until the screen handed over.
struct Pasada {
  std::vector<std::string> fases, estados;
  std::string version_activa;
  bool construida = false;
  bool entregada = false;
  double inicio_instalado = -1, entrega = -1;
};

class ArranqueTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    platform::options::set({"--probar-actualizacion"});
    fs::create_directories(base_ / "origen");
    paquete_ = *platform::pck::encode({{RECURSO, "versión 9"}, {"data/relleno.bin", std::string(3000, 'r')}});
    publicar(paquete_);
  }

  // Serves a package and a manifest signed for it, changed by `ajuste` before signing.
  Json publicar(const std::string& bytes, const std::function<void(Json&)>& ajuste = {}, std::string archivo = ARCHIVO) {
    fs::path ruta = base_ / "origen" / "paquete.pck";
    std::ofstream(ruta, std::ios::binary | std::ios::trunc) << bytes;
    auto m = A::manifiesto_de(ruta.string(), {"9.0.0", ARCHIVO, "", "", ""});
    EXPECT_TRUE(m);
    (*m)["archivo"] = archivo;
    if (ajuste) ajuste(*m);
    EXPECT_TRUE(A::firmar(*m, llaves().private_pem));
    host_.rutas["/version.json"] = {200, json::dump(*m)};
    host_.rutas["/" + archivo] = {200, bytes};
    return *m;
  }

  // Starts a boot screen on the host and runs it until it hands over (or 20 s of clock time).
  Pasada arrancar(const std::function<void(Arranque&)>& prep = {}) {
    platform::ui::Weak<Arranque> a;
    platform::ui::tree().change_scene([&] {
      auto s = std::make_unique<Arranque>();
      s->base = host_.base();
      s->llave = llaves().public_pem;
      s->espera_max = 1.0;
      s->espera_inactiva = 1.0;
      s->escena_siguiente = "pruebas/siguiente";
      if (prep) prep(*s);
      a = platform::ui::Weak<Arranque>(s.get());
      return s;
    });
    Pasada p;
    int antes = siguientes_;
    hasta([&] {
      if (a) {
        if (p.fases.empty() || p.fases.back() != a->fase) {
          p.fases.push_back(a->fase);
          if (a->fase == "instalado") p.inicio_instalado = ahora();
        }
        if (a->estado && (p.estados.empty() || p.estados.back() != a->estado->text())) p.estados.push_back(a->estado->text());
        p.construida = a->estado != nullptr;
        p.version_activa = a->version_activa;
      }
      p.entregada = siguientes_ > antes;
      return p.entregada;
    });
    p.entrega = ahora();
    return p;
  }
  bool en_carpeta(const std::string& archivo) const { return fs::exists(base_ / "user" / "actualizacion" / archivo); }
  static std::optional<std::string> montado() { return platform::paths::read_resource(RECURSO); }
  static bool mostro(const Pasada& p, std::string_view texto) {
    for (auto& e : p.estados)
      if (e.find(texto) != std::string::npos) return true;
    return false;
  }

  pruebas::Anfitrion host_;
  std::string paquete_;
};

}  // namespace

TEST_F(ArranqueTest, DescargaRevisaInstalaYMontaLaVersionNueva) {
  for (std::string notas : {"", "Beta 9.0.0: todo nuevo."}) {
    fs::remove_all(base_ / "user" / "actualizacion");
    platform::paths::clear_overlays();
    host_.pedidos.clear();
    publicar(paquete_, [&](Json& m) {
      if (!notas.empty()) m["notas"] = notas;
    });
    Pasada p = arrancar();
    ASSERT_TRUE(p.entregada);
    EXPECT_EQ(host_.rutas_pedidas(), (std::vector<std::string>{"/version.json", "/" + std::string(ARCHIVO)}));
    EXPECT_NE(host_.pedidos[0].find("/version.json?t="), std::string::npos);
    EXPECT_TRUE(mostro(p, "¡Actualizado a la versión 9.0.0!"));
    EXPECT_EQ(p.version_activa, "9.0.0");
    EXPECT_EQ(montado(), "versión 9");
    EXPECT_TRUE(en_carpeta(ARCHIVO));
    EXPECT_FALSE(en_carpeta(A::TEMPORAL));
    auto r = A::leer_registro();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->version, "9.0.0");
    EXPECT_EQ(r->archivo, ARCHIVO);
    EXPECT_EQ(r->sha256, platform::crypto::sha256_hex(paquete_));
    // The installed message stays 1.6 s, or 3.0 s with release notes.
    EXPECT_NEAR(p.entrega - p.inicio_instalado, notas.empty() ? 1.6 : 3.0, 0.1) << notas;
    EXPECT_TRUE(registro_con("[arranque] versión activa: 9.0.0 (instalada 1.0.13)"));
  }
}

// Refused packages and manifests: nothing is installed, the temporary file is gone, the refusal
// is shown and the menu follows. A manifest whose signature does not cover what it says is refused
// before any package is asked for.
TEST_F(ArranqueTest, LoQueNoPasaLaRevisionNoSeInstala) {
  struct Caso {
    const char* que;
    std::function<void()> preparar;
    std::function<void(Arranque&)> prep;
    bool descarga;
  };
  std::string volteado = paquete_;
  volteado[volteado.size() / 2] ^= 0x20;
  std::vector<Caso> casos = {
      {"a flipped byte", [&]() { host_.rutas["/" + std::string(ARCHIVO)].cuerpo = volteado; }, {}, true},
      {"a signature of another version",
       [this]() {
         Json otra = publicar(paquete_, [](Json& m) { m["version"] = "9.0.1"; });
         Json m = publicar(paquete_);
         m["firma"] = otra["firma"];
         host_.rutas["/version.json"].cuerpo = json::dump(m);
       },
       {},
       false},
      {"a field changed after signing",
       [this]() {
         Json m = publicar(paquete_);
         m["descarga"] = "https://otro.example/juego";
         host_.rutas["/version.json"].cuerpo = json::dump(m);
       },
       {},
       false},
      {"a 63-character hash",
       [this]() { publicar(paquete_, [](Json& m) { m["sha256"] = m["sha256"].get<std::string>().substr(1); }); },
       {},
       true},
      {"a 65-character hash",
       [this]() { publicar(paquete_, [](Json& m) { m["sha256"] = m["sha256"].get<std::string>() + "a"; }); },
       {},
       true},
      {"garbage key text", {}, [](Arranque& a) { a.llave = "esto no es una llave"; }, false},
  };
  for (auto& c : casos) {
    host_.pedidos.clear();
    publicar(paquete_);
    if (c.preparar) c.preparar();
    Pasada p = arrancar(c.prep);
    ASSERT_TRUE(p.entregada) << c.que;
    EXPECT_EQ(host_.pedidos.size(), c.descarga ? 2u : 1u) << c.que;
    EXPECT_TRUE(mostro(p, "La actualización no pasó la revisión de seguridad y no se instaló.")) << c.que;
    EXPECT_FALSE(A::leer_registro()) << c.que;
    EXPECT_FALSE(en_carpeta(ARCHIVO)) << c.que;
    EXPECT_FALSE(en_carpeta(A::TEMPORAL)) << c.que;
    EXPECT_FALSE(montado()) << c.que;
    EXPECT_EQ(p.version_activa, "1.0.13") << c.que;
  }
}

// Manifests that announce nothing to do, or a file that is not a plain package name, hand over
// at once, quietly, with nothing asked beyond the manifest.
TEST_F(ArranqueTest, SinNadaQueHacerOSinNombreSimpleSigueSinPedirNada) {
  std::vector<std::pair<const char*, std::function<void(Json&)>>> casos = {
      {"the same version", [](Json& m) { m["version"] = "1.0.13"; }},
      {"an older version", [](Json& m) { m["version"] = "1.0.2"; }},
      {"a folder part", [](Json& m) { m["archivo"] = "../lumarest_9.0.0.pck"; }},
      {"another ending", [](Json& m) { m["archivo"] = "lumarest_9.0.0.zip"; }},
      {"an empty name", [](Json& m) { m["archivo"] = ""; }},
      {"blanks around it", [](Json& m) { m["archivo"] = " lumarest_9.0.0.pck"; }},
  };
  for (auto& [que, ajuste] : casos) {
    host_.pedidos.clear();
    publicar(paquete_, ajuste);
    Pasada p = arrancar();
    ASSERT_TRUE(p.entregada) << que;
    EXPECT_EQ(host_.rutas_pedidas(), std::vector<std::string>{"/version.json"}) << que;
    EXPECT_EQ(std::count(p.fases.begin(), p.fases.end(), "error"), 0) << que;
    EXPECT_FALSE(fs::exists(base_ / "user" / "actualizacion")) << que;
  }
}

// Nothing the host does can hold the boot screen: a missing manifest, a silent host, a missing
// package, a package whose transfer stalls, and one that runs past its announced size.
TEST_F(ArranqueTest, UnServidorQueFallaOSeCallaNoDetieneElArranque) {
  struct Caso {
    const char* que;
    std::function<void()> preparar;
    const char* mensaje;  // null: none shown
  };
  std::string grande = *platform::pck::encode({{RECURSO, "versión 9"}, {"data/grande.bin", std::string(300000, 'g')}});
  std::vector<Caso> casos = {
      {"404 for the manifest", [this]() { host_.rutas.erase("/version.json"); }, nullptr},
      {"a silent host", [this]() { host_.rutas["/version.json"].silencio = true; }, nullptr},
      {"404 for the package", [this]() { host_.rutas.erase("/" + std::string(ARCHIVO)); },
       "No se pudo descargar la actualización (error 0 / 404)."},
      {"a stalled body", [this]() { host_.rutas["/" + std::string(ARCHIVO)].corte = 1000; },
       "No se pudo descargar la actualización"},
      {"more than announced",
       [&]() {
         publicar(paquete_);
         host_.rutas["/" + std::string(ARCHIVO)].cuerpo = grande;
       },
       "No se pudo descargar la actualización"},
  };
  for (auto& c : casos) {
    host_.pedidos.clear();
    publicar(paquete_);
    c.preparar();
    auto t0 = std::chrono::steady_clock::now();
    Pasada p = arrancar();
    double reloj = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_TRUE(p.entregada) << c.que;
    EXPECT_LT(reloj, 8.0) << c.que;
    if (c.mensaje) {
      EXPECT_TRUE(mostro(p, c.mensaje)) << c.que;
      EXPECT_TRUE(mostro(p, "Descargando la versión 9.0.0…")) << c.que;
    } else {
      EXPECT_EQ(host_.pedidos.size(), 1u) << c.que;
      EXPECT_EQ(std::count(p.fases.begin(), p.fases.end(), "error"), 0) << c.que;
    }
    EXPECT_FALSE(en_carpeta(A::TEMPORAL)) << c.que;
    EXPECT_FALSE(A::leer_registro()) << c.que;
  }
  EXPECT_EQ(platform::net::Http::get().active(), 0u);
}

TEST_F(ArranqueTest, UnaBaseMinimaMasNuevaPideElJuegoCompleto) {
  publicar(paquete_, [](Json& m) {
    m["base_minima"] = "2.0";
    m["descarga"] = "https://lumarest.net/descargar?desde=9";
  });
  Arranque* a = nullptr;
  platform::ui::tree().change_scene([&] {
    auto s = std::make_unique<Arranque>();
    s->base = host_.base();
    s->llave = llaves().public_pem;
    s->escena_siguiente = "pruebas/siguiente";
    a = s.get();
    return s;
  });
  ASSERT_TRUE(hasta([&] { return a && a->fase == "reinstalar"; }));
  durante(10);  // the panel waits for the player
  EXPECT_EQ(a->fase, "reinstalar");
  EXPECT_EQ(a->estado->text(), "Hay una versión nueva (9.0.0)");
  EXPECT_EQ(host_.rutas_pedidas(), std::vector<std::string>{"/version.json"});
  ASSERT_EQ(a->botones->child_count(), 2);
  auto* bajar = dynamic_cast<platform::ui::Button*>(a->botones->child(0));
  auto* jugar = dynamic_cast<platform::ui::Button*>(a->botones->child(1));
  EXPECT_EQ(bajar->text(), "  DESCARGAR  ");
  EXPECT_EQ(jugar->text(), "  JUGAR AHORA  ");
  bajar->pressed.emit();
  EXPECT_EQ(abiertas_, std::vector<std::string>{"https://lumarest.net/descargar?desde=9"});
  EXPECT_EQ(a->fase, "reinstalar");
  jugar->pressed.emit();
  frame(2);
  EXPECT_EQ(platform::ui::tree().current_scene()->name, "Siguiente");
  EXPECT_FALSE(fs::exists(base_ / "user" / "actualizacion"));
}

// A failed rename or record write after a good download: an error, the menu, and nothing that
// would mount a package its record does not describe.
TEST_F(ArranqueTest, UnFalloAlInstalarTambienSigue) {
  for (const char* bloqueado : {ARCHIVO, "instalada.json"}) {
    fs::remove_all(base_ / "user" / "actualizacion");
    fs::create_directories(base_ / "user" / "actualizacion" / bloqueado / "ocupado");
    host_.pedidos.clear();
    Pasada p = arrancar();
    ASSERT_TRUE(p.entregada) << bloqueado;
    EXPECT_TRUE(mostro(p, "No se pudo instalar la actualización.")) << bloqueado;
    EXPECT_FALSE(A::leer_registro()) << bloqueado;
    EXPECT_FALSE(montado()) << bloqueado;
    EXPECT_FALSE(en_carpeta(A::TEMPORAL)) << bloqueado;
  }
}

// The next start mounts the recorded package again, after hashing it: changed bytes, an older
// record or an update switched off mount nothing and delete nothing.
TEST_F(ArranqueTest, ElSiguienteInicioMontaLoInstaladoSiSigueIntacto) {
  ASSERT_TRUE(arrancar().entregada);
  ASSERT_TRUE(A::leer_registro());
  auto reiniciar = [&](std::vector<std::string> opciones) {
    platform::paths::clear_overlays();
    platform::options::set(std::move(opciones));
    host_.pedidos.clear();
    return arrancar([](Arranque& a) { a.base.clear(); });  // no host: only the installed package
  };
  Pasada otra = reiniciar({"--probar-actualizacion"});
  EXPECT_EQ(otra.version_activa, "9.0.0");
  EXPECT_EQ(montado(), "versión 9");

  Pasada apagada = reiniciar({"--probar-actualizacion", "--sin-actualizar"});
  EXPECT_FALSE(montado());
  EXPECT_FALSE(apagada.construida);

  {
    std::fstream f(base_ / "user" / "actualizacion" / ARCHIVO, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-10, std::ios::end);
    f.put('#');
  }
  Pasada cambiada = reiniciar({"--probar-actualizacion"});
  EXPECT_EQ(cambiada.version_activa, "1.0.13");
  EXPECT_FALSE(montado());
  EXPECT_TRUE(registro_con("No se pudo aplicar la actualización"));
  EXPECT_TRUE(en_carpeta(ARCHIVO));

  A::escribir_registro({"1.0.13", ARCHIVO, platform::crypto::sha256_hex(paquete_)});
  Pasada vieja = reiniciar({"--probar-actualizacion"});
  EXPECT_EQ(vieja.version_activa, "1.0.13");
  EXPECT_TRUE(en_carpeta(ARCHIVO));
}

// Development runs, the browser, Android, the server role and "--sin-actualizar" never ask the
// host and never build the screen.
TEST_F(ArranqueTest, SinActualizacionSigueSinPedirNiMostrarNada) {
  struct Caso {
    const char* que;
    std::vector<std::string> opciones;
    const char* rasgo;
  } casos[] = {{"a development run", {}, nullptr},
               {"--sin-actualizar", {"--probar-actualizacion", "--sin-actualizar"}, nullptr},
               {"--servidor", {"--probar-actualizacion", "--servidor"}, nullptr},
               {"the browser", {"--probar-actualizacion"}, "web"},
               {"Android", {"--probar-actualizacion"}, "android"}};
  for (auto& c : casos) {
    platform::options::set(c.opciones);
    platform::features::clear_forced();
    platform::features::force("headless", true);
    if (c.rasgo) platform::features::force(c.rasgo, true);
    host_.pedidos.clear();
    Pasada p = arrancar();
    EXPECT_TRUE(p.entregada) << c.que;
    EXPECT_FALSE(p.construida) << c.que;
    EXPECT_TRUE(host_.pedidos.empty()) << c.que;
  }
  // On Android the touch layer joins the root and outlives the boot screen.
  EXPECT_NE(platform::ui::tree().root().find("Tactil"), nullptr);
}

TEST_F(ArranqueTest, SoloHttpsSalvoEnEsteEquipo) {
  Pasada p = arrancar([](Arranque& a) { a.base = "http://descargas.lumarest.net"; });
  EXPECT_TRUE(p.entregada);
  EXPECT_EQ(platform::net::Http::get().active(), 0u);
  EXPECT_TRUE(registro_con("sin https"));
}
