// A build without the server's stores: ranked, social and registry messages go unanswered.
#include "red/servidor.h"

namespace red {

std::unique_ptr<Tiendas> tiendas_para(RedServidor&) {
  return nullptr;
}

}  // namespace red
