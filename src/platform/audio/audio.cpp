/*
 * Decodes Ogg Vorbis into 16-bit samples and plays them through OpenAL, or by bookkeeping alone
 * when no device is in use. A player's position comes from the clock, not from the device, so both
 * backends loop and end at the same moment. Each update first drops expired players, then advances
 * the rest: fade, position, decoding ahead, then gain, pitch and refilled buffers. One engine
 * object holds the buses, the weak player list and the OpenAL context.
 */
#include "platform/audio/audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/paths.h"

namespace platform::audio {
namespace {

constexpr float SILENT_DB = -80.f;
constexpr double PI = 3.14159265358979323846;

struct BusState {
  float db = 0.f;
  bool mute = false;
};

// `initialised` is set even when no device opened, so a later init does not try again; `silent`
// turns false only once a context is current.
struct Engine {
  bool initialised = false;
  bool silent = true;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::map<std::string, BusState> buses{{"Master", {}}};
  std::vector<std::weak_ptr<Player>> players;
  Loop::Process process;
};

Engine& engine() {
  static Engine e;
  return e;
}

bool al_live() {
  return !engine().silent && engine().context;
}

// Memory reader for vorbisfile.
struct Mem {
  std::string_view data;
  std::size_t pos = 0;
};
// Counts whole items as fread does; a short count tells vorbisfile that the data has ended.
std::size_t mem_read(void* out, std::size_t size, std::size_t n, void* src) {
  auto* m = static_cast<Mem*>(src);
  std::size_t want = size * n, left = m->data.size() - m->pos, take = std::min(want, left);
  std::memcpy(out, m->data.data() + m->pos, take);
  m->pos += take;
  return size ? take / size : 0;
}
// A target outside the data fails and leaves the position alone; the end itself is allowed, since
// vorbisfile seeks there to find the length.
int mem_seek(void* src, ogg_int64_t off, int whence) {
  auto* m = static_cast<Mem*>(src);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->pos) : ogg_int64_t(m->data.size());
  ogg_int64_t p = base + off;
  if (p < 0 || p > ogg_int64_t(m->data.size())) return -1;
  m->pos = std::size_t(p);
  return 0;
}
long mem_tell(void* src) {
  return long(static_cast<Mem*>(src)->pos);
}

}  // namespace

// `bytes` must stay declared before `mem`, which views it, because members initialise in that
// order. vorbisfile keeps a pointer to `mem`, so a decoder must not move once opened.
struct Stream::Decoder {
  std::string bytes;
  Mem mem;
  OggVorbis_File vf{};
  bool open = false;
  explicit Decoder(std::string_view b) : bytes(b), mem{bytes, 0} {}
  ~Decoder() {
    if (open) ov_clear(&vf);
  }
};

Stream::Stream() = default;
Stream::~Stream() = default;

// May decode a little past `frame`, since ov_read hands out blocks of its own size. Without a
// decoder it does nothing.
void Stream::ensure(std::int64_t frame) {
  frame = std::min(frame, total_frames);
  char buf[16384];
  int section = 0;
  while (decoder && decoded_frames() < frame) {
    long got = ov_read(&decoder->vf, buf, sizeof buf, 0, 2, 1, &section);
    // A hole is a gap in the data, and decoding can go on after it.
    if (got == OV_HOLE) continue;
    if (got <= 0) {  // the end, or a break: the stream ends here
      total_frames = decoded_frames();
      break;
    }
    // `got` is in bytes: 4096 bytes are 2048 samples, or 1024 stereo frames.
    std::size_t n = std::size_t(got) / 2, at = samples.size();
    samples.resize(at + n);
    std::memcpy(samples.data() + at, buf, n * 2);
  }
  // Everything is decoded, so the decoder and its copy of the compressed bytes are freed.
  if (decoded_frames() >= total_frames) decoder.reset();
}

