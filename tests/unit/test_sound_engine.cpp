// The effect engine against real OpenAL Soft on its loopback device: time
// passes for the sounds only as the test mixes output, so "still playing" and
// "finished" are exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/p_sound_device.h"
#include "platform/p_files.h"
#include "platform/p_sound_device_testing.h"
#include "sound/e_sound_engine.h"
#include "test_support.h"

using namespace quendal;

namespace {

constexpr uint32_t Rate = 44100;

void PutU16(std::string& S, uint32_t V) {
  S.push_back(static_cast<char>(V & 0xFF));
  S.push_back(static_cast<char>((V >> 8) & 0xFF));
}
void PutU32(std::string& S, uint32_t V) {
  PutU16(S, V & 0xFFFF);
  PutU16(S, V >> 16);
}

// What a test WAV header says. Zero block align and byte rate, and a data
// size of ~0, mean "the right value".
struct TWaveHeader {
  const char* Riff = "RIFF";
  const char* Wave = "WAVE";
  uint16_t Tag = 1, Channels = 1;
  uint32_t SamplesPerSec = Rate;
  uint32_t ByteRate = 0;
  uint16_t BlockAlign = 0, Bits = 16;
  uint32_t DataSize = ~0u;
};

// A WAV file in the canonical 44-byte layout around Data.
std::string WaveFile(const TWaveHeader& H, const std::string& Data) {
  const uint16_t Align = H.BlockAlign ? H.BlockAlign : static_cast<uint16_t>(H.Channels * H.Bits / 8);
  std::string S = H.Riff;
  PutU32(S, 36 + static_cast<uint32_t>(Data.size()));
  S += H.Wave;
  S += "fmt ";
  PutU32(S, 16);
  PutU16(S, H.Tag);
  PutU16(S, H.Channels);
  PutU32(S, H.SamplesPerSec);
  PutU32(S, H.ByteRate ? H.ByteRate : Align * H.SamplesPerSec);
  PutU16(S, Align);
  PutU16(S, H.Bits);
  S += "data";
  PutU32(S, H.DataSize != ~0u ? H.DataSize : static_cast<uint32_t>(Data.size()));
  return S + Data;
}

// Seconds of a 16-bit mono sine of amplitude Level (0..1), faded at both ends.
std::string Tone16(double Seconds, double Level = 0.8, double Freq = 440) {
  const int Frames = static_cast<int>(Seconds * Rate);
  std::string S;
  for (int i = 0; i < Frames; i++) {
    const double Fade = std::min({1.0, i / 64.0, (Frames - 1 - i) / 64.0});
    const double V = Level * Fade * std::sin(2 * 3.14159265358979 * Freq * i / Rate);
    PutU16(S, static_cast<uint16_t>(static_cast<int16_t>(std::lround(V * 32767))));
  }
  return S;
}

float Peak(const std::vector<float>& Samples) {
  float Max = 0;
  for (float V : Samples) Max = std::max(Max, std::fabs(V));
  return Max;
}

class SoundEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { UseLoopbackSoundOutput(Rate); }
  void SetUp() override { ASSERT_TRUE(Engine.Initialize()); }

  // Writes a WAV file into the test folder; returns its path.
  std::string Wave(const std::string& Name, const std::string& Data, TWaveHeader H = {}) {
    return Dir.Write(Name, WaveFile(H, Data));
  }
  // Mixes Frames stereo frames of output.
  std::vector<float> Render(uint32_t Frames) {
    std::vector<float> Out(Frames * 2);
    EXPECT_TRUE(RenderSoundOutput(Out.data(), Frames));
    return Out;
  }
  bool Sounding(int32_t Channel) {
    uint32_t Status = 0;
    EXPECT_TRUE(Engine.Channels[Channel].Buffer->GetStatus(Status));
    return Status & DSBSTATUS_PLAYING;
  }

  test::TTempDir Dir;
  TSoundEngine Engine;
};

