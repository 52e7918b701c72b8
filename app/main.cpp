#include "engine/core/log.h"

int main() {
  engine::LogMessage("blastyard: the game is not built yet");
  return 0;
}
