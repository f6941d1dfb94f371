#include "platform/gfx/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include FT_GLYPH_H
#include <hb-ft.h>
#include <hb.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace platform::gfx {

namespace {

struct Face {
  std::string path;
  float weight = 0;
  std::string bytes;
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  int cur_size = 0;

  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  ~Face() {
    if (hb) hb_font_destroy(hb);  // drops the HarfBuzz font's own reference to the FreeType face
    if (ft) FT_Done_Face(ft);
  }
};

struct FaceTable {
  FT_Library lib = nullptr;
  std::vector<std::unique_ptr<Face>> faces;
  std::map<std::pair<std::string, float>, int> index;
  std::map<std::string, bool> failed;
  std::vector<std::string> fallback_files{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

  FaceTable() {
    if (FT_Init_FreeType(&lib)) lib = nullptr;
  }
  ~FaceTable() {
    faces.clear();
    if (lib) FT_Done_FreeType(lib);
  }
};
FaceTable& table() {
  static FaceTable t;
  return t;
}

std::optional<std::string> read_font_file(const std::string& f) {
  if (!f.empty() && f[0] == '/') return paths::read_file(f);
  return paths::read_resource(f);
}

// -1 when the file cannot be used.
int face_index(const std::string& path, float weight) {
  FaceTable& t = table();
  if (!t.lib) return -1;
  auto key = std::make_pair(path, weight);
  if (auto it = t.index.find(key); it != t.index.end()) return it->second;
  if (t.failed.count(path)) return -1;
  auto f = std::make_unique<Face>();
  f->path = path;
  f->weight = weight;
  auto bytes = read_font_file(path);
  if (bytes) f->bytes = std::move(*bytes);
  if (!bytes || FT_New_Memory_Face(t.lib, reinterpret_cast<const FT_Byte*>(f->bytes.data()),
                                   static_cast<FT_Long>(f->bytes.size()), 0, &f->ft)) {
    log("[texto] ", "no se pudo cargar la fuente " + path);
    t.failed[path] = true;
    return -1;
  }
  if (weight > 0 && (f->ft->face_flags & FT_FACE_FLAG_MULTIPLE_MASTERS)) {
    FT_MM_Var* mm = nullptr;
    if (!FT_Get_MM_Var(f->ft, &mm)) {
      std::vector<FT_Fixed> coords(mm->num_axis);
      for (FT_UInt i = 0; i < mm->num_axis; ++i) {
        coords[i] = mm->axis[i].def;
        if (mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't')) {
          float w = std::clamp(weight, mm->axis[i].minimum / 65536.f, mm->axis[i].maximum / 65536.f);
          coords[i] = static_cast<FT_Fixed>(w * 65536.f);
        }
      }
      FT_Set_Var_Design_Coordinates(f->ft, mm->num_axis, coords.data());
      FT_Done_MM_Var(t.lib, mm);
    }
  }
  FT_Set_Pixel_Sizes(f->ft, 0, 16);
  f->cur_size = 16;
  f->hb = hb_ft_font_create_referenced(f->ft);
  hb_ft_font_set_load_flags(f->hb, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
  hb_ft_font_changed(f->hb);
  int idx = static_cast<int>(t.faces.size());
  t.faces.push_back(std::move(f));
  t.index.emplace(key, idx);
  return idx;
}

Face& face(int i) {
  return *table().faces[static_cast<std::size_t>(i)];
}

void set_size(Face& f, int size) {
  if (f.cur_size == size) return;
  FT_Set_Pixel_Sizes(f.ft, 0, static_cast<FT_UInt>(std::max(1, size)));
  hb_ft_font_changed(f.hb);
  f.cur_size = size;
}

// Glyph atlas: shelf packing on 1024x1024 pages, white pixels with coverage in alpha. A glyph
// keeps its place for good; a full page is followed by a new one, never rewritten or resized.
constexpr int PAGE = SOLID_PAGE_SIZE;
struct GlyphSlot {
  int page = -1;
  int x = 0, y = 0, w = 0, h = 0;
  float left = 0, top = 0;  // bitmap offset from the pen position (top is upward)
};
struct Atlas {
  std::vector<TexturePtr> pages;
  int shelf_x = 0, shelf_y = 0, shelf_h = 0;
  std::map<std::tuple<int, std::uint32_t, int, int, int, int, int>, GlyphSlot> glyphs;

