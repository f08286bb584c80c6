// XM music: any bytes are refused or load into a song that the real player
// (libxmp) mixes, without an output device, and then frees.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "platform/p_xm_player.h"
#include "platform/p_xm_player_testing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace quendal;
  const std::string Path = fuzz::WriteInput(Data, Size, "music.xm");
  if (LoadSong(Path)) {
    std::vector<int16_t> Out;
    if (!RenderSong(Out, 4096, 22050)) std::abort();
    if (Out.size() != 2 * 4096) std::abort();
    FreeSong();
    if (SongPlayerState().SongLoaded) std::abort();
  }
  return 0;
}
