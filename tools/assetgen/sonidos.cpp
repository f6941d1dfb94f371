/*
 * Synthesizes sound effects, ambience loops and music as float samples and hands them to Salida to
 * be encoded and written. The generators for tones, noise, bells and FM each return their own mono
 * buffer, and mezclar sums those buffers at offsets in seconds. Effects end in terminar, which
 * trims, fades and levels them, while ambience and music skip it because they must join end to
 * start and so fold their own tails back into the beginning. Random choices come from Azar
 * generators seeded with ids and track names, so renaming a key or adding a draw changes the
 * sound.
 */
#include "sonidos.h"

#include <cmath>
#include <functional>

#include "base.h"
#include "catalogo.h"

namespace assetgen {

namespace {

// Times are turned into samples with this rate, but the delay lengths in reverb are plain sample
// counts, so another rate would also change how the reverb sounds.
constexpr int TASA = 44100;
constexpr double DOS_PI = 6.283185307179586;

using Senal = std::vector<float>;

// A negative length counts as zero and gives an empty buffer; 0.5 seconds gives 22050 samples.
Senal vacia(double seg) {
  return Senal(std::size_t(std::max(0.0, seg) * TASA), 0.f);
}
double t_de(std::size_t i) {
  return double(i) / TASA;
}
// Twelve semitones double the frequency: 12 gives 880 Hz and -9 gives about 261.6 Hz.
float nota(float semitonos_desde_la4) {
  return 440.f * std::pow(2.f, semitonos_desde_la4 / 12.f);
}

// Adds b into a from sample offset `desde`, scaled by k (a grows when needed).
void mezclar(Senal& a, const Senal& b, double desde = 0, float k = 1) {
  // The offset is given in seconds and converted here, so 0.5 starts at sample 22050; a negative
  // one starts at zero. The resize has to come before the loop, which writes up to o + b.size(). A
  // layer that runs past the end therefore lengthens the sound.
  std::size_t o = std::size_t(std::max(0.0, desde) * TASA);
  if (a.size() < o + b.size()) a.resize(o + b.size(), 0.f);
  for (std::size_t i = 0; i < b.size(); ++i) a[o + i] += b[i] * k;
}

// ---- envelopes ----

// Attack then exponential decay (time constant `caida`).
float env_golpe(double t, double ataque, double caida) {
  if (t < 0) return 0;
  if (t < ataque) return float(t / ataque);
  // One `caida` after the attack the level is about 0.37. The curve never reaches zero, so the
  // buffer's end is what cuts it off.
  return float(std::exp(-(t - ataque) / caida));
}
// Attack, hold at 1, release over the last `suelta` seconds of `dur`.
float env_adsr(double t, double ataque, double dur, double suelta) {
  if (t < 0 || t > dur) return 0;
  // The rise and the release are separate factors. With ataque 0.1, dur 1 and suelta 0.25 the
  // level is 0.5 at t = 0.05 and again at t = 0.875. If the two ramps overlapped, the peak would
  // stay below 1.
  float a = t < ataque ? float(t / ataque) : 1.f;
  float r = t > dur - suelta ? float((dur - t) / suelta) : 1.f;
  return a * r;
}

// ---- sources ----

struct Ruido {
  // The key fixes the sequence, so two layers with the same key get the same noise, and layers
  // meant to sound independent need different keys.
  Azar az;
  explicit Ruido(std::string_view clave) : az(clave) {}
  float blanco() { return az.f() * 2 - 1; }
};

// Band-limited saw (polyBLEP): phase in 0..1, dt its step per sample.
float sierra(double fase01, double dt) {
  double t = fase01;
  double v = 2 * t - 1;
  // A plain ramp would jump from 1 to -1 at the wrap and alias. Within one step on either side a
  // parabola bends it, so both sides meet at 0: at t = 0 the ramp's -1 has -1 subtracted from it.
  // This needs dt below 0.5, or the two zones overlap.
  if (t < dt) {
    t /= dt;
    v -= t + t - t * t - 1;
  } else if (t > 1 - dt) {
    t = (t - 1) / dt;
    v -= t * t + t + t + 1;
  }
  return float(v) * 0.6f;
}

// State-variable filter (Chamberlin), per sample; mode 0 low, 1 band, 2 high.
struct Filtro {
  // The filter's memory between samples. Each signal needs its own Filtro, since sharing one would
  // blend their histories.
  float bajo = 0, banda = 0;
  float procesar(float x, float fc, float q, int modo) {
    // Turns the centre frequency into a step size, with the frequency capped at 16000 Hz; 1000 Hz
    // gives about 0.142. q acts as damping, so a smaller q rings more around the centre.
    float f = 2.f * float(std::sin(3.14159265 * std::min(fc, 16000.f) / TASA));
    // The order matters: alto uses the previous sample's bajo and banda, then banda is updated,
    // and bajo takes the new banda. Reordering these lines gives a different filter.
    float alto = x - bajo - q * banda;
    banda += f * alto;
    bajo += f * banda;
    return modo == 0 ? bajo : (modo == 1 ? banda : alto);
  }
};

// Filtered noise whose centre and loudness follow functions of time.
Senal ruido_filtrado(double dur, std::string_view clave, const std::function<float(double)>& fc,
                     const std::function<float(double)>& env, int modo = 1, float q = 0.7f) {
  Senal s = vacia(dur);
  Ruido r(clave);
  Filtro f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = t_de(i);
    // The envelope is applied after the filter, so sudden changes in loudness do not set the
    // filter ringing.
    s[i] = f.procesar(r.blanco(), fc(t), q, modo) * env(t);
  }
  return s;
}

// A tone whose frequency follows a function of time (the phase integrates it).
Senal tono(double dur, const std::function<float(double)>& freq, const std::function<float(double)>& env,
           int forma = 0) {
  Senal s = vacia(dur);
  // Two copies of the phase: fase in radians for the sine-based shapes, and fase01 wrapped to 0..1
  // for sierra. Both add up one step per sample, because computing freq(t) * t instead would bend
  // the pitch whenever freq changes.
  double fase = 0, fase01 = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = t_de(i);
    float f = freq(t);
    fase += DOS_PI * f / TASA;
    // The share of a cycle covered by one sample: 441 Hz gives 0.01, or 100 samples per cycle.
    double dt = double(f) / TASA;
    fase01 += dt;
    fase01 -= std::floor(fase01);
    float v;
    switch (forma) {
      case 1:
        v = sierra(fase01, dt);
        break;
      case 2:
        v = float(std::sin(fase) + 0.3 * std::sin(3 * fase) + 0.12 * std::sin(5 * fase));
        break;  // soft square
      case 3:
        // asin(sin) swings between plus and minus pi/2, and 0.637, about 2/pi, brings that back to
        // -1..1.
        v = float(std::asin(std::sin(fase)) * 0.637);
        break;  // triangle
      default:
        v = float(std::sin(fase));
    }
    s[i] = v * env(t);
  }
  return s;
}

