#include "platform/gfx/damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/hasher.h"

namespace platform::gfx {

bool Region::intersects(const PixelRect& r) const {
  if (r.empty()) return false;
  if (all) return true;
  for (const PixelRect& q : rects)
    if (q.intersects(r)) return true;
  return false;
}

long long Region::area(int w, int h) const {
  if (all) return static_cast<long long>(w) * h;
  long long a = 0;
  for (const PixelRect& r : rects) a += r.area();
  return a;
}

std::vector<PixelRect> Region::joined(long long per_rect) const {
  std::vector<PixelRect> out = all ? std::vector<PixelRect>{} : rects;
  // Join the pair that adds the fewest pixels, until no pair adds fewer than a rectangle costs.
  // The rectangles are disjoint and few (a region keeps at most a few dozen).
  for (;;) {
    std::size_t bi = 0, bj = 0;
    long long best = per_rect;
    for (std::size_t i = 0; i < out.size(); ++i)
      for (std::size_t j = i + 1; j < out.size(); ++j) {
        const PixelRect &a = out[i], &b = out[j];
        PixelRect u{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
        long long inside = 0;
        bool crosses = false;
        for (const PixelRect& o : out) {
          if (!o.intersects(u)) continue;
          if (u.intersection(o) != o) {
            crosses = true;
            break;
          }
          inside += o.area();
        }
        if (crosses || u.area() - inside >= best) continue;
        best = u.area() - inside;
        bi = i, bj = j;
      }
    if (best >= per_rect) return out;
    const PixelRect &a = out[bi], &b = out[bj];
    PixelRect u{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    std::erase_if(out, [&](const PixelRect& o) { return o.intersects(u); });
    out.push_back(u);
  }
}

namespace {

void hash_texture(Hasher& h, const Texture& t, const FrameDiff::Inputs& in) {
  h.word(t.id());
  h.word(in.stamp ? in.stamp(t) : t.revision());
  h.word(static_cast<std::uint64_t>(t.width()) << 32 | static_cast<std::uint32_t>(t.height()));
  h.word(static_cast<std::uint64_t>(t.filter) << 8 | (t.repeat ? 1u : 0u));
}

void hash_value(Hasher& h, const UniformValue& v, const FrameDiff::Inputs& in) {
  h.word(v.index());
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, TexturePtr>) {
          if (x)
            hash_texture(h, *x, in);
          else
            h.word(0);
        } else {
          h.bytes(&x, sizeof x);
        }
      },
      v);
}

PixelRect pixels_of(const Rect& r) {
  auto lo = [](float v) { return static_cast<int>(std::max(-1e8f, std::floor(v))); };
  auto hi = [](float v) { return static_cast<int>(std::min(1e8f, std::ceil(v))); };
  return {lo(r.left()), lo(r.top()), hi(r.right()), hi(r.bottom())};
}

}  // namespace

void FrameDiff::Grid::reset(int w, int h, int c) {
  cell = std::max(1, c);
  cols = std::max(1, (w + cell - 1) / cell);
  rows = std::max(1, (h + cell - 1) / cell);
  on.assign(static_cast<std::size_t>(cols) * rows, 0);
}

bool FrameDiff::Grid::mark(const PixelRect& r) {
  if (r.empty() || r.x1 <= 0 || r.y1 <= 0) return false;
  int c0 = std::max(0, r.x0 / cell), c1 = std::min(cols - 1, (r.x1 - 1) / cell);
  int r0 = std::max(0, r.y0 / cell), r1 = std::min(rows - 1, (r.y1 - 1) / cell);
  bool grew = false;
  for (int y = r0; y <= r1; ++y)
    for (int x = c0; x <= c1; ++x) {
      std::uint8_t& c = on[static_cast<std::size_t>(y) * cols + x];
      grew = grew || !c;
      c = 1;
    }
  return grew;
}

bool FrameDiff::Grid::any(const PixelRect& r) const {
  if (r.empty() || r.x1 <= 0 || r.y1 <= 0) return false;
  int c0 = std::max(0, r.x0 / cell), c1 = std::min(cols - 1, (r.x1 - 1) / cell);
  int r0 = std::max(0, r.y0 / cell), r1 = std::min(rows - 1, (r.y1 - 1) / cell);
  for (int y = r0; y <= r1; ++y)
    for (int x = c0; x <= c1; ++x)
      if (on[static_cast<std::size_t>(y) * cols + x]) return true;
  return false;
}

bool FrameDiff::Grid::empty() const {
  return std::find(on.begin(), on.end(), 1) == on.end();
}

