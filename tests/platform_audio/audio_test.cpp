/*
 * Drives the audio module on its silent backend, with no sound card and no waiting. Tones are
 * encoded to Ogg Vorbis in memory and handed to the decoder, while players, the effect pool and
 * fades mostly use silent streams, since just their state is checked. Time moves when run() steps
 * the loop, so positions and volumes can be compared with exact arithmetic. The fixture resets the
 * loop and the Master bus before each test; a test that changes another bus has to put it back
 * itself.
 */
#include "platform/audio/audio.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>

#include "platform/core/loop.h"

using namespace platform;
using namespace platform::audio;

namespace {

// Encodes a sine tone as Ogg Vorbis in memory.
std::string encode_tone(double seconds, int rate, int channels) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, 0.3f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 7);
  std::string out;
  ogg_page og;
  ogg_packet op, oc, ocode;
  // Without flush, libogg hands over a page once enough data has gathered; with flush it also
  // gives up a partly filled one. Header and body are appended at once because og points into
  // memory that the stream reuses.
  auto page_out = [&](bool flush) {
    while (flush ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.append(reinterpret_cast<char*>(og.header), og.header_len);
      out.append(reinterpret_cast<char*>(og.body), og.body_len);
    }
  };
  vorbis_analysis_headerout(&vd, &vc, &op, &oc, &ocode);
  ogg_stream_packetin(&os, &op);
  ogg_stream_packetin(&os, &oc);
  ogg_stream_packetin(&os, &ocode);
  // Vorbis requires audio to begin on a fresh page, so the three header packets are flushed before
  // any sample is submitted.
  page_out(true);
  int frames = int(seconds * rate);
  for (int done = 0; done < frames;) {
    // The last chunk may be shorter: 0.5 s at 22050 Hz is 11025 frames, sent as ten chunks of 1024
    // and one of 785.
    int n = std::min(1024, frames - done);
    float** buf = vorbis_analysis_buffer(&vd, n);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) buf[c][i] = 0.4f * std::sin(2 * 3.14159f * 440.f * (done + i) / rate);
    vorbis_analysis_wrote(&vd, n);
    done += n;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) ogg_stream_packetin(&os, &op);
    }
    page_out(false);
  }
  // Writing zero frames marks the end of the stream. The encoder then releases the blocks it was
  // still holding back, and without this second drain the tail of the tone would be lost.
  vorbis_analysis_wrote(&vd, 0);
  while (vorbis_analysis_blockout(&vd, &vb) == 1) {
    vorbis_analysis(&vb, nullptr);
    vorbis_bitrate_addblock(&vb);
    while (vorbis_bitrate_flushpacket(&vd, &op)) ogg_stream_packetin(&os, &op);
  }
  page_out(true);
  // The block and the analysis state refer to the vorbis_info, so that one is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// Fixture that gives each test a fresh loop and a freshly opened silent backend, and closes the
// backend afterwards.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Loop::get().reset();
    // With the manual clock, time comes from the value passed to step(), not from the machine's
    // speed.
    Loop::get().set_manual_clock(true);
    init(Backend::Silent);
    set_bus_volume_db("Master", 0);
    set_bus_mute("Master", false);
  }
  void TearDown() override { shutdown(); }
  // Runs the frame loop for the given seconds in 10-ms frames.
  static void run(double seconds) {
    // The step count is rounded, not truncated, because a quotient such as 0.29 / 0.01 may land
    // just under a whole number and cost one frame.
    for (int i = 0, n = int(std::lround(seconds / 0.01)); i < n; ++i) Loop::get().step(0.01);
  }
};

}  // namespace