TEST_F(SoundEngineTest, InitializeMakesThirtyTwoFreeChannels) {
  EXPECT_TRUE(Engine.DirectSound);
  EXPECT_TRUE(Engine.PrimaryBuffer);
  EXPECT_TRUE(Engine.Listener);
  EXPECT_EQ(Engine.ChannelCount, 32);
  ASSERT_EQ(Engine.Channels.size(), 32u);
  for (const TChannel& C : Engine.Channels) {
    EXPECT_EQ(C.SampleId, 0);
    EXPECT_FALSE(C.Buffer);
  }
  uint32_t Status = 0;
  ASSERT_TRUE(Engine.PrimaryBuffer->GetStatus(Status));
  EXPECT_TRUE(Status & DSBSTATUS_PLAYING);
}

TEST_F(SoundEngineTest, IdsFollowLoadOrderAndAFailureUsesNoId) {
  const std::string A = Wave("a.wav", Tone16(0.01));
  const std::string C = Wave("c.wav", Tone16(0.01));
  const std::string D = Wave("d.wav", Tone16(0.01));
  EXPECT_EQ(Engine.LoadSample(A), 1);
  EXPECT_EQ(Engine.LoadSample((Dir.Path() / "missing.wav").string()), -1);
  EXPECT_EQ(Engine.LoadSample(C), 2);
  EXPECT_EQ(Engine.LoadSample(D), 3);
  EXPECT_EQ(Engine.SampleCount, 3);
  EXPECT_EQ(Engine.LastSampleId, 3);
  // Newest first.
  ASSERT_NE(Engine.Samples, nullptr);
  EXPECT_EQ(Engine.Samples->Id, 3);
  EXPECT_EQ(Engine.Samples->FileName, D);
  EXPECT_EQ(Engine.Samples->Next->Id, 2);
  EXPECT_EQ(Engine.Samples->Next->Next->Id, 1);
  EXPECT_EQ(Engine.Samples->Next->Next->Next, nullptr);
  EXPECT_EQ(Engine.FindSample(2)->FileName, C);
  EXPECT_EQ(Engine.FindSample(4), nullptr);
}

TEST_F(SoundEngineTest, AFileNameLoadsOnceAndNamesDifferingInCaseAsTheSystemSays) {
  // Windows, which joins paths with a backslash, ignores letter case in
  // file names; Linux does not.
  const bool IgnoresCase = std::filesystem::path::preferred_separator == '\\';
  EXPECT_EQ(SameFileName("boom.wav", "BOOM.wav"), IgnoresCase);
  const std::string Lower = Wave("boom.wav", Tone16(0.01));
  ASSERT_EQ(Engine.LoadSample(Lower), 1);
  // The second request does not read the file at all: it may even be gone.
  std::filesystem::remove(Lower);
  EXPECT_EQ(Engine.LoadSample(Lower), 1);
  EXPECT_EQ(Engine.SampleCount, 1);
  const std::string Upper = Wave("BOOM.wav", Tone16(0.01));
  EXPECT_EQ(Engine.LoadSample(Upper), IgnoresCase ? 1 : 2);
  EXPECT_EQ(Engine.SampleCount, IgnoresCase ? 1 : 2);
}

