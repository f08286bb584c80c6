#include "sound/e_sound.h"

#include "shell/e_global.h"

namespace quendal {

TSoundObserver SoundObserver = nullptr;

void PlaySound(uint16_t N) {
  if (!SoundOn || N < 1 || N > 7) return;
  if (SoundObserver) SoundObserver(N);
}

}  // namespace quendal
