/*
 * Shapes a line of UTF-8 text into positioned glyphs, rasterises their outlines and blends them
 * onto a canvas. Font bytes are loaded once per process, while the faces built over them belong to
 * a single thread. Measuring and painting go through the same shaping step, so the widths used for
 * centring, wrapping and fitting agree with what gets drawn. The font folder has to be set before
 * the first measurement or painting, because a failed load is remembered as well.
 */
#include "texto.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_STROKER_H
#include FT_GLYPH_H
#include <hb-ft.h>
#include <hb.h>

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace assetgen {

namespace {

std::string g_carpeta;

struct Archivo {
  std::string bytes;
  bool ok = false;
};
// Font files are read once for the process (shared read-only by every thread).
const Archivo& archivo(const std::string& nombre) {
  static std::mutex m;
  static std::map<std::string, std::unique_ptr<Archivo>> tabla;
  std::lock_guard<std::mutex> lock(m);
  // The entry is created before the read, so a missing or empty file stays recorded with ok false
  // and is not tried again. Entries are never erased, which keeps the returned reference valid
  // after the lock is released.
  auto& a = tabla[nombre];
  if (!a) {
    a = std::make_unique<Archivo>();
    std::ifstream f(g_carpeta + "/" + nombre, std::ios::binary);
    if (f) {
      std::ostringstream ss;
      ss << f.rdbuf();
      a->bytes = ss.str();
      a->ok = !a->bytes.empty();
    }
  }
  return *a;
}

// tam holds the current size in quarter pixels; 0 means poner_tam has not run yet, so its first
// call always sets a size.
struct Cara {
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  int tam = 0;
};

struct Biblioteca {
  FT_Library lib = nullptr;
  std::map<int, Cara> caras;  // by Letra
  Biblioteca() {
    if (FT_Init_FreeType(&lib)) lib = nullptr;
  }
  ~Biblioteca() {
    // Order matters: the HarfBuzz font holds its own reference to the face, and faces must be gone
    // before the library that owns them.
    for (auto& [k, c] : caras) {
      if (c.hb) hb_font_destroy(c.hb);
      if (c.ft) FT_Done_Face(c.ft);
    }
    if (lib) FT_Done_FreeType(lib);
  }
};

Biblioteca& bib() {
  thread_local Biblioteca b;
  return b;
}

Cara* cara(Letra l) {
  Biblioteca& b = bib();
  if (!b.lib) return nullptr;
  auto it = b.caras.find(int(l));
  if (it != b.caras.end()) return it->second.ft ? &it->second : nullptr;
  // Inserting before loading makes a failure stick for this thread: later calls find the null ft
  // and return nullptr at once. Map nodes do not move, so the returned pointer survives later
  // insertions.
  Cara& c = b.caras[int(l)];
  const Archivo& a = archivo(l == Letra::NUMERO ? "cinzel-900.woff2" : "albert-sans-wght.woff2");
  if (!a.ok) return nullptr;
  // FreeType does not copy the buffer, so the bytes must outlive the face; archivo keeps them in a
  // static table.
  if (FT_New_Memory_Face(b.lib, reinterpret_cast<const FT_Byte*>(a.bytes.data()), FT_Long(a.bytes.size()), 0, &c.ft)) {
    c.ft = nullptr;
    return nullptr;
  }
  // TEXTO and NEGRITA come from one variable font and differ only in the weight axis, 560 against
  // 800 in 16.16 fixed point. Other axes keep their defaults.
  if (l != Letra::NUMERO && (c.ft->face_flags & FT_FACE_FLAG_MULTIPLE_MASTERS)) {
    FT_MM_Var* mm = nullptr;
    if (!FT_Get_MM_Var(c.ft, &mm)) {
      std::vector<FT_Fixed> coords(mm->num_axis);
      for (FT_UInt i = 0; i < mm->num_axis; ++i) {
        coords[i] = mm->axis[i].def;
        if (mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't'))
          coords[i] = FT_Fixed((l == Letra::NEGRITA ? 800 : 560) * 65536);
      }
      FT_Set_Var_Design_Coordinates(c.ft, mm->num_axis, coords.data());
      FT_Done_MM_Var(b.lib, mm);
    }
  }
  // A size has to be active before the HarfBuzz font is created, since its scale is taken from the
  // face.
  FT_Set_Pixel_Sizes(c.ft, 0, 32);
  c.hb = hb_ft_font_create_referenced(c.ft);
  return &c;
}

void poner_tam(Cara& c, float tam) {
  int t = std::max(1, int(std::lround(tam * 4)));  // quarter-pixel sizes
  if (c.tam == t) return;
  c.tam = t;
  // Sizes are 26.6 fixed point and 72 dpi makes a point equal a pixel: tam 20 gives t = 80, and 80
  // * 16 = 1280 = 20 * 64. HarfBuzz must then be told, or it would go on using the old metrics.
  FT_Set_Char_Size(c.ft, 0, FT_F26Dot6(t * 16), 72, 72);
  hb_ft_font_changed(c.hb);
}

struct Glifo {
  unsigned id;
  float x, y;  // pen position relative to the line start, pixels
};

// Returns the glyphs in drawing order and sets ancho to the advance width. Spacing is added after
// every glyph and the last one is taken back: three advances of 10 with espaciado 2 reach 36 and
// give 34. Empty text gives 0.
std::vector<Glifo> dar_forma(Cara& c, std::string_view s, const EstiloTexto& e, float& ancho) {
  poner_tam(c, e.tam);
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf8(buf, s.data(), int(s.size()), 0, int(s.size()));
  hb_buffer_guess_segment_properties(buf);
  hb_shape(c.hb, buf, nullptr, 0);
  unsigned n = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  std::vector<Glifo> v;
  float x = 0;
  for (unsigned i = 0; i < n; ++i) {
    // After shaping, codepoint holds a glyph index of this font, not a character. HarfBuzz offsets
    // grow upwards and canvas y downwards, hence the minus sign.
    v.push_back({info[i].codepoint, x + float(pos[i].x_offset) / 64.f * e.ancho_x, -float(pos[i].y_offset) / 64.f});
    x += float(pos[i].x_advance) / 64.f * e.ancho_x + e.espaciado;
  }
  ancho = n ? x - e.espaciado : 0;
  hb_buffer_destroy(buf);
  return v;
}

// Rasterises one glyph (optionally as its outline stroke) and paints it in colour.
void glifo_en(Lienzo& l, Cara& c, unsigned id, V2 origen, float contorno, Col col, float ancho_x) {
  if (FT_Load_Glyph(c.ft, id, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) return;
  if (c.ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
  if (ancho_x != 1.f) {
    FT_Matrix m{FT_Fixed(ancho_x * 65536), 0, 0, 0x10000};
    FT_Outline_Transform(&c.ft->glyph->outline, &m);
  }
  // Subpixel placement: the fractional part of the origin moves the outline before rendering.
  float fx = std::floor(origen.x), fy = std::floor(origen.y);
  // An origin of 10.25 leaves 0.25, or 16 units of 1/64 pixel, to shift the outline; the whole 10
  // is added back when the bitmap is placed. FreeType's y axis points up, so that shift is
  // negated.
  FT_Outline_Translate(&c.ft->glyph->outline, FT_Pos((origen.x - fx) * 64), FT_Pos(-(origen.y - fy) * 64));
  FT_Glyph g = nullptr;
  if (FT_Get_Glyph(c.ft->glyph, &g)) return;
  if (contorno > 0) {
    FT_Stroker st;
    if (!FT_Stroker_New(bib().lib, &st)) {
      FT_Stroker_Set(st, FT_Fixed(contorno * 64), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
      // Replaces g with its outer border, pushed out by contorno pixels. Rendered, it is a filled,
      // fatter letter rather than a hollow line, so the normal glyph has to be painted over it.
      FT_Glyph_StrokeBorder(&g, st, 0, 1);
      FT_Stroker_Done(st);
    }
  }
  // On success g is destroyed and replaced by the bitmap; on failure it stays as it was. Either
  // way one FT_Done_Glyph at the end releases it.
  if (!FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1)) {
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
    const FT_Bitmap& bm = bg->bitmap;
    int x0 = int(fx) + bg->left, y0 = int(fy) - bg->top;
    for (unsigned j = 0; j < bm.rows; ++j)
      for (unsigned i = 0; i < bm.width; ++i) {
        int x = x0 + int(i), y = y0 + int(j);
        if (x < 0 || y < 0 || x >= l.w() || y >= l.h()) continue;
        float k = float(bm.buffer[j * unsigned(bm.pitch) + i]) / 255.f;
        l.sobre(x, y, col, k);
      }
  }
  FT_Done_Glyph(g);
}

}  // namespace

void fijar_carpeta_fuentes(const std::string& carpeta) {
  g_carpeta = carpeta;
}

bool fuentes_disponibles() {
  // NEGRITA needs no check of its own file, as it shares TEXTO's. The faces loaded here are kept
  // for the calling thread.
  return cara(Letra::TEXTO) != nullptr && cara(Letra::NUMERO) != nullptr;
}

float ancho_texto(std::string_view s, const EstiloTexto& e) {
  Cara* c = cara(e.letra);
  if (!c) return 0;
  float w = 0;
  dar_forma(*c, s, e, w);
  return w;
}

float ascenso(const EstiloTexto& e) {
  Cara* c = cara(e.letra);
  if (!c) return e.tam * 0.75f;
  poner_tam(*c, e.tam);
  return float(c->ft->size->metrics.ascender) / 64.f;
}

// pos.y is the baseline. Layers go down in order: shadow, outline, fill.
void pintar_texto(Lienzo& l, V2 pos, std::string_view s, const EstiloTexto& e) {
  Cara* c = cara(e.letra);
  if (!c) return;
  float w = 0;
  std::vector<Glifo> gl = dar_forma(*c, s, e, w);
  if (e.sombra > 0) {
    // The shadow is painted and blurred in a canvas just around the line.
    float m = e.sombra * 3 + e.contorno + 4;
    // The box leaves room for the blur and outline and is clipped to the canvas, so text lying
    // wholly outside allocates no layer.
    int x0 = std::max(0, int(pos.x - m)), y0 = std::max(0, int(pos.y - e.tam * 1.2f - m));
    int x1 = std::min(l.w(), int(pos.x + w + m + e.sombra)),
        y1 = std::min(l.h(), int(pos.y + e.tam * 0.5f + m + e.sombra));
    if (x1 > x0 && y1 > y0) {
      Lienzo capa(x1 - x0, y1 - y0);
      V2 o{float(x0), float(y0)};
      for (const Glifo& g : gl)
        glifo_en(capa, *c, g.id, pos - o + V2{g.x + e.sombra * 0.4f, g.y + e.sombra}, e.contorno, Col(0, 0, 0, 0.85f),
                 e.ancho_x);
      capa.desenfocar(e.sombra * 0.8f);
      l.componer(capa, x0, y0);
    }
  }
  // All outlines are painted before any fill; otherwise a letter's outline would cover the edge of
  // the one before it.
  if (e.contorno > 0)
    for (const Glifo& g : gl) glifo_en(l, *c, g.id, pos + V2{g.x, g.y}, e.contorno, e.color_contorno, e.ancho_x);
  for (const Glifo& g : gl) glifo_en(l, *c, g.id, pos + V2{g.x, g.y}, 0, e.color, e.ancho_x);
}

void pintar_centrado(Lienzo& l, float x, float base, std::string_view s, const EstiloTexto& e) {
  pintar_texto(l, {x - ancho_texto(s, e) / 2, base}, s, e);
}

std::vector<std::string> envolver(std::string_view s, const EstiloTexto& e, float ancho) {
  std::vector<std::string> lineas;
  std::string actual;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = s.find(' ', i);
    if (j == std::string_view::npos) j = s.size();
    std::string palabra(s.substr(i, j - i));
    std::string prueba = actual.empty() ? palabra : actual + " " + palabra;
    // A word is never split: one wider than ancho gets a line to itself, which then exceeds the
    // limit. The whole candidate line is measured again each time, so kerning and spacing count.
    if (!actual.empty() && ancho_texto(prueba, e) > ancho) {
      lineas.push_back(actual);
      actual = palabra;
    } else {
      actual = prueba;
    }
    i = j + 1;
  }
  if (!actual.empty()) lineas.push_back(actual);
  return lineas;
}

// e is a copy, so the caller's style is untouched. Sizes drop by one pixel; going from 20 with
// minimo 18, it returns 18 even if the text is still too wide there.
float tam_que_cabe(std::string_view s, EstiloTexto e, float ancho, float minimo) {
  while (e.tam > minimo && ancho_texto(s, e) > ancho) e.tam -= 1;
  return e.tam;
}

std::string mayusculas(std::string_view s) {
  static const std::pair<const char*, const char*> TABLA[] = {{"á", "Á"}, {"é", "É"}, {"í", "Í"}, {"ó", "Ó"},
                                                              {"ú", "Ú"}, {"ñ", "Ñ"}, {"ü", "Ü"}};
  std::string r;
  for (std::size_t i = 0; i < s.size();) {
    bool hecho = false;
    for (auto [min, may] : TABLA) {
      std::string_view m(min);
      // Accented letters take several bytes in UTF-8, so they are matched as whole sequences
      // before the single-byte step. Bytes outside the table and a-z are copied unchanged.
      if (s.substr(i, m.size()) == m) {
        r += may;
        i += m.size();
        hecho = true;
        break;
      }
    }
    if (hecho) continue;
    char c = s[i++];
    r += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  return r;
}

}  // namespace assetgen
