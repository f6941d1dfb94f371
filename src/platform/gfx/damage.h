// Redrawing only what changed. A target that keeps its picture from frame to frame (the window on a
// software renderer, which presents by copying) needs to draw again only the pixels that can come
// out different from the last frame. FrameDiff finds them by comparing each frame's draw list with
// the last one, piece by piece: a piece (an element) is the part of a command's triangles that one
// drawing call between two transform changes made, with a hash of its vertices and of the state it
// is drawn with (texture and its contents, material and its parameters, blend, clip), and the box of
// pixels it can touch. Pixels that no new, vanished, changed or reordered element touches come out
// the same, because every element covering them is drawn again, in the same order, with the same
// inputs. On top of that:
// - a shader reading the screen behind it changes wherever anything below changed within its
//   reach, and where it is drawn again, what it reads must be drawn again too;
// - a screen pass (bloom) spreads a change below it by its reach;
// - a callback that draws on the target itself makes the whole frame be drawn again;
// - a shader that reads u_time changes every frame.
// The part to draw again is a few disjoint rectangles on a grid of cells (or all of it). Pure CPU.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/draw_list.h"
#include "platform/gfx/region.h"

namespace platform::gfx {

// One element of a draw list (see above): index_count indices from first_index, all in `command`.
struct ListElement {
  std::uint32_t command = 0;
  std::uint32_t first_index = 0, index_count = 0;
  PixelRect bounds;
  std::uint64_t hash = 0;
};

class FrameDiff {
 public:
  struct Inputs {
    double time = 0;  // what u_time is this frame
    // What changed a texture's pixels last (a CPU texture's revision, the renderer's count of
    // writes into a render target's picture).
    std::function<std::uint64_t(const Texture&)> stamp;
  };

  // The part of a w x h target to draw again to turn the last list's picture into this list's, and
  // remembers this list as the last one. Everything the first time, after `forget` and when the
  // size changes.
  const Region& compare(const DrawList& list, int w, int h, const Inputs& in);
  void forget() { valid_ = false; }

  // Of the list compared last: its elements, and for its n-th screen pass the part of the picture
  // below the pass that changed (everything when the whole frame is drawn again).
  const std::vector<ListElement>& elements() const { return cur_; }
  const Region& changed_below_pass(std::size_t n) const;
  const Region& region() const { return region_; }
  // Of the last compare that did not take all of the target: the boxes of the elements that
  // changed (where they are and where they were). The region drawn again holds them, and may be
  // wider: outside them it draws the pixels that were there.
  const std::vector<PixelRect>& changed_boxes() const { return changed_; }
  // Of the list compared last: the part of the picture below its first screen pass to draw again
  // when that picture is kept apart from what the pass and everything after it add: what changed
  // below the pass, grown so that the screen readers drawn again there have what they read.
  // Everything when the whole frame is drawn again or the list has no pass.
  Region redraw_below_first_pass();

  // For the next compare only, of its first screen pass: the part of the picture below the pass to
  // take as changed besides what the lists' difference gives (what a renderer that held the pass's
  // result back has not handed to it yet), in target pixels.
  void also_changed_below_first_pass(const Region& r) { extra_below_ = r; }
  // For the next compare only: the screen passes' results are held back this frame (drawn as they
  // were, not made again), so a change below a pass does not spread by its reach.
  void hold_passes() { held_ = true; }

  int cell = 16;           // side of the grid the region is made of, in pixels
  int max_rects = 64;      // more than this many rectangles: neighbours joined until so many
  // A rectangle of its own costs about as much as drawing this many pixels more (its draw calls,
  // its clear, and the triangles of the shapes that reach into it set up once more): neighbours
  // whose common box adds fewer go as one.
  long long per_rect = 2048;
  double full_above = 0.7;  // a region covering more of the target than this becomes all of it

 private:
  struct Grid {
    int cols = 0, rows = 0, cell = 16;
    std::vector<std::uint8_t> on;
    void reset(int w, int h, int c);
    void clear() { std::fill(on.begin(), on.end(), 0); }
    bool mark(const PixelRect& r);  // whether a cell was not marked before
    bool any(const PixelRect& r) const;
    bool empty() const;
    void grow_into(Grid& out, int px) const;  // out |= this grown by px pixels
    void merge(const Grid& o);
    long long area(int w, int h) const;
    Region region(int w, int h, int max_rects, long long per_rect) const;
  };
  struct Reader {
    std::size_t pos;  // position in the new list's elements
    PixelRect bounds;
    int reach;
  };
  void elements_of(const DrawList& list, int w, int h, const Inputs& in);
  void hug(Region& region, const PixelRect& screen) const;
  // The region to draw again for the cells marked in g, with what the screen readers among the
  // first `end` elements read where they are drawn again (g grows to it); `plain` when none of
  // them reads the screen: then each rectangle is only the box of what changed in it.
  Region with_readers(Grid& g, std::size_t end, bool plain) const;

  bool valid_ = false;
  int w_ = 0, h_ = 0;
  Region extra_below_ = Region::nothing();
  bool held_ = false;
  std::vector<ListElement> cur_, old_;
  // Per element of cur_ (and old_): 0 plain, 1 screen reader, 2 screen pass, with its reach.
  std::vector<std::uint8_t> kind_, old_kind_;
  std::vector<int> reach_;
  bool draws_on_target_ = false;  // a callback drawing on the target: all of it again
  std::vector<std::pair<std::uint64_t, std::uint32_t>> old_index_;  // (hash, position), sorted
  std::vector<std::pair<int, PixelRect>> events_;                   // (2 x position, bounds) of changes
  std::vector<std::size_t> pass_pos_;
  std::vector<Region> below_;
  std::vector<std::uint32_t> rel_;  // an element's indices from its lowest vertex, to hash
  std::vector<PixelRect> changed_;  // the boxes of what changed this frame, as marked
  Grid grid_, grown_, redraw_, below_grid_;
  Region region_;
  std::vector<std::uint64_t> time_shaders_, still_shaders_;  // shader ids that read u_time or not
};

}  // namespace platform::gfx
