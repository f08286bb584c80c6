// p_xm_player.cpp -- the music player on libxmp. Playing opens a stream
// output of its own (p_sound_output.h) and starts a thread that keeps it fed
// from xmp_play_buffer. The thread uses only the player's own objects: the
// libxmp context (left alone by the main thread while the thread runs), its
// output and a few atomic counters.
#include "platform/p_xm_player.h"

#include "platform/p_files.h"
#include "platform/p_sound_output.h"
#include "platform/p_xm_player_testing.h"

#include <xmp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace quendal {

namespace {

constexpr int OutputRate = 44100;
constexpr int BlockFrames = 2048;  // 46 ms a block
constexpr int QueueLength = 4;     // about 0.2 s of music queued ahead

struct TPlayer {
  xmp_context Xmp = nullptr;
  bool SongLoaded = false;
  int32_t Loads = 0, Plays = 0, Stops = 0, Frees = 0;
  IStreamOutput Output;
  std::thread Thread;
  std::atomic<bool> StopRequested{false};
  std::atomic<uint64_t> BlocksMixed{0};
  std::atomic<int32_t> FirstBlockTime{-1};
  std::atomic<int32_t> SongTime{-1};
  int32_t SongLength = 0;

  // Halts the output thread and closes the output, if it plays.
  void Halt() {
    if (!Thread.joinable()) return;
    StopRequested = true;
    Thread.join();
    xmp_end_player(Xmp);
    Output.reset();
  }

  ~TPlayer() {
    Halt();
    if (SongLoaded) xmp_release_module(Xmp);
    if (Xmp) xmp_free_context(Xmp);
  }
};

TPlayer Player;

// Mixes the next block of the song into Block; silence if libxmp has nothing.
void MixBlock(int16_t* Block) {
  const int Bytes = BlockFrames * 2 * static_cast<int>(sizeof(int16_t));
  if (xmp_play_buffer(Player.Xmp, Block, Bytes, 0) != 0) std::fill(Block, Block + BlockFrames * 2, 0);
  xmp_frame_info Info;
  xmp_get_frame_info(Player.Xmp, &Info);
  if (Player.BlocksMixed.fetch_add(1) == 0) Player.FirstBlockTime = Info.time;
  Player.SongTime = Info.time;
}

}  // namespace

bool LoadSong(const std::string& FileName) {
  Player.Loads++;
  if (Player.SongLoaded) return false;
  if (!Player.Xmp) Player.Xmp = xmp_create_context();
  if (!Player.Xmp) return false;
  // The file is opened here, as a regular file only, and handed to libxmp
  // open: a FIFO in its place would otherwise keep the loader waiting.
  std::FILE* File = OpenRegularFile(FileName);
  Player.SongLoaded = false;
  if (File) {
    long Size = -1;
    if (std::fseek(File, 0, SEEK_END) == 0) Size = std::ftell(File);
    if (Size >= 0 && std::fseek(File, 0, SEEK_SET) == 0)
      Player.SongLoaded = xmp_load_module_from_file(Player.Xmp, File, Size) == 0;
    std::fclose(File);
  }
  Player.SongLength = 0;
  if (Player.SongLoaded) {
    xmp_module_info Info;
    xmp_get_module_info(Player.Xmp, &Info);
    if (Info.num_sequences > 0) Player.SongLength = Info.seq_data[0].duration;
  }
  return Player.SongLoaded;
}

void PlaySong() {
  Player.Plays++;
  if (!Player.SongLoaded || Player.Thread.joinable()) return;
  Player.Output = OpenStreamOutput(OutputRate);
  if (!Player.Output) return;
  if (xmp_start_player(Player.Xmp, OutputRate, 0) != 0) {
    Player.Output.reset();
    return;
  }
  Player.StopRequested = false;
  Player.BlocksMixed = 0;
  Player.FirstBlockTime = -1;
  Player.SongTime = -1;
  Player.Thread = std::thread([] {
    RunStreamOutput(*Player.Output, BlockFrames, QueueLength, MixBlock, Player.StopRequested);
  });
}

void StopSong() {
  Player.Stops++;
  Player.Halt();
}

void FreeSong() {
  Player.Frees++;
  Player.Halt();
  if (Player.SongLoaded) xmp_release_module(Player.Xmp);
  Player.SongLoaded = false;
}

TSongPlayerState SongPlayerState() {
  TSongPlayerState State;
  State.Loads = Player.Loads;
  State.Plays = Player.Plays;
  State.Stops = Player.Stops;
  State.Frees = Player.Frees;
  State.SongLoaded = Player.SongLoaded;
  State.Playing = Player.Thread.joinable();
  State.BlocksMixed = Player.BlocksMixed;
  State.FirstBlockTime = Player.FirstBlockTime;
  State.SongTime = Player.SongTime;
  State.SongLength = Player.SongLoaded ? Player.SongLength : 0;
  return State;
}

bool RenderSong(std::vector<int16_t>& Out, uint32_t Frames, uint32_t Rate) {
  Out.clear();
  if (!Player.SongLoaded || Player.Thread.joinable()) return false;
  if (xmp_start_player(Player.Xmp, static_cast<int>(Rate), 0) != 0) return false;
  Out.assign(static_cast<size_t>(Frames) * 2, 0);
  for (uint32_t Done = 0; Done < Frames;) {
    const uint32_t Count = std::min<uint32_t>(Frames - Done, 4096);
    if (xmp_play_buffer(Player.Xmp, Out.data() + Done * 2, static_cast<int>(Count * 4), 0) != 0)
      break;
    Done += Count;
  }
  xmp_end_player(Player.Xmp);
  return true;
}

}  // namespace quendal
