// The sound device seam itself, on OpenAL Soft's loopback device (Linux) or
// DirectSound (Windows): what the engine relies on from buffers, duplicates,
// locks and status. The cases that listen to the output need the loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/p_sound_device.h"
#include "platform/p_sound_device_testing.h"

using namespace quendal;

namespace {

constexpr uint32_t Rate = 44100;

TWaveFormat Pcm(uint16_t Channels, uint16_t Bits) {
  TWaveFormat F;
  F.FormatTag = WAVE_FORMAT_PCM;
  F.Channels = Channels;
  F.SamplesPerSec = Rate;
  F.BitsPerSample = Bits;
  F.BlockAlign = static_cast<uint16_t>(Channels * Bits / 8);
  F.AvgBytesPerSec = F.BlockAlign * Rate;
  return F;
}

class SoundDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { UseLoopbackSoundOutput(Rate); }
  void SetUp() override { ASSERT_TRUE(DirectSoundCreate(Device)); }

  // A 16-bit mono buffer of Frames frames filled with a square wave of
  // amplitude Level (0..32767); Level 0 leaves it silent.
  IDirectSoundBuffer Buffer(uint32_t Frames, int16_t Level) {
    const TWaveFormat Format = Pcm(1, 16);
    TBufferDescription D;
    D.Flags = DSBCAPS_STATIC | DSBCAPS_CTRL3D;
    D.BufferBytes = Frames * 2;
    D.Format = &Format;
    IDirectSoundBuffer B;
    EXPECT_TRUE(Device->CreateSoundBuffer(D, B));
    if (B && Level != 0) Fill(B, Level);
    return B;
  }
  void Fill(const IDirectSoundBuffer& B, int16_t Level) {
    void *P1, *P2;
    uint32_t N1, N2;
    ASSERT_TRUE(B->Lock(0, 0, P1, N1, P2, N2, DSBLOCK_ENTIREBUFFER));
    auto* Bytes = static_cast<uint8_t*>(P1);
    for (uint32_t i = 0; i + 1 < N1; i += 2) {
      const int16_t V = (i / 2) % 40 < 20 ? Level : static_cast<int16_t>(-Level);
      Bytes[i] = static_cast<uint8_t>(V & 0xFF);  // little-endian, as in a WAV file
      Bytes[i + 1] = static_cast<uint8_t>((V >> 8) & 0xFF);
    }
    ASSERT_TRUE(B->Unlock(P1, N1, P2, N2));
  }
  float Peak(uint32_t Frames) {
    std::vector<float> Out(Frames * 2);
    EXPECT_TRUE(RenderSoundOutput(Out.data(), Frames));
    float Max = 0;
    for (float V : Out) Max = std::max(Max, std::fabs(V));
    return Max;
  }
  static bool Sounding(const IDirectSoundBuffer& B) {
    uint32_t Status = 0;
    EXPECT_TRUE(B->GetStatus(Status));
    return Status & DSBSTATUS_PLAYING;
  }

  IDirectSound Device;
};

TEST_F(SoundDeviceTest, FormatsOpenALCannotPlayAreRefused) {
  struct TCase {
    const char* What;
    TWaveFormat Format;
    uint32_t Bytes;
  };
  TWaveFormat Mismatched = Pcm(1, 16);
  Mismatched.BlockAlign = 3;
  TWaveFormat Float = Pcm(1, 32);
  Float.FormatTag = 3;
  const TCase Cases[] = {{"no channels", Pcm(0, 16), 100},  {"three channels", Pcm(3, 16), 120},
                         {"24 bits", Pcm(1, 24), 120},      {"32-bit float", Float, 120},
                         {"block align 3", Mismatched, 120}, {"no bytes", Pcm(1, 16), 0},
                         {"over 64 MiB", Pcm(1, 16), MaxSoundBufferBytes + 2}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TBufferDescription D;
    D.Flags = DSBCAPS_STATIC;
    D.BufferBytes = C.Bytes;
    D.Format = &C.Format;
    IDirectSoundBuffer B;
    EXPECT_FALSE(Device->CreateSoundBuffer(D, B));
    EXPECT_FALSE(B);
  }
  for (auto [Channels, Bits] : {std::pair{1, 8}, {2, 8}, {1, 16}, {2, 16}}) {
    const TWaveFormat F = Pcm(static_cast<uint16_t>(Channels), static_cast<uint16_t>(Bits));
    TBufferDescription D;
    D.Flags = DSBCAPS_STATIC;
    D.BufferBytes = 400;
    D.Format = &F;
    IDirectSoundBuffer B;
    EXPECT_TRUE(Device->CreateSoundBuffer(D, B)) << Channels << " x " << Bits;
  }
}

