/*
 * Keeps the player's settings in global variables, mirrors them in a sectioned key=value file and
 * pushes them to a Destino. One table ties each stored key to its variable and drives both reading
 * and writing. Defaults are set at program start, and cargar lays the file's values over them
 * once; the getters and the general and video appliers call it themselves. guardar does not, so
 * load before saving or the defaults replace the stored values.
 */
#include "player_data/ajustes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

namespace Ajustes {

const std::vector<std::pair<std::string, std::string>> IDIOMAS = {
    {"es", "Español"}, {"en", "English"}, {"pt", "Português"}};

bool efectos_completos, pantalla_completa, vsync, mostrar_fps, temblor;
int nitidez, suavizado, fps;
bool sonido_activo, musica_activa, voz_activa, voces_cartas, silenciar_fondo;
int voces_nivel;
bool defensa_arrastrando;
int velocidad;
std::string idioma;
int volumen_nivel, musica_nivel;

namespace {

bool g_cargado = false;
bool g_foco_enganchado = false;

// One stored setting. Exactly one of the three pointers is set, and it decides how the value is
// parsed and written.
struct Ajuste {
  const char* seccion;
  const char* clave;
  bool* flag = nullptr;
  int* entero = nullptr;
  std::string* texto = nullptr;
};
// Keep rows of one section together: guardar starts a heading whenever the section changes, so a
// split section would get two. volumen_nivel and musica_nivel have no row, so neither cargar nor
// guardar touches them.
const std::vector<Ajuste>& tabla() {
  static const std::vector<Ajuste> t = {{"video", "efectos_completos", &efectos_completos},
                                        {"video", "pantalla_completa", &pantalla_completa},
                                        {"video", "nitidez", nullptr, &nitidez},
                                        {"video", "suavizado", nullptr, &suavizado},
                                        {"video", "fps", nullptr, &fps},
                                        {"video", "vsync", &vsync},
                                        {"video", "mostrar_fps", &mostrar_fps},
                                        {"video", "temblor", &temblor},
                                        {"audio", "sonido_activo", &sonido_activo},
                                        {"audio", "musica_activa", &musica_activa},
                                        {"audio", "voz_activa", &voz_activa},
                                        {"audio", "voces_cartas", &voces_cartas},
                                        {"audio", "voces_nivel", nullptr, &voces_nivel},
                                        {"audio", "silenciar_fondo", &silenciar_fondo},
                                        {"juego", "defensa_arrastrando", &defensa_arrastrando},
                                        {"juego", "velocidad", nullptr, &velocidad},
                                        {"juego", "idioma", nullptr, nullptr, &idioma}};
  return t;
}

void valores_iniciales() {
  efectos_completos = true, pantalla_completa = false, vsync = true, mostrar_fps = false, temblor = true;
  nitidez = 0, suavizado = 1, fps = 1;
  sonido_activo = true, musica_activa = true, voz_activa = true, voces_cartas = true, silenciar_fondo = false;
  voces_nivel = 7;
  defensa_arrastrando = true;
  velocidad = 1;
  idioma.clear();
  volumen_nivel = VOL_INICIAL, musica_nivel = VOL_INICIAL;
}
// Sets the defaults during static initialisation. It must stay below the variables, because idioma
// has to be constructed before it is cleared.
struct Arranque {
  Arranque() { valores_iniciales(); }
} g_arranque;

std::string ruta() {
  return platform::paths::user("ajustes.cfg");
}

// Escapes quotes and backslashes, and writes a line break as \n because cargar reads the file line
// by line and a raw one would cut the value.
std::string comillas(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    if (c == '\n') {
      r += "\\n";
      continue;
    }
    r += c;
  }
  return r + "\"";
}
std::string sin_comillas(const std::string& v) {
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return v;
  std::string r;
  for (std::size_t i = 1; i + 1 < v.size(); ++i) {
    // The bound keeps a backslash just before the closing quote from taking that quote as its
    // escaped character; such a backslash is copied as it is.
    if (v[i] == '\\' && i + 2 < v.size()) {
      ++i;
      r += v[i] == 'n' ? '\n' : v[i];
    } else {
      r += v[i];
    }
  }
  return r;
}

}  // namespace

// Resets memory only; the file stays, and the next cargar reads it again.
void reiniciar_para_pruebas() {
  valores_iniciales();
  g_cargado = false;
  g_foco_enganchado = false;
}