// A struck bell or chime: inharmonic partials with their own decays.
Senal campana(double dur, float f0, float caida, float brillo, double ataque = 0.002) {
  static const float PARCIAL[] = {1.f, 2.0f, 2.76f, 5.4f, 8.93f};
  static const float AMP[] = {1.f, 0.55f, 0.4f, 0.22f, 0.12f};
  Senal s = vacia(dur);
  for (int k = 0; k < 5; ++k) {
    float f = f0 * PARCIAL[k];
    // Partials above 16000 Hz are left out: with f0 = 2000 the last one would fall at 17860 Hz.
    if (f > 16000) continue;
    float a = AMP[k] * (k == 0 ? 1.f : brillo);
    // Higher partials die sooner, the fifth 3.4 times as fast as the first, so the strike is
    // bright and the ring turns mellow.
    float c = caida / (1 + float(k) * 0.6f);
    for (std::size_t i = 0; i < s.size(); ++i) {
      double t = t_de(i);
      // The partials simply add up, so the sum can pass 1; effects are brought back in range later
      // by terminar.
      s[i] += a * float(std::sin(DOS_PI * f * t)) * env_golpe(t, ataque, c);
    }
  }
  return s;
}

// FM voice (carrier, modulator ratio and index falling over time): bells, plucks, glassy tones.
Senal fm(double dur, float f, float razon, float indice, double caida, double ataque = 0.003) {
  Senal s = vacia(dur);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = t_de(i);
    // One envelope drives both loudness and modulation. As e falls the index drops towards 0.3 of
    // `indice`, for example from 6 to 1.8, so the tone grows purer as it fades.
    float e = env_golpe(t, ataque, caida);
    float idx = indice * (0.3f + 0.7f * e);
    s[i] = float(std::sin(DOS_PI * f * t + idx * std::sin(DOS_PI * f * razon * t))) * e;
  }
  return s;
}

// A low thump: a sine falling in pitch with a quick decay.
Senal golpe_grave(double dur, float f_alta, float f_baja, double caida) {
  // The pitch closes 95% of the gap in 0.1 s: from 200 to 55 Hz it is near 62 Hz by then. tono
  // integrates the phase, which keeps this fast slide smooth.
  return tono(
      dur, [=](double t) { return f_baja + (f_alta - f_baja) * float(std::exp(-t * 30)); },
      [=](double t) { return env_golpe(t, 0.002, caida); });
}

// Simple stereo-less reverb (Schroeder: four combs, two all-passes), mixed in by `humedad`.
Senal reverb(const Senal& x, float humedad, float tamano = 1.f, double cola = 1.2) {
  Senal s = x;
  // The output is longer than the input by `cola` seconds, which gives the echoes room to fade.
  s.resize(x.size() + std::size_t(cola * TASA), 0.f);
  static const int COMB[] = {1557, 1617, 1491, 1422};
  static const int AP[] = {225, 556};
  Senal humedo(s.size(), 0.f);
  for (int c = 0; c < 4; ++c) {
    // `tamano` stretches the comb delays: 1557 samples is about 35 ms, and at 1.3 it becomes 2024.
    // The lengths differ so that the four echoes do not line up.
    int d = int(float(COMB[c]) * tamano);
    Senal buf(std::size_t(d), 0.f);
    float fb = 0.78f, lp = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // buf is a ring of d samples: the slot read holds what was stored d samples ago, and it is
      // then overwritten. The feedback passes through the running average lp, so high frequencies
      // fade sooner than low ones, and the factor 0.78 makes each round quieter.
      float y = buf[i % std::size_t(d)];
      lp = y * 0.6f + lp * 0.4f;
      buf[i % std::size_t(d)] = s[i] + lp * fb;
      humedo[i] += y * 0.25f;
    }
  }
  // Two short delays in series work on the summed combs in place and thicken the separate echoes
  // into a smoother tail. Their lengths do not follow `tamano`.
  for (int a = 0; a < 2; ++a) {
    int d = AP[a];
    Senal buf(std::size_t(d), 0.f);
    for (std::size_t i = 0; i < humedo.size(); ++i) {
      float b = buf[i % std::size_t(d)];
      float y = -humedo[i] * 0.5f + b;
      buf[i % std::size_t(d)] = humedo[i] + b * 0.5f;
      humedo[i] = y;
    }
  }
  // The dry signal gives way by only half of `humedad`: 0.4 mixes 0.8 dry with 0.4 wet.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = s[i] * (1 - humedad * 0.5f) + humedo[i] * humedad;
  return s;
}

// Shortens silence at the end, fades both ends (no clicks), evens the loudness to a target
// short-term level and keeps the peak below full scale.
void terminar(Senal& s, float nivel = 0.22f, float pico_max = 0.89f) {
  // Trim the tail below -70 dB.
  std::size_t fin = s.size();
  while (fin > 0 && std::fabs(s[fin - 1]) < 3e-4f) --fin;
  // Keeps 20 ms after the last audible sample. The minimum of one sample means that even an empty
  // or silent buffer leaves something to work on.
  s.resize(std::max<std::size_t>(fin + std::size_t(0.02 * TASA), 1), 0.f);
  // On very short sounds the fades shrink to a quarter and a third of the length, so they cannot
  // overlap. A length of zero skips its loop and with it the division.
  std::size_t fi = std::min<std::size_t>(s.size() / 4, std::size_t(0.003 * TASA));
  std::size_t fo = std::min<std::size_t>(s.size() / 3, std::size_t(0.03 * TASA));
  for (std::size_t i = 0; i < fi; ++i) s[i] *= float(i) / float(fi);
  for (std::size_t i = 0; i < fo; ++i) s[s.size() - 1 - i] *= float(i) / float(fo);
  // A little silence at both ends: the encoder's first and last blocks then hold no sound, so
  // the decoded file starts and ends at rest.
  std::size_t pausa = std::size_t(0.012 * TASA);
  s.insert(s.begin(), pausa, 0.f);
  s.insert(s.end(), pausa, 0.f);
  // Loudness: the loudest 50 ms window's RMS.
  std::size_t w = std::size_t(0.05 * TASA);
  // acc is a running sum of squares: each step adds the newest sample and drops the one that left
  // the window, so the search takes a single pass. Before the window is full the mean is taken
  // over the samples seen so far.
  double acc = 0, mejor = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    acc += double(s[i]) * s[i];
    if (i >= w) acc -= double(s[i - w]) * s[i - w];
    mejor = std::max(mejor, acc / double(std::min(i + 1, w)));
  }
  // The floor keeps the division finite for silence: rms becomes 1e-6, k is large, and the zero
  // samples stay zero.
  float rms = float(std::sqrt(std::max(mejor, 1e-12)));
  float k = nivel / rms;
  float pico = 0;
  for (float v : s) pico = std::max(pico, std::fabs(v));
  // The peak limit wins over the loudness target. With rms 0.1 k is 2.2, but a peak of 0.6 would
  // reach 1.32, so k drops to about 1.48 and the sound ends quieter than `nivel`.
  if (pico * k > pico_max) k = pico_max / pico;
  for (float& v : s) v *= k;
}

