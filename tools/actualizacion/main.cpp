// lmr_firmar --llave <privada.pem> --version <v> [--archivo <nombre.pck>] [--base-minima <v>]
//            [--notas <texto>] [--descarga <url>] [--salida <version.json>] <paquete.pck>
//     writes the signed manifest of a package (to standard output without --salida). The update
//     host serves it as /version.json beside the package, under the name given by --archivo.
// lmr_firmar --nueva-llave <carpeta>
//     makes an RSA-3072 pair: privada.pem (owner-only) and publica.pem, the text the program
//     carries as its built-in key. Keep the private key out of the repository.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "menus/firma.h"
#include "platform/core/crypto.h"
#include "platform/core/json.h"
#include "platform/core/paths.h"

namespace {

int uso() {
  std::fprintf(stderr,
               "uso: lmr_firmar --llave <privada.pem> --version <v> [--archivo <nombre.pck>] [--base-minima <v>]\n"
               "                [--notas <texto>] [--descarga <url>] [--salida <version.json>] <paquete.pck>\n"
               "     lmr_firmar --nueva-llave <carpeta>\n");
  return 2;
}

int nueva_llave(const std::string& carpeta) {
  auto par = platform::crypto::rsa_generate(3072);
  if (!par) {
    std::fprintf(stderr, "no se pudo crear la llave\n");
    return 1;
  }
  std::string priv = carpeta + "/privada.pem", pub = carpeta + "/publica.pem";
  if (platform::paths::exists(priv)) {
    std::fprintf(stderr, "ya existe %s: no se reemplaza\n", priv.c_str());
    return 1;
  }
  ::umask(077);
  if (!platform::paths::write_atomic(priv, par->private_pem) || ::chmod(priv.c_str(), 0600) != 0 ||
      !platform::paths::write_atomic(pub, par->public_pem)) {
    std::fprintf(stderr, "no se pudo escribir en %s\n", carpeta.c_str());
    return 1;
  }
  std::printf("%s\n%s\n", priv.c_str(), pub.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> op;
  std::string paquete;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0) {
      if (i + 1 >= argc) return uso();
      op[a] = argv[++i];
    } else if (paquete.empty()) {
      paquete = a;
    } else {
      return uso();
    }
  }
  if (op.count("--nueva-llave")) return nueva_llave(op["--nueva-llave"]);
  if (paquete.empty() || !op.count("--llave") || op["--version"].empty()) return uso();

  auto llave = platform::paths::read_file(op["--llave"]);
  if (!llave) {
    std::fprintf(stderr, "no se pudo leer la llave: %s\n", op["--llave"].c_str());
    return 1;
  }
  Actualizacion::Publicacion p{op["--version"], op["--archivo"], op["--base-minima"], op["--notas"], op["--descarga"]};
  auto m = Actualizacion::manifiesto_de(paquete, p);
  if (!m) {
    std::fprintf(stderr, "no se pudo leer el paquete o su nombre no es un nombre .pck simple: %s\n", paquete.c_str());
    return 1;
  }
  if (!Actualizacion::firmar(*m, *llave)) {
    std::fprintf(stderr, "la llave no sirve para firmar (se espera una llave privada RSA en PEM)\n");
    return 1;
  }
  std::string texto = platform::json::dump(*m, 2) + "\n";
  if (op["--salida"].empty()) {
    std::fwrite(texto.data(), 1, texto.size(), stdout);
  } else if (!platform::paths::write_atomic(op["--salida"], texto)) {
    std::fprintf(stderr, "no se pudo escribir %s\n", op["--salida"].c_str());
    return 1;
  }
  return 0;
}
