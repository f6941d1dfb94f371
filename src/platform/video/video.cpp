/*
 * Turns the bytes of an Ogg file into RGBA pictures paced by a clock. Blocks of bytes go to the
 * page parser, pages of the chosen stream become packets, and packets become decoded frames, of
 * which update converts only the one that is due. Clip owns the file bytes and its Decoder reads
 * them through a pointer, so a rewind is simply a new Decoder over the same string.
 */
#include "platform/video/video.h"

#include <theora/theoradec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/paths.h"

namespace platform::video {

// The bytes are borrowed: the string must outlive the decoder and stay unchanged while fed, the
// count of bytes already handed over, moves through it.
struct Clip::Decoder {
  const std::string* bytes = nullptr;
  std::size_t fed = 0;
  ogg_sync_state oy{};
  ogg_stream_state to{};
  bool stream_ready = false;
  th_info ti{};
  th_comment tc{};
  th_setup_info* ts = nullptr;
  th_dec_ctx* td = nullptr;

  explicit Decoder(const std::string& b) : bytes(&b) {
    ogg_sync_init(&oy);
    th_info_init(&ti);
    th_comment_init(&tc);
  }
  // Also runs after headers gave up halfway, so td, ts and to are released only if they were
  // created.
  ~Decoder() {
    if (td) th_decode_free(td);
    if (ts) th_setup_free(ts);
    if (stream_ready) ogg_stream_clear(&to);
    th_comment_clear(&tc);
    th_info_clear(&ti);
    ogg_sync_clear(&oy);
  }

  // Hands over the next block; 150000 bytes go in as 65536, 65536 and 18928, and the fourth call
  // returns false.
  bool feed() {
    if (fed >= bytes->size()) return false;
    std::size_t n = std::min<std::size_t>(65536, bytes->size() - fed);
    char* buf = ogg_sync_buffer(&oy, long(n));
    std::memcpy(buf, bytes->data() + fed, n);
    ogg_sync_wrote(&oy, long(n));
    fed += n;
    return true;
  }

  bool next_page(ogg_page& og) {
    for (;;) {
      int r = ogg_sync_pageout(&oy, &og);
      if (r == 1) return true;
      if (r == 0 && !feed()) return false;  // r < 0: skipped garbage, try again
    }
  }

  bool next_packet(ogg_packet& op) {
    for (;;) {
      if (ogg_stream_packetout(&to, &op) == 1) return true;
      ogg_page og;
      if (!next_page(og)) return false;
      ogg_stream_pagein(&to, &og);  // pages of other streams (sound) are refused here
    }
  }