Audio mono(Senal s) {
  Audio a;
  a.canales = 1;
  a.tasa = TASA;
  a.m = std::move(s);
  return a;
}

// ---- the effects ----

Senal clic(std::string_view clave, float fc, double dur) {
  // The noise burst gives the tick, and a sine at 0.4 of its frequency gives it a body: 2600 Hz is
  // paired with 1040 Hz. The sine decays more slowly, over 20 ms against 6.
  Senal s = ruido_filtrado(
      dur, clave, [=](double) { return fc; }, [](double t) { return env_golpe(t, 0.0005, 0.006); }, 1, 0.4f);
  mezclar(s, tono(
                 dur, [=](double) { return fc * 0.4f; }, [](double t) { return env_golpe(t, 0.0005, 0.02f) * 0.5f; }));
  return s;
}

Senal papel(std::string_view clave, double dur, float f0, float f1) {
  // The centre moves in a straight line from f0 to f1, up or down, over the whole length. The sine
  // in the envelope makes the level flutter about 14 times a second between 0.4 and 1, which
  // suggests a moving sheet.
  return ruido_filtrado(
      dur, clave, [=](double t) { return f0 + (f1 - f0) * float(t / dur); },
      [=](double t) { return env_adsr(t, 0.02, dur, dur * 0.6) * (0.7f + 0.3f * float(std::sin(t * 90))); }, 1, 0.9f);
}

// Each note lasts three decay times and starts `paso` after the one before, so notes ring over
// each other. Five notes at 0.08 with a decay of 0.35 last 0.32 + 1.05 = 1.37 s. An empty list
// gives an empty buffer.
Senal arpegio(const std::vector<float>& semis, double paso, double caida, float razon, float indice, float gain = 1) {
  Senal s;
  for (std::size_t i = 0; i < semis.size(); ++i)
    mezclar(s, fm(caida * 3, nota(semis[i]), razon, indice, caida), double(i) * paso, gain);
  return s;
}

Senal brillo_agudo(std::string_view clave, double dur, int n) {
  Senal s = vacia(dur);
  Azar az(clave);
  for (int i = 0; i < n; ++i) {
    // Grains start within the first 70% of `dur` but last 0.25 s, so short calls come out longer
    // than asked: with 0.6 a grain can end at 0.67 s.
    double t0 = az.f(0, float(dur * 0.7));
    float f = az.f(2500, 7000);
    mezclar(s, fm(0.25, f, 1.41f, 1.5f, 0.05), t0, az.f(0.2f, 0.5f));
  }
  return s;
}

