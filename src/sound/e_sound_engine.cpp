// e_sound_engine.cpp -- the effect engine over the sound device seam.
#include "sound/e_sound_engine.h"

#include <cstring>

#include "common/e_files.h"
#include "common/e_utils.h"
#include "platform/p_files.h"

namespace quendal {

std::unique_ptr<TSoundEngine> SoundEngine;

namespace {

constexpr int32_t EngineChannels = 32;

}  // namespace

// The channels go before the samples, so the duplicates are let go before the buffers they were
// made from.
TSoundEngine::~TSoundEngine() {
  Channels.clear();
  while (Samples) {
    TSample* Next = Samples->Next;
    delete Samples;
    Samples = Next;
  }
}

bool TSoundEngine::Initialize(PWindow* GameWindow) {
  Window = GameWindow;
  if (!DirectSoundCreate(DirectSound)) return false;
  DirectSound->SetCooperativeLevel(Window, DSSCL_EXCLUSIVE);

  TBufferDescription Primary;
  Primary.Flags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRL3D;
  if (!DirectSound->CreateSoundBuffer(Primary, PrimaryBuffer)) return false;
  if (!PrimaryBuffer->Play(DSBPLAY_LOOPING)) return false;

  if (PrimaryBuffer->QueryListener(Listener)) {
    Listener->SetDistanceFactor(1.0f, DS3D_DEFERRED);
    Listener->SetRolloffFactor(0.05f, DS3D_DEFERRED);
    // Front is (0, 1, 0) and top is (0, 0, 1): the listener looks along +Y with +Z up. Like the
    // two factors, it waits for the commit below.
    Listener->SetOrientation(0, 1, 0, 0, 0, 1, DS3D_DEFERRED);
    Listener->CommitDeferredSettings();
  }

  Samples = nullptr;
  LastSampleId = 0;
  SampleCount = 0;
  // The channels are made last, so after an early return above ChannelCount is still 0 and
  // PlaySample finds no channel to use.
  ChannelCount = EngineChannels;
  Channels.assign(ChannelCount, TChannel{});
  return true;
}

bool TSoundEngine::LoadWaveFile(TSample& Sample, const std::string& FileName) {
  if (!FileExists(FileName)) return false;
  TBinaryReader File(FileName);
  char Tag[4];
  File.Read(Tag, 4);
  if (std::memcmp(Tag, "RIFF", 4) != 0) return false;
  File.Seek(8);
  File.Read(Tag, 4);
  if (std::memcmp(Tag, "WAVE", 4) != 0) return false;

  File.Seek(20);
  uint8_t Record[18];
  File.Read(Record, sizeof Record);
  TWaveFormat Format;
  Format.FormatTag = LittleU16(Record);
  Format.Channels = LittleU16(Record + 2);
  Format.SamplesPerSec = LittleU32(Record + 4);
  Format.BitsPerSample = LittleU16(Record + 14);
  Format.ExtraSize = LittleU16(Record + 16);
  // The file's own block align and byte rate are not trusted.
  Format.BlockAlign = static_cast<uint16_t>((Format.BitsPerSample / 8) * Format.Channels);
  // For 16-bit stereo at 44100 Hz the block align is 16 / 8 * 2 = 4 and the byte rate 4 * 44100 =
  // 176400.
  Format.AvgBytesPerSec = static_cast<uint32_t>(Format.BlockAlign) * Format.SamplesPerSec;
  // Fewer than 8 bits would make BitsPerSample / 8, and with it the block align, 0.
  if (Format.BitsPerSample < 8) return false;

  File.Seek(40);
  const uint32_t DataSize = File.ReadU32();
  // Never more memory than any sound of the game could need, whatever the
  // header claims.
  if (DataSize > MaxSoundBufferBytes || !DirectSound) return false;

  TBufferDescription Description;
  Description.Flags = DSBCAPS_STATIC | DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME;
  Description.BufferBytes = DataSize;
  Description.Format = &Format;
  if (!DirectSound->CreateSoundBuffer(Description, Sample.Buffer)) return false;

  void* Block1 = nullptr;
  void* Block2 = nullptr;
  uint32_t Bytes1 = 0, Bytes2 = 0;
  if (!Sample.Buffer->Lock(0, 0, Block1, Bytes1, Block2, Bytes2, DSBLOCK_ENTIREBUFFER))
    return false;
  File.Seek(44);
  File.Read(Block1, Bytes1);
  // A lock may hand the buffer over in two pieces; the second read carries on in the file where
  // the first ended.
  if (Block2) File.Read(Block2, Bytes2);
  return Sample.Buffer->Unlock(Block1, Bytes1, Block2, Bytes2);
}

int32_t TSoundEngine::LoadSample(const std::string& FileName) {
  for (TSample* S = Samples; S; S = S->Next)
    if (SameFileName(S->FileName, FileName)) return S->Id;

  auto Sample = std::make_unique<TSample>();
  Sample->FileName = FileName;
  if (!LoadWaveFile(*Sample, FileName)) return -1;  // the buffer goes with it
  LastSampleId++;
  Sample->Id = LastSampleId;
  Sample->Next = Samples;
  Samples = Sample.release();
  SampleCount++;
  return LastSampleId;
}

bool TSoundEngine::PrepareChannel(int32_t I, int32_t Id) {
  TChannel& Channel = Channels[I];
  // Set even if the duplicate then fails, so SampleId alone does not show a channel in use; Buffer
  // does.
  Channel.SampleId = Id;
  const TSample* Sample = FindSample(Id);
  if (Sample && DirectSound->DuplicateSoundBuffer(Sample->Buffer, Channel.Buffer) &&
      Channel.Buffer->Query3DBuffer(Channel.Buffer3D))
    return true;
  Channel.Buffer3D = nullptr;
  Channel.Buffer = nullptr;
  return false;
}

int32_t TSoundEngine::StartChannel(int32_t I, bool Loop, const TVector& Position) {
  TChannel& Channel = Channels[I];
  // Deferred and never committed: the effects are not placed in space.
  Channel.Buffer3D->SetPosition(Position.X, Position.Y, Position.Z, DS3D_DEFERRED);
  DirectSound->SetCooperativeLevel(Window, DSSCL_NORMAL);
  // A channel that fails to start keeps its buffer, so pass 1 can try it again for the same
  // sample.
  if (!Channel.Buffer->Play(Loop ? DSBPLAY_LOOPING : 0)) return -1;
  return I;
}

// With all channels empty, sample 3 first takes channel 0; played again while that sounds, it
// takes channel 1; once channel 0 is quiet, a third play restarts it in pass 1 without a new
// duplicate.
int32_t TSoundEngine::PlaySample(int32_t Id, bool Loop, const TVector& Position) {
  if (!FindSample(Id)) return -1;

  // Pass 1: a channel of this sample that has gone quiet.
  for (int32_t I = 0; I < ChannelCount; I++) {
    TChannel& Channel = Channels[I];
    uint32_t Status = 0;
    if (Channel.Buffer && Channel.SampleId == Id && Channel.Buffer->GetStatus(Status) &&
        !(Status & DSBSTATUS_PLAYING))
      return StartChannel(I, Loop, Position);
  }
  // Pass 2: a channel that has never held a buffer, or was emptied.
  for (int32_t I = 0; I < ChannelCount; I++) {
    if (Channels[I].Buffer) continue;
    if (!PrepareChannel(I, Id)) return -1;
    return StartChannel(I, Loop, Position);
  }
  // Pass 3: any quiet channel, taken over from its sample.
  for (int32_t I = 0; I < ChannelCount; I++) {
    TChannel& Channel = Channels[I];
    uint32_t Status = 0;
    // Buffer needs no test here, since pass 2 returns at the first empty channel. A failed
    // GetStatus counts as quiet, unlike in pass 1, and the channel is taken over.
    if (Channel.Buffer->GetStatus(Status) && (Status & DSBSTATUS_PLAYING)) continue;
    Channel.Buffer = nullptr;
    Channel.Buffer3D = nullptr;
    if (!PrepareChannel(I, Id)) return -1;
    return StartChannel(I, Loop, Position);
  }
  return -1;  // every channel sounds; nothing is cut off
}

bool TSoundEngine::UnloadSample(int32_t Id) {
  // Keeps SampleCount right when an id is unloaded twice, as happens for sounds that share a file:
  // the second call ends here.
  if (!FindSample(Id)) return false;
  for (TChannel& Channel : Channels) {
    if (Channel.SampleId != Id) continue;
    if (Channel.Buffer) Channel.Buffer->Stop();
    Channel.Buffer = nullptr;
    Channel.Buffer3D = nullptr;
    Channel.SampleId = -1;
  }
  // Link points at the pointer that leads to the node, so the head of the list is unlinked like
  // any other.
  for (TSample** Link = &Samples; *Link; Link = &(*Link)->Next) {
    if ((*Link)->Id != Id) continue;
    TSample* Gone = *Link;
    *Link = Gone->Next;
    delete Gone;  // releases its buffer
    // Needed: after the last node is removed *Link is null, and the loop step would read through
    // it.
    break;
  }
  SampleCount--;
  return true;
}

void TSoundEngine::ReleaseAll() {
  for (TChannel& Channel : Channels) {
    Channel.Buffer = nullptr;
    Channel.Buffer3D = nullptr;
    Channel.SampleId = -1;
  }
  while (Samples) {
    TSample* Next = Samples->Next;
    delete Samples;
    Samples = Next;
  }
  SampleCount = 0;
  PrimaryBuffer = nullptr;
}

// Ids start at 1, so the -1 of a failed load matches nothing, and PlaySample and UnloadSample can
// be given it as it is.
TSample* TSoundEngine::FindSample(int32_t Id) {
  for (TSample* S = Samples; S; S = S->Next)
    if (S->Id == Id) return S;
  return nullptr;
}

}  // namespace quendal
