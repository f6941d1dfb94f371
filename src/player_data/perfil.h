// The player's persistent state on this device: one record (`datos`) loaded lazily from
// perfil.json in the per-user data folder and written back whole on every change.
//
// Data safety: every save goes through a temporary file, fsync and rename, so a crash leaves the
// old file or the new one, never half of one. A perfil.json that cannot be read or parsed is never
// overwritten: it is renamed aside (perfil_danado_<time>.json), a line is logged and the defaults
// are used. A save that fails returns false and logs a line.
//
// Besides the record the module holds the cosmetics tables, the texture-path lookups for card art,
// alternate arts, backs, playmats and avatars (path and fallback only; loading the pictures belongs
// to the interface layer) and the recorder of a finished match.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/json.h"

namespace Perfil {

using platform::Json;

inline constexpr int VERSION_DATOS = 1;
inline constexpr int AURAS_IA_GANAR = 20;
inline constexpr int AURAS_IA_PERDER = 5;
inline constexpr int MAX_PEGATINAS = 8;
inline constexpr int MAX_FRASES = 4;
inline constexpr int MAX_HISTORIAL = 10;
inline constexpr int PLAYMAT_TAM[2] = {2240, 712};
inline constexpr int PLAYMAT_MIN[2] = {1120, 356};
inline constexpr const char* PLAYMAT_PERSONAL = "playmat_personal.webp";

extern const std::vector<std::pair<std::string, std::string>> AVATARES;  // id, display name
extern const std::vector<std::string> TITULOS;
extern const std::vector<std::pair<std::string, std::string>> MARCOS;
extern const std::vector<std::pair<std::string, std::string>> DORSOS;  // in display order
extern const std::vector<std::string> DORSOS_MISION;
extern const std::vector<std::pair<std::string, std::string>> DORSOS_EXCLUSIVOS;  // id, unlock hint
struct ArteMision {
  std::string clave, carta, nombre;
};
extern const std::vector<ArteMision> ARTES_MISION;
extern const std::vector<std::string> PEGATINAS_INICIALES;
extern const std::vector<std::string> FRASES_INICIALES;
extern const std::vector<std::string> NOMBRES_IA;
extern const std::vector<std::pair<std::string, std::string>> PLAYMATS;
extern const std::vector<std::string> FONDOS_MESA;
std::string NOMBRE_AVATAR(const std::string& id);
std::string NOMBRE_MARCO(const std::string& id);
std::string NOMBRE_DORSO(const std::string& id);  // the id when it has no name
const ArteMision* arte_mision(const std::string& clave);

// ---- Store
// `datos` is an ordered record: adding a top-level key may move the others, so a reference into it
// must not be held across a call that may add one.
Json defaults();
void cargar();
Json& datos();
Json g(std::string_view clave, const Json& def = nullptr);
// Sets one key and saves. Returns whether the save reached the disk.
bool s(std::string_view clave, Json valor);
// Raises the change counter and writes the whole record. False (and a log line) on failure.
bool guardar();
std::int64_t cambios();
// Makes a deep copy of `d` (merged over the defaults) the profile and saves. A `d` that is not an
// object is refused (false, a log line) and the profile is left as it was.
bool reemplazar(const Json& d);
bool vaciar();
bool tiene_progreso(const Json& d = Json::object());
std::int64_t auras();
bool sumar_auras(std::int64_t n);
// Numbers stored as 3.0 come back as integers (below 10^15), to any depth.
Json restaurar_enteros(const Json& v);

// Tests: forget the loaded record so that the next use reads the file again.
void reiniciar_para_pruebas();

// ---- Lists and names
std::vector<std::string> titulos();
std::vector<std::string> dorsos();
bool dorso_disponible(const std::string& d);
bool pegatina_disponible(const std::string& id);
std::string nombre_ia();

// ---- Own decks
Json mazo_propio(const std::string& nombre);
bool guardar_mazo(const Json& m, const std::string& nombre_anterior = "");
bool borrar_mazo(const std::string& nombre);

// ---- Card backs (resource paths)
std::string tex_dorso(const std::string& cual = "");
std::string dorso_elegido_mazo(const std::string& nombre);
std::string dorso_mazo(const std::string& nombre);
bool poner_dorso_mazo(const std::string& nombre, const std::string& d);
bool renombrar_dorso_mazo(const std::string& viejo, const std::string& nuevo);

// ---- Playmats
std::string playmat_elegido();
// The picture of a playmat: a resource path, or for "personal" the absolute path of the custom file.
std::string tex_playmat(const std::string& cual = "");
Json playmat_red();  // {id}; the interface layer adds `img` for the custom playmat
// The id shown for a playmat received from the rival ("personal" only when it may be shown).
std::string playmat_red_id(const Json& d);
// Checks a custom playmat image of w × h pixels and gives the centred crop to 2240 : 712.
struct Recorte {
  std::string error;  // empty on success
  int x = 0, y = 0, w = 0, h = 0;
};
Recorte recorte_playmat(int w, int h);
// After the interface layer wrote the custom file: selects it.
bool usar_playmat_personal();
// Raised each time the record is replaced: picture caches kept elsewhere start again.
std::uint64_t generacion_texturas();

// ---- Card art (resource paths; empty when not packaged)
std::string tex_carta(const std::string& id, const std::string& suf);
std::string tex_carta_mini(const std::string& id, const std::string& suf);
std::string tex_alt(const std::string& id, bool firmada = false);
// The avatar picture: its own image, or the Adalid art with the face square to crop (fractions).
struct Avatar {
  std::string ruta;
  bool recortar = false;
  double x = 0, y = 0, w = 0, h = 0;
};
Avatar tex_avatar(const std::string& id = "");

// ---- Alternate arts
std::string ruta_arte(const std::string& clave);
std::string tex_arte(const std::string& clave);
std::string tex_arte_mision(const std::string& clave);
std::string nombre_arte(const std::string& clave);
std::string carta_de_arte(const std::string& clave);
bool tiene_arte(const std::string& clave);
bool ganar_arte_sobre(const std::string& id, bool firmada);
std::vector<std::string> artes_de(const std::string& carta);
std::string arte_de(const std::string& carta);
bool elegir_arte(const std::string& carta, const std::string& clave);
Json artes_en_uso();

// ---- Match results: returns the Auras paid.
int registrar_partida(const std::string& resultado, const std::string& mazo, const std::string& rival,
                      const std::string& mazo_rival, int rondas, int vida, bool sin_auras = false);

// Applies a change and saves; when the save fails the record goes back to what it was before the
// change, so that an action the player sees refused is not half done. Returns whether it was saved.
bool transaccion(const std::function<void()>& cambio);

// Helpers shared by the player-data modules.
bool en_lista(const Json& lista, const Json& v);
// The key as a list / object inside `datos`, replaced by an empty one when of the wrong type.
Json& lista_de(std::string_view clave);
Json& objeto_de(std::string_view clave);

}  // namespace Perfil