// `clave` picks the family and `momento` the variant. Values that match no test fall into the last
// branch: an unknown `clave` sounds like ambicion, and a `momento` other than entra or golpe takes
// the third variant.
Senal sintetizar_ideal(const std::string& clave, const std::string& momento) {
  // Seeds the noise. Further layers add a letter to it, since the same key would give them the
  // same noise under another filter.
  std::string k = clave + momento;
  Senal s;
  if (clave == "impetu") {
    if (momento == "entra") {
      s = ruido_filtrado(
          0.9, k, [](double t) { return 300 + 2500 * float(t); }, [](double t) { return env_adsr(t, 0.08, 0.9, 0.5); },
          1, 0.8f);
      // Crackle: int(t * 160) stays the same for 6.25 ms, so the gain holds in short steps, full
      // when the hash is above 0.8 and a tenth otherwise.
      mezclar(
          s,
          ruido_filtrado(
              0.9, k + "c", [](double) { return 3500.f; },
              [&](double t) { return env_adsr(t, 0.1, 0.9, 0.4) * (hash01(int(t * 160), 0, 3) > 0.8f ? 1.f : 0.1f); },
              2, 0.5f),
          0, 0.6f);
      mezclar(s, golpe_grave(0.5, 160, 50, 0.18), 0.05, 0.8f);
    } else if (momento == "golpe") {
      s = golpe_grave(0.6, 220, 45, 0.14);
      mezclar(s,
              ruido_filtrado(
                  0.5, k, [](double t) { return 2000 - 1500 * float(t); },
                  [](double t) { return env_golpe(t, 0.003, 0.12); }, 1, 0.6f),
              0, 0.9f);
    } else {
      // The band sinks from 1800 to 360 Hz over the 1.2 s while it fades.
      s = ruido_filtrado(
          1.2, k, [](double t) { return 1800 - 1200 * float(t); }, [](double t) { return env_golpe(t, 0.05, 0.35); }, 1,
          0.9f);
      mezclar(
          s,
          ruido_filtrado(
              1.2, k + "f", [](double) { return 6000.f; }, [](double t) { return env_golpe(t, 0.2, 0.4) * 0.3f; }, 2),
          0.1);
    }
  } else if (clave == "sabiduria") {
    if (momento == "entra") {
      // The semitones 3, 7, 10, 15 and 19 above A spell a C major chord over two octaves.
      s = arpegio({3, 7, 10, 15, 19}, 0.06, 0.5, 3.5f, 1.2f, 0.5f);
      mezclar(s, brillo_agudo(k, 1.0, 10), 0.1, 0.6f);
    } else if (momento == "golpe") {
      // The ratio 2.3 is not a whole number, so the overtones are inharmonic and the hit sounds
      // like glass rather than a note.
      s = fm(0.5, 1400, 2.3f, 6.f, 0.08);
      mezclar(s,
              ruido_filtrado(
                  0.3, k, [](double) { return 5000.f; }, [](double t) { return env_golpe(t, 0.001, 0.04); }, 2),
              0, 0.6f);
      mezclar(s, golpe_grave(0.3, 300, 120, 0.06), 0, 0.5f);
    } else {
      s = brillo_agudo(k, 1.0, 26);
      mezclar(s,
              ruido_filtrado(
                  0.6, k + "v", [](double) { return 7000.f; }, [](double t) { return env_golpe(t, 0.001, 0.08); }, 2),
              0, 0.8f);
    }
  } else if (clave == "armonia") {
    if (momento == "entra") {
      s = vacia(1.2);
      // The bells do not rise evenly: the semitones run 12, 17, 22, 18, 23, 28, two climbs with
      // the second set higher.
      for (int i = 0; i < 6; ++i)
        mezclar(s, campana(1.2, nota(float(i * 2 + 12 + (i % 3) * 3)), 0.5f, 0.4f), 0.08 * i, 0.35f);
      mezclar(s, papel(k, 1.0, 2500, 4000), 0, 0.3f);
    } else if (momento == "golpe") {
      s = golpe_grave(0.4, 260, 110, 0.08);
      mezclar(s, clic(k, 1800, 0.2), 0, 0.8f);
      mezclar(s, papel(k + "h", 0.5, 3000, 5000), 0.02, 0.4f);
    } else {
      // The centre swells to 2700 Hz near 0.5 s and sinks to about 170 Hz by the end. A longer
      // sound would take it below zero.
      s = ruido_filtrado(
          1.3, k, [](double t) { return 1200 + 1500 * float(std::sin(t * 3)); },
          [](double t) { return env_adsr(t, 0.2, 1.3, 0.8); }, 1, 0.7f);
      mezclar(s, campana(1.3, nota(-5), 0.6f, 0.2f), 0, 0.4f);
    }
  } else if (clave == "audacia") {
    if (momento == "entra") {
      s = ruido_filtrado(
          1.0, k, [](double t) { return 900 - 600 * float(t); }, [](double t) { return env_golpe(t, 0.001, 0.25); }, 0,
          0.5f);
      // The same gating at 900 steps a second makes a buzz of sparks rather than a crackle.
      mezclar(
          s,
          ruido_filtrado(
              0.3, k + "z", [](double) { return 4500.f; },
              [&](double t) { return env_golpe(t, 0.001, 0.06) * (hash01(int(t * 900), 1, 7) > 0.5f ? 1.f : 0.2f); }, 1,
              0.4f),
          0, 0.9f);
    } else if (momento == "golpe") {
      s = tono(
          0.35, [](double t) { return 1800 - 1500 * float(t / 0.35); },
          [](double t) { return env_golpe(t, 0.001, 0.07); }, 2);
      mezclar(
          s,
          ruido_filtrado(
              0.3, k, [](double) { return 5000.f; },
              [&](double t) { return env_golpe(t, 0.001, 0.05) * (hash01(int(t * 1200), 2, 9) > 0.4f ? 1.f : 0.f); },
              2),
          0, 0.7f);
    } else {
      // With only 60 steps a second the gate is slow enough to hear as sputtering.
      s = ruido_filtrado(
          0.9, k, [](double) { return 3500.f; },
          [&](double t) { return env_golpe(t, 0.001, 0.3) * (hash01(int(t * 60), 3, 1) > 0.55f ? 1.f : 0.15f); }, 1,
          0.5f);
      mezclar(s, tono(
                     0.8, [](double t) { return 600 - 400 * float(t); },
                     [](double t) { return env_golpe(t, 0.01, 0.2) * 0.3f; }, 1));
    }
  } else {  // ambicion
    if (momento == "entra") {
      s = vacia(1.3);
      // A root, its fifth and its octave, starting near 65 Hz, each with a slow vibrato of 0.4%.
      for (float st : {-33.f, -26.f, -21.f})
        mezclar(s,
                tono(
                    1.3, [=](double t) { return nota(st) * (1 + 0.004f * float(std::sin(t * 5))); },
                    [](double t) { return env_adsr(t, 0.35, 1.3, 0.6); }, 1),
                0, 0.3f);
      mezclar(s, ruido_filtrado(
                     1.3, k, [](double t) { return 300 + 200 * float(t); },
                     [](double t) { return env_adsr(t, 0.4, 1.3, 0.5) * 0.5f; }, 1, 1.2f));
    } else if (momento == "golpe") {
      s = golpe_grave(0.6, 150, 40, 0.2);
      mezclar(s, tono(
                     0.5, [](double t) { return 90 - 40 * float(t); },
                     [](double t) { return env_golpe(t, 0.002, 0.15) * 0.6f; }, 1));
      mezclar(s,
              ruido_filtrado(
                  0.4, k, [](double) { return 700.f; }, [](double t) { return env_golpe(t, 0.002, 0.08); }, 1),
              0, 0.7f);
    } else {
      // The added 150 keeps the centre from falling to nothing; at the end it is near 225 Hz.
      s = ruido_filtrado(
          1.4, k, [](double t) { return 2500 * float(std::exp(-t * 2.5)) + 150; },
          [](double t) { return env_adsr(t, 0.05, 1.4, 1.0); }, 1, 1.0f);
      mezclar(s, tono(
                     1.4, [](double t) { return 220 * float(std::exp(-t * 1.2)); },
                     [](double t) { return env_adsr(t, 0.05, 1.4, 1.0) * 0.5f; }, 1));
    }
  }
  return s;
}

}  // namespace