  // Whether room of w x h fits on the last page without starting another.
  bool fits_last(int w, int h) const {
    if (pages.empty() || w + 2 > PAGE || h + 2 > PAGE) return false;
    int sy = shelf_y, sh = shelf_h;
    if (shelf_x + w + 2 > PAGE) sy += sh, sh = 0;
    return sy + h + 2 <= PAGE;
  }
  bool place(int w, int h, int& page, int& x, int& y) {
    if (w + 2 > PAGE || h + 2 > PAGE) return false;
    if (pages.empty()) new_page();
    if (shelf_x + w + 2 > PAGE) {
      shelf_y += shelf_h;
      shelf_x = 0;
      shelf_h = 0;
    }
    if (shelf_y + h + 2 > PAGE) new_page();
    page = static_cast<int>(pages.size()) - 1;
    x = shelf_x + 1;
    y = shelf_y + 1;
    shelf_x += w + 2;
    shelf_h = std::max(shelf_h, h + 2);
    return true;
  }
  void new_page() {
    shelf_x = shelf_y = shelf_h = 0;
    if (pages.empty()) {
      // The first page is the solid page: glyphs go beside its white block.
      pages.push_back(solid_texture());
      shelf_x = SOLID_BLOCK + 1;
      shelf_h = SOLID_BLOCK + 1;
      return;
    }
    Image img(PAGE, PAGE, Color(1, 1, 1, 0));
    pages.push_back(Texture::from_image(std::move(img), TextureFilter::Linear));
  }
};
Atlas& atlas() {
  static Atlas a;
  return a;
}

const GlyphSlot& glyph_slot(int fi, std::uint32_t gid, int size, float outline, const FontSettings& s) {
  Atlas& a = atlas();
  auto key = std::make_tuple(
      fi, gid, size, static_cast<int>(std::lround(outline * 4)), static_cast<int>(std::lround(s.embolden * 100)),
      static_cast<int>(std::lround(s.slant * 100)), static_cast<int>(std::lround(s.glyph_scale_x * 100)));
  if (auto it = a.glyphs.find(key); it != a.glyphs.end()) return it->second;
  GlyphSlot slot;
  Face& f = face(fi);
  set_size(f, size);
  FT_Library lib = table().lib;
  if (!FT_Load_Glyph(f.ft, gid, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) &&
      f.ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline* ol = &f.ft->glyph->outline;
    if (s.embolden > 0) {
      FT_Pos str = static_cast<FT_Pos>(s.embolden * size * 64 / 24.f);
      FT_Outline_EmboldenXY(ol, str, str);
    }
    if (s.slant != 0 || s.glyph_scale_x != 1) {
      FT_Matrix m{static_cast<FT_Fixed>(s.glyph_scale_x * 65536), static_cast<FT_Fixed>(s.slant * 65536), 0, 0x10000};
      FT_Outline_Transform(ol, &m);
    }
    FT_Glyph g = nullptr;
    if (!FT_Get_Glyph(f.ft->glyph, &g)) {
      if (outline > 0) {
        FT_Stroker st;
        if (!FT_Stroker_New(lib, &st)) {
          FT_Stroker_Set(st, static_cast<FT_Fixed>(outline * 64), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                         0);
          FT_Glyph_StrokeBorder(&g, st, 0, 1);
          FT_Stroker_Done(st);
        }
      }
      if (!FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1)) {
        auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
        const FT_Bitmap& bm = bg->bitmap;
        int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        if (w > 0 && h > 0 && a.place(w, h, slot.page, slot.x, slot.y)) {
          slot.w = w;
          slot.h = h;
          slot.left = static_cast<float>(bg->left);
          slot.top = static_cast<float>(bg->top);
          Texture& tex = *a.pages[static_cast<std::size_t>(slot.page)];
          Image* img = tex.mutable_image();
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              std::uint8_t cov = bm.buffer[y * bm.pitch + x];
              img->data()[(static_cast<std::size_t>(slot.y + y) * PAGE + slot.x + x) * 4 + 3] = cov;
            }
          // The slot is room no glyph had, with a clear texel round it that stays clear: what
          // was drawn from the page before samples the same texels as before.
          tex.mark_grown(slot.y, slot.y + h);
        }
      }
      FT_Done_Glyph(g);
    }
  }
  return a.glyphs.emplace(key, slot).first->second;
}