TEST_F(SoundEngineTest, BadFilesAreRefusedAndLeaveNoTrace) {
  struct TCase {
    const char* What;
    TWaveHeader Header;
  };
  std::vector<TCase> Cases;
  TWaveHeader H;
  H.Riff = "RIFX";
  Cases.push_back({"not RIFF", H});
  H = {};
  H.Wave = "AVI ";
  Cases.push_back({"not WAVE", H});
  H = {};
  H.Bits = 4;
  Cases.push_back({"4 bits", H});
  H = {};
  H.Bits = 24;
  Cases.push_back({"24 bits", H});
  H = {};
  H.Channels = 0;
  Cases.push_back({"no channels", H});
  H = {};
  H.Channels = 3;
  Cases.push_back({"three channels", H});
  H = {};
  H.Tag = 3;
  Cases.push_back({"not PCM", H});
  H = {};
  H.SamplesPerSec = 0;
  Cases.push_back({"rate 0", H});
  H = {};
  H.DataSize = 0x7FFFFFF0u;  // far more than the file holds, and than any sound
  Cases.push_back({"huge data size", H});
  H = {};
  H.DataSize = 0;
  Cases.push_back({"no data", H});
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    EXPECT_EQ(Engine.LoadSample(Wave("bad.wav", Tone16(0.01), Case.Header)), -1);
    EXPECT_EQ(Engine.SampleCount, 0);
    EXPECT_EQ(Engine.LastSampleId, 0);
    EXPECT_EQ(Engine.Samples, nullptr);
  }
  EXPECT_EQ(Engine.LoadSample(Wave("good.wav", Tone16(0.01))), 1);
}

TEST_F(SoundEngineTest, BlockAlignAndByteRateAreRecomputed) {
  TWaveHeader H;
  H.SamplesPerSec = 22050;
  H.BlockAlign = 3;
  H.ByteRate = 12345;
  const int32_t Id = Engine.LoadSample(Wave("odd.wav", Tone16(0.01), H));
  ASSERT_EQ(Id, 1);
  TWaveFormat Format;
  ASSERT_TRUE(Engine.FindSample(Id)->Buffer->GetFormat(Format));
  EXPECT_EQ(Format.BlockAlign, 2);
  EXPECT_EQ(Format.AvgBytesPerSec, 2u * 22050u);
  EXPECT_EQ(Format.SamplesPerSec, 22050u);
  EXPECT_EQ(Format.BitsPerSample, 16);
}

TEST_F(SoundEngineTest, ThirtyThirdPlayOfABusySampleFindsNoChannel) {
  const int32_t Id = Engine.LoadSample(Wave("long.wav", Tone16(1.0)));
  ASSERT_EQ(Id, 1);
  for (int32_t i = 0; i < 32; i++) EXPECT_EQ(Engine.PlaySample(Id, false, TVector{}), i);
  EXPECT_EQ(Engine.PlaySample(Id, false, TVector{}), -1);
  for (int32_t i = 0; i < 32; i++) {
    EXPECT_EQ(Engine.Channels[i].SampleId, Id);
    EXPECT_TRUE(Sounding(i));
  }
  EXPECT_EQ(Engine.PlaySample(99, false, TVector{}), -1);
}

TEST_F(SoundEngineTest, AnIdleChannelOfTheSameSampleIsRestarted) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  const int32_t Id = Engine.LoadSample(Wave("blip.wav", Tone16(0.02)));
  ASSERT_EQ(Engine.PlaySample(Id, false, TVector{}), 0);
  const IDirectSoundBuffer First = Engine.Channels[0].Buffer;
  Render(4096);
  EXPECT_FALSE(Sounding(0));
  EXPECT_EQ(Engine.PlaySample(Id, false, TVector{}), 0);
  EXPECT_EQ(Engine.Channels[0].Buffer, First);  // the same duplicate, not a new one
  EXPECT_TRUE(Sounding(0));
  EXPECT_FALSE(Engine.Channels[1].Buffer);
}

TEST_F(SoundEngineTest, AnotherSampleTakesAFreeChannelBeforeAnIdleOne) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  const int32_t Short = Engine.LoadSample(Wave("short.wav", Tone16(0.02)));
  const int32_t Long = Engine.LoadSample(Wave("long.wav", Tone16(1.0)));
  ASSERT_EQ(Engine.PlaySample(Short, false, TVector{}), 0);
  Render(4096);
  ASSERT_FALSE(Sounding(0));
  // Channel 0 is idle but holds the other sample: the first free one is used.
  for (int32_t i = 1; i < 32; i++) EXPECT_EQ(Engine.PlaySample(Long, false, TVector{}), i);
  EXPECT_EQ(Engine.Channels[0].SampleId, Short);
  // No channel is free now: the idle one is taken over.
  EXPECT_EQ(Engine.PlaySample(Long, false, TVector{}), 0);
  EXPECT_EQ(Engine.Channels[0].SampleId, Long);
  EXPECT_TRUE(Sounding(0));
  EXPECT_EQ(Engine.PlaySample(Short, false, TVector{}), -1);
}

