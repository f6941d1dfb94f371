/*
 * Encodes sounds to Ogg Vorbis in memory and writes finished pictures, sounds and text under the
 * output root. The imagen, ogg and texto methods each build their bytes first and then go through
 * escribir, which checks the path against the manifest, writes the file and keeps the totals. A
 * failed encode arrives there as an empty string and is counted as an error, like a refused path.
 */
#include "salida.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>

#include "platform/core/paths.h"
#include "platform/gfx/image.h"

namespace assetgen {

std::string codificar_ogg(const Audio& a, float calidad, std::uint32_t serie) {
  if (a.canales < 1 || a.tasa <= 0) return {};
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, a.canales, a.tasa, calidad)) {
    vorbis_info_clear(&vi);
    return {};
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "lumarest-assetgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The mask keeps the serial within a non-negative int.
  ogg_stream_init(&os, int(serie & 0x7fffffff));

  std::string out;
  auto volcar_pagina = [&](const ogg_page& og) {
    out.append(reinterpret_cast<const char*>(og.header), std::size_t(og.header_len));
    out.append(reinterpret_cast<const char*>(og.body), std::size_t(og.body_len));
  };
  ogg_packet h0, h1, h2;
  vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
  ogg_stream_packetin(&os, &h0);
  ogg_stream_packetin(&os, &h1);
  ogg_stream_packetin(&os, &h2);
  // Flushing here closes the header pages, so the audio packets start on a page of their own, as
  // Ogg Vorbis requires.
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) volcar_pagina(og);

  auto drenar = [&]() {
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) volcar_pagina(og);
      }
    }
  };
  const std::size_t BLOQUE = 4096;
  std::size_t total = a.cuadros();
  for (std::size_t i = 0; i < total; i += BLOQUE) {
    // The last block may be short: 10000 frames go in as 4096, 4096 and 1808.
    std::size_t n = std::min(BLOQUE, total - i);
    float** buf = vorbis_analysis_buffer(&vd, int(n));
    for (std::size_t k = 0; k < n; ++k)
      for (int c = 0; c < a.canales; ++c) buf[c][k] = a.m[(i + k) * std::size_t(a.canales) + std::size_t(c)];
    vorbis_analysis_wrote(&vd, int(n));
    drenar();
  }
  // Writing zero samples marks the end of the stream. drenar must then run once more to fetch the
  // last packets, and the flush pushes out the part-filled page.
  vorbis_analysis_wrote(&vd, 0);
  drenar();
  while (ogg_stream_flush(&os, &og)) volcar_pagina(og);

  // The block refers to the dsp state and that state to vi, so vi is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

bool Salida::escribir(const std::string& ruta, const std::string& datos) {
  if (!permitidas_.count(ruta)) {
    std::fprintf(stderr, "[assetgen] %s no figura en el manifiesto\n", ruta.c_str());
    ++errores_;
    return false;
  }
  if (datos.empty() || !platform::paths::write_atomic(raiz_ + "/" + ruta, datos)) {
    std::fprintf(stderr, "[assetgen] no se pudo escribir %s\n", ruta.c_str());
    ++errores_;
    return false;
  }
  bytes_ += datos.size();
  return true;
}

bool Salida::imagen(const std::string& ruta, const Lienzo& l, float calidad) {
  platform::gfx::Image img = l.imagen();
  auto termina = [&](const char* ext) {
    std::string e(ext);
    return ruta.size() >= e.size() && ruta.compare(ruta.size() - e.size(), e.size(), e) == 0;
  };
  std::string datos;
  // The match is case-sensitive, and a path with another ending is encoded as PNG.
  if (termina(".webp"))
    datos = platform::gfx::encode_webp(img, std::min(calidad, 100.f), calidad >= 100);
  else if (termina(".jpg"))
    datos = platform::gfx::encode_jpeg(img, int(calidad));
  else
    datos = platform::gfx::encode_png(img);
  return escribir(ruta, datos);
}

bool Salida::ogg(const std::string& ruta, const Audio& a, float calidad) {
  return escribir(ruta, codificar_ogg(a, calidad, std::uint32_t(semilla(ruta))));
}

bool Salida::texto(const std::string& ruta, const std::string& contenido) {
  return escribir(ruta, contenido);
}

}  // namespace assetgen