bool is_space(std::uint32_t cp) {
  return cp == ' ' || cp == '\t' || cp == 0xA0 || cp == 0x200B;
}

std::uint32_t decode_utf8(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::uint32_t cp;
  int n;
  if (c < 0x80) {
    cp = c;
    n = 0;
  } else if ((c >> 5) == 6) {
    cp = c & 0x1f;
    n = 1;
  } else if ((c >> 4) == 14) {
    cp = c & 0x0f;
    n = 2;
  } else if ((c >> 3) == 30) {
    cp = c & 0x07;
    n = 3;
  } else {
    ++i;
    return 0xFFFD;
  }
  ++i;
  for (int k = 0; k < n; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) >> 6) != 2) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3f);
    ++i;
  }
  return cp;
}

}  // namespace

void Font::set_fallback_files(const std::vector<std::string>& files) {
  table().fallback_files = files;
}

std::shared_ptr<Font> Font::load(const std::vector<std::string>& files, FontSettings s) {
  auto f = std::shared_ptr<Font>(new Font());
  f->settings_ = s;
  f->files_ = files;
  for (const auto& p : files)
    if (int i = face_index(p, s.weight); i >= 0) f->faces_.push_back(i);
  for (const auto& p : table().fallback_files)
    if (int i = face_index(p, 0); i >= 0) f->faces_.push_back(i);
  return f;
}

std::shared_ptr<Font> Font::with_settings(FontSettings s) const {
  return load(files_, s);
}

bool Font::valid() const {
  return !faces_.empty();
}

namespace {
struct Metrics {
  float ascent, descent, height;
};
// Metrics per face and size, so that asking for them does not resize the face every time.
const Metrics& metrics(int fi, int size) {
  static std::map<std::pair<int, int>, Metrics> cache;
  auto key = std::make_pair(fi, size);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  Face& f = face(fi);
  set_size(f, size);
  const auto& m = f.ft->size->metrics;
  return cache.emplace(key, Metrics{m.ascender / 64.f, -m.descender / 64.f, m.height / 64.f}).first->second;
}
}  // namespace

float Font::ascent(int size) const {
  return faces_.empty() ? size * 0.8f : metrics(faces_[0], size).ascent;
}
float Font::descent(int size) const {
  return faces_.empty() ? size * 0.2f : metrics(faces_[0], size).descent;
}
float Font::line_height(int size) const {
  return faces_.empty() ? size * 1.2f : metrics(faces_[0], size).height;
}

namespace {
// Interfaces shape the same few strings every frame: keep recent results.
std::unordered_map<std::string, ShapedText>& shape_cache() {
  static std::unordered_map<std::string, ShapedText> c;
  return c;
}
}  // namespace