TEST_F(SoundEngineTest, APlayedSampleIsHeardWhilePlayingAndSilentAfter) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  const int32_t Id = Engine.LoadSample(Wave("tone.wav", Tone16(0.1, 0.8)));
  EXPECT_EQ(Peak(Render(2048)), 0.0f);
  ASSERT_EQ(Engine.PlaySample(Id, false, TVector{}), 0);
  const float Heard = Peak(Render(2048));
  EXPECT_GT(Heard, 0.3f);
  EXPECT_LT(Heard, 1.0f);
  Render(4410);  // past the end of the 0.1 s tone
  EXPECT_FALSE(Sounding(0));
  EXPECT_EQ(Peak(Render(4096)), 0.0f);
}

TEST_F(SoundEngineTest, EightBitDataIsUnsigned) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  // 0x80 is silence in 8-bit data; a tone swings around it.
  std::string Silence(4410, '\x80'), Tone;
  for (int i = 0; i < 4410; i++)
    Tone.push_back(static_cast<char>(128 + std::lround(100 * std::sin(i * 0.0627))));
  TWaveHeader H;
  H.Bits = 8;
  const int32_t Quiet = Engine.LoadSample(Wave("quiet8.wav", Silence, H));
  const int32_t Loud = Engine.LoadSample(Wave("loud8.wav", Tone, H));
  ASSERT_EQ(Engine.PlaySample(Quiet, false, TVector{}), 0);
  EXPECT_TRUE(Sounding(0));
  EXPECT_EQ(Peak(Render(2048)), 0.0f);
  ASSERT_EQ(Engine.PlaySample(Loud, false, TVector{}), 1);
  EXPECT_GT(Peak(Render(2048)), 0.3f);
}

TEST_F(SoundEngineTest, StereoSixteenBitPlays) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  std::string Data;
  const std::string Mono = Tone16(0.05);
  for (size_t i = 0; i + 1 < Mono.size(); i += 2) Data += Mono.substr(i, 2) + Mono.substr(i, 2);
  TWaveHeader H;
  H.Channels = 2;
  const int32_t Id = Engine.LoadSample(Wave("stereo.wav", Data, H));
  ASSERT_EQ(Id, 1);
  ASSERT_EQ(Engine.PlaySample(Id, false, TVector{}), 0);
  EXPECT_GT(Peak(Render(1024)), 0.3f);
}

TEST_F(SoundEngineTest, PositionsAreNeverCommittedSoEveryEffectIsHeardAlike) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  const int32_t Id = Engine.LoadSample(Wave("tone.wav", Tone16(0.05)));
  ASSERT_EQ(Engine.PlaySample(Id, false, TVector{}), 0);
  const float Near = Peak(Render(1024));
  Render(4096);
  ASSERT_EQ(Engine.PlaySample(Id, false, MakeVector(5000, 0, 0)), 0);
  const float Far = Peak(Render(1024));
  EXPECT_GT(Near, 0.3f);
  EXPECT_NEAR(Far, Near, Near * 0.02f);
}

TEST_F(SoundEngineTest, LoopingPlayGoesOnPastTheEnd) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  const int32_t Id = Engine.LoadSample(Wave("loop.wav", Tone16(0.02)));
  ASSERT_EQ(Engine.PlaySample(Id, true, TVector{}), 0);
  Render(8820);
  EXPECT_TRUE(Sounding(0));
  EXPECT_GT(Peak(Render(2048)), 0.3f);
}