Audio sintetizar_efecto(const std::string& id) {
  Senal s;
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  auto es = [&](const char* p) { return id.rfind(p, 0) == 0; };
  if (es("entra_") || es("golpe_") || es("muere_")) {
    // The three prefixes are six characters long with the underscore: golpe_armonia splits into
    // golpe and armonia. A prefix of another length would break both substr calls.
    std::string momento = id.substr(0, 5);
    s = sintetizar_ideal(id.substr(6), momento == "golpe" ? "golpe" : (momento == "muere" ? "muere" : "entra"));
  } else if (id == "ui_click") {
    s = clic(id, 2600, 0.1);
  } else if (id == "hover") {
    s = tono(
        0.07, [](double) { return 2400.f; }, [](double t) { return env_golpe(t, 0.001, 0.012); });
  } else if (id == "chime") {
    // Two bells a fifth apart, the second 90 ms later and softer.
    s = campana(1.3, nota(7), 0.45f, 0.5f);
    mezclar(s, campana(1.3, nota(14), 0.35f, 0.3f), 0.09, 0.6f);
    s = reverb(s, 0.3f, 1.f, 0.8);
  } else if (id == "card_draw") {
    s = papel(id, 0.22, 1500, 4200);
  } else if (id == "card_play") {
    s = golpe_grave(0.3, 180, 80, 0.05);
    mezclar(s, papel(id, 0.12, 3000, 2000), 0, 0.8f);
    mezclar(s, clic(id + "c", 1800, 0.08), 0.005, 0.5f);
  } else if (id == "shuffle") {
    // Sixteen short rustles, one every 50 ms with up to 10 ms of jitter, each with its own key so
    // that no two are the same noise.
    s = vacia(0.9);
    Azar az(id);
    for (int i = 0; i < 16; ++i)
      mezclar(s, papel(id + std::to_string(i), 0.05, az.f(2500, 4500), az.f(3000, 6000)), 0.05 * i + az.f(0, 0.01f),
              0.7f);
  } else if (id == "clash") {
    s = golpe_grave(0.5, 200, 70, 0.1);
    // The frequencies are not multiples of one another, which gives a metallic clang. Higher ones
    // fade faster: the decay is about 0.29 s at 523 Hz and 0.09 s at 3320 Hz.
    for (float f : {523.f, 1271.f, 2109.f, 3320.f})
      mezclar(s,
              tono(
                  0.9, [=](double) { return f; }, [=](double t) { return env_golpe(t, 0.001, 0.25 * 500 / f + 0.05); }),
              0, 0.25f);
    mezclar(s,
            ruido_filtrado(
                0.2, id, [](double) { return 4000.f; }, [](double t) { return env_golpe(t, 0.0005, 0.025); }, 2),
            0, 0.8f);
  } else if (id == "hit") {
    s = golpe_grave(0.45, 200, 55, 0.12);
    mezclar(s,
            ruido_filtrado(
                0.2, id, [](double t) { return 2500 - 8000 * float(t); },
                [](double t) { return env_golpe(t, 0.0005, 0.03); }, 1, 0.5f),
            0, 0.8f);
  } else if (id == "card_dust") {
    s = ruido_filtrado(
        0.9, id, [](double t) { return 6000 - 3000 * float(t); }, [](double t) { return env_golpe(t, 0.02, 0.3); }, 2,
        0.7f);
    mezclar(s, brillo_agudo(id, 0.9, 14), 0, 0.5f);
  } else if (id == "dominio") {
    s = vacia(1.6);
    for (float st : {-24.f, -17.f, -12.f})
      mezclar(s,
              tono(
                  1.6, [=](double) { return nota(st); }, [](double t) { return env_adsr(t, 0.3, 1.6, 0.8); }, 3),
              0, 0.35f);
    mezclar(s, golpe_grave(1.0, 90, 40, 0.4), 0, 0.8f);
    s = reverb(s, 0.35f, 1.2f, 1.0);
  } else if (id == "turn") {
    s = campana(1.3, nota(-2), 0.5f, 0.35f);
    s = reverb(s, 0.25f);
  } else if (id == "day") {
    s = arpegio({0, 4, 7, 12, 16}, 0.08, 0.35, 2.f, 1.5f, 0.6f);
    mezclar(s, brillo_agudo(id, 1.0, 8), 0.2, 0.3f);
    s = reverb(s, 0.3f);
  } else if (id == "night") {
    // The notes fall through an F major chord, where day climbs through A major.
    s = arpegio({12, 8, 3, 0, -4}, 0.11, 0.45, 1.f, 0.8f, 0.6f);
    mezclar(s,
            tono(
                1.4, [](double) { return nota(-21); }, [](double t) { return env_adsr(t, 0.3, 1.4, 0.7) * 0.3f; }, 3));
    s = reverb(s, 0.4f);
  } else if (id == "buff") {
    s = tono(
        0.6, [](double t) { return 400 + 900 * float(t / 0.6); },
        [](double t) { return env_adsr(t, 0.02, 0.6, 0.3) * 0.5f; }, 3);
    mezclar(s, brillo_agudo(id, 0.6, 8), 0.2, 0.6f);
  } else if (id == "curse") {
    s = vacia(1.0);
    // The two voices stay six semitones apart, a tritone, while both slide down five semitones in
    // the second and wobble by 2%.
    for (float st : {-12.f, -6.f})
      mezclar(s,
              tono(
                  1.0, [=](double t) { return nota(st - float(t) * 5) * (1 + 0.02f * float(std::sin(t * 30))); },
                  [](double t) { return env_adsr(t, 0.05, 1.0, 0.5); }, 1),
              0, 0.4f);
    mezclar(s,
            ruido_filtrado(
                1.0, id, [](double) { return 400.f; }, [](double t) { return env_adsr(t, 0.1, 1.0, 0.5) * 0.5f; }),
            0);
  } else if (id == "shield") {
    s = ruido_filtrado(
        0.4, id, [](double t) { return 1500 + 6000 * float(t); }, [](double t) { return env_adsr(t, 0.01, 0.4, 0.3); },
        1, 0.3f);
    mezclar(s, campana(1.0, nota(19), 0.35f, 0.6f), 0.05, 0.7f);
  } else if (id == "desafio") {
    // Two calls, the second a fifth higher. It enters at 0.35 s, before the first ends at 0.45, so
    // they join.
    s = vacia(1.0);
    mezclar(s,
            tono(
                0.45, [](double t) { return nota(-12) * (1 + 0.01f * float(std::sin(t * 35))); },
                [](double t) { return env_adsr(t, 0.04, 0.45, 0.15); }, 1),
            0, 0.5f);
    mezclar(s,
            tono(
                0.55, [](double t) { return nota(-5) * (1 + 0.01f * float(std::sin(t * 35))); },
                [](double t) { return env_adsr(t, 0.04, 0.55, 0.3); }, 1),
            0.35, 0.5f);
    s = reverb(s, 0.3f);
  } else if (id == "furia") {
    s = tono(
        0.8, [](double t) { return 70 + 20 * float(std::sin(t * 20)); },
        [](double t) { return env_adsr(t, 0.05, 0.8, 0.4) * (0.7f + 0.3f * float(std::sin(t * 48))); }, 1);
    mezclar(s,
            ruido_filtrado(
                0.8, id, [](double) { return 500.f; }, [](double t) { return env_adsr(t, 0.05, 0.8, 0.4); }, 1, 1.5f),
            0, 0.7f);
  } else if (id == "veloz") {
    // Half a sine wave serves as the envelope, rising and falling once over the sound. The min
    // stops it from going negative past the end.
    s = ruido_filtrado(
        0.5, id, [](double t) { return 500 + 5000 * float(t / 0.5); },
        [](double t) { return std::sin(3.14159 * std::min(1.0, t / 0.5)); }, 1, 0.5f);
  } else if (id == "victory" || id == "victory_sting") {
    // Both ids share the tune; the sting stretches the times and adds sparkle.
    bool largo = id == "victory_sting";
    s = arpegio({0, 4, 7, 12}, largo ? 0.14 : 0.1, largo ? 0.6 : 0.4, 1.f, 2.f, 0.5f);
    Senal acorde = vacia(largo ? 2.2 : 1.3);
    for (float st : {0.f, 4.f, 7.f, 12.f})
      mezclar(acorde,
              tono(
                  largo ? 2.2 : 1.3, [=](double) { return nota(st); },
                  [=](double t) { return env_adsr(t, 0.05, largo ? 2.2 : 1.3, largo ? 1.4 : 0.8); }, 1),
              0, 0.2f);
    // The chord enters one step after the fourth note: 4 * 0.14 = 0.56 or 4 * 0.1 = 0.4. Change it
    // together with the arpeggio's step.
    mezclar(s, acorde, largo ? 0.56 : 0.4);
    if (largo) mezclar(s, brillo_agudo(id, 2.0, 16), 0.6, 0.4f);
    s = reverb(s, 0.35f, 1.1f, 1.0);
  } else if (id == "defeat" || id == "defeat_sting") {
    bool largo = id == "defeat_sting";
    // The notes descend through A minor, and the chord below uses the same harmony lower down.
    s = arpegio({7, 3, 0, -5}, largo ? 0.22 : 0.15, largo ? 0.7 : 0.45, 1.f, 0.8f, 0.5f);
    Senal acorde = vacia(largo ? 2.2 : 1.3);
    for (float st : {-12.f, -9.f, -5.f})
      mezclar(acorde,
              tono(
                  largo ? 2.2 : 1.3, [=](double) { return nota(st); },
                  [=](double t) { return env_adsr(t, 0.2, largo ? 2.2 : 1.3, 1.0); }, 3),
              0, 0.3f);
    mezclar(s, acorde, largo ? 0.8 : 0.5);
    s = reverb(s, 0.4f, 1.2f, 0.9);
  } else if (id == "dice") {
    s = vacia(0.9);
    Azar az(id);
    // The gaps shrink by a fifth each time, 0.12, 0.096, 0.077 and so on plus up to 20 ms of
    // jitter, while the clicks soften from 1 to 0.36, like dice settling.
    double t = 0;
    for (int i = 0; i < 9; ++i) {
      mezclar(s, clic(id + std::to_string(i), az.f(1800, 3200), 0.06), t, 1.f - float(i) * 0.08f);
      t += 0.12 * std::pow(0.8, i) + az.f(0, 0.02f);
    }
  } else if (id == "match_found") {
    s = arpegio({0, 7, 12}, 0.12, 0.4, 2.f, 1.f, 0.6f);
    s = reverb(s, 0.25f);
  } else if (id == "pegatina") {
    // The pitch drops from 900 to 500 Hz in 40 ms and then holds.
    s = tono(
        0.2, [](double t) { return 900 - 500 * float(std::min(1.0, t / 0.04)); },
        [](double t) { return env_golpe(t, 0.002, 0.05); });
  } else if (id == "sobre_rasgar") {
    // The hash picks a new level 400 times a second, between 0.3 and 1, which gives the rough
    // grain of tearing paper.
    s = ruido_filtrado(
        0.7, id, [](double t) { return 2500 + 1500 * float(t); },
        [&](double t) { return env_adsr(t, 0.03, 0.7, 0.2) * (0.3f + 0.7f * hash01(int(t * 400), 5, 4)); }, 1, 0.6f);
  } else if (id == "sobre_rara") {
    s = arpegio({12, 16, 19, 24, 28}, 0.07, 0.5, 3.5f, 1.f, 0.5f);
    mezclar(s, brillo_agudo(id, 1.4, 20), 0.1, 0.5f);
    s = reverb(s, 0.4f);
  } else if (id == "sobre_voltear") {
    s = papel(id, 0.16, 2000, 5000);
    mezclar(s, clic(id, 1500, 0.06), 0.12, 0.5f);
  } else if (id == "frase") {
    s = arpegio({9, 14}, 0.07, 0.1, 1.f, 0.6f, 0.6f);
  } else if (id == "latido") {
    s = golpe_grave(0.3, 90, 45, 0.07);
    mezclar(s, golpe_grave(0.4, 80, 40, 0.09), 0.22, 0.8f);
  } else if (es("ficha_cae")) {
    // The prefix test accepts numbered variants; ficha_cae2 is pitched 15% lower than the others.
    float k = id == "ficha_cae2" ? 0.85f : 1.f;
    s = golpe_grave(0.35, 240 * k, 90 * k, 0.06);
    mezclar(s, clic(id, 1200 * k, 0.1), 0, 0.6f);
  } else if (es("carta_cae")) {
    // The last character must be a digit, as it sets the pitch: carta_cae1 gives 0.9 and
    // carta_cae3 gives 1.06.
    float k = 0.9f + 0.08f * float(id.back() - '1');
    s = papel(id, 0.09, 2500 * k, 1800 * k);
    mezclar(s, golpe_grave(0.15, 200 * k, 100 * k, 0.03), 0, 0.6f);
  } else if (id == "ficha_foil") {
    s = brillo_agudo(id, 0.7, 18);
  } else if (id == "ficha_levanta") {
    s = ruido_filtrado(
        0.25, id, [](double t) { return 800 + 2000 * float(t * 4); },
        [](double t) { return std::sin(3.14159 * std::min(1.0, t / 0.25)); }, 1, 0.6f);
  } else {
    // An unknown id is not an error here; it yields a plain click seeded by its name.
    s = clic(id, 2000, 0.1);
  }
  terminar(s);
  return mono(std::move(s));
}