StreamPtr decode_ogg(std::string_view bytes, std::string name) {
  auto s = std::make_shared<Stream>();
  s->decoder = std::make_unique<Stream::Decoder>(bytes);
  auto& d = *s->decoder;
  ov_callbacks cb{mem_read, mem_seek, nullptr, mem_tell};
  if (ov_open_callbacks(&d.mem, &d.vf, nullptr, 0, cb) != 0) return nullptr;
  d.open = true;
  vorbis_info* info = ov_info(&d.vf, -1);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) return nullptr;
  s->channels = info->channels;
  s->rate = int(info->rate);
  s->name = std::move(name);
  ogg_int64_t total = ov_pcm_total(&d.vf, -1);
  if (total <= 0) {
    // No length from the end of the file (cut short): read it straight through instead.
    ov_clear(&d.vf);
    d.mem.pos = 0;
    // Without a seek callback vorbisfile reads front to back and does not look for the end.
    ov_callbacks straight{mem_read, nullptr, nullptr, nullptr};
    d.open = ov_open_callbacks(&d.mem, &d.vf, nullptr, 0, straight) == 0;
    if (!d.open) return nullptr;
  }
  // An unknown length starts as the largest value so that ensure is not clamped; ensure replaces
  // it with the real count when the data ends.
  s->total_frames = total > 0 ? total : std::numeric_limits<std::int64_t>::max();
  if (total <= 0 || s->length() <= DECODE_WHOLE_SECONDS)
    s->ensure(s->total_frames);
  else
    s->ensure(s->rate);  // the first second now, the rest while it plays
  if (s->decoded_frames() == 0) return nullptr;
  return s;
}

StreamPtr load_ogg(std::string_view resource_path) {
  auto bytes = paths::read_resource(resource_path);
  if (!bytes) return nullptr;
  return decode_ogg(*bytes, std::string(resource_path));
}

StreamPtr make_silence(double seconds, int rate, int channels) {
  auto s = std::make_shared<Stream>();
  s->rate = rate;
  s->channels = channels;
  s->total_frames = std::int64_t(std::max(0.0, seconds) * rate);
  s->samples.assign(std::size_t(s->total_frames) * channels, 0);
  s->name = "silencio";
  return s;
}

// 0 dB gives 1, -20 dB gives 0.1, and -80 dB gives exactly 0.
float db_to_linear(float db) {
  return db <= SILENT_DB ? 0.f : std::pow(10.f, db / 20.f);
}
// 1e-4 is -80 dB, so the floor matches db_to_linear and zero never reaches the logarithm.
float linear_to_db(float lin) {
  return lin <= 1e-4f ? SILENT_DB : 20.f * std::log10(lin);
}

double ease_linear(double t) {
  return t;
}
// Slow at both ends: 0.25 gives about 0.146, 0.5 gives 0.5.
double ease_sine_in_out(double t) {
  return -(std::cos(PI * t) - 1.0) / 2.0;
}

// The first call chooses the backend; until shutdown, later calls keep it whatever they ask for
// and only renew the loop hook.
bool init(Backend b) {
  Engine& e = engine();
  if (!e.initialised) {
    e.initialised = true;
    e.silent = true;
    if (b == Backend::Auto) {
      e.device = alcOpenDevice(nullptr);
      if (e.device) e.context = alcCreateContext(e.device, nullptr);
      if (e.context && alcMakeContextCurrent(e.context)) {
        e.silent = false;
      } else {
        if (e.context) alcDestroyContext(e.context);
        if (e.device) alcCloseDevice(e.device);
        e.context = nullptr;
        e.device = nullptr;
        log("[audio] ", "sin dispositivo de sonido: se usa el sonido mudo");
      }
    }
  }
  e.process = Loop::get().on_process([](double dt) { update(dt); }, true);
  return b == Backend::Silent || !e.silent;
}

bool is_silent() {
  return engine().silent;
}

void shutdown() {
  Engine& e = engine();
  // Sources go first, while the context is still current: release_source makes no OpenAL calls
  // once the engine is silent.
  for (auto& w : e.players)
    if (auto p = w.lock()) {
      p->stop();
      p->release_source();
    }
  e.process.stop();
  if (e.context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(e.context);
    alcCloseDevice(e.device);
  }
  e.context = nullptr;
  e.device = nullptr;
  e.silent = true;
  e.initialised = false;
}

void update(double dt) {
  auto& ps = engine().players;
  std::erase_if(ps, [](const std::weak_ptr<Player>& w) { return w.expired(); });
  auto copy = ps;  // a fade's callback may make players
  // The locked pointer keeps a player alive through its own advance, even if a callback drops the
  // last owner.
  for (auto& w : copy)
    if (auto p = w.lock()) p->advance(dt);
}

