#include "platform/gfx/damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <climits>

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
  return join_rects(all ? std::vector<PixelRect>{} : rects, per_rect, SIZE_MAX);
}

std::vector<PixelRect> join_rects(std::vector<PixelRect> r, long long per_rect, std::size_t at_most) {
  // Each rectangle is paired with its few nearest, and a pair's cost (the pixels its box adds, or
  // never when the box cuts into a rectangle it does not hold whole) depends only on the
  // rectangles its box reaches: after a join only the pairs whose box reaches the new one change.
  constexpr long long NEVER = LLONG_MAX;
  constexpr std::size_t NEAREST = 4;
  const std::size_t n = r.size();
  if (n < 2) return r;
  std::vector<char> alive(n, 1);
  std::size_t count = n;
  auto box = [&](std::uint32_t a, std::uint32_t b) {
    return PixelRect{std::min(r[a].x0, r[b].x0), std::min(r[a].y0, r[b].y0), std::max(r[a].x1, r[b].x1),
                     std::max(r[a].y1, r[b].y1)};
  };
  // The live rectangles side by side for the scan below; one gone is an empty box far away.
  std::vector<PixelRect> live = r;
  constexpr PixelRect GONE{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  auto cost_of = [&](std::uint32_t a, std::uint32_t b) {
    const PixelRect u = box(a, b);
    long long inside = 0;
    for (const PixelRect& o : live) {
      if (o.x0 >= u.x1 || u.x0 >= o.x1 || o.y0 >= u.y1 || u.y0 >= o.y1) continue;
      if (o.x0 < u.x0 || o.y0 < u.y0 || o.x1 > u.x1 || o.y1 > u.y1) return NEVER;
      inside += static_cast<long long>(o.x1 - o.x0) * (o.y1 - o.y0);
    }
    return u.area() - inside;
  };
  auto gap = [&](std::size_t a, std::size_t b) {
    long long dx = std::max(0, std::max(r[a].x0, r[b].x0) - std::min(r[a].x1, r[b].x1));
    long long dy = std::max(0, std::max(r[a].y0, r[b].y0) - std::min(r[a].y1, r[b].y1));
    return dx + dy;
  };
  struct Pair {
    std::uint32_t a, b;
    long long cost;
  };
  std::vector<Pair> pairs;
  std::vector<std::pair<long long, std::uint32_t>> near;
  std::vector<std::uint32_t> partners;
  auto nearest = [&](std::uint32_t a) {
    near.clear();
    for (std::uint32_t o = 0; o < n; ++o)
      if (alive[o] && o != a) near.emplace_back(gap(a, o), o);
    std::size_t k = std::min(NEAREST, near.size());
    std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(k), near.end());
    near.resize(k);
  };
  for (std::uint32_t a = 0; a < n; ++a) {
    nearest(a);
    for (const auto& [g, o] : near) pairs.push_back({std::min(a, o), std::max(a, o), 0});
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
  pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.a == y.a && x.b == y.b; }),
              pairs.end());
  for (Pair& p : pairs) p.cost = cost_of(p.a, p.b);
  for (;;) {
    const Pair* best = nullptr;
    for (const Pair& p : pairs)
      if (p.cost != NEVER && (!best || p.cost < best->cost)) best = &p;
    if (!best || (count <= at_most && best->cost >= per_rect)) break;
    const std::uint32_t a = best->a;
    const PixelRect u = box(best->a, best->b);
    // Whatever the box reaches it holds whole: all of it goes into the box, kept at a's place.
    for (std::size_t o = 0; o < n; ++o)
      if (alive[o] && r[o].intersects(u)) alive[o] = 0, --count, live[o] = GONE;
    r[a] = live[a] = u;
    alive[a] = 1;
    ++count;
    // The partners of the rectangles gone into the box, and the box's nearest, pair with the box.
    partners.clear();
    std::size_t kept = 0;
    for (const Pair& p : pairs) {
      bool in_a = !alive[p.a] || p.a == a, in_b = !alive[p.b] || p.b == a;
      if (in_a && in_b) continue;
      if (in_a || in_b) {
        partners.push_back(in_a ? p.b : p.a);
        continue;
      }
      pairs[kept++] = p;
    }
    pairs.resize(kept);
    nearest(a);
    for (const auto& [g, o] : near) partners.push_back(o);
    std::sort(partners.begin(), partners.end());
    partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
    for (Pair& p : pairs)
      if (box(p.a, p.b).intersects(u)) p.cost = cost_of(p.a, p.b);
    for (std::uint32_t o : partners) pairs.push_back({std::min(a, o), std::max(a, o), cost_of(a, o)});
  }
  std::vector<PixelRect> out;
  out.reserve(count);
  for (std::size_t i = 0; i < n; ++i)
    if (alive[i]) out.push_back(r[i]);
  return out;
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
// Neighbours whose box adds fewer than `per_rect` pixels are joined, and while there are more
// than `max_rects` of them the join that adds the fewest pixels goes next. Very many (specks all over) are first found on a grid of twice the
// cell, until few enough to join in little time.
Region FrameDiff::Grid::region(int w, int h, int max_rects, long long per_rect) const {
  const std::size_t many = std::max<std::size_t>(96, static_cast<std::size_t>(max_rects) * 3 / 2);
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
    if (out.rects.size() > many && (gc > 1 || gr > 1)) {
      c *= 2;
      continue;
    }
    std::vector<PixelRect> joined = join_rects(out.rects, per_rect, static_cast<std::size_t>(max_rects));
    if (static_cast<int>(joined.size()) <= max_rects || (gc <= 1 && gr <= 1)) {
      out.rects = std::move(joined);
      return out;
    }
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
  // Both asks hold for this compare only, whichever way it ends.
  Region extra = Region::nothing();
  std::swap(extra, extra_below_);
  const bool held = held_;
  held_ = false;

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
  bool first_pass = true;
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
        first_pass = false;
        continue;
      }
      if (first_pass) {
        if (extra.all) std::fill(d.on.begin(), d.on.end(), 1), changed_.push_back(screen);
        for (const PixelRect& r : extra.rects)
          if (PixelRect in = r.intersection(screen); !in.empty()) mark(in);
      }
      first_pass = false;
      below_.push_back(d.empty() ? Region::nothing() : d.region(w, h, max_rects, per_rect));
      if (!d.empty() && !held) pass_output(reach_[i]);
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
  // Screen readers drawn again where what they read changed change there too.
  if (!plain && !region_.all) changed_.insert(changed_.end(), region_.rects.begin(), region_.rects.end());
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
      Region out = g.region(w_, h_, max_rects, per_rect);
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
