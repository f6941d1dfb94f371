// The player's device settings, kept in ajustes.cfg in the per-user data folder (sections "video",
// "audio" and "juego", one key=value line per setting). Process-wide values read directly by the
// presentation code; a writer changes one, calls `guardar` and then the matching apply operation.
// The file is written whole through a temporary file; a failed write returns false and logs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Ajustes {

inline constexpr int VOL_MIN = 1;
inline constexpr int VOL_MAX = 10;
inline constexpr int VOL_INICIAL = 5;
inline constexpr int FPS[4] = {30, 60, 120, 0};
extern const std::vector<std::pair<std::string, std::string>> IDIOMAS;

// video
extern bool efectos_completos, pantalla_completa, vsync, mostrar_fps, temblor;
extern int nitidez, suavizado, fps;
// audio
extern bool sonido_activo, musica_activa, voz_activa, voces_cartas, silenciar_fondo;
extern int voces_nivel;
// juego
extern bool defensa_arrastrando;
extern int velocidad;
extern std::string idioma;
// In memory only, 5 at every start.
extern int volumen_nivel, musica_nivel;

void cargar();
bool guardar();
// Tests: back to the in-code defaults and not loaded.
void reiniciar_para_pruebas();

double anim_de_velocidad();
std::string idioma_activo();
bool aplicar_idioma();
int limite_fps();           // 0 = no cap
int muestras_suavizado();   // 0, 2 or 4
bool filtro_con_mipmaps();  // soft cards

// What the platform carries out for the general and video settings.
class Destino {
 public:
  virtual ~Destino() = default;
  virtual bool sin_pantalla() const { return false; }  // headless run
  virtual bool web() const { return false; }
  virtual bool movil() const { return false; }
  virtual void poner_limite_fps(int fps) = 0;
  virtual void poner_vsync(bool on) = 0;
  virtual bool hay_contador() const = 0;
  virtual void crear_contador() = 0;  // a "ContadorFPS" under the root
  virtual void quitar_contador() = 0;
  virtual void silenciar_maestro(bool mudo) = 0;
  virtual void poner_filtro(bool /*mipmaps*/) {}
  virtual void poner_msaa(int /*muestras*/) {}
  virtual bool pantalla_completa_ahora() const { return false; }
  virtual void a_pantalla_completa() {}
  virtual void a_maximizada() {}
};
void aplicar_general(Destino& d);
void aplicar_video(Destino* d);
// The window's focus changes (hooked by the first aplicar_general).
void foco_perdido(Destino& d);
void foco_ganado(Destino& d);

// The frame-rate overlay's numbers: fed one frame time per frame.
class ContadorFPS {
 public:
  void frame(double dt);
  const std::string& texto() const { return texto_; }
  unsigned color() const { return color_; }  // 0xRRGGBB
  int media() const { return media_; }
  int minima() const { return minima_; }

 private:
  double acumulado_ = 0, peor_ = 0;
  int cuadros_ = 0, media_ = 0, minima_ = 0;
  std::string texto_ = "-- FPS";
  unsigned color_ = 0xffffff;
};

}  // namespace Ajustes