// Both back ends: a voice played once ends by itself, and Play after that
// sounds again. The loopback device's time passes as it mixes; DirectSound
// plays on its own in real time, so the end is polled for.
TEST_F(SoundDeviceTest, APlayedVoiceEndsByItselfAndPlaysAgain) {
  const IDirectSoundBuffer B = Buffer(4410, 20000);  // 0.1 s
  auto PlaysOn = [&] {
    for (int i = 0; i < 500 && Sounding(B); i++) {
      if (SoundOutputCanBeRead())
        Peak(441);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  for (int Round = 0; Round < 2; Round++) {
    SCOPED_TRACE(Round);
    ASSERT_TRUE(B->Play(0));
    EXPECT_TRUE(Sounding(B));
    PlaysOn();
    EXPECT_FALSE(Sounding(B)) << "still sounding after 5 s";
  }
  ASSERT_TRUE(B->Play(DSBPLAY_LOOPING));
  uint32_t Status = 0;
  ASSERT_TRUE(B->GetStatus(Status));
  EXPECT_EQ(Status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  ASSERT_TRUE(B->Stop());
  EXPECT_FALSE(Sounding(B));
}

TEST_F(SoundDeviceTest, ADuplicatePlaysTheSameDataOnItsOwn) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  const IDirectSoundBuffer Original = Buffer(441, 20000);
  IDirectSoundBuffer Copy;
  ASSERT_TRUE(Device->DuplicateSoundBuffer(Original, Copy));
  ASSERT_TRUE(Copy->Play(0));
  EXPECT_TRUE(Sounding(Copy));
  EXPECT_FALSE(Sounding(Original));
  EXPECT_GT(Peak(256), 0.3f);
  // The copy lives on when the original is dropped.
  IDirectSoundBuffer Again;
  ASSERT_TRUE(Device->DuplicateSoundBuffer(Copy, Again));
  Peak(1024);
  ASSERT_TRUE(Again->Play(0));
  EXPECT_GT(Peak(256), 0.3f);
}

TEST_F(SoundDeviceTest, StopHaltsWherePlayGoesOn) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  const IDirectSoundBuffer B = Buffer(4410, 20000);  // 0.1 s
  ASSERT_TRUE(B->Play(0));
  Peak(2205);
  ASSERT_TRUE(B->Stop());
  EXPECT_FALSE(Sounding(B));
  EXPECT_EQ(Peak(1024), 0.0f);
  ASSERT_TRUE(B->Play(0));
  Peak(2205 + 256);  // only the other half was left
  EXPECT_FALSE(Sounding(B));
  EXPECT_EQ(Peak(512), 0.0f);
}

TEST_F(SoundDeviceTest, LoopingIsReportedAndCanBeDroppedWhilePlaying) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  const IDirectSoundBuffer B = Buffer(441, 20000);
  ASSERT_TRUE(B->Play(DSBPLAY_LOOPING));
  Peak(4410);
  uint32_t Status = 0;
  ASSERT_TRUE(B->GetStatus(Status));
  EXPECT_EQ(Status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  ASSERT_TRUE(B->Play(0));  // runs to its end this time
  Peak(1024);
  EXPECT_FALSE(Sounding(B));
}

TEST_F(SoundDeviceTest, NewBytesReachEveryVoiceOnUnlockButNotWhileOneSounds) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  const IDirectSoundBuffer B = Buffer(4410, 0);
  IDirectSoundBuffer Copy;
  ASSERT_TRUE(Device->DuplicateSoundBuffer(B, Copy));
  ASSERT_TRUE(Copy->Play(0));
  EXPECT_EQ(Peak(256), 0.0f);  // silence until it is filled
  void *P1, *P2;
  uint32_t N1, N2;
  ASSERT_TRUE(B->Lock(0, 0, P1, N1, P2, N2, DSBLOCK_ENTIREBUFFER));
  EXPECT_EQ(N1, 8820u);
  EXPECT_EQ(P2, nullptr);
  EXPECT_FALSE(B->Lock(0, 0, P1, N1, P2, N2, DSBLOCK_ENTIREBUFFER));  // one lock at a time
  EXPECT_FALSE(B->Unlock(P1, N1, P2, N2));  // the copy is sounding
  Peak(8820);
  Fill(B, 20000);
  ASSERT_TRUE(Copy->Play(0));
  EXPECT_GT(Peak(256), 0.3f);
}

