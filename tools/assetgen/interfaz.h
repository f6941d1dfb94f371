// Pictures of the menus and screens: the 30 menu backgrounds, the logo and emblem, currency
// and mode icons, rank insignias, the graded slab's base, the end-ceremony frames and broken
// glass, the hub's frames and panels, packs, products and the product cinematic's textures,
// the towers' background, stickers and the avatars that are not cut from a card.
#pragma once

#include "catalogo.h"
#include "salida.h"

namespace assetgen {

void fondo_menu(Salida& s, const std::string& ruta, const std::string& nombre, const std::vector<Carta>& cartas);
void titulo(Salida& s, const std::string& ruta);
void emblema(Salida& s, const std::string& ruta);
void aura(Salida& s, const std::string& ruta);
void espadas(Salida& s, const std::string& ruta);
void runa(Salida& s, const std::string& ruta);
void insignia(Salida& s, const std::string& ruta, int rango);
void estuche_base(Salida& s, const std::string& ruta);
void marco_final(Salida& s, const std::string& ruta, bool victoria);
void vidrio_roto(Salida& s, const std::string& ruta);
void hub(Salida& s, const std::string& ruta, const std::string& nombre);
void sobre(Salida& s, const std::string& ruta, int tipo);  // 0: the plain pack, 1..3 sealed packs
void producto(Salida& s, const std::string& ruta, const std::string& tipo);
void producto3d(Salida& s, const std::string& ruta, const std::string& nombre);
void torres_fondo(Salida& s, const std::string& ruta);
void pegatina(Salida& s, const std::string& ruta, const Pegatina& p, const std::vector<Carta>& cartas);
void avatar(Salida& s, const std::string& ruta, const std::string& id, const std::vector<Carta>& cartas);

const std::vector<std::string>& HUB_IMAGENES();
const std::vector<std::string>& PRODUCTOS3D();  // names with their extension

}  // namespace assetgen