TEST_F(AudioTest, DecodesVorbisAndRefusesAnythingElse) {
  auto s = decode_ogg(encode_tone(0.5, 22050, 2), "tono");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->channels, 2);
  EXPECT_EQ(s->rate, 22050);
  EXPECT_NEAR(s->length(), 0.5, 0.01);
  // The tone's amplitude of 0.4 is about 13100 in 16-bit samples, so a limit of 8000 leaves room
  // for the losses of the codec.
  auto peak = *std::max_element(s->samples.begin(), s->samples.end());
  EXPECT_GT(peak, 8000) << "the tone is heard, not silence";

  std::string ogg = encode_tone(0.2, 44100, 1);
  EXPECT_FALSE(decode_ogg(""));
  EXPECT_FALSE(decode_ogg("OggS no es vorbis"));
  // The first Ogg page alone takes 58 bytes (27 of header, 1 of lacing, 30 of identification
  // packet), so 40 bytes end inside it.
  EXPECT_FALSE(decode_ogg(ogg.substr(0, 40))) << "truncated in the headers";
  EXPECT_FALSE(load_ogg("assets/sfx/no_existe.ogg"));
}

TEST_F(AudioTest, LongStreamsDecodeAheadOfThePlayer) {
  auto s = decode_ogg(encode_tone(12.0, 8000, 1), "musica");
  ASSERT_TRUE(s);
  EXPECT_NEAR(s->length(), 12.0, 0.01) << "the whole length is known at once";
  // Three seconds at 8000 Hz are 24000 frames, against 96000 in the whole track.
  EXPECT_LT(s->decoded_frames(), 3 * 8000) << "but only the start is decoded";
  auto p = make_player("Musica");
  p->set_stream(s);
  p->loop = true;
  p->loop_offset = 4.0;
  p->play();
  run(3.0);
  // The player is at 3 s, so 40000 frames decoded mean a lead of at least two seconds.
  EXPECT_GE(s->decoded_frames(), 5 * 8000) << "two seconds ahead of the player";
  EXPECT_FALSE(s->complete());
  run(10.0);
  EXPECT_TRUE(s->complete());
  // Passing the end jumps back to loop_offset and keeps the excess: 13 - 12 + 4 = 5.
  EXPECT_NEAR(p->position(), 5.0, 1e-6) << "13 s into a 12 s track that loops from 4 s";
  EXPECT_GT(*std::max_element(s->samples.end() - 4000, s->samples.end()), 8000) << "the end decoded, not silence";

  auto short_one = decode_ogg(encode_tone(1.0, 8000, 1));
  ASSERT_TRUE(short_one);
  EXPECT_TRUE(short_one->complete()) << "effects are decoded whole";

  // A long stream cut short ends where the data ends.
  std::string ogg = encode_tone(12.0, 8000, 1);
  auto cut = decode_ogg(std::string_view(ogg).substr(0, ogg.size() * 3 / 4));
  ASSERT_TRUE(cut);
  // Decoding to the announced end makes the stream find out where its data stops; the length is
  // checked after that. Three quarters of the bytes hold roughly nine seconds, well between both
  // limits.
  cut->ensure(cut->total_frames);
  EXPECT_TRUE(cut->complete());
  EXPECT_LT(cut->length(), 11.0);
  EXPECT_GT(cut->length(), 1.0);
}

TEST_F(AudioTest, PlayersEndLoopAndFollowPitchOnTheClock) {
  auto one_second = make_silence(1.0);
  auto p = make_player();
  p->set_stream(one_second);
  p->play();
  run(0.5);
  EXPECT_TRUE(p->playing());
  EXPECT_NEAR(p->position(), 0.5, 1e-6);
  // The total of 1.1 s passes the end of the one-second stream, and without loop the player stops
  // by itself.
  run(0.6);
  EXPECT_FALSE(p->playing());

  p->pitch = 2.f;
  p->play();
  // At pitch 2 the position reaches 0.98 s after 0.49 s of clock and passes 1.0 with the next two
  // frames.
  run(0.49);
  EXPECT_TRUE(p->playing());
  run(0.02);
  EXPECT_FALSE(p->playing()) << "twice as fast ends in half the time";

  p->pitch = 1.f;
  p->loop = true;
  p->loop_offset = 0.4;
  p->play();
  // 1.2 s played on a one-second stream leaves 0.2 s past the end, counted from the loop point:
  // 0.4 + 0.2 = 0.6.
  run(1.2);
  EXPECT_TRUE(p->playing());
  EXPECT_NEAR(p->position(), 0.6, 1e-6) << "restarts at the loop point, not at the start";
  // The looped part lasts 0.6 s, so one more turn ends at the same position.
  run(0.6);
  EXPECT_NEAR(p->position(), 0.6, 1e-6);

  // Sound keeps running while the game is paused.
  Loop::get().paused = true;
  run(0.1);
  EXPECT_NEAR(p->position(), 0.7, 1e-6);
}

