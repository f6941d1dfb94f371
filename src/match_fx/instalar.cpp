#include "match_fx/instalar.h"

#include "match/capas.h"

namespace match_fx {

void instalar() {
  [[maybe_unused]] auto& f = match::fabricas();
}

}  // namespace match_fx
