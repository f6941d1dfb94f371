/*
 * Synthesises short grey Theora clips in memory and checks how Clip decodes, times, loops and
 * rejects them. encode_clip gives frame k its own brightness, so the colour at the centre tells
 * which frame is on show. grey_of predicts that colour and red_at_centre reads it back; a
 * tolerance of 6 absorbs lossy coding and rounding. Time moves through update() with chosen steps,
 * so no test waits on a real clock.
 */
#include "platform/video/video.h"

#include <gtest/gtest.h>
#include <theora/theoraenc.h>

#include <cstring>

using namespace platform;
using video::Clip;

namespace {

// A Theora clip of `frames` grey frames, frame k of luma 40 + 15 k.
std::string encode_clip(int w, int h, int fps, int frames) {
  th_info ti;
  th_info_init(&ti);
  // Theora codes whole 16-pixel blocks, so the coded size is rounded up and pic_width and
  // pic_height keep the visible part: 40x30 is coded as 48x32.
  ti.frame_width = (w + 15) & ~15;
  ti.frame_height = (h + 15) & ~15;
  ti.pic_width = w;
  ti.pic_height = h;
  ti.fps_numerator = fps;
  ti.fps_denominator = 1;
  ti.pixel_fmt = TH_PF_420;
  ti.quality = 48;
  th_enc_ctx* enc = th_encode_alloc(&ti);
  ogg_stream_state os;
  ogg_stream_init(&os, 3);
  std::string out;
  ogg_page og;
  ogg_packet op;
  // Moves finished pages into out. pageout yields a page once enough data has gathered, while
  // flush forces out whatever is pending.
  auto pages = [&](bool flush) {
    while (flush ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.append(reinterpret_cast<char*>(og.header), og.header_len);
      out.append(reinterpret_cast<char*>(og.body), og.body_len);
    }
  };
  th_comment tc;
  th_comment_init(&tc);
  bool first = true;
  while (th_encode_flushheader(enc, &tc, &op) > 0) {
    ogg_stream_packetin(&os, &op);
    // Ogg Theora wants the identification header alone on the first page, hence a flush after the
    // first packet. The flush after the loop lets video data begin on a fresh page.
    if (first) pages(true);
    first = false;
  }
  pages(true);
  // With 4:2:0 sampling a chroma plane has a quarter of the luma samples. The value 128 is
  // neutral, and both chroma planes share this buffer.
  std::vector<unsigned char> Y(ti.frame_width * ti.frame_height), C(ti.frame_width * ti.frame_height / 4, 128);
  for (int k = 0; k < frames; ++k) {
    std::memset(Y.data(), 40 + 15 * k, Y.size());
    th_ycbcr_buffer b;
    b[0] = {int(ti.frame_width), int(ti.frame_height), int(ti.frame_width), Y.data()};
    b[1] = {int(ti.frame_width / 2), int(ti.frame_height / 2), int(ti.frame_width / 2), C.data()};
    b[2] = b[1];
    th_encode_ycbcr_in(enc, b);
    while (th_encode_packetout(enc, k == frames - 1, &op) > 0) ogg_stream_packetin(&os, &op);
    pages(false);
  }
  pages(true);
  ogg_stream_clear(&os);
  th_comment_clear(&tc);
  th_encode_free(enc);
  th_info_clear(&ti);
  return out;
}

// Video-range luma starts at 16 and is stretched by 1.164: frame 0 has luma 40, so 24 * 1.164 +
// 0.5 truncates to 28.
int grey_of(int k) {
  return std::clamp(int((40 + 15 * k - 16) * 1.164 + 0.5), 0, 255);
}

int red_at_centre(const Clip& c) {
  return int(c.frame().get_rgba8(c.width() / 2, c.height() / 2) & 0xff);
}

}  // namespace

TEST(Video, DecodesFramesOnItsClockAndLoops) {
  auto c = Clip::from_bytes(encode_clip(40, 30, 10, 12));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->width(), 40);
  EXPECT_EQ(c->height(), 30);
  EXPECT_DOUBLE_EQ(c->fps(), 10.0);
  EXPECT_EQ(c->frame().width(), 40);
  EXPECT_NEAR(red_at_centre(*c), grey_of(0), 6);
  EXPECT_EQ(c->frame_index(), 1);

  c->update(0.05);
  EXPECT_EQ(c->frame_index(), 1) << "not decoded ahead of its clock";
  // The clock is now at 0.25 s; at 10 fps that shows the third frame, k = 2, because frame_index
  // counts from 1.
  c->update(0.2);
  EXPECT_EQ(c->frame_index(), 3);
  EXPECT_NEAR(red_at_centre(*c), grey_of(2), 6);

  auto tex = c->texture();
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 40);
  EXPECT_EQ(tex->image()->get_rgba8(20, 15), c->frame().get_rgba8(20, 15));

  c->update(0.95);  // 1.2 s: twelve frames, then the first again
  EXPECT_TRUE(c->playing());
  EXPECT_EQ(c->frame_index(), 1);
  EXPECT_NEAR(red_at_centre(*c), grey_of(0), 6);
  EXPECT_NEAR(c->time(), 0.0, 1e-6);
  c->update(0.35);
  EXPECT_NEAR(red_at_centre(*c), grey_of(3), 6);
  EXPECT_EQ(c->texture()->image()->get_rgba8(20, 15), c->frame().get_rgba8(20, 15)) << "the texture follows";
  EXPECT_FALSE(c->failed());
}

TEST(Video, WithoutLoopItStopsOnTheLastFrame) {
  auto c = Clip::from_bytes(encode_clip(32, 16, 20, 5));
  ASSERT_TRUE(c);
  c->loop = false;
  int ended = 0;
  auto conn = c->finished.connect([&] { ++ended; });
  // Five frames at 20 fps last 0.25 s, so this one step runs far past the end, yet finished must
  // fire once.
  c->update(1.0);
  EXPECT_FALSE(c->playing());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(c->frame_index(), 5);
  EXPECT_NEAR(red_at_centre(*c), grey_of(4), 6);
  c->update(1.0);
  EXPECT_EQ(ended, 1);
  c->stop();
  EXPECT_EQ(c->frame_index(), 1);
  EXPECT_NEAR(red_at_centre(*c), grey_of(0), 6);
}

TEST(Video, LoadFailuresGiveNoClip) {
  std::string good = encode_clip(16, 16, 10, 3);
  EXPECT_FALSE(Clip::from_bytes(""));
  EXPECT_FALSE(Clip::from_bytes("esto no es un vídeo"));
  EXPECT_FALSE(Clip::from_bytes(good.substr(0, 60))) << "cut inside the headers";
  std::string corrupt = good;
  for (std::size_t i = 0; i < 200 && i < corrupt.size(); ++i) corrupt[i] ^= 0x5a;
  EXPECT_FALSE(Clip::from_bytes(corrupt));
  EXPECT_FALSE(Clip::open("assets/videos/no_existe.ogv"));
}