TEST_F(AudioTest, PoolUsesIdlePlayersThenCutsInRoundRobin) {
  EffectPool pool(10);
  auto s = make_silence(1.0);
  // While idle players remain they are taken in index order, and the round-robin index stays where
  // it is.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(&pool.play(s, -3.f), pool.players()[i].get());
  EXPECT_EQ(&pool.play(s, -3.f), pool.players()[0].get()) << "the eleventh cuts the first";
  EXPECT_EQ(&pool.play(s, -3.f), pool.players()[1].get());
  // The index names the next player to cut and moves just when a busy one is cut, which is why
  // taking idle player 7 below leaves it at 2.
  EXPECT_EQ(pool.round_robin(), 2);
  pool.players()[7]->stop();
  EXPECT_EQ(&pool.play(s, -3.f), pool.players()[7].get()) << "an idle player is taken first";
  EXPECT_EQ(pool.round_robin(), 2);
  run(1.1);
  for (auto& p : pool.players()) EXPECT_FALSE(p->playing());
  Player& p = pool.play(s, -6.f, 1.05f);
  // With all ten idle again the search starts from player 0, not from the round-robin index.
  EXPECT_EQ(&p, pool.players()[0].get());
  EXPECT_FLOAT_EQ(p.volume_db, -6.f);
  EXPECT_FLOAT_EQ(p.pitch, 1.05f);
}

TEST_F(AudioTest, GapLimiterSpacesRepeatsPerId) {
  GapLimiter g;
  // An id never accepted counts as last heard at -10 s, so 3.0 - (-10) = 13 and a first request
  // near time zero is not held back.
  EXPECT_DOUBLE_EQ(g.since("ui_click", 3.0), 13.0);
  EXPECT_TRUE(g.accept("ui_click", 1.0, 0.06));
  EXPECT_FALSE(g.accept("ui_click", 1.05, 0.06));
  // 1.07 is 0.07 s after the accepted request at 1.0. Measured from the refused one at 1.05 it
  // would be 0.02 s and refused too.
  EXPECT_TRUE(g.accept("ui_click", 1.07, 0.06)) << "measured from the last accepted request";
  EXPECT_TRUE(g.accept("hit", 1.08, 0.06)) << "ids are independent";
  EXPECT_NEAR(g.since("ui_click", 2.0), 0.93, 1e-9);
  EXPECT_TRUE(g.accept("sting", 5.0, 0.0));
  EXPECT_TRUE(g.accept("sting", 5.0, 0.0)) << "no gap: every request";
}