void cargar() {
  if (g_cargado) return;
  // Set before reading, so a missing file is not looked for again and later calls cannot overwrite
  // changes made in memory.
  g_cargado = true;
  auto texto = platform::paths::read_file(ruta());
  if (!texto) return;
  std::map<std::string, std::string> valores;  // "seccion/clave" -> raw value
  std::istringstream in(*texto);
  std::string linea, seccion;
  while (std::getline(in, linea)) {
    linea = platform::trim(linea);
    if (linea.empty() || linea[0] == ';' || linea[0] == '#') continue;
    if (linea.front() == '[' && linea.back() == ']') {
      seccion = linea.substr(1, linea.size() - 2);
      continue;
    }
    auto eq = linea.find('=');
    if (eq == std::string::npos) continue;
    // Only the first = splits the line, so a value may contain more of them. A repeated key keeps
    // its last value.
    valores[seccion + "/" + platform::trim(linea.substr(0, eq))] = platform::trim(linea.substr(eq + 1));
  }
  for (const Ajuste& a : tabla()) {
    auto it = valores.find(std::string(a.seccion) + "/" + a.clave);
    if (it == valores.end()) continue;
    const std::string& v = it->second;
    if (a.flag) {
      // Any other word leaves the default in place.
      if (v == "true" || v == "false") *a.flag = v == "true";
    } else if (a.entero) {
      char* fin = nullptr;
      long n = std::strtol(v.c_str(), &fin, 10);
      // The whole text must be a number: "12x" and an empty value keep the default. The clamp
      // makes the long fit an int, so 99999999999 ends as 1000000.
      if (fin && fin != v.c_str() && *fin == '\0') *a.entero = static_cast<int>(std::clamp(n, -1000000L, 1000000L));
    } else if (a.texto) {
      *a.texto = sin_comillas(v);
    }
  }
  // The other integers keep whatever the file held; those used as table indexes are clamped where
  // they are read.
  voces_nivel = std::clamp(voces_nivel, VOL_MIN, VOL_MAX);
}

// Rebuilds the file from the table alone, so comments and unknown keys in the old file are not
// carried over.
bool guardar() {
  std::string out, seccion;
  for (const Ajuste& a : tabla()) {
    if (seccion != a.seccion) {
      if (!seccion.empty()) out += "\n";
      seccion = a.seccion;
      out += "[" + seccion + "]\n\n";
    }
    out += std::string(a.clave) + "=";
    if (a.flag) out += *a.flag ? "true" : "false";
    if (a.entero) out += std::to_string(*a.entero);
    if (a.texto) out += comillas(*a.texto);
    out += "\n";
  }
  if (!platform::paths::write_atomic(ruta(), out)) {
    platform::log("[ajustes] ", "No se pudo guardar ajustes.cfg.");
    return false;
  }
  return true;
}

// A higher setting gives a smaller factor: the default 1 gives 1.35, and an out-of-range 7 counts
// as 2 and gives 0.75.
double anim_de_velocidad() {
  cargar();
  static const double f[3] = {2.0, 1.35, 0.75};
  return f[std::clamp(velocidad, 0, 2)];
}

// Empty means no language was chosen; the fallback is not stored, so guardar still writes an empty
// value.
std::string idioma_activo() {
  cargar();
  return idioma.empty() ? "es" : idioma;
}

bool aplicar_idioma() {
  return platform::tr_set_language(idioma_activo());
}

int limite_fps() {
  cargar();
  return FPS[std::clamp(fps, 0, 3)];
}
int muestras_suavizado() {
  cargar();
  static const int m[3] = {0, 2, 4};
  return m[std::clamp(suavizado, 0, 2)];
}
bool filtro_con_mipmaps() {
  cargar();
  return nitidez != 1;
}

// Can be called after every change: the counter is created or removed only when its presence
// differs from the setting. The first call also arms the two focus handlers, which do nothing
// before it.
void aplicar_general(Destino& d) {
  cargar();
  d.poner_limite_fps(limite_fps());
  if (!d.sin_pantalla() && !d.web()) d.poner_vsync(vsync);
  if (mostrar_fps && !d.hay_contador()) d.crear_contador();
  if (!mostrar_fps && d.hay_contador()) d.quitar_contador();
  g_foco_enganchado = true;
}

void foco_perdido(Destino& d) {
  if (g_foco_enganchado && silenciar_fondo) d.silenciar_maestro(true);
}
// Does not look at silenciar_fondo, so sound returns even if that setting was switched off while
// muted.
void foco_ganado(Destino& d) {
  if (g_foco_enganchado) d.silenciar_maestro(false);
}

void aplicar_video(Destino* d) {
  if (!d) return;
  cargar();
  d->poner_filtro(filtro_con_mipmaps());
  d->poner_msaa(muestras_suavizado());
  if (d->sin_pantalla() || d->web()) return;
  // Mobile devices go to full screen whatever pantalla_completa says.
  if (d->movil()) {
    if (!d->pantalla_completa_ahora()) d->a_pantalla_completa();
    return;
  }
  if (pantalla_completa && !d->pantalla_completa_ahora()) d->a_pantalla_completa();
  if (!pantalla_completa && d->pantalla_completa_ahora()) d->a_maximizada();
}

// Gathers at least half a second before refreshing the text. Nineteen frames of 0.02 s and one of
// 0.125 s give 20 / 0.505, shown as 40, with a minimum of 8 taken from the slowest frame alone.
void ContadorFPS::frame(double dt) {
  acumulado_ += dt;
  ++cuadros_;
  peor_ = std::max(peor_, dt);
  if (acumulado_ < 0.5) return;
  double media = cuadros_ / acumulado_;
  // The floor avoids dividing by zero when every frame reported 0 s or less, and caps the minimum
  // at 10000.
  double minima = 1.0 / std::max(peor_, 0.0001);
  media_ = static_cast<int>(std::lround(media));
  minima_ = static_cast<int>(std::lround(minima));
  texto_ = platform::trf("%d FPS · mín %d", {media_, minima_});
  // Compares the unrounded mean, so 54.6 is shown as 55 but still gets the middle colour.
  color_ = media >= 55 ? 0x6fdc7a : media >= 30 ? 0xf2c94c : 0xff6b5a;
  acumulado_ = 0, cuadros_ = 0, peor_ = 0;
}

}  // namespace Ajustes
