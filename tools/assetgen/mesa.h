// The table and its pieces: card backs, playmats, the painted tables and flat backgrounds of
// the table themes, the LISTO button and day/night medallion pieces, the pentagon token set
// (silhouette, halo, shadows, frames, signed frames, normal maps) and the champions' tokens.
#pragma once

#include "catalogo.h"
#include "salida.h"

namespace assetgen {

void dorso(Salida& s, const std::string& ruta, const std::string& id);
void playmat(Salida& s, const std::string& ruta, const std::string& id);
void mesa_pintada(Salida& s, const std::string& ruta, const std::string& tema);
void fondo_mesa(Salida& s, const std::string& ruta, const std::string& tema);
void botones_tema(Salida& s, const std::string& carpeta, const std::string& tema);
// The pentagon silhouette used by the token cuts (the same picture as "mascara").
Lienzo mascara_pentagono();
void pentagono(Salida& s, const std::string& carpeta);
void ficha_campeon(Salida& s, const std::string& ruta, const Carta& c);
// The table picture of the inventory and of the 3D showcase.
void mesa_quelm(Salida& s, const std::string& ruta);

// File names of the pentagon set (without folder or extension).
std::vector<std::string> piezas_pentagono();
// File names of a theme's button and medallion pieces.
std::vector<std::string> piezas_botones();

}  // namespace assetgen