namespace {

// Makes a sound loop: the tail beyond `largo` is crossfaded into the head.
Senal cerrar_bucle(Senal s, double largo) {
  std::size_t n = std::size_t(largo * TASA);
  if (s.size() <= n) return s;
  // The overlap is at most half the loop. For a 28 s buffer and a 24 s loop it is the full 4 s of
  // surplus.
  std::size_t x = std::min(s.size() - n, n / 2);
  for (std::size_t i = 0; i < x; ++i) {
    float w = float(i) / float(x);
    // At i = 0 the result is purely s[n], the sample that follows the last one kept, so the jump
    // from end to start is as smooth as the original signal. By i = x the head has taken over
    // completely.
    s[i] = s[i] * w + s[n + i] * (1 - w);
  }
  s.resize(n);
  return s;
}

void normalizar(Senal& s, float pico) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  // Silence is left alone, since there is no peak to divide by.
  if (m > 0)
    for (float& v : s) v *= pico / m;
}

}  // namespace

Audio sintetizar_ambiente(const std::string& tema) {
  // The loop lasts L seconds, and X more are made so that cerrar_bucle has a tail to fade into the
  // head.
  const double L = 24, X = 4;
  Senal izq = vacia(L + X), der = vacia(L + X);
  Azar az("amb_" + tema);
  // Adds wind to both channels. One noise source feeds them in turn, so left and right get
  // different values, and each has its own filter state. The right centre sits 7% higher, which
  // widens the image.
  auto viento = [&](std::string clave, float fc, float var, float k) {
    Ruido r(clave);
    Filtro fl, fr;
    for (std::size_t i = 0; i < izq.size(); ++i) {
      double t = t_de(i);
      float mod = 0.6f + 0.4f * float(std::sin(t * 0.37 + 1) * std::sin(t * 0.13));
      float f = fc * (1 + var * float(std::sin(t * 0.21)));
      izq[i] += fl.procesar(r.blanco(), f, 0.9f, 1) * mod * k;
      der[i] += fr.procesar(r.blanco(), f * 1.07f, 0.9f, 1) * mod * k;
    }
  };
  // Scatters n sounds over the buffer. Both channels mix the same event at the same time, so their
  // lengths stay equal. Starts stop 2 s before the end, so an event must be shorter than that or
  // the buffers grow. `pan` shares the level linearly, from 0.1 to 0.9 towards the right.
  auto eventos = [&](int n, std::function<Senal(int)> hacer) {
    for (int i = 0; i < n; ++i) {
      Senal e = hacer(i);
      double t = az.f(0, float(L + X - 2));
      float pan = az.f(0.1f, 0.9f);
      mezclar(izq, e, t, 1 - pan);
      mezclar(der, e, t, pan);
    }
  };
  if (tema == "praderas") {
    viento("vp", 500, 0.4f, 0.5f);
    eventos(14, [&](int i) {  // birds: quick chirps
      Senal b;
      // Each bird has its own generator, so its chirps do not use up draws from az, which places
      // the events.
      Azar p("pajaro" + std::to_string(i));
      float f0 = p.f(2500, 4200);
      int n = 2 + p.i(4);
      for (int k = 0; k < n; ++k)
        mezclar(b,
                tono(
                    0.09, [=](double t) { return f0 + 900 * float(std::sin(t * 60)); },
                    [](double t) { return env_golpe(t, 0.005, 0.03); }),
                0.11 * k, 0.15f);
      return b;
    });
  } else if (tema == "desierto") {
    viento("vd", 900, 0.6f, 0.6f);
    viento("vd2", 3500, 0.3f, 0.15f);
  } else if (tema == "bahia") {
    Ruido r("olas");
    Filtro fl, fr;
    for (std::size_t i = 0; i < izq.size(); ++i) {
      double t = t_de(i);
      // Swells about every 7 and 11 seconds, both fitting the loop.
      float ola = std::pow(0.5f + 0.5f * float(std::sin(t * DOS_PI / 6.857)), 3.f) * 0.7f +
                  std::pow(0.5f + 0.5f * float(std::sin(t * DOS_PI / 12.0 + 2)), 4.f) * 0.5f;
      // The swell drives the cutoff as well as the level, so a big wave is both louder and
      // brighter. ola reaches at most 1.2, which puts the cutoff at 1740 Hz.
      float f = 300 + 1200 * ola;
      izq[i] += fl.procesar(r.blanco(), f, 0.8f, 0) * (0.2f + ola);
      der[i] += fr.procesar(r.blanco(), f * 1.05f, 0.8f, 0) * (0.2f + ola * 0.9f);
    }
    eventos(5, [&](int i) {  // gulls, far away
      Azar p("gaviota" + std::to_string(i));
      float f0 = p.f(1100, 1500);
      return tono(
          0.5, [=](double t) { return f0 * (1 + 0.3f * float(std::sin(t * 9))); },
          [](double t) { return env_adsr(t, 0.05, 0.5, 0.3) * 0.05f; }, 3);
    });
  } else {  // bosque: night insects, a soft wind and a far owl
    viento("vb", 400, 0.3f, 0.3f);
    // A cricket is six pulses 45 ms apart at one pitch.
    eventos(30, [&](int i) {
      Azar p("grillo" + std::to_string(i));
      float f0 = p.f(3800, 5200);
      Senal b;
      for (int k = 0; k < 6; ++k)
        mezclar(b,
                tono(
                    0.03, [=](double) { return f0; }, [](double t) { return env_golpe(t, 0.002, 0.008); }),
                0.045 * k, 0.05f);
      return b;
    });
    eventos(2, [&](int) {
      Senal b = tono(
          0.4, [](double) { return 380.f; }, [](double t) { return env_adsr(t, 0.05, 0.4, 0.2) * 0.06f; });
      mezclar(b,
              tono(
                  0.6, [](double) { return 340.f; }, [](double t) { return env_adsr(t, 0.05, 0.6, 0.3) * 0.06f; }),
              0.5);
      return b;
    });
  }
  // Both channels close at the same L and keep equal lengths, which the loops below rely on.
  // terminar is not used here because its fades and added silence would be heard at every repeat.
  izq = cerrar_bucle(izq, L);
  der = cerrar_bucle(der, L);
  float m = 0;
  // One peak is taken over both channels, so scaling to 0.7 leaves the balance between them
  // unchanged.
  for (std::size_t i = 0; i < izq.size(); ++i) m = std::max({m, std::fabs(izq[i]), std::fabs(der[i])});
  Audio a;
  a.canales = 2;
  a.tasa = TASA;
  for (std::size_t i = 0; i < izq.size(); ++i) {
    a.m.push_back(izq[i] * 0.7f / m);
    a.m.push_back(der[i] * 0.7f / m);
  }
  return a;
}

