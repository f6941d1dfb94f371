// What the table takes from the layers around it through one door: sound, music and ambience, the
// effects quality, and the soft card shadow of the effects layer. The program's start-up wires
// each in; until then a call quietly does nothing (or answers a plain default).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/gfx/texture.h"

namespace match {

// Plays an effect: gain in dB, a random pitch spread and a minimum gap between two plays of it.
void sonar(std::string_view id, float db = 0.f, float variacion = 0.05f, float separacion = 0.06f);
// Effects quality: 0 reduced effects, 1 phones, tablets and the web, 2 the desktop.
int calidad();
// The soft card shadow behind lifted hand cards (null until the effects library provides it).
platform::gfx::TexturePtr textura_sombra();

struct Servicios {
  std::function<void(std::string_view, float, float, float)> sonar;
  std::function<void()> preparar_sonido;
  std::function<std::string()> cancion_partida;
  std::function<void(const std::string&)> musica;
  std::function<void(const std::string&)> ambiente;
  std::function<void(float)> parar_ambiente;
  std::function<int()> calidad;
  std::function<platform::gfx::TexturePtr()> sombra;
  std::function<void()> preparar_movil;
  std::function<bool()> es_movil;
};
Servicios& servicios();

}  // namespace match
