/*
 * Tracks what the GPU copy of a texture still lacks. Pixel writes set dirty_ and may narrow the
 * pending upload to rows_; the renderer reads that state and reports back through mark_uploaded,
 * while a lost context makes kept pixels pending again. Both factories enter the texture in a
 * registry that its destructor leaves, and a path cache shares ownership of loaded pictures. Only
 * the id counter is atomic, so calls touching the registry, cache or hook must not overlap across
 * threads.
 */
#include "platform/gfx/texture.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "platform/core/paths.h"

namespace platform::gfx {

namespace {
std::atomic<std::uint64_t> g_next_id{1};
// Every live texture, so that a lost GL context can send them all back to the CPU side.
std::unordered_set<Texture*>& registry() {
  static std::unordered_set<Texture*> r;
  return r;
}
void (*g_release)(unsigned) = nullptr;
TextureFilter g_default_filter = TextureFilter::LinearMipmap;
}  // namespace

void set_texture_release_hook(void (*fn)(unsigned)) {
  g_release = fn;
}
void Texture::set_default_filter(TextureFilter f) {
  g_default_filter = f;
}
TextureFilter Texture::default_filter() {
  return g_default_filter;
}

TexturePtr Texture::from_image(Image img, TextureFilter filter, bool repeat, bool keep_image) {
  TexturePtr t(new Texture());
  registry().insert(t.get());
  t->id_ = g_next_id++;
  t->filter = filter;
  t->repeat = repeat;
  t->keep_ = keep_image;
  t->update(std::move(img));
  return t;
}

TexturePtr Texture::external(unsigned gl_id, int w, int h) {
  TexturePtr t(new Texture());
  registry().insert(t.get());
  t->id_ = g_next_id++;
  t->set_external(gl_id, w, h);
  return t;
}

Texture::~Texture() {
  registry().erase(this);
  if (gl_ && !external_ && g_release) g_release(gl_);
}

void forget_gpu_textures() {
  for (Texture* t : registry()) t->forget_gpu();
}

// Without kept pixels nothing becomes pending, so the texture has no GPU copy until update
// supplies an image. Pending rows are dropped because a new copy needs the whole picture.
void Texture::forget_gpu() {
  if (external_) return;
  gl_ = 0;
  dirty_ = img_.has_value();
  rows_.reset();
}

void Texture::update(Image img) {
  w_ = img.width();
  h_ = img.height();
  img_ = std::move(img);
  dirty_ = true;
  rows_.reset();
  ++revision_;
  ++written_;
}

void Texture::mark_grown(int y0, int y1) {
  if (!img_ || filter == TextureFilter::LinearMipmap) {
    mark_dirty();
    return;
  }
  y0 = std::clamp(y0, 0, h_);
  // Using y0 as the lower bound turns a reversed range into an empty one.
  y1 = std::clamp(y1, y0, h_);
  ++written_;
  if (!dirty_) rows_ = std::make_pair(y0, y1);  // a whole upload already due covers these rows too
  else if (rows_) rows_ = std::make_pair(std::min(rows_->first, y0), std::max(rows_->second, y1));
  dirty_ = true;
}

void Texture::set_external(unsigned gl_id, int w, int h) {
  // Must run before external_ and gl_ are overwritten, as they tell whether the old name is ours
  // to free.
  if (gl_ && !external_ && g_release) g_release(gl_);
  external_ = true;
  gl_ = gl_id;
  w_ = w;
  h_ = h;
  img_.reset();
  dirty_ = false;
  rows_.reset();
  ++revision_;
  ++written_;
}

void Texture::mark_uploaded(unsigned gl_id, bool drop_image) {
  gl_ = gl_id;
  dirty_ = false;
  rows_.reset();
  if (drop_image && !keep_) img_.reset();
}

namespace texture_cache {
namespace {
std::unordered_map<std::string, TexturePtr>& cache() {
  static std::unordered_map<std::string, TexturePtr> c;
  return c;
}
}  // namespace

TexturePtr get(std::string_view rel) {
  auto& c = cache();
  std::string key(rel);
  if (auto it = c.find(key); it != c.end()) return it->second;
  TexturePtr t;
  if (auto img = load_image_resource(rel)) t = Texture::from_image(std::move(*img), Texture::default_filter());
  c.emplace(key, t);
  return t;
}

bool exists(std::string_view rel) {
  return get(rel) != nullptr;
}

// An uncached size is not stored, so each such call reads the resource again.
std::optional<Vec2> size_of(std::string_view rel) {
  auto& c = cache();
  if (auto it = c.find(std::string(rel)); it != c.end())
    return it->second ? std::optional<Vec2>(it->second->size()) : std::nullopt;
  auto bytes = paths::read_resource(rel);
  if (!bytes) return std::nullopt;
  auto info = image_info(*bytes);
  if (!info) return std::nullopt;
  return Vec2(static_cast<float>(info->first), static_cast<float>(info->second));
}

// Replaces an existing entry, but holders of the old pointer keep the old texture.
void put(std::string_view rel, TexturePtr tex) {
  cache()[std::string(rel)] = std::move(tex);
}
void set_filter(TextureFilter f) {
  Texture::set_default_filter(f);
  // The renderer rebuilds a GPU copy whose filter no longer matches.
  for (auto& [path, tex] : cache())
    if (tex) tex->filter = f;
}
void forget(std::string_view rel) {
  cache().erase(std::string(rel));
}
void clear() {
  cache().clear();
}
}  // namespace texture_cache

const TexturePtr& white_texture() {
  static TexturePtr t = Texture::from_image(Image(1, 1, Color(1, 1, 1, 1)), TextureFilter::Nearest);
  return t;
}

const TexturePtr& solid_texture() {
  static TexturePtr t = [] {
    // Transparent white, not black, so filtering across the block's edge changes only alpha.
    Image img(SOLID_PAGE_SIZE, SOLID_PAGE_SIZE, Color(1, 1, 1, 0));
    for (int y = 0; y < SOLID_BLOCK; ++y)
      for (int x = 0; x < SOLID_BLOCK; ++x) img.set_pixel(x, y, Color(1, 1, 1, 1));
    // Linear lets mark_grown send just the new rows; with mipmaps each added glyph would upload
    // the whole page and bump the revision.
    return Texture::from_image(std::move(img), TextureFilter::Linear);
  }();
  return t;
}

}  // namespace platform::gfx
