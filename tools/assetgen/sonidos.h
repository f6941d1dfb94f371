// Every sound, synthesised: the effects by sound id, the table themes' ambience loops and the
// music tracks, each peaking below full scale, starting and ending without a click, and with
// loudness evened out across the effects.
#pragma once

#include "salida.h"

namespace assetgen {

// The samples of an effect (mono, 44.1 kHz), before encoding.
Audio sintetizar_efecto(const std::string& id);
Audio sintetizar_ambiente(const std::string& tema);
Audio sintetizar_musica(const std::string& pista);

void efecto(Salida& s, const std::string& ruta, const std::string& id);
void ambiente(Salida& s, const std::string& ruta, const std::string& tema);
void musica(Salida& s, const std::string& ruta, const std::string& pista);

}  // namespace assetgen