void FrameDiff::Grid::grow_into(Grid& out, int px) const {
  int d = px < 0 ? cols + rows : (px + cell - 1) / cell;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      if (!on[static_cast<std::size_t>(y) * cols + x]) continue;
      int x0 = std::max(0, x - d), x1 = std::min(cols - 1, x + d);
      for (int yy = std::max(0, y - d); yy <= std::min(rows - 1, y + d); ++yy)
        std::fill_n(out.on.begin() + yy * cols + x0, x1 - x0 + 1, 1);
    }
}

void FrameDiff::Grid::merge(const Grid& o) {
  for (std::size_t i = 0; i < on.size(); ++i) on[i] |= o.on[i];
}

long long FrameDiff::Grid::area(int w, int h) const {
  long long a = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x)
      if (on[static_cast<std::size_t>(y) * cols + x])
        a += static_cast<long long>(std::min(w, (x + 1) * cell) - x * cell) * (std::min(h, (y + 1) * cell) - y * cell);
  return a;
}

// Runs of marked cells row by row; a run the row above had too extends that rectangle downwards.
// Too many rectangles: the same on a grid of twice the cell, until few enough.
Region FrameDiff::Grid::region(int w, int h, int max_rects) const {
  Region out = Region::nothing();
  int c = 1;  // cells merged per side
  for (;;) {
    out.rects.clear();
    int gc = (cols + c - 1) / c, gr = (rows + c - 1) / c;
    auto lit = [&](int gx, int gy) {
      for (int y = gy * c; y < std::min(rows, (gy + 1) * c); ++y)
        for (int x = gx * c; x < std::min(cols, (gx + 1) * c); ++x)
          if (on[static_cast<std::size_t>(y) * cols + x]) return true;
      return false;
    };
    std::vector<std::pair<int, int>> prev_runs;  // run (x0, x1) in coarse cells -> index in out
    std::vector<std::size_t> prev_rect;
    std::vector<std::pair<int, int>> runs;
    std::vector<std::size_t> rect_of;
    int px = cell * c;
    for (int gy = 0; gy < gr; ++gy) {
      runs.clear();
      rect_of.clear();
      for (int gx = 0; gx < gc;) {
        if (!lit(gx, gy)) {
          ++gx;
          continue;
        }
        int s = gx;
        while (gx < gc && lit(gx, gy)) ++gx;
        runs.emplace_back(s, gx);
      }
      for (auto run : runs) {
        auto it = std::find(prev_runs.begin(), prev_runs.end(), run);
        if (it != prev_runs.end()) {
          std::size_t ri = prev_rect[static_cast<std::size_t>(it - prev_runs.begin())];
          out.rects[ri].y1 = std::min(h, (gy + 1) * px);
          rect_of.push_back(ri);
        } else {
          out.rects.push_back({run.first * px, gy * px, std::min(w, run.second * px), std::min(h, (gy + 1) * px)});
          rect_of.push_back(out.rects.size() - 1);
        }
      }
      prev_runs = runs;
      prev_rect = rect_of;
    }
    if (static_cast<int>(out.rects.size()) <= max_rects || (gc <= 1 && gr <= 1)) return out;
    c *= 2;
  }
}

const Region& FrameDiff::changed_below_pass(std::size_t n) const {
  static const Region all = Region::everything();
  return n < below_.size() ? below_[n] : all;
}