namespace {

// The plan that cuerpo_pista plays, with four beats to a bar. `grados` must not be empty, since
// the bar number is taken modulo its size.
struct Pista {
  float tonica;  // semitones from A4 of the key's root
  bool menor;
  float bpm;
  std::vector<int> grados;  // chord progression (scale degrees 0..6), one chord per bar
  int compases;             // bars of the loop body
  // Also sets the melody to four steps a bar instead of three.
  bool percusion;
  float brillo;  // pad filter
  // Seeds the melody's rests, notes and panning.
  std::uint64_t sem;
};

float grado_a_semi(int grado, bool menor) {
  static const int MAY[] = {0, 2, 4, 5, 7, 9, 11}, MEN[] = {0, 2, 3, 5, 7, 8, 10};
  // Degrees past 6 carry on into the next octave: degree 8 in minor is octave 1, step 1, so 12 + 2
  // = 14. Callers pass zero or more.
  int o = grado / 7, g = ((grado % 7) + 7) % 7;
  return float((menor ? MEN[g] : MAY[g]) + 12 * o);
}

// One loop body of a track, stereo, `cola` seconds longer for the tails to wrap.
void cuerpo_pista(const Pista& p, double cola, Senal& L, Senal& R) {
  // 240 / bpm seconds per bar: 96 bpm gives 2.5 s, and 24 bars make a 60 s loop.
  double compas = 4 * 60.0 / p.bpm;
  double dur = compas * p.compases;
  L = vacia(dur + cola);
  R = vacia(dur + cola);
  Azar az(p.sem);
  // Places a mono sound in the stereo field; pan 0.5 sends half of k to each side.
  auto poner = [&](const Senal& s, double t, float pan, float k) {
    mezclar(L, s, t, k * (1 - pan));
    mezclar(R, s, t, k * pan);
  };
  for (int b = 0; b < p.compases; ++b) {
    int g = p.grados[std::size_t(b) % p.grados.size()];
    double t0 = b * compas;
    // Pad: the chord's three notes on detuned saws through a soft low-pass.
    for (int v = 0; v < 3; ++v) {
      // Taking every second degree stacks a triad. In minor, degree 5 uses 5, 7 and 9, which are
      // semitones 8, 12 and 15.
      float semi = p.tonica - 12 + grado_a_semi(g + 2 * v, p.menor);
      // Each note is two saws 0.4% above and below pitch, set right and left, so they beat slowly
      // against each other.
      for (int d = 0; d < 2; ++d) {
        float f = nota(semi) * (d ? 1.004f : 0.996f);
        // The pad outlasts its bar by 0.8 s, so its release overlaps the next chord's slow attack
        // and no gap is heard.
        Senal s = tono(
            compas + 0.8, [=](double) { return f; }, [=](double t) { return env_adsr(t, 0.6, compas + 0.8, 1.0); }, 1);
        Filtro fl;
        for (float& x : s) x = fl.procesar(x, 700 * p.brillo, 0.8f, 0);
        poner(s, t0, d ? 0.7f : 0.3f, 0.12f);
      }
    }
    // Bass: the root on each half bar.
    for (int h = 0; h < 2; ++h) {
      float f = nota(p.tonica - 24 + grado_a_semi(g, p.menor));
      poner(tono(
                compas / 2, [=](double) { return f; }, [=](double t) { return env_adsr(t, 0.02, compas / 2, 0.2); }, 3),
            t0 + h * compas / 2, 0.5f, 0.35f);
    }
    // Melody: a slow line on the chord's notes and its neighbours, plucked like a harp.
    int notas = p.percusion ? 4 : 3;
    for (int n = 0; n < notas; ++n) {
      // A skipped step leaves a rest. Draws come from az in sequence, so one more or one fewer
      // here changes the rest of the melody.
      if (az.si(0.25f)) continue;
      // Starts from a chord note, the root, third or fifth, and sometimes moves one scale step up.
      int grado = g + 2 * az.i(3) + (az.si(0.3f) ? 1 : 0);
      float f = nota(p.tonica + 12 + grado_a_semi(grado, p.menor));
      double t = t0 + n * compas / notas;
      poner(fm(1.6, f, 2.f, 1.2f, 0.45), t, az.f(0.35f, 0.65f), 0.16f);
      poner(tono(
                1.2, [=](double) { return f * 2; }, [](double x) { return env_golpe(x, 0.01, 0.25) * 0.2f; }),
            t, 0.5f, 0.05f);
    }
    // Light percussion on the battle tracks.
    if (p.percusion)
      for (int k = 0; k < 8; ++k) {
        // k counts eighth notes: the thump falls on 0 and 4, the noise hit on 2 and 6, and the
        // hiss on all eight. The number in each noise key keeps repeated hits from being
        // identical.
        double t = t0 + k * compas / 8;
        if (k % 4 == 0) poner(golpe_grave(0.4, 130, 45, 0.12), t, 0.5f, 0.35f);
        if (k % 4 == 2)
          poner(ruido_filtrado(
                    0.2, "caja" + std::to_string(b * 8 + k), [](double) { return 1800.f; },
                    [](double x) { return env_golpe(x, 0.001, 0.06); }),
                t, 0.55f, 0.12f);
        poner(ruido_filtrado(
                  0.06, "hh" + std::to_string(b * 8 + k), [](double) { return 8000.f; },
                  [](double x) { return env_golpe(x, 0.001, 0.015); }, 2),
              t, 0.4f, 0.06f);
      }
  }
  // Slightly different sizes give the two sides different echoes, which makes the reverb wide.
  L = reverb(L, 0.35f, 1.3f, cola * 0.5);
  R = reverb(R, 0.35f, 1.37f, cola * 0.5);
  // reverb made the buffers longer. They are cut back to body plus `cola`, because
  // sintetizar_musica works out the loop length from the size.
  L.resize(std::size_t((dur + cola) * TASA), 0.f);
  R.resize(std::size_t((dur + cola) * TASA), 0.f);
}

}  // namespace

