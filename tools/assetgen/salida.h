// Writing what the generator makes: pictures as WebP, PNG or JPEG and sounds as Ogg Vorbis,
// under the output folder, each file written atomically. A job may only write the files it
// declared in the manifest; anything else is refused and reported, so the manifest is always
// the true list of what exists.
#pragma once

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "lienzo.h"

namespace assetgen {

// Sound: interleaved float samples in -1..1.
struct Audio {
  int canales = 1;
  int tasa = 44100;
  std::vector<float> m;
  std::size_t cuadros() const { return canales > 0 ? m.size() / std::size_t(canales) : 0; }
  double segundos() const { return tasa > 0 ? double(cuadros()) / tasa : 0; }
};

// Ogg Vorbis bytes of a sound at the given quality (-0.1..1); empty on failure. The stream
// decodes to exactly the samples given, so a sound made to loop loops without a seam.
std::string codificar_ogg(const Audio& a, float calidad, std::uint32_t serie);

class Salida {
 public:
  Salida(std::string raiz, std::set<std::string> permitidas)
      : raiz_(std::move(raiz)), permitidas_(std::move(permitidas)) {}
  // Format by extension: .webp (lossy, or lossless with calidad >= 100), .png, .jpg.
  bool imagen(const std::string& ruta, const Lienzo& l, float calidad = 88);
  bool ogg(const std::string& ruta, const Audio& a, float calidad = 0.4f);
  bool texto(const std::string& ruta, const std::string& contenido);
  int errores() const { return errores_.load(); }
  std::size_t bytes() const { return bytes_.load(); }

 private:
  bool escribir(const std::string& ruta, const std::string& datos);
  std::string raiz_;
  std::set<std::string> permitidas_;
  std::atomic<int> errores_{0};
  std::atomic<std::size_t> bytes_{0};
};

}  // namespace assetgen