ShapedText Font::shape(std::string_view text, int size) const {
  if (faces_.empty() || text.empty()) {
    ShapedText out;
    out.size = size;
    return out;
  }
  // The key's head is the faces, size and settings as raw bytes (fixed widths, so no text can
  // pass for them); printing them as numbers cost more than the lookup.
  std::string key;
  key.reserve(text.size() + 4 * faces_.size() + 20);
  auto raw = [&](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  raw(static_cast<std::uint32_t>(faces_.size()));
  for (int f : faces_) raw(f);
  raw(size);
  for (float v : {settings_.embolden, settings_.slant, settings_.glyph_scale_x}) raw(v);
  key.append(text);
  auto& cache = shape_cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (cache.size() > 8192) cache.clear();
  ShapedText st = shape_uncached(text, size);
  cache.emplace(std::move(key), st);
  return st;
}

ShapedText Font::shape_uncached(std::string_view text, int size) const {
  ShapedText out;
  out.size = size;
  // Split into runs of one face each: the first face that has the character.
  struct Run {
    int face;
    std::size_t begin, end;
  };
  std::vector<Run> runs;
  std::size_t i = 0;
  int prev = -1;
  while (i < text.size()) {
    std::size_t start = i;
    std::uint32_t cp = decode_utf8(text, i);
    int pick = faces_[0];
    if (!(is_space(cp) && prev >= 0)) {
      for (int fi : faces_)
        if (FT_Get_Char_Index(face(fi).ft, cp)) {
          pick = fi;
          break;
        }
    } else {
      pick = prev;
    }
    if (runs.empty() || runs.back().face != pick)
      runs.push_back({pick, start, i});
    else
      runs.back().end = i;
    prev = pick;
  }
  float pen = 0;
  float sx = settings_.glyph_scale_x;
  float bold = settings_.embolden > 0 ? settings_.embolden * size / 24.f : 0.f;
  hb_buffer_t* buf = hb_buffer_create();
  auto poner = [&](std::size_t b, std::size_t e) {
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(b),
                       static_cast<int>(e - b));
    hb_buffer_guess_segment_properties(buf);
    return hb_buffer_get_direction(buf);
  };
  // A line reads left to right: the spaces that end a right-to-left run (Hebrew, Arabic) before
  // left-to-right text, or at the end, stay after it instead of being turned to its left side.
  std::vector<Run> partes;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const Run& r = runs[k];
    std::size_t fin = r.end;
    if (poner(r.begin, r.end) == HB_DIRECTION_RTL &&
        (k + 1 == runs.size() || poner(runs[k + 1].begin, runs[k + 1].end) != HB_DIRECTION_RTL))
      while (fin > r.begin && text[fin - 1] == ' ') --fin;
    partes.push_back({r.face, r.begin, fin});
    if (fin < r.end) partes.push_back({r.face, fin, r.end});
  }
  for (const Run& r : partes) {
    Face& f = face(r.face);
    set_size(f, size);
    poner(r.begin, r.end);
    hb_shape(f.hb, buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    int fidx = static_cast<int>(std::find(faces_.begin(), faces_.end(), r.face) - faces_.begin());
    for (unsigned k = 0; k < n; ++k) {
      ShapedGlyph g;
      g.face = fidx;
      g.glyph = info[k].codepoint;
      g.cluster = info[k].cluster;
      g.x = pen + pos[k].x_offset / 64.f * sx;
      g.y = -pos[k].y_offset / 64.f;
      g.advance = pos[k].x_advance / 64.f * sx + bold;
      pen += g.advance;
      out.glyphs.push_back(g);
    }
  }
  hb_buffer_destroy(buf);
  out.width = pen;
  return out;
}

