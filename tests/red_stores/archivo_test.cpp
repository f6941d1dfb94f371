// Store files: unreadable files set aside, interrupted writes, failed writes.
#include "red/stores/archivo.h"

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include "fixture.h"
#include "red/stores/registro_cartas.h"
#include "red/stores/registro_productos.h"

using namespace red::tiendas;

namespace {
Json pedir_carta(const std::string& llave) {
  return {{"t", "cal_pedir"}, {"pid", 1}, {"llave", llave}, {"nombre", "Ana"}, {"carta", "kael"}, {"version", "e"}};
}
}  // namespace

TEST_F(TiendaTest, UnreadableFilesAreSetAsideAndNeverOverwritten) {
  struct Caso {
    const char* archivo;
    const char* contenido;
  };
  // Garbage, a truncated document, and a document of the wrong shape.
  for (const Caso& c : {Caso{"calificadas.json", "\x01\x02 no es json"},
                        Caso{"calificadas.json", R"({"cartas": {"LMR-AAAA-AAAA": {"carta": "ka)"},
                        Caso{"productos.json", R"({"productos": [1, 2]})"}}) {
    SCOPED_TRACE(c.contenido);
    // The file has to exist before the registry is built, because the constructor is what reads
    // it: datos() is already empty on the next line.
    escribir(c.archivo, c.contenido);
    Json r;
    if (std::string(c.archivo) == "calificadas.json") {
      RegistroCartas reg(ruta(c.archivo), reloj_);
      EXPECT_TRUE(reg.datos()["cartas"].empty());
      r = reg.atender(pedir_carta(LLAVE_A));
    } else {
      RegistroProductos reg(ruta(c.archivo), reloj_);
      EXPECT_TRUE(reg.datos()["productos"].empty());
      // Both branches make a request that changes the store. A registry that kept the unreadable
      // file in place would overwrite it at this point.
      r = reg.atender({{"t", "cal_prod_prueba"}, {"llave", LLAVE_A}}, true);
    }
    EXPECT_NE(r["t"], "cal_error");
    std::string aparte = std::string(c.archivo) + ".ilegible-" + std::to_string(ahora_);
    // The bytes must be the same as before, under a name that ends in the test clock's time. A
    // missing file reads as "" and fails, as no case has empty contents.
    EXPECT_EQ(platform::paths::read_file(ruta(aparte)).value_or(""), c.contenido);
    EXPECT_TRUE(log_tiene("guardado aparte como " + aparte)) << log_entero();
    fs::remove(ruta(aparte));
    fs::remove(ruta(c.archivo));
    ++ahora_;
  }
}

TEST_F(TiendaTest, InterruptedWriteLosesNothingConfirmed) {
  std::string codigo;
  {
    // The inner block destroys this registry before the next one opens the same path, as a restart
    // would.
    RegistroCartas reg(ruta("calificadas.json"), reloj_);
    Json r = reg.atender(pedir_carta(LLAVE_A));
    ASSERT_EQ(r["t"], "cal_hecha");
    codigo = r["c"]["codigo"];
  }
  // A crash in the middle of the next write leaves a half-written temporary file beside the store.
  escribir("calificadas.json.tmp.4242.7", R"({"cartas": {"LMR-)");
  RegistroCartas reg(ruta("calificadas.json"), reloj_);
  EXPECT_EQ(reg.publica(codigo, LLAVE_A)["mia"], true);
  EXPECT_EQ(archivos(), std::vector<std::string>{"calificadas.json"});
}