TEST_F(AudioTest, CrossfadeTimeline) {
  auto track = make_silence(30.0);
  auto a = make_player("Musica"), b = make_player("Musica");
  a->set_stream(track);
  a->volume_db = -10.f;
  a->play();
  // The change: b rises from -60 to -10 over 1.5 s (sine); a falls to -60 over 1.2 s and stops
  // when b's rise ends.
  b->set_stream(track);
  b->volume_db = -60.f;
  b->play();
  a->fade_to(-60.f, 1.2);
  b->fade_to(-10.f, 1.5, ease_sine_in_out, false, [a] { a->stop(); });
  run(0.75);
  EXPECT_NEAR(b->volume_db, -35.f, 0.01f) << "half way on the sine curve";
  // The fade of a is linear: 0.75 of 1.2 s is 62.5 % of the 50 dB drop, giving -41.25 dB.
  EXPECT_NEAR(a->volume_db, -10.f - 50.f * 0.75f / 1.2f, 0.01f);
  run(0.55);
  EXPECT_NEAR(a->volume_db, -60.f, 1e-4f);
  EXPECT_TRUE(a->playing()) << "still playing, silent, until the rise ends";
  run(0.2);
  EXPECT_FALSE(a->playing());
  EXPECT_NEAR(b->volume_db, -10.f, 1e-4f);
  EXPECT_FALSE(b->fading());

  // A second change half a second into the first: b's rise is cancelled and b fades out from the
  // volume it reached; its pending stop of a goes with it.
  a->play();
  a->volume_db = -60.f;
  bool stopped_b = false;
  b->volume_db = -60.f;
  b->fade_to(-10.f, 1.5, ease_sine_in_out, false, [a] { a->stop(); });
  run(0.5);
  float reached = b->volume_db;
  EXPECT_GT(reached, -60.f);
  a->fade_to(-10.f, 1.5, ease_sine_in_out, false, [&] {
    b->stop();
    stopped_b = true;
  });
  // A new fade replaces the running one together with its callback. If the old callback survived,
  // it would stop a one second from now, in the middle of its rise.
  b->fade_to(-60.f, 1.2);
  run(0.01);
  // One 10-ms frame covers 1/120 of the way from the reached volume to -60, which shows that the
  // fade starts there without a jump.
  EXPECT_NEAR(b->volume_db, reached + (-60.f - reached) * 0.01f / 1.2f, 0.01f);
  run(1.6);
  EXPECT_TRUE(stopped_b);
  EXPECT_FALSE(b->playing());
  EXPECT_TRUE(a->playing()) << "the cancelled fade did not stop the new track";
  EXPECT_NEAR(a->volume_db, -10.f, 1e-4f);

  // A stop cancels a running fade.
  a->fade_to(-60.f, 1.0, ease_linear, true);
  a->stop();
  run(1.1);
  // No frame ran between the fade and the stop, so the volume is still the -10 dB it started from.
  EXPECT_NEAR(a->volume_db, -10.f, 1e-4f);
}

TEST_F(AudioTest, BusesInDecibelsWithMute) {
  EXPECT_FLOAT_EQ(db_to_linear(0.f), 1.f);
  EXPECT_NEAR(db_to_linear(-6.f), 0.501f, 0.001f);
  // -80 dB counts as true silence; the plain formula would give 0.0001.
  EXPECT_FLOAT_EQ(db_to_linear(-80.f), 0.f);
  EXPECT_NEAR(linear_to_db(0.5f), -6.02f, 0.01f);
  set_bus_volume_db("Voces", -6.f);
  set_bus_volume_db("Master", -6.f);
  // Gains multiply down to the bus: 0.501 for Voces times 0.501 for Master is 0.251.
  EXPECT_NEAR(bus_gain("Voces"), 0.251f, 0.001f);
  EXPECT_NEAR(bus_gain("Master"), 0.501f, 0.001f);
  EXPECT_FLOAT_EQ(bus_gain("Nuevo"), bus_gain("Master")) << "a new bus starts at 0 dB under Master";
  set_bus_mute("Voces", true);
  EXPECT_FLOAT_EQ(bus_gain("Voces"), 0.f);
  set_bus_mute("Voces", false);
  set_bus_mute("Master", true);
  EXPECT_FLOAT_EQ(bus_gain("Voces"), 0.f) << "muting the master bus silences every bus";
  EXPECT_TRUE(bus_mute("Master"));
  set_bus_mute("Master", false);
  // SetUp restores just Master, so Voces goes back to 0 dB here.
  set_bus_volume_db("Voces", 0.f);
}
