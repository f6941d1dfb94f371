// Version texts, protocol number and the compatibility rule between peers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"

namespace red::version {

inline constexpr std::string_view TEXTO = "0.23.3";         // sent in "contar" and "hola"
inline constexpr std::string_view MOSTRAR = "Beta 1.0.13";  // label shown to players
inline constexpr int PROTOCOLO = 2;
// Further version texts accepted from a peer that sends no protocol number.
const std::vector<std::string>& COMPATIBLES();

// `p` is the message's protocol value as it came (any JSON type, null when missing).
bool compatible(std::string_view v, const platform::Json& p);

}  // namespace red::version
