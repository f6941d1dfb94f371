// Sound: decoded Ogg Vorbis streams, players with volume in decibels, pitch, looping from a loop
// point and fades, buses (volume in decibels, mute) and a pool of effect players.
//
// Two backends: OpenAL Soft when a device opens, and a silent one (no device, headless runs,
// tests) that keeps the same bookkeeping: players start, advance with the clock at their pitch,
// loop and end exactly as they would when heard. `update` is driven by the frame loop in real
// time (sound keeps running while the game is paused).
//
// Nothing here throws; a stream that cannot be read or decoded is null.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::audio {

// Sound as 16-bit interleaved samples. Short sounds are decoded whole when loaded; long ones (music,
// ambience) decode as they play, a little ahead of every player, so loading never stalls a frame.
struct Stream {
  struct Decoder;
  Stream();
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  int channels = 0;
  int rate = 0;
  std::int64_t total_frames = 0;      // length in sample frames, known from the start
  std::vector<std::int16_t> samples;  // decoded so far (frames x channels)
  std::string name;                   // for log lines

  double length() const { return rate > 0 ? double(total_frames) / rate : 0.0; }
  std::int64_t decoded_frames() const { return channels > 0 ? std::int64_t(samples.size()) / channels : 0; }
  // Decodes up to frame (or the end). A stream that breaks mid-way ends where it broke.
  void ensure(std::int64_t frame);
  bool complete() const { return decoded_frames() >= total_frames; }

  std::unique_ptr<Decoder> decoder;
};
using StreamPtr = std::shared_ptr<Stream>;

// Sounds at most this long are decoded whole on load.
inline constexpr double DECODE_WHOLE_SECONDS = 8.0;

// Decodes Ogg Vorbis bytes. Null when they are not a readable Vorbis stream.
StreamPtr decode_ogg(std::string_view bytes, std::string name = {});
// Reads a packaged resource ("assets/sfx/hit.ogg", mounted packages first) and decodes it.
StreamPtr load_ogg(std::string_view resource_path);
// Silence of the given length (tests, placeholders).
StreamPtr make_silence(double seconds, int rate = 22050, int channels = 1);

// Decibels <-> linear gain; -80 dB and below count as silent.
float db_to_linear(float db);
float linear_to_db(float lin);

enum class Backend { Auto, Silent };
// Opens the device (Auto) or the silent backend, and hooks `update` into the frame loop (again
// after Loop::reset). Safe to call more than once. Returns false when Auto found no device and
// the silent backend was taken instead.
bool init(Backend b = Backend::Auto);
bool is_silent();
void shutdown();
// Advances every player by dt seconds (called by the frame loop once init ran).
void update(double dt);

// Buses: "Master" always exists; others are made on first use and feed "Master".
void set_bus_volume_db(const std::string& bus, float db);
float bus_volume_db(const std::string& bus);
void set_bus_mute(const std::string& bus, bool mute);
bool bus_mute(const std::string& bus);
// Linear gain that a player on this bus gets from its bus and from "Master".
float bus_gain(const std::string& bus);

using Ease = double (*)(double);
double ease_linear(double t);
double ease_sine_in_out(double t);

class Player {
 public:
  Player();
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void set_stream(StreamPtr s);
  const StreamPtr& stream() const { return stream_; }
  std::string bus = "Master";
  float volume_db = 0.f;
  float pitch = 1.f;         // speed and pitch factor
  bool loop = false;         // restarts at loop_offset when it reaches the end
  double loop_offset = 0.0;  // seconds from the start

  void play(double from = 0.0);
  void stop();
  bool playing() const { return playing_; }
  // Seconds into the stream.
  double position() const { return pos_; }

  // Moves volume_db to db over seconds (eased); when it ends, stops the player if stop_at_end and
  // then calls done. A new fade, cancel_fade or stop cancel a running one, and its stop with it.
  void fade_to(float db, double seconds, Ease ease = ease_linear, bool stop_at_end = false,
               std::function<void()> done = {});
  void cancel_fade();
  bool fading() const { return fade_.active; }

  // Called by update.
  void advance(double dt);
  // Frees the backend's source and buffers (shutdown calls it; the next play makes new ones).
  void release_source();

 private:
  void apply_backend();
  StreamPtr stream_;
  bool playing_ = false;
  double pos_ = 0.0;
  struct Fade {
    bool active = false;
    float from = 0.f, to = 0.f;
    double t = 0.0, dur = 0.0;
    Ease ease = ease_linear;
    bool stop_at_end = false;
    std::function<void()> done;
  } fade_;
  void feed();
  unsigned source_ = 0;
  unsigned buffers_[4] = {};
  std::int64_t feed_frame_ = 0;  // next frame to queue
  bool feed_done_ = false;
};
using PlayerPtr = std::shared_ptr<Player>;
// Players are made through here so that update reaches them; the engine keeps them weakly.
PlayerPtr make_player(const std::string& bus = "Master");

// A fixed set of effect players: a sound goes to the first idle one; when all are busy it takes
// over the player at a round-robin index, which then advances.
class EffectPool {
 public:
  explicit EffectPool(int size, const std::string& bus = "Master");
  // Starts s at the given volume and pitch; returns the player used.
  Player& play(const StreamPtr& s, float volume_db, float pitch = 1.f);
  Player& pick();
  const std::vector<PlayerPtr>& players() const { return players_; }
  int round_robin() const { return rr_; }

 private:
  std::vector<PlayerPtr> players_;
  int rr_ = 0;
};

// Minimum gap between repeats of one sound id, and the time since an id was last accepted.
class GapLimiter {
 public:
  // True (and now becomes the id's last time) when at least min_gap seconds passed since the
  // id's last accepted request, or it was never requested.
  bool accept(const std::string& id, double now, double min_gap);
  // Seconds since the id's last accepted request; never_offset + now when it never was.
  double since(const std::string& id, double now, double never_offset = 10.0) const;

 private:
  std::vector<std::pair<std::string, double>> last_;
};

}  // namespace platform::audio
