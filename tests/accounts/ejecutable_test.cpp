// The executable itself: options, the shared secret from the environment or a file, the operator
// command that creates codes, and a clean stop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>

#include "banco.h"

namespace cuentas::prueba {
namespace {

namespace pj = platform::json;

// Starts the accounts program as a child process and checks it from outside, through its exit
// codes and its HTTP replies. The test creates a code with a one-off run, then serves the same
// folder and port twice, first with the secret from a file and then with one from the environment.
// Each child is waited for before the next starts, since they share the database.
std::uint16_t puerto_libre() {
  asio::io_context io;
  asio::ip::tcp::acceptor a(io, {asio::ip::make_address("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

pid_t lanzar(const std::vector<std::string>& args, const std::vector<std::string>& entorno) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(LMR_CUENTAS_EXE)};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // putenv keeps the pointer rather than a copy; the strings last until execv, and only the
    // child's environment changes.
    for (auto& e : entorno) putenv(const_cast<char*>(e.c_str()));
    int nulo = ::open("/dev/null", O_WRONLY);
    // Only standard output is discarded; error messages still reach the test's log.
    dup2(nulo, 1);
    execv(LMR_CUENTAS_EXE, argv.data());
    // Reached only if execv fails. _exit ends the child without returning into the test runner or
    // running its exit handlers.
    _exit(127);
  }
  return pid;
}

// A child ended by a signal gives -1, so expecting 0 after SIGTERM demands that the program handle
// the signal and exit by itself.
int esperar_fin(pid_t pid) {
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Cliente {
  asio::io_context io;
  std::string base;
  RespuestaHttp post(const std::string& ruta, const Json& d) {
    std::optional<RespuestaHttp> r;
    asio::co_spawn(io, pedir_http("POST", base + ruta, {{"Content-Type", "application/json"}}, pj::dump(d), 10),
                   [&](std::exception_ptr, RespuestaHttp v) { r = v; });
    while (!r) io.run_one();
    return *r;
  }
  // Waits until the service answers.
  bool listo() {
    // Up to 200 tries with 20 ms between them, about 4 seconds plus the time of the requests.
    for (int i = 0; i < 200; ++i) {
      if (post("/api/estado", Json::object()).ok) return true;
      usleep(20000);
    }
    return false;
  }
};

TEST(CuentasEjecutable, SecretoDeArchivoOEntornoCodigosDeOperadorYCierre) {
  std::string datos = carpeta_nueva();
  std::string archivo = datos + "/secreto.txt";
  // The temporary stream closes at the end of this statement, so the text is on file before a
  // child reads it. The newline is not part of the secret the requests send below.
  std::ofstream(archivo) << "secreto-del-archivo-123\n";

  // The operator creates a code in the (new) database before the service starts.
  pid_t op =
      lanzar({"--datos", datos, "--crear-codigo", "LMR-OPER-0001", "--premios", R"([{"tipo":"auras","n":50}])"}, {});
  EXPECT_EQ(esperar_fin(op), 0);
  op = lanzar({"--datos", datos, "--crear-codigo", "MALO", "--premios", "no es json"}, {});
  EXPECT_NE(esperar_fin(op), 0);

  std::uint16_t puerto = puerto_libre();
  pid_t pid = lanzar({"--puerto", std::to_string(puerto), "--datos", datos, "--secreto-archivo", archivo}, {});
  Cliente c;
  c.base = "http://127.0.0.1:" + std::to_string(puerto);
  ASSERT_TRUE(c.listo());
  auto reg = c.post("/api/registro", {{"nombre", "Oper"}, {"correo", "oper@ejemplo.com"}, {"clave", "clave-oper-1"}});
  std::string token = pj::get_str(pj::parse(reg.cuerpo).value_or(Json()), "token");
  ASSERT_FALSE(token.empty());
  // Created in capitals and redeemed in lower case: codes must match regardless of case.
  EXPECT_EQ(c.post("/api/canjear", {{"token", token}, {"codigo", "lmr-oper-0001"}}).estado, 200);
  EXPECT_EQ(c.post("/api/interno/sesion", {{"token", token}, {"secreto", "secreto-del-archivo-123"}}).estado, 200);
  EXPECT_EQ(c.post("/api/interno/sesion", {{"token", token}, {"secreto", "otro"}}).estado, 403);
  kill(pid, SIGTERM);
  // Waiting here also frees the port and the database for the second run.
  EXPECT_EQ(esperar_fin(pid), 0);

  // The environment overrides the file.
  pid = lanzar({"--puerto", std::to_string(puerto), "--datos", datos, "--secreto-archivo", archivo},
               {"LUMAREST_SECRETO=secreto-del-entorno-456"});
  ASSERT_TRUE(c.listo());
  // The token comes from the first run, so this also shows that sessions survive a restart.
  EXPECT_EQ(c.post("/api/interno/sesion", {{"token", token}, {"secreto", "secreto-del-entorno-456"}}).estado, 200);
  // The file is still passed, yet its secret must now be refused: the environment replaces it
  // rather than adding a second valid one.
  EXPECT_EQ(c.post("/api/interno/sesion", {{"token", token}, {"secreto", "secreto-del-archivo-123"}}).estado, 403);
  kill(pid, SIGTERM);
  EXPECT_EQ(esperar_fin(pid), 0);
  std::filesystem::remove_all(datos);
}

}  // namespace
}  // namespace cuentas::prueba
