// The game's effects and music with the generated sound files: the engine
// on OpenAL Soft's loopback device, the music player on its null output.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/p_sound_device.h"
#include "platform/p_sound_device_testing.h"
#include "platform/p_xm_player.h"
#include "platform/p_xm_player_testing.h"
#include "sound/e_sound.h"
#include "sound/e_sound_engine.h"
#include "test_support.h"

using namespace quendal;

namespace {

const bool NullOutput = (test::SetEnv("ALSOFT_DRIVERS", "null"), true);

std::vector<uint16_t> Requested;  // what the observer saw
void Record(uint16_t N) { Requested.push_back(N); }

float Peak(uint32_t Frames) {
  std::vector<float> Out(Frames * 2);
  EXPECT_TRUE(RenderSoundOutput(Out.data(), Frames));
  float Max = 0;
  for (float V : Out) Max = std::max(Max, std::fabs(V));
  return Max;
}

int BusyChannels() {
  int Count = 0;
  for (const TChannel& C : SoundEngine->Channels) Count += C.Buffer ? 1 : 0;
  return Count;
}

bool WaitForBlocks(uint64_t Blocks) {
  for (int i = 0; i < 1000; i++) {
    if (SongPlayerState().BlocksMixed >= Blocks) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class SoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { UseLoopbackSoundOutput(44100); }
  void SetUp() override {
    ASSERT_TRUE(NullOutput);
    std::filesystem::copy(test::RunDir() / "sounds", Dir.Path() / "sounds",
                          std::filesystem::copy_options::recursive);
    Dir.Chdir();
    SoundOn = true;
    MusicOn = false;
    Requested.clear();
    SoundObserver = Record;
  }
  void TearDown() override {
    FreeSound();
    SoundEngine.reset();
    SoundOn = MusicOn = true;
    SoundObserver = nullptr;
  }
  test::TTempDir Dir;
};

TEST_F(SoundTest, InitSoundLoadsFiveFilesForSevenEffects) {
  InitSound();
  const int32_t Expected[8] = {-1, 1, 2, 3, 4, 5, 2, 4};
  for (int N = 1; N <= 7; N++) EXPECT_EQ(SoundIds[N], Expected[N]) << N;
  EXPECT_EQ(SoundEngine->SampleCount, 5);
  EXPECT_EQ(SoundEngine->FindSample(SoundIds[6])->FileName, "sounds/drown.wav");
  EXPECT_EQ(SoundEngine->FindSample(SoundIds[7])->FileName, "sounds/clear.wav");
  EXPECT_FALSE(MusicPlaying);
}

TEST_F(SoundTest, WithSoundOffNoEffectReachesTheEngine) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  InitSound();
  SoundOn = false;
  for (uint16_t N = 1; N <= 7; N++) PlaySound(N);
  EXPECT_EQ(BusyChannels(), 0);
  EXPECT_TRUE(Requested.empty());
  EXPECT_EQ(Peak(1024), 0.0f);
  SoundOn = true;  // takes effect at the next request
  PlaySound(1);
  EXPECT_EQ(BusyChannels(), 1);
}

TEST_F(SoundTest, NumbersOutsideOneToSevenPlayNothing) {
  InitSound();
  for (uint16_t N : {0, 8, 9, 255, 65535}) PlaySound(N);
  EXPECT_EQ(BusyChannels(), 0);
  EXPECT_TRUE(Requested.empty());
}

TEST_F(SoundTest, EffectsTwoAndSixShareOneSample) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  InitSound();
  PlaySound(2);
  PlaySound(6);
  EXPECT_EQ(SoundEngine->Channels[0].SampleId, SoundIds[2]);
  EXPECT_EQ(SoundEngine->Channels[1].SampleId, SoundIds[2]);
  EXPECT_EQ(Requested, (std::vector<uint16_t>{2, 6}));
  EXPECT_GT(Peak(2048), 0.05f);
}

TEST_F(SoundTest, AMissingFileSilencesBothEffectsThatNameIt) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  std::filesystem::remove("sounds/drown.wav");
  InitSound();
  EXPECT_EQ(SoundIds[2], -1);
  EXPECT_EQ(SoundIds[6], -1);
  const int32_t Expected[8] = {-1, 1, -1, 2, 3, 4, -1, 3};
  for (int N = 1; N <= 7; N++) EXPECT_EQ(SoundIds[N], Expected[N]) << N;
  PlaySound(2);
  PlaySound(6);
  EXPECT_EQ(BusyChannels(), 0);
  EXPECT_EQ(Peak(1024), 0.0f);
}

TEST_F(SoundTest, EveryEffectIsHeardAndThenEnds) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  InitSound();
  for (uint16_t N = 1; N <= 7; N++) {
    SCOPED_TRACE(N);
    PlaySound(N);
    EXPECT_GT(Peak(2048), 0.05f);
    Peak(44100 * 2);  // every effect is over within two seconds
    EXPECT_EQ(Peak(2048), 0.0f);
  }
}

TEST_F(SoundTest, UpdateMusicTwiceStartsTheMusicOnce) {
  InitSound();
  const TSongPlayerState Before = SongPlayerState();
  MusicOn = true;
  UpdateMusic();
  UpdateMusic();
  const TSongPlayerState After = SongPlayerState();
  EXPECT_TRUE(MusicPlaying);
  EXPECT_EQ(After.Loads, Before.Loads + 1);
  EXPECT_EQ(After.Plays, Before.Plays + 1);
  EXPECT_TRUE(After.Playing);
}

