// The update's rules without a screen: version order, plain package names, allowed hosts, the
// signature over the whole manifest, the package check, and the signing tool end to end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "menus/actualizacion.h"
#include "menus/firma.h"
#include "platform/core/crypto.h"
#include "platform/core/json.h"
#include "platform/core/paths.h"

namespace fs = std::filesystem;
using platform::Json;
namespace A = Actualizacion;

namespace {

// One throw-away key pair for the whole binary (made on first use).
const platform::crypto::KeyPair& llaves() {
  // A function-local static is built once, so each call returns the same pair. A manifest signed
  // in one call therefore verifies against the public half fetched in another.
  static auto par = platform::crypto::rsa_generate(3072);
  return *par;
}

// A small fake package in its own temporary folder. The process id keeps test binaries running
// side by side apart, but two of these alive in one process would share the folder, and the first
// one destroyed would delete it for both. Each test therefore holds just one.
struct Paquete {
  fs::path dir, ruta;
  Paquete() {
    dir = fs::temp_directory_path() / ("lmr_firma_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ruta = dir / "lumarest_2.0.0.pck";
    // 5000 bytes plus the three of "fin" make 5003, the size the signing tool's test expects. The
    // unnamed stream closes at the end of this statement, so the file is complete before it is
    // hashed.
    std::ofstream(ruta, std::ios::binary) << std::string(5000, 'x') << "fin";
  }
  // Also removes what a test left beside the package, such as the tool's key files and
  // version.json.
  ~Paquete() { fs::remove_all(dir); }
};

// Builds the manifest from the package on disk and signs it with the shared private key. The
// default publication fills in just the version.
Json firmado(const Paquete& p, const A::Publicacion& pub = {"2.0.0", "", "", "", ""}) {
  auto m = A::manifiesto_de(p.ruta.string(), pub);
  EXPECT_TRUE(m);
  EXPECT_TRUE(A::firmar(*m, llaves().private_pem));
  return *m;
}

}  // namespace

TEST(Actualizacion, VersionesSeComparanPorPartesNumericas) {
  // Parts compare as numbers, so 1.10 beats 1.9 although text order says otherwise. Missing parts
  // count as zero: 1.2 and 1.2.0 are equal, and since the comparison is strict, neither is
  // greater. A part with no digits, such as "x", does not beat 0.
  struct Caso {
    const char *a, *b;
    bool mayor;
  } casos[] = {{"1.10", "1.9", true},      {"1.9", "1.10", false},  {"1.2", "1.2.0", false}, {"1.2.0", "1.2", false},
               {"2", "2", false},          {"", "0.0.0", false},    {"1.0.14", "1.0.13", true}, {"0.9.9", "1.0", false},
               {"1.0.0.1", "1.0", true},   {"3rc1.0", "2.9", true}, {"x", "0", false}};
  for (auto& c : casos) EXPECT_EQ(A::mayor(c.a, c.b), c.mayor) << c.a << " > " << c.b;
}

TEST(Actualizacion, SoloNombresPckSimples) {
  // A blank inside the name is accepted; one at either end is refused below.
  for (const char* bien : {"lumarest_1.0.14.pck", "a.pck", "parche-2 final.pck"}) EXPECT_TRUE(A::nombre_valido(bien)) << bien;
  for (const char* mal : {"", ".pck", "../a.pck", "dir/a.pck", "dir\\a.pck", "C:a.pck", "a.zip", "a.pck.zip", " a.pck",
                          "a.pck ", "a?.pck", "a*.pck", "a%2f.pck", "a|b.pck", "a<b.pck", "\"a\".pck", "a\n.pck"})
    EXPECT_FALSE(A::nombre_valido(mal)) << mal;
}

TEST(Actualizacion, HttpsSalvoEnEsteEquipo) {
  for (const char* bien : {"https://descargas.lumarest.net", "https://x.example/ruta/", "http://127.0.0.1:8123",
                           "http://localhost:80", "http://[::1]:9000"})
    EXPECT_TRUE(A::base_permitida(bien)) << bien;
  // A private network address is still another machine, so plain http is refused there too. An
  // address without a scheme or without a host is also refused.
  for (const char* mal : {"http://descargas.lumarest.net", "http://192.168.1.2", "ftp://127.0.0.1", "https://", "", "127.0.0.1"})
    EXPECT_FALSE(A::base_permitida(mal)) << mal;
  // The base's trailing slash is not doubled, and the second argument ends up in the query.
  EXPECT_EQ(A::url_manifiesto("https://h.example/", 42), "https://h.example/version.json?t=42");
}

// Every field the program acts on is covered: changing, adding or retyping any of them after
// signing breaks the signature; the digest's case and fields nobody reads do not.
TEST(Actualizacion, LaFirmaCubreTodoElManifiesto) {
  Paquete p;
  // The optional fields are filled in so that the cases below have a signed value to change or
  // remove.
  Json m = firmado(p, {"2.0.0", "", "1.0", "Notas de la versión.", "https://lumarest.net/descargar"});
  ASSERT_TRUE(A::firma_valida(m, llaves().public_pem));
  std::vector<std::pair<const char*, std::function<void(Json&)>>> cambios = {
      {"version", [](Json& j) { j["version"] = "2.0.1"; }},
      {"archivo", [](Json& j) { j["archivo"] = "otro.pck"; }},
      {"tam", [](Json& j) { j["tam"] = j["tam"].get<std::int64_t>() + 1; }},
      {"tam como texto", [](Json& j) { j["tam"] = std::to_string(j["tam"].get<std::int64_t>()); }},
      {"sha256", [](Json& j) { j["sha256"] = std::string(64, 'a'); }},
      {"base_minima", [](Json& j) { j["base_minima"] = "9.0"; }},
      {"base_minima quitada", [](Json& j) { j.erase("base_minima"); }},
      {"notas", [](Json& j) { j["notas"] = "Descarga esto otro."; }},
      {"descarga", [](Json& j) { j["descarga"] = "https://otro.example/"; }},
      {"firma vacía", [](Json& j) { j["firma"] = ""; }},
      {"firma no Base64", [](Json& j) { j["firma"] = "@@@"; }},
  };
  for (auto& [que, cambiar] : cambios) {
    // Each change works on a fresh copy; otherwise an earlier one would already have broken the
    // signature and hidden a field that is not covered.
    Json x = m;
    cambiar(x);
    EXPECT_FALSE(A::firma_valida(x, llaves().public_pem)) << que;
  }
  Json sin_descarga = firmado(p);
  sin_descarga["descarga"] = "https://otro.example/";
  EXPECT_FALSE(A::firma_valida(sin_descarga, llaves().public_pem)) << "a field added after signing";

  Json mayus = m;
  std::string sha = mayus["sha256"];
  // toupper is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : sha) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  mayus["sha256"] = sha;
  mayus["comentario"] = "nadie lo lee";
  EXPECT_TRUE(A::firma_valida(mayus, llaves().public_pem));
}

TEST(Actualizacion, VerificarRevisaElPaqueteLaHuellaLaFirmaYLaLlave) {
  Paquete p;
  Json bueno = firmado(p);
  std::string ruta = p.ruta.string();
  EXPECT_TRUE(A::verificar(ruta, bueno, llaves().public_pem));
  // The signature itself is sound here, but it was made with the throw-away key, which does not
  // pair with the program's built-in one.
  EXPECT_FALSE(A::verificar(ruta, bueno, A::LLAVE_PUBLICA)) << "another key signed it";

  // A signature made for another version.
  Json otra = firmado(p, {"2.0.1", "", "", "", ""});
  // Both manifests describe the same file and are signed by the same key; just the version
  // differs. The borrowed signature must fail on that alone.
  Json robada = bueno;
  robada["firma"] = otra["firma"];
  EXPECT_FALSE(A::verificar(ruta, robada, llaves().public_pem));

  // Digests of 63 and 65 characters, signed as they are, never pass.
  for (std::size_t n : {63u, 65u}) {
    auto m = A::manifiesto_de(ruta, {"2.0.0", "", "", "", ""});
    std::string sha = (*m)["sha256"];
    (*m)["sha256"] = n < 64 ? sha.substr(0, n) : sha + "0";
    // Signing after the digest was altered leaves a signature that matches the manifest, so the
    // refusal has to come from comparing the digest with the package.
    ASSERT_TRUE(A::firmar(*m, llaves().private_pem));
    EXPECT_FALSE(A::verificar(ruta, *m, llaves().public_pem)) << n;
  }
  EXPECT_FALSE(A::verificar(ruta, bueno, "-----BEGIN PUBLIC KEY-----\nbasura\n-----END PUBLIC KEY-----\n"));
  EXPECT_FALSE(A::verificar(ruta, bueno, ""));
  EXPECT_FALSE(A::verificar((p.dir / "no_existe.pck").string(), bueno, llaves().public_pem));

  // One flipped byte.
  {
    // Opening for both reading and writing keeps the existing content. Offset 100 lies within the
    // run of 'x', so the size stays 5003 and only the hash can reveal the change. The block closes
    // the stream, which flushes the byte before the check.
    std::fstream f(p.ruta, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('y');
  }
  EXPECT_FALSE(A::verificar(ruta, bueno, llaves().public_pem));
}

TEST(Actualizacion, LaHerramientaFirmaConLaLlaveQueSeLeDa) {
  Paquete p;
  std::string dir = p.dir.string();
  // Zero means that the command ran and succeeded. Its output is discarded, so the exit status is
  // the only thing these checks see.
  auto correr = [](const std::string& orden) { return std::system((orden + " >/dev/null 2>&1").c_str()); };
  ASSERT_EQ(correr(std::string(LMR_FIRMAR) + " --nueva-llave '" + dir + "'"), 0);
  // Masking with the group bits and expecting none means the group may not read, write or execute
  // the private key.
  EXPECT_EQ(fs::status(p.dir / "privada.pem").permissions() & fs::perms::group_all, fs::perms::none);
  EXPECT_NE(correr(std::string(LMR_FIRMAR) + " --nueva-llave '" + dir + "'"), 0) << "an existing key is kept";
  std::string salida = dir + "/version.json";
  // No --archivo is given, so the manifest takes its file name from the package path, as checked
  // below.
  ASSERT_EQ(correr(std::string(LMR_FIRMAR) + " --llave '" + dir + "/privada.pem' --version 2.0.0 --notas 'Beta 2.0.0: hola' --salida '" +
                   salida + "' '" + p.ruta.string() + "'"),
            0);
  auto m = platform::json::read_file(salida);
  auto pub = platform::paths::read_file(dir + "/publica.pem");
  // Stops the test here if either file could not be read, because the lines below dereference
  // both.
  ASSERT_TRUE(m && pub);
  EXPECT_EQ((*m)["archivo"], "lumarest_2.0.0.pck");
  EXPECT_EQ((*m)["tam"], 5003);
  EXPECT_TRUE(A::verificar(p.ruta.string(), *m, *pub));
  // A public key cannot sign; a folder name is no plain package name.
  EXPECT_NE(correr(std::string(LMR_FIRMAR) + " --llave '" + dir + "/publica.pem' --version 2 '" + p.ruta.string() + "'"), 0);
  EXPECT_NE(correr(std::string(LMR_FIRMAR) + " --llave '" + dir + "/privada.pem' --version 2 --archivo ../x.pck '" +
                   p.ruta.string() + "'"),
            0);
}