namespace {
// Runs of glyphs drawn from one picture of them: a run of n glyphs is a quad instead of n, which a
// software renderer sets up and rasterises once. The pictures are made on the atlas page of the
// glyphs (white, with the run's coverage in alpha, as the glyphs are), in a room of the page kept
// for them. A full room starts again: the page counts as rewritten and the epoch changes, so what
// was kept drawn from the old pictures is drawn again.
constexpr int RUN_ROOM_W = 1020, RUN_ROOM_H = 256;
constexpr int RUN_MAX_W = 512, RUN_MAX_H = 64;
// A room full again soon after it started again holds what is shown now: it stays full (new runs
// drawn glyph by glyph) until this many frames have passed since.
constexpr int RUN_RESTART_FRAMES = 600;
// The room of one atlas page (the page new glyphs went on when a run of them first wanted one).
struct RunRoom {
  TexturePtr page;  // null: the page had no room
  int x = 0, y = 0;  // its top-left texel
  int shelf_x = 0, shelf_y = 0, shelf_h = 0;
  bool full = false;  // a run found no room: it starts again at a next frame
  long restarted_at = 0;
  // By the run's glyphs' places on the page and in the run: the picture's top-left texel (x < 0:
  // none, drawn glyph by glyph).
  std::unordered_map<std::string, std::pair<int, int>> runs;
};
struct RunPictures {
  std::map<int, RunRoom> rooms;  // by page
  std::uint64_t epoch = 0;
  long frames = 0;
};
RunPictures& run_pictures() {
  static RunPictures r;
  return r;
}

struct PlacedGlyph {
  const GlyphSlot* slot;
  int x, y;  // its bitmap's top-left, in the list's coordinates
};

// Room of w x h texels in a run room, with a clear texel round it. False when it does not fit: a
// full room is marked so and starts again at a next frame (run_pictures_new_frame).
bool run_room(RunRoom& rr, int w, int h, int& x, int& y) {
  if (rr.full || w + 2 > RUN_ROOM_W || h + 2 > RUN_ROOM_H) return false;
  if (rr.shelf_x + w + 2 > RUN_ROOM_W) {
    rr.shelf_y += rr.shelf_h;
    rr.shelf_x = rr.shelf_h = 0;
  }
  if (rr.shelf_y + h + 2 > RUN_ROOM_H) {
    rr.full = true;
    return false;
  }
  x = rr.x + rr.shelf_x + 1;
  y = rr.y + rr.shelf_y + 1;
  rr.shelf_x += w + 2;
  rr.shelf_h = std::max(rr.shelf_h, h + 2);
  return true;
}

// Draws the glyphs as one quad from the run's picture; false when they are to be drawn one by one:
// fewer than two with pixels, a list that would not put them on whole pixels or draws them through
// a material, glyphs on several pages or on a page without a room, or a run too large.
bool draw_run_picture(DrawList& dl, const std::vector<PlacedGlyph>& gs, const Color& c) {
  if (gs.size() < 2) return false;
  const Transform2D& t = dl.transform();
  if (t.x != Vec2(1, 0) || t.y != Vec2(0, 1) || dl.material()) return false;
  if (std::floor(t.origin.x) != t.origin.x || std::floor(t.origin.y) != t.origin.y) return false;
  const int page = gs.front().slot->page;
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  for (const PlacedGlyph& g : gs) {
    if (g.slot->page != page) return false;
    x0 = std::min(x0, g.x), y0 = std::min(y0, g.y);
    x1 = std::max(x1, g.x + g.slot->w), y1 = std::max(y1, g.y + g.slot->h);
  }
  const int w = x1 - x0, h = y1 - y0;
  if (w > RUN_MAX_W || h > RUN_MAX_H) return false;
  RunPictures& rp = run_pictures();
  Atlas& a = atlas();
  auto [at, fresh] = rp.rooms.try_emplace(page);
  RunRoom& rr = at->second;
  if (fresh) {
    // On the page the glyphs are on: the last one, where room is handed out, while it has room
    // (never a page started for it).
    int ix = 0, iy = 0;
    TexturePtr room;
    if (page + 1 == static_cast<int>(a.pages.size()) && a.fits_last(RUN_ROOM_W - 2, RUN_ROOM_H - 2) &&
        atlas_room(RUN_ROOM_W - 2, RUN_ROOM_H - 2, room, ix, iy) && room == a.pages[static_cast<std::size_t>(page)] &&
        room->mutable_image()) {
      rr.page = room;
      rr.x = ix - 1;  // the room's clear rim is the runs' own
      rr.y = iy - 1;
    }
  }
  if (!rr.page) return false;
  std::string key;
  key.reserve(gs.size() * 16);
  for (const PlacedGlyph& g : gs) {
    const int k[4] = {g.slot->x, g.slot->y, g.x - x0, g.y - y0};
    key.append(reinterpret_cast<const char*>(k), sizeof k);
  }
  auto it = rr.runs.find(key);
  if (it == rr.runs.end()) {
    std::pair<int, int> pic{-1, -1};
    if (run_room(rr, w, h, pic.first, pic.second)) {
      std::uint8_t* px = rr.page->mutable_image()->data();
      // Coverage over coverage, as the glyphs' quads would blend one over the other.
      for (const PlacedGlyph& g : gs)
        for (int j = 0; j < g.slot->h; ++j)
          for (int i = 0; i < g.slot->w; ++i) {
            const int src = px[(static_cast<std::size_t>(g.slot->y + j) * PAGE + g.slot->x + i) * 4 + 3];
            if (!src) continue;
            std::uint8_t& dst = px[(static_cast<std::size_t>(pic.second + g.y - y0 + j) * PAGE + pic.first + g.x - x0 + i) * 4 + 3];
            dst = static_cast<std::uint8_t>(dst + (src * (255 - dst) + 127) / 255);
          }
      rr.page->mark_grown(pic.second, pic.second + h);
    } else if (rr.full) {
      return false;  // a next frame makes it, in the room started again
    }
    it = rr.runs.emplace(std::move(key), pic).first;
  }
  if (it->second.first < 0) return false;
  dl.texture_rect(rr.page, Rect{{float(x0), float(y0)}, {float(w), float(h)}}, c,
                  Rect{{float(it->second.first), float(it->second.second)}, {float(w), float(h)}});
  return true;
}
}  // namespace