void FrameDiff::elements_of(const DrawList& list, int w, int h, const Inputs& in) {
  cur_.clear();
  kind_.clear();
  reach_.clear();
  draws_on_target_ = false;
  const auto& v = list.vertices();
  const auto& ix = list.indices();
  const auto& marks = list.element_marks();
  const auto& known = list.known_elements();
  std::size_t mi = 0, ki = 0;
  const PixelRect screen{0, 0, w, h};
  const auto& cmds = list.commands();
  for (std::size_t ci = 0; ci < cmds.size(); ++ci) {
    const DrawCmd& cmd = cmds[ci];
    if (cmd.pass) {
      Hasher hh;
      hh.word(cmd.pass->key);
      hh.word(static_cast<std::uint64_t>(cmd.pass->reach));
      cur_.push_back({static_cast<std::uint32_t>(ci), cmd.first_index, 0, screen, hh.h});
      kind_.push_back(2);
      reach_.push_back(cmd.pass->reach);
      continue;
    }
    if (cmd.callback) {
      if (!cmd.offscreen) draws_on_target_ = true;
      continue;
    }
    if (!cmd.index_count) continue;
    // What every element of the command shares.
    Hasher state;
    hash_texture(state, *cmd.texture, in);
    state.word(static_cast<std::uint64_t>(cmd.blend));
    PixelRect area = screen;
    if (cmd.clip) {
      area = area.intersection(pixels_of(*cmd.clip));
      state.f(cmd.clip->pos.x), state.f(cmd.clip->pos.y), state.f(cmd.clip->size.x), state.f(cmd.clip->size.y);
    }
    bool moves_vertices = false, reader = false;
    int reach = -1;
    if (const Material* m = cmd.material.get()) {
      state.word(m->shader ? m->shader->id : 0);
      state.word(static_cast<std::uint64_t>(m->blend) | (m->reads_screen ? 16u : 0u) | (m->screen_mipmaps ? 32u : 0u));
      for (const auto& [name, value] : m->params()) {
        state.bytes(name.data(), name.size());
        hash_value(state, value, in);
      }
      if (m->shader) {
        moves_vertices = !m->shader->vertex.empty();
        std::uint64_t id = m->shader->id;
        bool timed;
        if (std::find(time_shaders_.begin(), time_shaders_.end(), id) != time_shaders_.end())
          timed = true;
        else if (std::find(still_shaders_.begin(), still_shaders_.end(), id) != still_shaders_.end())
          timed = false;
        else {
          timed = m->shader->fragment.find("u_time") != std::string::npos ||
                  m->shader->vertex.find("u_time") != std::string::npos;
          (timed ? time_shaders_ : still_shaders_).push_back(id);
        }
        if (timed) state.bytes(&in.time, sizeof in.time);
      }
      reader = m->reads_screen;
      reach = m->screen_reach;
    }
    std::uint32_t end = cmd.first_index + cmd.index_count;
    while (mi < marks.size() && marks[mi] <= cmd.first_index) ++mi;
    for (std::uint32_t a = cmd.first_index; a < end;) {
      std::uint32_t b = end;
      if (mi < marks.size() && marks[mi] < end) b = marks[mi++];
      if (b <= a) continue;
      // A piece played back from the frame before brings what its elements are along.
      while (ki < known.size() && known[ki].first_index < a) ++ki;
      ElementContent content;
      if (ki < known.size() && known[ki].first_index == a && known[ki].index_count == b - a)
        content = known[ki].content;
      else
        content = element_content(v.data(), ix.data() + a, b - a, rel_);
      Hasher hh = state;
      hh.word(content.hash);
      PixelRect box = area;
      if (!moves_vertices) {
        const float x0 = content.x0, y0 = content.y0, x1 = content.x1, y1 = content.y1;
        // A pixel is covered when its centre is; one more each side stays on the safe side. A
        // position that is not a number leaves the box at the whole area.
        if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))
          box = box.intersection(pixels_of(Rect{{x0, y0}, {x1 - x0, y1 - y0}}).grown(1));
      }
      if (!box.empty()) {
        cur_.push_back({static_cast<std::uint32_t>(ci), a, b - a, box, hh.h});
        kind_.push_back(reader ? 1 : 0);
        reach_.push_back(reach);
      }
      a = b;
    }
  }
}

// Each rectangle of the region shrunk to the box of the changed pixels inside it: the grid's cells
// and the merging of rectangles only ever add pixels that need no drawing (a row of buttons 30
// pixels high on a grid of 16 is three cells, 48 pixels, high). Without screen readers nothing
// else needs the cells whole.
void FrameDiff::hug(Region& region, const PixelRect& screen) const {
  std::size_t kept = 0;
  for (PixelRect r : region.rects) {
    PixelRect box{r.x1, r.y1, r.x0, r.y0};
    for (const PixelRect& b : changed_) {
      PixelRect x = b.intersection(r).intersection(screen);
      if (x.empty()) continue;
      box = {std::min(box.x0, x.x0), std::min(box.y0, x.y0), std::max(box.x1, x.x1), std::max(box.y1, x.y1)};
    }
    if (!box.empty()) region.rects[kept++] = box;
  }
  region.rects.resize(kept);
}