TEST_F(SoundTest, MusicOffThenOnStopsAndStartsAgainFromTheBeginning) {
  MusicOn = true;
  InitSound();
  ASSERT_TRUE(MusicPlaying);
  ASSERT_TRUE(WaitForBlocks(12));
  EXPECT_GT(SongPlayerState().SongTime, 400);

  const TSongPlayerState Playing = SongPlayerState();
  MusicOn = false;
  UpdateMusic();
  TSongPlayerState S = SongPlayerState();
  EXPECT_FALSE(MusicPlaying);
  EXPECT_FALSE(S.Playing);
  EXPECT_FALSE(S.SongLoaded);
  EXPECT_EQ(S.Stops, Playing.Stops + 1);
  EXPECT_EQ(S.Frees, Playing.Frees + 1);

  MusicOn = true;
  UpdateMusic();
  ASSERT_TRUE(WaitForBlocks(1));
  S = SongPlayerState();
  EXPECT_TRUE(MusicPlaying);
  EXPECT_TRUE(S.Playing);
  EXPECT_EQ(S.Loads, Playing.Loads + 1);
  EXPECT_LT(S.FirstBlockTime, 100);
}

TEST_F(SoundTest, FreeSoundWithTheMusicStoppedDoesNotTouchThePlayer) {
  InitSound();
  const TSongPlayerState Before = SongPlayerState();
  FreeSound();
  const TSongPlayerState After = SongPlayerState();
  EXPECT_EQ(After.Loads, Before.Loads);
  EXPECT_EQ(After.Plays, Before.Plays);
  EXPECT_EQ(After.Stops, Before.Stops);
  EXPECT_EQ(After.Frees, Before.Frees);
  EXPECT_EQ(SoundEngine->SampleCount, 0);
  EXPECT_FALSE(SoundEngine->PrimaryBuffer);
}

TEST_F(SoundTest, FreeSoundStopsPlayingMusic) {
  MusicOn = true;
  InitSound();
  ASSERT_TRUE(SongPlayerState().Playing);
  FreeSound();
  EXPECT_FALSE(MusicPlaying);
  EXPECT_FALSE(SongPlayerState().Playing);
  EXPECT_FALSE(SongPlayerState().SongLoaded);
}

TEST_F(SoundTest, ABrokenMusicFileGivesNoMusicAndTheGameGoesOn) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  Dir.Write("sounds/music.xm", "not a module at all");
  MusicOn = true;
  InitSound();
  const TSongPlayerState S = SongPlayerState();
  EXPECT_TRUE(MusicPlaying);  // a start was attempted
  EXPECT_FALSE(S.SongLoaded);
  EXPECT_FALSE(S.Playing);
  UpdateMusic();  // no second attempt until the music is stopped
  EXPECT_EQ(SongPlayerState().Loads, S.Loads);
  PlaySound(5);
  EXPECT_GT(Peak(2048), 0.05f);
}

// The generated effects: canonical 16-bit mono PCM, short, at a sensible
// level, and starting and ending quietly so that they never click.
TEST(GeneratedSounds, AreShortCleanCanonicalWaves) {
  for (const char* Name : {"move", "drown", "raise", "clear", "exit"}) {
    SCOPED_TRACE(Name);
    std::ifstream In(test::RunDir() / "sounds" / (std::string(Name) + ".wav"), std::ios::binary);
    const std::string B((std::istreambuf_iterator<char>(In)), {});
    ASSERT_GT(B.size(), 44u);
    auto U16 = [&](size_t At) {
      return static_cast<uint32_t>(static_cast<uint8_t>(B[At]) | (static_cast<uint8_t>(B[At + 1]) << 8));
    };
    auto U32 = [&](size_t At) { return U16(At) | (U16(At + 2) << 16); };
    EXPECT_EQ(B.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(4), B.size() - 8);
    EXPECT_EQ(B.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32(16), 16u);
    EXPECT_EQ(U16(20), 1u);   // PCM
    EXPECT_EQ(U16(22), 1u);   // mono
    EXPECT_EQ(U32(24), 44100u);
    EXPECT_EQ(U32(28), 88200u);
    EXPECT_EQ(U16(32), 2u);
    EXPECT_EQ(U16(34), 16u);
    EXPECT_EQ(B.substr(36, 4), "data");
    ASSERT_EQ(U32(40), B.size() - 44);
    std::vector<double> S;
    for (size_t i = 44; i + 1 < B.size(); i += 2)
      S.push_back(static_cast<int16_t>(U16(i)) / 32768.0);
    const double Seconds = S.size() / 44100.0;
    EXPECT_GT(Seconds, 0.05);
    EXPECT_LT(Seconds, 1.5);
    double Max = 0, Sum = 0;
    for (double V : S) Max = std::max(Max, std::fabs(V)), Sum += V;
    EXPECT_GT(Max, 0.3);
    EXPECT_LT(Max, 0.9);
    EXPECT_LT(std::fabs(Sum / S.size()), 0.01);  // no offset
    for (size_t i = 0; i < 16; i++) {
      EXPECT_LT(std::fabs(S[i]), 0.01);
      EXPECT_LT(std::fabs(S[S.size() - 1 - i]), 0.01);
    }
  }
}

}  // namespace