void set_bus_volume_db(const std::string& bus, float db) {
  engine().buses[bus].db = db;
}
// Reading an unknown bus also creates it, at 0 dB and not muted.
float bus_volume_db(const std::string& bus) {
  return engine().buses[bus].db;
}
void set_bus_mute(const std::string& bus, bool mute) {
  engine().buses[bus].mute = mute;
}
bool bus_mute(const std::string& bus) {
  return engine().buses[bus].mute;
}

// Gains multiply: a bus at -20 dB under a Master at -20 dB gives 0.01. Master itself is counted
// once.
float bus_gain(const std::string& bus) {
  auto& buses = engine().buses;
  const BusState& own = buses[bus];
  const BusState& master = buses["Master"];
  if (own.mute || master.mute) return 0.f;
  float g = db_to_linear(own.db);
  if (bus != "Master") g *= db_to_linear(master.db);
  return g;
}

// ---- Player ---------------------------------------------------------------------------------------

Player::Player() = default;
Player::~Player() {
  release_source();
}

PlayerPtr make_player(const std::string& bus) {
  auto p = std::make_shared<Player>();
  p->bus = bus;
  engine().players.push_back(p);
  return p;
}

void Player::set_stream(StreamPtr s) {
  stop();
  stream_ = std::move(s);
}

// Buffers cannot be deleted while a source holds them, hence the stop and detach first. The
// handles are zeroed even without a context, so the next play makes new ones.
void Player::release_source() {
  if (source_ && al_live()) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(4, buffers_);
  }
  source_ = 0;
  std::fill(std::begin(buffers_), std::end(buffers_), 0u);
}

namespace {
constexpr double AHEAD_SECONDS = 2.0;  // decoded ahead of the play position
constexpr double CHUNK_SECONDS = 0.25;

// Queues one chunk from the feed position into buffer b; false when nothing is left to queue.
bool fill_chunk(Stream& s, unsigned src, unsigned b, std::int64_t& feed, bool& done, bool loop, double loop_offset) {
  // The second attempt is for a feed position found at the end and moved back to the loop point.
  for (int attempt = 0; attempt < 2 && !done; ++attempt) {
    std::int64_t start = feed, end = std::min(s.total_frames, start + std::int64_t(s.rate * CHUNK_SECONDS));
    s.ensure(end);
    // ensure may have shortened the stream at a break, so the end is cut again to what exists.
    end = std::min(end, s.decoded_frames());
    std::int64_t loop_frame = std::int64_t(std::clamp(loop_offset, 0.0, s.length()) * s.rate);
    if (end <= start) {
      if (!loop || loop_frame >= s.total_frames) {
        done = true;
        return false;
      }
      feed = loop_frame;
      continue;
    }
    // OpenAL copies the samples here, so the vector may grow and move later.
    alBufferData(b, s.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.samples.data() + start * s.channels,
                 ALsizei((end - start) * s.channels * sizeof(std::int16_t)), s.rate);
    alSourceQueueBuffers(src, 1, &b);
    feed = end;
    if (feed >= s.total_frames) {
      if (loop)
        feed = loop_frame;
      else
        done = true;
    }
    return true;
  }
  return false;
}

}  // namespace

// Also restarts a player that is already playing. An empty or null stream leaves its state as it
// was.
void Player::play(double from) {
  if (!stream_ || stream_->length() <= 0) return;
  pos_ = std::clamp(from, 0.0, stream_->length());
  playing_ = true;
  stream_->ensure(std::int64_t((pos_ + AHEAD_SECONDS) * stream_->rate));
  if (!al_live()) return;
  if (!source_) {
    alGenSources(1, &source_);
    alGenBuffers(4, buffers_);
  }
  alSourceStop(source_);
  // Detaching empties the queue, which frees all four buffers for refilling.
  alSourcei(source_, AL_BUFFER, 0);
  // OpenAL's own looping stays off because fill_chunk does it, from the loop point.
  alSourcei(source_, AL_LOOPING, AL_FALSE);
  feed_frame_ = std::int64_t(pos_ * stream_->rate);
  feed_done_ = false;
  for (unsigned b : buffers_)
    if (!fill_chunk(*stream_, source_, b, feed_frame_, feed_done_, loop, loop_offset)) break;
  apply_backend();
  alSourcePlay(source_);
}