Audio sintetizar_musica(const std::string& pista) {
  // The values follow the field order of Pista. A name that matches none of the tests below keeps
  // this plan, seeded by its own name.
  Pista p{0, false, 72, {0, 5, 3, 4}, 16, false, 1.f, semilla(pista)};
  if (pista == "menu") p = {-9, false, 66, {0, 4, 5, 3}, 16, false, 0.9f, semilla(pista)};      // C major
  if (pista == "batalla_1") p = {0, true, 96, {0, 5, 2, 6}, 24, true, 1.2f, semilla(pista)};    // A minor
  if (pista == "batalla_2") p = {-7, true, 100, {0, 3, 4, 0}, 24, true, 1.1f, semilla(pista)};  // D minor
  if (pista == "batalla_3") p = {-2, true, 92, {0, 6, 5, 4}, 24, true, 1.3f, semilla(pista)};   // G minor
  if (pista == "batalla_4") p = {-5, false, 98, {0, 3, 5, 4}, 24, true, 1.2f, semilla(pista)};  // E major
  if (pista == "batalla_5") p = {-4, true, 94, {0, 5, 3, 6}, 24, true, 1.25f, semilla(pista)};  // F minor
  // Length in seconds of the lead-in, and so also the point in the finished sound where the loop
  // begins.
  double intro = bucle_musica(pista);
  const double COLA = 4;
  Senal L, R;
  cuerpo_pista(p, COLA, L, R);
  // Length of the body without the tail; L and R have equal sizes.
  std::size_t n = L.size() - std::size_t(COLA * TASA);
  // Wrap the tails into the head, so that the end flows into the loop point.
  for (std::size_t i = 0; i < std::size_t(COLA * TASA); ++i) {
    // In a 60 s body, what rings at 60.5 s is added at 0.5 s, as if the piece had already been
    // playing. The body has to be longer than COLA.
    L[i] += L[n + i];
    R[i] += R[n + i];
  }
  L.resize(n);
  R.resize(n);
  // The intro is the body's last seconds rising from silence: at the loop point the music is
  // the body's start, just as after the body's end.
  std::size_t ni = std::size_t(intro * TASA);
  Audio a;
  a.canales = 2;
  a.tasa = TASA;
  a.m.reserve((ni + n) * 2);
  for (std::size_t i = 0; i < ni; ++i) {
    float k = float(i) / float(std::max<std::size_t>(ni, 1));
    // Squaring makes the rise gentler at first: halfway through the gain is 0.25.
    k = k * k;
    // The last intro sample comes from L[n - 1], and the body starts with L[0], so entering the
    // body sounds like any repeat. The intro must not be longer than the body.
    a.m.push_back(L[n - ni + i] * k);
    a.m.push_back(R[n - ni + i] * k);
  }
  for (std::size_t i = 0; i < n; ++i) {
    a.m.push_back(L[i]);
    a.m.push_back(R[i]);
  }
  // The level is set once over the interleaved result, so the intro, the body and both channels
  // get the same gain and no step appears at the loop point.
  normalizar(a.m, 0.8f);
  return a;
}

// The result of ogg is not used here; a failure is kept in the error count of Salida. ambiente and
// musica do the same, at lower encoder quality.
void efecto(Salida& s, const std::string& ruta, const std::string& id) {
  s.ogg(ruta, sintetizar_efecto(id), 0.5f);
}
void ambiente(Salida& s, const std::string& ruta, const std::string& tema) {
  s.ogg(ruta, sintetizar_ambiente(tema), 0.2f);
}
void musica(Salida& s, const std::string& ruta, const std::string& pista) {
  s.ogg(ruta, sintetizar_musica(pista), 0.25f);
}

}  // namespace assetgen