TEST_F(TiendaTest, FailedWriteIsUndoneReportedAndRetried) {
  RegistroCartas reg(ruta("calificadas.json"), reloj_);
  Json primera = reg.atender(pedir_carta(LLAVE_A));
  ASSERT_EQ(primera["t"], "cal_hecha");
  bloquear("calificadas.json");
  Json r = reg.atender(pedir_carta(LLAVE_A));
  EXPECT_EQ(r["t"], "cal_error");
  EXPECT_EQ(r["pid"], 1);
  EXPECT_TRUE(reg.archivo().pendiente());
  // The card was added in memory before the write failed, so it has to be taken out again;
  // otherwise the owner would hold a card the reply had refused.
  EXPECT_EQ(reg.cartas_de(LLAVE_A).size(), 1u);  // the refused grading left no card behind
  EXPECT_TRUE(log_tiene("No se pudo guardar calificadas.json")) << log_entero();
  permitir("calificadas.json");
  EXPECT_EQ(reg.atender(pedir_carta(LLAVE_A))["t"], "cal_hecha");
  EXPECT_FALSE(reg.archivo().pendiente());
  // Two cards, not three: the first grading and the one made after writing was allowed again.
  EXPECT_EQ(en_disco("calificadas.json")["cartas"].size(), 2u);
}

TEST_F(TiendaTest, KeysNeverReachTheFileNorTheLog) {
  RegistroCartas reg(ruta("calificadas.json"), reloj_);
  reg.atender(pedir_carta(LLAVE_A));
  std::string texto = platform::paths::read_file(ruta("calificadas.json")).value_or("");
  EXPECT_EQ(texto.find(LLAVE_A), std::string::npos);
  // The owner is stored as a 64 character digest of the key, so ownership can still be checked by
  // computing dueno_de again from the key in a request.
  EXPECT_NE(texto.find(RegistroCartas::dueno_de(LLAVE_A)), std::string::npos);
  EXPECT_EQ(RegistroCartas::dueno_de(LLAVE_A).size(), 64u);
  EXPECT_EQ(log_entero().find(LLAVE_A), std::string::npos);
}

TEST_F(TiendaTest, KilledDuringWritesTheStoreKeepsEveryConfirmedChange) {
  int tubo[2];
  ASSERT_EQ(::pipe(tubo), 0);
  pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    // The "server": grades cards without pause and reports each confirmed code.
    ::close(tubo[0]);
    RegistroCartas reg(ruta("calificadas.json"), reloj_);
    // Two keys are needed: an owner may hold forty copies of one card and version, so one key
    // would stop at 40, short of the 60 codes the parent waits for. Two allow 80.
    for (int i = 0; i < 100000; ++i) {
      Json r = reg.atender(pedir_carta(i % 2 ? LLAVE_A : LLAVE_B));
      if (r["t"] != "cal_hecha") continue;
      std::string c = r["c"]["codigo"].get<std::string>() + "\n";
      // The code goes into the pipe after atender has answered cal_hecha, so whatever the parent
      // reads was confirmed before the kill.
      if (::write(tubo[1], c.data(), c.size()) < 0) break;
    }
    ::_exit(0);
  }
  ::close(tubo[1]);
  std::vector<std::string> confirmados;
  std::string resto;
  char b[256];
  while (confirmados.size() < 60) {
    ssize_t n = ::read(tubo[0], b, sizeof b);
    if (n <= 0) break;
    resto.append(b, static_cast<std::size_t>(n));
    // A read may end in the middle of a code. The part after the last newline stays in resto until
    // the next read completes it.
    for (std::size_t p; (p = resto.find('\n')) != std::string::npos; resto.erase(0, p + 1))
      confirmados.push_back(resto.substr(0, p));
  }
  ::kill(hijo, SIGKILL);
  ::waitpid(hijo, nullptr, 0);
  ::close(tubo[0]);
  ASSERT_GE(confirmados.size(), 60u);

  RegistroCartas reg(ruta("calificadas.json"), reloj_);
  EXPECT_TRUE(reg.archivo().apartado().empty());  // the file on disk was whole
  // Checked in one direction: the file may hold more cards than the parent has read, but a code it
  // has read must be there.
  for (const std::string& c : confirmados) EXPECT_FALSE(reg.publica(c).empty()) << c;
  for (const std::string& f : archivos()) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
}