  // Opening pages of all streams come first, so each is tried in a scratch stream until one yields
  // a Theora header. The first ordinary page ends that search, and is queued because it may
  // already carry the two headers still needed. Reading stops at three, leaving the first picture
  // packet for decode_next.
  bool headers() {
    ogg_page og;
    ogg_packet op;
    int count = 0;
    while (next_page(og)) {
      if (!ogg_page_bos(&og)) {
        if (!stream_ready) return false;
        ogg_stream_pagein(&to, &og);
        break;
      }
      if (stream_ready) continue;
      ogg_stream_state test;
      ogg_stream_init(&test, ogg_page_serialno(&og));
      ogg_stream_pagein(&test, &og);
      if (ogg_stream_packetout(&test, &op) == 1 && th_decode_headerin(&ti, &tc, &ts, &op) > 0) {
        // The plain copy hands the stream's buffers over to the member, so test must not be
        // cleared on this branch.
        to = test;
        stream_ready = true;
        count = 1;
      } else {
        ogg_stream_clear(&test);
      }
    }
    if (!stream_ready) return false;
    while (count < 3) {
      if (!next_packet(op)) return false;
      if (th_decode_headerin(&ti, &tc, &ts, &op) <= 0) return false;
      ++count;
    }
    if (ti.frame_width == 0 || ti.frame_height == 0 || ti.pic_width > 8192 || ti.pic_height > 8192) return false;
    td = th_decode_alloc(&ti, ts);
    return td != nullptr;
  }
};

namespace {

std::uint8_t clamp8(int v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

void to_rgba(const th_ycbcr_buffer& b, const th_info& ti, gfx::Image& out) {
  int w = int(ti.pic_width), h = int(ti.pic_height);
  if (out.width() != w || out.height() != h) out = gfx::Image(w, h);
  // A colour plane half as wide or high as the luma plane gives a shift of 1, a full-size one
  // gives 0.
  int xs = b[0].width / std::max(1, b[1].width) == 2 ? 1 : 0;
  int ys = b[0].height / std::max(1, b[1].height) == 2 ? 1 : 0;
  std::uint8_t* px = out.data();
  for (int y = 0; y < h; ++y) {
    // The visible picture is a window inside the coded frame. With pic_y 8 and halved colour rows,
    // row 3 reads luma row 11 and colour row 5.
    int sy = y + int(ti.pic_y);
    const unsigned char* yr = b[0].data + sy * b[0].stride;
    const unsigned char* ur = b[1].data + (sy >> ys) * b[1].stride;
    const unsigned char* vr = b[2].data + (sy >> ys) * b[2].stride;
    for (int x = 0; x < w; ++x) {
      int sx = x + int(ti.pic_x);
      // Fixed point with 8 fraction bits: luma 235 with neutral colour gives (298 * 219 + 128) >>
      // 8 = 255, and luma 16 gives 0.
      int Y = 298 * (yr[sx] - 16), U = ur[sx >> xs] - 128, V = vr[sx >> xs] - 128;
      std::uint8_t* p = px + (std::size_t(y) * w + x) * 4;
      p[0] = clamp8((Y + 409 * V + 128) >> 8);
      p[1] = clamp8((Y - 100 * U - 208 * V + 128) >> 8);
      p[2] = clamp8((Y + 516 * U + 128) >> 8);
      p[3] = 255;
    }
  }
}

}  // namespace

Clip::~Clip() = default;

std::unique_ptr<Clip> Clip::open(std::string_view resource_path) {
  auto bytes = paths::read_resource(resource_path);
  if (!bytes) return nullptr;
  return from_bytes(std::move(*bytes));
}

std::unique_ptr<Clip> Clip::from_bytes(std::string bytes) {
  std::unique_ptr<Clip> c(new Clip());
  c->bytes_ = std::move(bytes);
  if (!c->restart()) return nullptr;
  return c;
}

int Clip::width() const {
  return int(dec_->ti.pic_width);
}
int Clip::height() const {
  return int(dec_->ti.pic_height);
}
double Clip::fps() const {
  return dec_->ti.fps_denominator ? double(dec_->ti.fps_numerator) / dec_->ti.fps_denominator : 25.0;
}

bool Clip::restart() {
  dec_ = std::make_unique<Decoder>(bytes_);
  index_ = 0;
  if (!dec_->headers() || !decode_next(true)) return false;
  index_ = 1;
  return true;
}

// A duplicate frame counts as a frame, since it takes up its time slot; a bad packet is skipped
// without counting. False with failed_ unset means the stream ended.
bool Clip::decode_next(bool convert) {
  ogg_packet op;
  for (;;) {
    if (!dec_->next_packet(op)) return false;
    ogg_int64_t granule = 0;
    int r = th_decode_packetin(dec_->td, &op, &granule);
    if (r == 0 || r == TH_DUPFRAME) break;
    if (r == TH_EBADPACKET) continue;
    failed_ = true;
    return false;
  }
  shown_ = false;
  return !convert || show_decoded();
}

bool Clip::show_decoded() {
  if (shown_) return true;
  th_ycbcr_buffer ycbcr;
  if (th_decode_ycbcr_out(dec_->td, ycbcr) != 0) {
    failed_ = true;
    return false;
  }
  to_rgba(ycbcr, dec_->ti, frame_);
  tex_dirty_ = shown_ = true;
  return true;
}

void Clip::stop() {
  playing_ = false;
  time_ = 0.0;
  failed_ = !restart();
}

void Clip::update(double dt) {
  if (!playing_ || failed_) return;
  time_ += dt;
  const double rate = fps();
  for (int guard = 0; guard < 100000; ++guard) {
    // Frame 1 is due at time 0. At 25 fps, time 0.1 gives floor(2.5) + 1 = 3; the tiny addend
    // keeps rounding from delaying a frame.
    int due = int(std::floor(time_ * rate + 1e-9)) + 1;
    if (index_ >= due) return;
    if (decode_next(index_ + 1 >= due)) {
      ++index_;
      continue;
    }
    if (failed_) return;
    double pass = index_ / rate;
    if (!loop || pass <= 0.0) {
      show_decoded();  // the last frame stays on screen
      playing_ = false;
      finished.emit();
      return;
    }
    // Carries the overshoot into the next pass: 50 frames at 25 fps last 2.0 s, so time 2.05
    // becomes 0.05 and frame 2 is due.
    time_ = std::max(0.0, time_ - pass);
    if (!restart()) {
      failed_ = true;
      return;
    }
  }
}

const gfx::TexturePtr& Clip::texture() {
  if (!tex_) {
    tex_ = gfx::Texture::from_image(frame_);
  } else if (tex_dirty_) {
    tex_->update(frame_);
  }
  tex_dirty_ = false;
  return tex_;
}

}  // namespace platform::video
