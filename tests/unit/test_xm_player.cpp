// The music player with the generated module: loading rules, offline
// mixing, and background play on OpenAL Soft's null output (a real mixer
// thread with no sound card), and the module's own structure.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/p_xm_player.h"
#include "platform/p_xm_player_testing.h"
#include "test_support.h"

using namespace quendal;

namespace {

// The player's own output goes to OpenAL Soft's null device: it plays in
// real time without a sound card. Set before OpenAL first starts.
const bool NullOutput = (test::SetEnv("ALSOFT_DRIVERS", "null"), true);

std::string MusicFile() { return (test::RunDir() / "sounds" / "music.xm").string(); }

double RmsDecibels(const std::vector<int16_t>& S, size_t From, size_t To) {
  double Sum = 0;
  for (size_t i = From; i < To; i++) Sum += double(S[i]) * S[i];
  return 10 * std::log10(Sum / double(To - From) / (32768.0 * 32768.0) + 1e-30);
}

// Waits (up to a generous limit) until the background player has mixed
// Blocks blocks since its latest start.
bool WaitForBlocks(uint64_t Blocks) {
  for (int i = 0; i < 1000; i++) {
    if (SongPlayerState().BlocksMixed >= Blocks) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class XmPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(NullOutput); }
  void TearDown() override { FreeSong(); }
};

TEST_F(XmPlayerTest, TheGeneratedModuleLoadsAndLastsOverAMinute) {
  ASSERT_TRUE(LoadSong(MusicFile()));
  const TSongPlayerState S = SongPlayerState();
  EXPECT_TRUE(S.SongLoaded);
  EXPECT_FALSE(S.Playing);
  EXPECT_GE(S.SongLength, 60000);
}

TEST_F(XmPlayerTest, ItMixesMusicThatIsNeitherSilentNorClippedAndLoops) {
  ASSERT_TRUE(LoadSong(MusicFile()));
  const int32_t Length = SongPlayerState().SongLength;
  std::vector<int16_t> Out;
  const uint32_t Frames = static_cast<uint32_t>((Length + 20000) / 1000.0 * 44100);
  ASSERT_TRUE(RenderSong(Out, Frames, 44100));
  ASSERT_EQ(Out.size(), Frames * 2u);
  int Peak = 0;
  for (int16_t V : Out) Peak = std::max(Peak, std::abs(int(V)));
  EXPECT_LT(Peak, 32000);
  // Every ten seconds has music in it, the start, and past the loop point.
  for (size_t Second = 0; Second + 10 <= Frames / 44100; Second += 10)
    EXPECT_GT(RmsDecibels(Out, Second * 88200, (Second + 10) * 88200), -35.0) << Second;
}

TEST_F(XmPlayerTest, ASecondLoadIsRefusedWhileASongIsLoaded) {
  ASSERT_TRUE(LoadSong(MusicFile()));
  EXPECT_FALSE(LoadSong(MusicFile()));
  EXPECT_TRUE(SongPlayerState().SongLoaded);
}

TEST_F(XmPlayerTest, FreeThenLoadWorks) {
  ASSERT_TRUE(LoadSong(MusicFile()));
  FreeSong();
  EXPECT_FALSE(SongPlayerState().SongLoaded);
  std::vector<int16_t> Out;
  EXPECT_FALSE(RenderSong(Out, 100, 44100));
  EXPECT_TRUE(LoadSong(MusicFile()));
  EXPECT_TRUE(RenderSong(Out, 100, 44100));
}

TEST_F(XmPlayerTest, AMissingOrBrokenFileLeavesNoSong) {
  test::TTempDir Dir;
  const std::string Broken = Dir.Write("broken.xm", "Extended Module: but nothing after it");
  const std::string Cut = Dir.Write("cut.xm", [] {
    std::ifstream In(MusicFile(), std::ios::binary);
    std::string Bytes((std::istreambuf_iterator<char>(In)), {});
    return Bytes.substr(0, 200);
  }());
  for (const std::string& File : {(Dir.Path() / "missing.xm").string(), Broken, Cut}) {
    SCOPED_TRACE(File);
    EXPECT_FALSE(LoadSong(File));
    EXPECT_FALSE(SongPlayerState().SongLoaded);
    PlaySong();
    EXPECT_FALSE(SongPlayerState().Playing);
  }
}

TEST_F(XmPlayerTest, PlayRunsInTheBackgroundUntilStoppedAndStartsFromTheBeginning) {
  ASSERT_TRUE(LoadSong(MusicFile()));
  PlaySong();
  ASSERT_TRUE(SongPlayerState().Playing);
  ASSERT_TRUE(WaitForBlocks(12));  // only real-time playing gets this far
  const TSongPlayerState Before = SongPlayerState();
  EXPECT_GT(Before.SongTime, 400);
  PlaySong();  // already playing: nothing changes
  EXPECT_GE(SongPlayerState().BlocksMixed, Before.BlocksMixed);

  StopSong();
  TSongPlayerState S = SongPlayerState();
  EXPECT_FALSE(S.Playing);
  EXPECT_TRUE(S.SongLoaded);
  const uint64_t Stopped = S.BlocksMixed;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(SongPlayerState().BlocksMixed, Stopped);

  PlaySong();
  ASSERT_TRUE(WaitForBlocks(1));
  S = SongPlayerState();
  EXPECT_TRUE(S.Playing);
  EXPECT_LT(S.FirstBlockTime, 100);  // one block into the song, not where it stopped
  FreeSong();
  S = SongPlayerState();
  EXPECT_FALSE(S.Playing);
  EXPECT_FALSE(S.SongLoaded);
}

TEST_F(XmPlayerTest, PlayWithoutASongDoesNothing) {
  PlaySong();
  EXPECT_FALSE(SongPlayerState().Playing);
  StopSong();
  EXPECT_FALSE(SongPlayerState().Playing);
}

// Walks the module the way a tracker reads it: the header, every pattern by
// its packed size, every instrument by its header size and its samples by
// their byte lengths, which must end exactly at the end of the file.
TEST(GeneratedMusic, IsAWellFormedExtendedModule) {
  std::ifstream In(MusicFile(), std::ios::binary);
  const std::string B((std::istreambuf_iterator<char>(In)), {});
  ASSERT_GT(B.size(), 336u);
  auto U8 = [&](size_t At) { return static_cast<uint32_t>(static_cast<uint8_t>(B.at(At))); };
  auto U16 = [&](size_t At) { return U8(At) | (U8(At + 1) << 8); };
  auto U32 = [&](size_t At) { return U16(At) | (U16(At + 2) << 16); };
  EXPECT_EQ(B.substr(0, 17), "Extended Module: ");
  EXPECT_EQ(U8(37), 0x1Au);
  EXPECT_EQ(U16(58), 0x0104u);
  const uint32_t SongLength = U16(64), Channels = U16(68), Patterns = U16(70),
                 Instruments = U16(72);
  EXPECT_GE(Channels, 6u);
  EXPECT_GE(Instruments, 4u);
  EXPECT_LT(U16(66), SongLength);  // the loop lands inside the song
  for (uint32_t i = 0; i < SongLength; i++) EXPECT_LT(U8(80 + i), Patterns);

  size_t At = 60 + U32(60);
  for (uint32_t p = 0; p < Patterns; p++) {
    EXPECT_EQ(U32(At), 9u);
    const uint32_t Rows = U16(At + 5), Packed = U16(At + 7);
    // Unpack it: every row holds one cell per channel.
    size_t Cell = At + 9, End = Cell + Packed, Cells = 0;
    while (Cell < End) {
      const uint32_t Flags = U8(Cell++);
      if (Flags & 0x80) {
        for (uint32_t Bit = 1; Bit < 0x20; Bit <<= 1)
          if (Flags & Bit) Cell++;
      } else {
        Cell += 4;
      }
      Cells++;
    }
    EXPECT_EQ(Cell, End);
    EXPECT_EQ(Cells, Rows * Channels);
    At = End;
  }
  for (uint32_t i = 0; i < Instruments; i++) {
    EXPECT_EQ(U32(At), 263u);
    const uint32_t Samples = U16(At + 27);
    ASSERT_GE(Samples, 1u);
    size_t Data = 0;
    size_t Header = At + 263;
    for (uint32_t s = 0; s < Samples; s++, Header += 40) {
      const uint32_t Bytes = U32(Header), LoopStart = U32(Header + 4), LoopLength = U32(Header + 8);
      EXPECT_LE(LoopStart + LoopLength, Bytes);
      if (U8(Header + 14) & 0x10) {
        EXPECT_EQ(Bytes % 2, 0u);  // 16-bit
      }
      Data += Bytes;
    }
    At = Header + Data;
  }
  EXPECT_EQ(At, B.size());
}

}  // namespace