TEST_F(SoundEngineTest, UnloadingStopsItsChannelsAndTwiceChangesNothing) {
  const int32_t A = Engine.LoadSample(Wave("a.wav", Tone16(1.0)));
  const int32_t B = Engine.LoadSample(Wave("b.wav", Tone16(1.0)));
  ASSERT_EQ(Engine.PlaySample(A, false, TVector{}), 0);
  ASSERT_EQ(Engine.PlaySample(B, false, TVector{}), 1);
  ASSERT_EQ(Engine.PlaySample(A, false, TVector{}), 2);
  EXPECT_TRUE(Engine.UnloadSample(A));
  for (int32_t i : {0, 2}) {
    EXPECT_FALSE(Engine.Channels[i].Buffer);
    EXPECT_FALSE(Engine.Channels[i].Buffer3D);
    EXPECT_EQ(Engine.Channels[i].SampleId, -1);
  }
  EXPECT_EQ(Engine.Channels[1].SampleId, B);
  EXPECT_TRUE(Sounding(1));
  EXPECT_EQ(Engine.SampleCount, 1);
  EXPECT_EQ(Engine.FindSample(A), nullptr);
  ASSERT_NE(Engine.FindSample(B), nullptr);

  EXPECT_FALSE(Engine.UnloadSample(A));
  EXPECT_EQ(Engine.SampleCount, 1);
  EXPECT_EQ(Engine.FindSample(B)->Id, B);
  EXPECT_EQ(Engine.PlaySample(A, false, TVector{}), -1);
  // The freed channel is the first free one again.
  EXPECT_EQ(Engine.PlaySample(B, false, TVector{}), 0);
}

TEST_F(SoundEngineTest, ReleaseAllSilencesEverythingButKeepsTheDevice) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  const int32_t Id = Engine.LoadSample(Wave("a.wav", Tone16(1.0)));
  ASSERT_EQ(Engine.PlaySample(Id, true, TVector{}), 0);
  EXPECT_GT(Peak(Render(1024)), 0.3f);
  Engine.ReleaseAll();
  EXPECT_EQ(Peak(Render(1024)), 0.0f);
  EXPECT_EQ(Engine.SampleCount, 0);
  EXPECT_EQ(Engine.Samples, nullptr);
  EXPECT_FALSE(Engine.PrimaryBuffer);
  EXPECT_TRUE(Engine.DirectSound);
  EXPECT_TRUE(Engine.Listener);
  for (const TChannel& C : Engine.Channels) {
    EXPECT_FALSE(C.Buffer);
    EXPECT_EQ(C.SampleId, -1);
  }
  EXPECT_EQ(Engine.PlaySample(Id, false, TVector{}), -1);
}

TEST(SoundEngineWithoutDevice, LoadsAndPlaysNothing) {
  test::TTempDir Dir;
  const std::string File = Dir.Write("a.wav", WaveFile({}, Tone16(0.01)));
  TSoundEngine Engine;  // as after a failed Initialize
  EXPECT_EQ(Engine.LoadSample(File), -1);
  EXPECT_EQ(Engine.LastSampleId, 0);
  EXPECT_EQ(Engine.PlaySample(1, false, TVector{}), -1);
  EXPECT_FALSE(Engine.UnloadSample(1));
  Engine.ReleaseAll();
}

TEST(SoundEngineDeathTest, AFileShorterThanItsDataSizeIsRuntimeError100) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TTempDir Dir;
  TWaveHeader H;
  H.DataSize = 100000;
  const std::string File = Dir.Write("short.wav", WaveFile(H, Tone16(0.01)));
  EXPECT_EXIT(
      {
        UseLoopbackSoundOutput(Rate);
        TSoundEngine Engine;
        Engine.Initialize();
        Engine.LoadSample(File);
      },
      ::testing::ExitedWithCode(100), test::StderrMatches("Runtime error 100 at [0-9A-F]{8}"));
}

}  // namespace