// Keeps the position. Cancelling the fade drops its callback without calling it.
void Player::stop() {
  playing_ = false;
  cancel_fade();
  if (source_ && al_live()) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
  }
}

// Starts from the current volume. With no duration the fade ends at once, and `done` runs before
// this returns.
void Player::fade_to(float db, double seconds, Ease ease, bool stop_at_end, std::function<void()> done) {
  fade_ =
      Fade{true, volume_db, db, 0.0, std::max(0.0, seconds), ease ? ease : ease_linear, stop_at_end, std::move(done)};
  if (fade_.dur <= 0.0) advance(0.0);
}

void Player::cancel_fade() {
  fade_ = Fade{};
}

void Player::apply_backend() {
  if (!source_ || !al_live()) return;
  alSourcef(source_, AL_GAIN, db_to_linear(volume_db) * bus_gain(bus));
  alSourcef(source_, AL_PITCH, std::clamp(pitch, 0.05f, 8.f));
}

// Refills the buffers already played, in order, from the feed position, which runs ahead of the
// heard one.
void Player::feed() {
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0; --processed) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source_, 1, &b);
    fill_chunk(*stream_, source_, b, feed_frame_, feed_done_, loop, loop_offset);
  }
  ALint state = 0, queued = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  if (state != AL_PLAYING && queued > 0) alSourcePlay(source_);  // starved for a moment: go on
}

// Fades run even while the player is stopped.
void Player::advance(double dt) {
  if (fade_.active) {
    fade_.t += dt;
    double k = fade_.dur > 0.0 ? std::min(1.0, fade_.t / fade_.dur) : 1.0;
    // From 0 to -20 dB over 2 s, linear: after 0.5 s k is 0.25 and the volume -5 dB.
    volume_db = fade_.from + float((fade_.to - fade_.from) * fade_.ease(k));
    if (k >= 1.0) {
      // The fade is moved out and cleared first: stop would otherwise erase the callback, and a
      // new fade started inside `done` would be lost.
      Fade f = std::move(fade_);
      fade_ = Fade{};
      if (f.stop_at_end) stop();
      if (f.done) f.done();
    }
  }
  if (!playing_ || !stream_) return;
  pos_ += dt * pitch;
  stream_->ensure(std::int64_t((pos_ + AHEAD_SECONDS) * stream_->rate));
  // Read after ensure, which can shorten the stream.
  double len = stream_->length();
  if (pos_ >= len) {
    double start = loop_offset > 0.0 && loop_offset < len ? loop_offset : 0.0;
    if (loop && len - start > 0.0) {
      // The overshoot carries over: with length 10 and loop point 4, 10.5 becomes 4.5. fmod covers
      // a step longer than the loop.
      pos_ = start + std::fmod(pos_ - len, len - start);
    } else {
      pos_ = len;
      playing_ = false;
      if (source_ && al_live()) alSourceStop(source_);
      return;
    }
  }
  if (!source_ || !al_live()) return;
  apply_backend();
  feed();
}

// ---- Pool and gaps --------------------------------------------------------------------------------

EffectPool::EffectPool(int size, const std::string& bus) {
  for (int i = 0; i < size; ++i) players_.push_back(make_player(bus));
}

// The index moves only when every player is busy; three busy players are taken over in the order
// 0, 1, 2, 0.
Player& EffectPool::pick() {
  for (auto& p : players_)
    if (!p->playing()) return *p;
  Player& p = *players_[rr_ % players_.size()];
  rr_ = (rr_ + 1) % int(players_.size());
  return p;
}

// set_stream stops the old sound and its fade; volume and pitch are set before play, which applies
// them.
Player& EffectPool::play(const StreamPtr& s, float volume_db, float pitch) {
  Player& p = pick();
  p.set_stream(s);
  p.volume_db = volume_db;
  p.pitch = pitch;
  p.loop = false;
  p.play();
  return p;
}

bool GapLimiter::accept(const std::string& id, double now, double min_gap) {
  for (auto& [k, t] : last_) {
    if (k != id) continue;
    if (now - t < min_gap) return false;
    t = now;
    return true;
  }
  last_.emplace_back(id, now);
  return true;
}

double GapLimiter::since(const std::string& id, double now, double never_offset) const {
  for (auto& [k, t] : last_)
    if (k == id) return now - t;
  return now + never_offset;
}

}  // namespace platform::audio