const Region& FrameDiff::compare(const DrawList& list, int w, int h, const Inputs& in) {

  std::swap(cur_, old_);
  std::swap(kind_, old_kind_);
  bool same_size = w == w_ && h == h_;
  elements_of(list, w, h, in);
  bool full = !valid_ || !same_size || draws_on_target_;
  valid_ = true;
  w_ = w;
  h_ = h;
  if (grid_.cols != (w + cell - 1) / cell || grid_.rows != (h + cell - 1) / cell || grid_.cell != cell) {
    grid_.reset(w, h, cell);
    grown_.reset(w, h, cell);
    redraw_.reset(w, h, cell);
  }
  below_.clear();
  if (full) {
    for (std::uint8_t k : kind_)
      if (k == 2) below_.push_back(Region::everything());
    region_ = Region::everything();
    return region_;
  }

  // Old elements by hash, to find where a new one stood in the last frame.
  old_index_.clear();
  for (std::size_t j = 0; j < old_.size(); ++j) old_index_.emplace_back(old_[j].hash, static_cast<std::uint32_t>(j));
  std::sort(old_index_.begin(), old_index_.end());
  constexpr std::size_t LOOKAHEAD = 512;

  // In order: an element of the last frame skipped over, or one of this frame not found, changes
  // its pixels; a screen reader changes where anything below it changed within its reach; a pass
  // spreads what changed below it.
  Grid& d = grid_;
  d.clear();
  changed_.clear();
  const PixelRect screen{0, 0, w, h};
  bool plain = true;  // nothing in this list reads the screen: the region can hug what changed
  auto mark = [&](const PixelRect& b) {
    d.mark(b);
    changed_.push_back(b);
  };
  std::size_t j = 0;
  // A pass changes what it draws wherever it reaches from what changed below it: the grid grows
  // by whole cells, the boxes kept to hug the region by the reach itself.
  auto pass_output = [&](int reach) {
    std::fill(grown_.on.begin(), grown_.on.end(), 0);
    d.grow_into(grown_, reach);
    d.merge(grown_);
    for (PixelRect& b : changed_) b = reach < 0 ? screen : b.grown(reach);
  };
  for (std::size_t i = 0; i < cur_.size(); ++i) {
    const ListElement& e = cur_[i];
    bool matched = false;
    if (j < old_.size() && old_[j].hash == e.hash) {
      matched = true;
      ++j;
    } else {
      auto it = std::lower_bound(old_index_.begin(), old_index_.end(), std::make_pair(e.hash, static_cast<std::uint32_t>(j)));
      if (it != old_index_.end() && it->first == e.hash && it->second - j <= LOOKAHEAD) {
        for (; j < it->second; ++j) mark(old_[j].bounds);
        matched = true;
        ++j;
      }
    }
    if (kind_[i] == 1) plain = false;
    if (kind_[i] == 2) {
      if (!matched) {
        std::fill(d.on.begin(), d.on.end(), 1);
        changed_.push_back(screen);
        below_.push_back(Region::everything());
        continue;
      }
      below_.push_back(d.empty() ? Region::nothing() : d.region(w, h, max_rects));
      if (!d.empty()) pass_output(reach_[i]);
      continue;
    }
    if (!matched) {
      mark(e.bounds);
    } else if (kind_[i] == 1) {
      bool below_changed = reach_[i] < 0 ? !d.empty() : d.any(e.bounds.grown(reach_[i]));
      if (below_changed) mark(e.bounds);
    }
  }
  for (; j < old_.size(); ++j) mark(old_[j].bounds);

  redraw_.on = d.on;
  region_ = with_readers(redraw_, cur_.size(), plain);
  return region_;
}

Region FrameDiff::with_readers(Grid& g, std::size_t end, bool plain) const {
  // Where a screen reader is drawn again, what it reads must be drawn again first.
  const PixelRect screen{0, 0, w_, h_};
  for (int round = 0; round < 8; ++round) {
    bool grew = false;
    for (std::size_t i = 0; i < end; ++i) {
      if (kind_[i] != 1 || !g.any(cur_[i].bounds)) continue;
      PixelRect need = reach_[i] < 0 ? screen : cur_[i].bounds.grown(reach_[i]).intersection(screen);
      if (g.mark(need)) grew = true;
    }
    if (g.area(w_, h_) > full_above * w_ * h_) return Region::everything();
    if (!grew) {
      Region out = g.region(w_, h_, max_rects);
      if (plain) {
        hug(out, screen);
        return out;
      }
      // Coarser rectangles cover more: that too must hold what readers there read.
      bool wider = false;
      for (const PixelRect& r : out.rects) wider = g.mark(r) || wider;
      if (!wider) return out;
    }
  }
  return Region::everything();
}

Region FrameDiff::redraw_below_first_pass() {
  std::size_t pass = std::find(kind_.begin(), kind_.end(), std::uint8_t{2}) - kind_.begin();
  if (region_.all || pass == kind_.size() || below_.empty() || below_.front().all) return Region::everything();
  below_grid_.reset(w_, h_, cell);
  for (const PixelRect& r : below_.front().rects) below_grid_.mark(r);
  bool plain = std::find(kind_.begin(), kind_.begin() + static_cast<std::ptrdiff_t>(pass), std::uint8_t{1}) ==
               kind_.begin() + static_cast<std::ptrdiff_t>(pass);
  return with_readers(below_grid_, pass, plain);
}

}  // namespace platform::gfx