std::uint64_t run_pictures_epoch() {
  return run_pictures().epoch;
}

void run_pictures_new_frame() {
  RunPictures& rp = run_pictures();
  ++rp.frames;
  for (auto& [page, rr] : rp.rooms) {
    if (!rr.full || rp.frames - rr.restarted_at < RUN_RESTART_FRAMES) continue;
    rr.restarted_at = rp.frames;
    Image* img = rr.page->mutable_image();
    for (int j = 0; j < RUN_ROOM_H; ++j)
      for (int i = 0; i < RUN_ROOM_W; ++i) {
        std::uint8_t* t = img->data() + (static_cast<std::size_t>(rr.y + j) * PAGE + rr.x + i) * 4;
        t[0] = t[1] = t[2] = 0xff;
        t[3] = 0;
      }
    rr.page->mark_dirty();  // what was drawn from the old pictures shows other pixels now
    rr.runs.clear();
    rr.shelf_x = rr.shelf_y = rr.shelf_h = 0;
    rr.full = false;
    ++rp.epoch;
  }
}

void Font::draw_shaped(DrawList& dl, Vec2 base, const ShapedText& st, const Color& color, float outline,
                       const Color& outline_color) const {
  Atlas& a = atlas();
  std::vector<PlacedGlyph> placed;
  auto pass = [&](float ol, const Color& c) {
    placed.clear();
    for (const ShapedGlyph& g : st.glyphs) {
      if (g.face < 0 || g.face >= static_cast<int>(faces_.size())) continue;
      const GlyphSlot& s = glyph_slot(faces_[static_cast<std::size_t>(g.face)], g.glyph, st.size, ol, settings_);
      if (s.page < 0) continue;
      placed.push_back({&s, static_cast<int>(std::round(base.x + g.x) + s.left),
                        static_cast<int>(std::round(base.y + g.y) - s.top)});
    }
    if (draw_run_picture(dl, placed, c)) return;
    for (const PlacedGlyph& p : placed) {
      const GlyphSlot& s = *p.slot;
      const Vec2 size{static_cast<float>(s.w), static_cast<float>(s.h)};
      dl.texture_rect(a.pages[static_cast<std::size_t>(s.page)], Rect{{float(p.x), float(p.y)}, size}, c,
                      Rect{{static_cast<float>(s.x), static_cast<float>(s.y)}, size});
    }
  };
  if (outline > 0 && outline_color.a > 0) pass(outline, outline_color);
  pass(0, color);
}

void Font::draw(DrawList& dl, Vec2 pos, std::string_view text, int size, const Color& color, float outline,
                const Color& outline_color) const {
  draw_shaped(dl, {pos.x, pos.y + ascent(size)}, shape(text, size), color, outline, outline_color);
}

std::vector<TexturePtr> glyph_atlas_pages() {
  return atlas().pages;
}

bool atlas_room(int w, int h, TexturePtr& page, int& x, int& y) {
  Atlas& a = atlas();
  int p = 0;
  if (!a.place(w, h, p, x, y)) return false;
  page = a.pages[static_cast<std::size_t>(p)];
  return true;
}

}  // namespace platform::gfx