TEST_F(SoundDeviceTest, ALockPastTheEndWrapsToTheStart) {
  const IDirectSoundBuffer B = Buffer(100, 0);
  void *P1, *P2;
  uint32_t N1, N2;
  ASSERT_TRUE(B->Lock(150, 100, P1, N1, P2, N2, 0));
  EXPECT_EQ(N1, 50u);
  EXPECT_EQ(N2, 50u);
  EXPECT_EQ(static_cast<uint8_t*>(P1) - static_cast<uint8_t*>(P2), 150);
  EXPECT_TRUE(B->Unlock(P1, N1, P2, N2));
  EXPECT_FALSE(B->Lock(200, 10, P1, N1, P2, N2, 0));
  EXPECT_FALSE(B->Lock(0, 201, P1, N1, P2, N2, 0));
}

TEST_F(SoundDeviceTest, ThePrimaryBufferHasTheListenerAndNoBytes) {
  TBufferDescription D;
  D.Flags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRL3D;
  IDirectSoundBuffer Primary;
  ASSERT_TRUE(Device->CreateSoundBuffer(D, Primary));
  IDirectSound3DListener Listener;
  EXPECT_TRUE(Primary->QueryListener(Listener));
  IDirectSound3DBuffer Controls;
  EXPECT_FALSE(Primary->Query3DBuffer(Controls));
  void *P1, *P2;
  uint32_t N1, N2;
  EXPECT_FALSE(Primary->Lock(0, 0, P1, N1, P2, N2, DSBLOCK_ENTIREBUFFER));
  IDirectSoundBuffer Copy;
  EXPECT_FALSE(Device->DuplicateSoundBuffer(Primary, Copy));
  EXPECT_FALSE(Sounding(Primary));
  ASSERT_TRUE(Primary->Play(DSBPLAY_LOOPING));
  EXPECT_TRUE(Sounding(Primary));
  EXPECT_TRUE(Device->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE));
}

TEST_F(SoundDeviceTest, DeferredPositionsWaitForTheCommit) {
  // What this case checks is heard in the output, which only OpenAL
  // Soft's loopback device lets a test read.
  if (!SoundOutputCanBeRead()) GTEST_SKIP() << "this sound device's output cannot be read back";
  TBufferDescription D;
  D.Flags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  IDirectSoundBuffer Primary;
  ASSERT_TRUE(Device->CreateSoundBuffer(D, Primary));
  IDirectSound3DListener Listener;
  ASSERT_TRUE(Primary->QueryListener(Listener));
  const IDirectSoundBuffer B = Buffer(44100, 20000);
  IDirectSound3DBuffer Controls;
  ASSERT_TRUE(B->Query3DBuffer(Controls));
  ASSERT_TRUE(B->Play(0));
  const float Near = Peak(512);
  ASSERT_TRUE(Controls->SetPosition(50, 0, 0, DS3D_DEFERRED));
  Peak(512);
  EXPECT_NEAR(Peak(512), Near, Near * 0.02f);
  ASSERT_TRUE(Listener->CommitDeferredSettings());
  Peak(512);
  EXPECT_LT(Peak(512), Near * 0.5f);  // now placed far away
}

}  // namespace
