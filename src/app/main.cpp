// Lumarest: the player's client, or with "--servidor" the headless game server.
#include "platform/core/log.h"
#include "platform/core/options.h"

int main(int argc, char** argv) {
  platform::options::init(argc, argv);
  platform::log("[arranque] ", "Lumarest");
  return 0;
}
