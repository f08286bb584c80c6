// p_sound_device_dsound.cpp -- the sound device on DirectSound, for Windows.
// A device is one IDirectSound with its primary buffer and 3-D listener; a
// static buffer's bytes are kept in memory while locked and copied into the
// DirectSound buffer on unlock; each buffer, original or duplicate, is one
// DirectSound buffer sharing that data. The music player's stream is a
// looping DirectSound buffer refilled behind its play cursor.
#include "platform/p_sound_device.h"
#include "platform/p_sound_device_testing.h"
#include "platform/p_sound_output.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quendal {

namespace {

// Releases a COM object when the holder goes.
template <typename T>
struct TCom {
  // A null P means nothing is held. Calls that return an interface write straight into P, so P
  // must be empty at that point, or the old reference would be lost.
  T* P = nullptr;
  TCom() = default;
  // Copying is barred because two holders of one pointer would each release the same reference.
  TCom(const TCom&) = delete;
  TCom& operator=(const TCom&) = delete;
  ~TCom() {
    if (P) P->Release();
  }
};

// Opens the default output with the normal cooperative level. DirectSound
// wants a window for it; the desktop's stands for the game's, and every
// buffer has global focus, so that sound never depends on which window is
// in front.
::IDirectSound* OpenDevice() {
  ::IDirectSound* Device = nullptr;
  // The leading colons pick the Windows function; this namespace has a DirectSoundCreate of its
  // own.
  if (FAILED(::DirectSoundCreate(nullptr, &Device, nullptr))) return nullptr;
  if (FAILED(Device->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY))) {
    // Device is a bare pointer here, not a TCom, so this failure path has to release it by hand.
    Device->Release();
    return nullptr;
  }
  // The caller gets the one reference and must keep it in a TCom.
  return Device;
}

// Serves both the static buffers and the music stream. cbSize stays 0 because plain PCM carries no
// extra format bytes.
WAVEFORMATEX ToWindows(const TWaveFormat& F) {
  WAVEFORMATEX W = {};
  W.wFormatTag = F.FormatTag;
  W.nChannels = F.Channels;
  W.nSamplesPerSec = F.SamplesPerSec;
  W.nAvgBytesPerSec = F.AvgBytesPerSec;
  W.nBlockAlign = F.BlockAlign;
  W.wBitsPerSample = F.BitsPerSample;
  W.cbSize = 0;
  return W;
}

// Copies the whole memory image into the DirectSound buffer. False means that the lock or the
// unlock failed.
bool WriteBytes(::IDirectSoundBuffer* Buffer, const std::vector<uint8_t>& Bytes) {
  void *P1 = nullptr, *P2 = nullptr;
  DWORD N1 = 0, N2 = 0;
  if (FAILED(Buffer->Lock(0, 0, &P1, &N1, &P2, &N2, DSBLOCK_ENTIREBUFFER))) return false;
  // The two sizes can differ, since CreateSoundBuffer rounds the DirectSound buffer down to whole
  // frames but keeps the asked size in memory. Asked for 7 bytes of 4-byte frames, DirectSound
  // holds 4 and Bytes holds 7; the last 3 are not copied.
  std::memcpy(P1, Bytes.data(), std::min<size_t>(N1, Bytes.size()));
  return SUCCEEDED(Buffer->Unlock(P1, N1, P2, N2));
}

// A buffer whose status cannot be read counts as silent.
bool Sounding(::IDirectSoundBuffer* Buffer) {
  DWORD Status = 0;
  return SUCCEEDED(Buffer->GetStatus(&Status)) && (Status & DSBSTATUS_PLAYING);
}

bool LoopbackAsked = false;

}  // namespace

// ------------------------------------------------------------------ state

struct TDeviceState {
  // Members go in reverse order, so the listener and the primary buffer are released before the
  // device that made them. Keep Device first.
  TCom<::IDirectSound> Device;
  TCom<::IDirectSoundBuffer> Primary;
  TCom<::IDirectSound3DListener> Listener;
};

// The bytes of one static buffer, shared by the buffer and its duplicates.
struct TSoundData {
  // Keeps the DirectSound device open as long as some voice still uses this data.
  std::shared_ptr<TDeviceState> Device;
  TWaveFormat Format;
  std::vector<uint8_t> Bytes;  // what Lock hands out
  // One flag for the original and its duplicates: a lock taken through one of them blocks Lock and
  // Play through the others too.
  bool Locked = false;
  bool Has3D = false;          // mono data only: DirectSound places no stereo
  // Pointers that own nothing: NewVoice adds a voice once it is complete, and the voice's
  // destructor takes it out again.
  std::vector<TVoiceState*> Users;
};

// One DirectSound buffer together with its share of the data. Data is declared first so that it is
// released last, after both interfaces, which keeps the device alive until they are gone.
struct TVoiceState {
  std::shared_ptr<TSoundData> Data;
  TCom<::IDirectSoundBuffer> Buffer;
  // Null for stereo data; SetPosition relies on that to tell the two kinds apart.
  TCom<::IDirectSound3DBuffer> Buffer3D;

  // Needs Data to be set, which NewVoice does straight after making the voice. A voice that failed
  // before joining Users is simply not found there, and the erase does nothing.
  ~TVoiceState() {
    if (Buffer.P) Buffer.P->Stop();
    auto& Users = Data->Users;
    Users.erase(std::remove(Users.begin(), Users.end(), this), Users.end());
  }
};

namespace {

// Takes over the reference to Buffer even when it fails: the half-made voice then releases it on
// the way out, so callers must not touch Buffer after a null result.
std::shared_ptr<TVoiceState> NewVoice(const std::shared_ptr<TSoundData>& Data,
                                      ::IDirectSoundBuffer* Buffer) {
  auto Voice = std::make_shared<TVoiceState>();
  Voice->Data = Data;
  Voice->Buffer.P = Buffer;
  if (Data->Has3D) {
    void* Controls = nullptr;
    if (FAILED(Buffer->QueryInterface(IID_IDirectSound3DBuffer, &Controls))) return nullptr;
    Voice->Buffer3D.P = static_cast<::IDirectSound3DBuffer*>(Controls);
  }
  // Joined last, so Users holds only voices that are fully set up.
  Data->Users.push_back(Voice.get());
  return Voice;
}

}  // namespace

// ------------------------------------------------------------------ device

bool DirectSoundCreate(IDirectSound& Device) {
  // Builds the whole state first and hands out a device only at the end. Each early return drops
  // State, which releases whatever was opened, and leaves Device null.
  Device = nullptr;
  auto State = std::make_shared<TDeviceState>();
  State->Device.P = OpenDevice();
  if (!State->Device.P) return false;
  DSBUFFERDESC Description = {};
  Description.dwSize = sizeof Description;
  // DirectSound gives out the listener only through a primary buffer made with 3-D control. The
  // primary takes no size and no format here.
  Description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  if (FAILED(State->Device.P->CreateSoundBuffer(&Description, &State->Primary.P, nullptr)))
    return false;
  void* Listener = nullptr;
  if (FAILED(State->Primary.P->QueryInterface(IID_IDirectSound3DListener, &Listener))) return false;
  State->Listener.P = static_cast<::IDirectSound3DListener*>(Listener);
  Device = std::make_shared<PDirectSound>(State);
  return true;
}

PDirectSound::PDirectSound(std::shared_ptr<TDeviceState> S) : State(std::move(S)) {}

// The level was already set on the desktop window in OpenDevice, so the caller's window and level
// are ignored.
bool PDirectSound::SetCooperativeLevel(PWindow*, uint32_t) { return true; }

bool PDirectSound::CreateSoundBuffer(const TBufferDescription& Description,
                                     IDirectSoundBuffer& Buffer) {
  Buffer = nullptr;
  if (Description.Flags & DSBCAPS_PRIMARYBUFFER) {
    if (Description.BufferBytes != 0 || Description.Format) return false;
    Buffer = std::make_shared<PDirectSoundBuffer>(State, Description.Flags, nullptr);
    return true;
  }
  if (!Description.Format) return false;
  const TWaveFormat& Format = *Description.Format;
  if (Format.FormatTag != WAVE_FORMAT_PCM) return false;
  if (Format.Channels != 1 && Format.Channels != 2) return false;
  if (Format.BitsPerSample != 8 && Format.BitsPerSample != 16) return false;
  // The derived fields must agree with the basic ones: 16-bit stereo gives 2 * 16 / 8 = 4 bytes a
  // frame, and at 22050 frames a second that makes 88200 bytes a second.
  if (Format.BlockAlign != Format.Channels * Format.BitsPerSample / 8) return false;
  if (Format.AvgBytesPerSec != Format.BlockAlign * Format.SamplesPerSec) return false;
  if (Format.SamplesPerSec < 100 || Format.SamplesPerSec > 200000) return false;
  if (Description.BufferBytes < 4 || Description.BufferBytes > MaxSoundBufferBytes) return false;

  auto Data = std::make_shared<TSoundData>();
  Data->Device = State;
  Data->Format = Format;
  // Stereo data asked for with 3-D control is still accepted, but its DirectSound buffer is made
  // without it.
  Data->Has3D = (Description.Flags & DSBCAPS_CTRL3D) && Format.Channels == 1;
  // Whole frames only, as DirectSound wants.
  const uint32_t Size = std::max<uint32_t>(Description.BufferBytes / Format.BlockAlign, 1) *
                        Format.BlockAlign;
  WAVEFORMATEX Wave = ToWindows(Format);
  DSBUFFERDESC D = {};
  D.dwSize = sizeof D;
  // Only the frequency and volume controls pass through from the caller's flags; 3-D control
  // depends on Has3D, and other bits are dropped.
  D.dwFlags = DSBCAPS_STATIC | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2 |
              (Description.Flags & (DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME)) |
              (Data->Has3D ? DSBCAPS_CTRL3D : 0);
  D.dwBufferBytes = Size;
  D.lpwfxFormat = &Wave;
  if (Data->Has3D) D.guid3DAlgorithm = DS3DALG_DEFAULT;
  ::IDirectSoundBuffer* Made = nullptr;
  if (FAILED(State->Device.P->CreateSoundBuffer(&D, &Made, nullptr))) return false;
  // Silence is the middle value 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones.
  Data->Bytes.assign(Description.BufferBytes, Format.BitsPerSample == 8 ? 0x80 : 0);
  auto Voice = NewVoice(Data, Made);
  // Voice is tested first because a failed NewVoice has already released Made.
  if (!Voice || !WriteBytes(Made, Data->Bytes)) return false;
  Buffer = std::make_shared<PDirectSoundBuffer>(State, Description.Flags, std::move(Voice));
  return true;
}

// The new voice shares the original's TSoundData, so no sample bytes are copied and a lock or
// rewrite concerns both.
bool PDirectSound::DuplicateSoundBuffer(const IDirectSoundBuffer& Original,
                                        IDirectSoundBuffer& Duplicate) {
  Duplicate = nullptr;
  // The primary has no voice to duplicate, and DirectSound can duplicate only a buffer of its own
  // device.
  if (!Original || !Original->Voice || Original->Device != State) return false;
  ::IDirectSoundBuffer* Made = nullptr;
  if (FAILED(State->Device.P->DuplicateSoundBuffer(Original->Voice->Buffer.P, &Made)))
    return false;
  // A duplicate starts stopped at the start, whatever its original does.
  Made->Stop();
  Made->SetCurrentPosition(0);
  auto Voice = NewVoice(Original->Voice->Data, Made);
  if (!Voice) return false;
  Duplicate = std::make_shared<PDirectSoundBuffer>(State, Original->Flags, std::move(Voice));
  return true;
}

// ------------------------------------------------------------------ buffers

PDirectSoundBuffer::PDirectSoundBuffer(std::shared_ptr<TDeviceState> D, uint32_t F,
                                       std::shared_ptr<TVoiceState> V)
    : Device(std::move(D)), Flags(F), Voice(std::move(V)) {}

PDirectSoundBuffer::~PDirectSoundBuffer() = default;

bool PDirectSoundBuffer::Play(uint32_t PlayFlags) {
  if (!Voice) {
    // The real primary is not started; the flag only feeds GetStatus.
    PrimaryPlaying = true;
    return true;
  }
  // The shared bytes may be half written while any voice of this data holds the lock.
  if (Voice->Data->Locked) return false;
  return SUCCEEDED(Voice->Buffer.P->Play(0, 0, (PlayFlags & DSBPLAY_LOOPING) ? DSBPLAY_LOOPING : 0));
}

bool PDirectSoundBuffer::Stop() {
  if (!Voice) {
    PrimaryPlaying = false;
    return true;
  }
  return SUCCEEDED(Voice->Buffer.P->Stop());
}

bool PDirectSoundBuffer::GetStatus(uint32_t& Status) {
  Status = 0;
  if (!Voice) {
    // A playing primary is reported as looping, since a DirectSound primary buffer can play no
    // other way.
    if (PrimaryPlaying) Status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
    return true;
  }
  DWORD Windows = 0;
  if (FAILED(Voice->Buffer.P->GetStatus(&Windows))) return false;
  if (Windows & DSBSTATUS_PLAYING)
    Status = DSBSTATUS_PLAYING | ((Windows & DSBSTATUS_LOOPING) ? DSBSTATUS_LOOPING : 0);
  return true;
}

// Hands out pointers into the memory copy, not into DirectSound; nothing is heard of the changes
// until Unlock. The range may wrap past the end, which gives a second block.
bool PDirectSoundBuffer::Lock(uint32_t Offset, uint32_t Bytes, void*& Block1, uint32_t& Bytes1,
                              void*& Block2, uint32_t& Bytes2, uint32_t LockFlags) {
  Block1 = Block2 = nullptr;
  Bytes1 = Bytes2 = 0;
  if (!Voice || Voice->Data->Locked) return false;
  auto& Memory = Voice->Data->Bytes;
  const uint32_t Size = static_cast<uint32_t>(Memory.size());
  if (LockFlags & DSBLOCK_ENTIREBUFFER) {
    Offset = 0;
    Bytes = Size;
  }
  // Bytes may reach past the end, as the rest wraps, but may not exceed the whole buffer.
  if (Offset >= Size || Bytes == 0 || Bytes > Size) return false;
  Block1 = Memory.data() + Offset;
  Bytes1 = std::min(Bytes, Size - Offset);
  // With a size of 1000, an offset of 900 and 300 bytes asked, Block1 gets the last 100 and Block2
  // the first 200.
  if (Bytes1 < Bytes) {
    Block2 = Memory.data();
    Bytes2 = Bytes - Bytes1;
  }
  Voice->Data->Locked = true;
  return true;
}

// The arguments are ignored, because the full image is copied whatever part was locked.
bool PDirectSoundBuffer::Unlock(void*, uint32_t, void*, uint32_t) {
  if (!Voice || !Voice->Data->Locked) return false;
  TSoundData& Data = *Voice->Data;
  // Cleared before the checks, so the lock ends even when the copy is refused or fails.
  Data.Locked = false;
  for (const TVoiceState* User : Data.Users)
    if (Sounding(User->Buffer.P)) return false;
  // Every voice shares the one DirectSound data; halted ones start over.
  for (TVoiceState* User : Data.Users) User->Buffer.P->SetCurrentPosition(0);
  // Writing through this one voice reaches the duplicates as well, since they share its sample
  // memory.
  return WriteBytes(Voice->Buffer.P, Data.Bytes);
}

bool PDirectSoundBuffer::GetFormat(TWaveFormat& Format) {
  if (!Voice) return false;
  Format = Voice->Data->Format;
  return true;
}

bool PDirectSoundBuffer::QueryListener(IDirectSound3DListener& Listener) {
  Listener = nullptr;
  if (Voice || !(Flags & DSBCAPS_CTRL3D)) return false;
  // Each listener object made here works on the device's single DirectSound listener, so settings
  // made through one hold for the others.
  Listener = std::make_shared<PDirectSound3DListener>(Device);
  return true;
}

// Goes by the flags asked for, not by Has3D, so a stereo buffer also gets an object; its
// SetPosition then succeeds without doing anything.
bool PDirectSoundBuffer::Query3DBuffer(IDirectSound3DBuffer& Buffer3D) {
  Buffer3D = nullptr;
  if (!Voice || !(Flags & DSBCAPS_CTRL3D)) return false;
  Buffer3D = std::make_shared<PDirectSound3DBuffer>(Device, Voice);
  return true;
}

// ------------------------------------------------------------------ 3-D

PDirectSound3DListener::PDirectSound3DListener(std::shared_ptr<TDeviceState> D)
    : Device(std::move(D)) {}

bool PDirectSound3DListener::SetDistanceFactor(float MetersPerUnit, uint32_t Apply) {
  // Written as a negated test so that NaN is refused along with zero and negative values.
  if (!(MetersPerUnit > 0)) return false;
  return SUCCEEDED(Device->Listener.P->SetDistanceFactor(MetersPerUnit, Apply));
}

bool PDirectSound3DListener::SetRolloffFactor(float Rolloff, uint32_t Apply) {
  if (!(Rolloff >= 0 && Rolloff <= 10)) return false;
  return SUCCEEDED(Device->Listener.P->SetRolloffFactor(Rolloff, Apply));
}

bool PDirectSound3DListener::SetOrientation(float FrontX, float FrontY, float FrontZ, float TopX,
                                            float TopY, float TopZ, uint32_t Apply) {
  return SUCCEEDED(
      Device->Listener.P->SetOrientation(FrontX, FrontY, FrontZ, TopX, TopY, TopZ, Apply));
}

// Settings passed with the deferred flag, on the listener or on 3-D buffers, take effect together
// here.
bool PDirectSound3DListener::CommitDeferredSettings() {
  return SUCCEEDED(Device->Listener.P->CommitDeferredSettings());
}

PDirectSound3DBuffer::PDirectSound3DBuffer(std::shared_ptr<TDeviceState> D,
                                           std::shared_ptr<TVoiceState> V)
    : Device(std::move(D)), Voice(std::move(V)) {}

bool PDirectSound3DBuffer::SetPosition(float X, float Y, float Z, uint32_t Apply) {
  // Stereo data is heard as it is, wherever it is placed.
  if (!Voice->Buffer3D.P) return true;
  return SUCCEEDED(Voice->Buffer3D.P->SetPosition(X, Y, Z, Apply));
}

// ------------------------------------------------------------------ tests

// DirectSound mixes only into the sound card: there is no output to read
// back. The device still opens (on Wine, ALSA's null device will do).
void UseLoopbackSoundOutput(uint32_t) { LoopbackAsked = true; }

bool RenderSoundOutput(float*, uint32_t) { return false; }

bool SoundOutputCanBeRead() { return false; }

// ------------------------------------------------------------------ music stream

struct TStreamOutput {
  TCom<::IDirectSound> Device;
  int Rate = 0;
};

void TStreamOutputClose::operator()(TStreamOutput* Output) const { delete Output; }

// The stream has an IDirectSound of its own, separate from the game's device state.
IStreamOutput OpenStreamOutput(int Rate) {
  IStreamOutput Output(new TStreamOutput);
  Output->Rate = Rate;
  Output->Device.P = OpenDevice();
  if (!Output->Device.P) return nullptr;
  return Output;
}

// Treats one looping buffer as a ring of QueueLength blocks. It fills the ring, starts it, then
// refills the blocks the play cursor has left. It returns when Stop is seen, or at once if the
// buffer cannot be made.
void RunStreamOutput(TStreamOutput& Output, int BlockFrames, int QueueLength, TMixBlock Mix,
                     const std::atomic<bool>& Stop) {
  TWaveFormat Format;
  Format.FormatTag = WAVE_FORMAT_PCM;
  Format.Channels = 2;
  Format.SamplesPerSec = static_cast<uint32_t>(Output.Rate);
  Format.BitsPerSample = 16;
  Format.BlockAlign = 4;
  Format.AvgBytesPerSec = 4 * Format.SamplesPerSec;
  WAVEFORMATEX Wave = ToWindows(Format);
  const DWORD BlockBytes = static_cast<DWORD>(BlockFrames) * 4;
  DSBUFFERDESC D = {};
  D.dwSize = sizeof D;
  D.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
  // A frame is 4 bytes, so 1024 frames and a queue of 4 give blocks of 4096 bytes and a ring of
  // 16384.
  D.dwBufferBytes = BlockBytes * static_cast<DWORD>(QueueLength);
  D.lpwfxFormat = &Wave;
  TCom<::IDirectSoundBuffer> Buffer;
  if (FAILED(Output.Device.P->CreateSoundBuffer(&D, &Buffer.P, nullptr))) return;
  std::vector<int16_t> Block(static_cast<size_t>(BlockFrames) * 2);
  // Writes the next block at block number Index of the ring.
  auto Fill = [&](int Index) {
    Mix(Block.data());
    void *P1 = nullptr, *P2 = nullptr;
    DWORD N1 = 0, N2 = 0;
    if (FAILED(Buffer.P->Lock(static_cast<DWORD>(Index) * BlockBytes, BlockBytes, &P1, &N1, &P2,
                              &N2, 0)))
      return;
    std::memcpy(P1, Block.data(), N1);
    if (P2) std::memcpy(P2, reinterpret_cast<uint8_t*>(Block.data()) + N1, N2);
    Buffer.P->Unlock(P1, N1, P2, N2);
  };
  // The whole ring is filled before Play, so that the first pass does not sound unset memory.
  for (int i = 0; i < QueueLength; i++) Fill(i);
  Buffer.P->Play(0, 0, DSBPLAY_LOOPING);
  int Next = 0;  // the block written next, once the play cursor has left it
  while (!Stop) {
    DWORD Play = 0, Write = 0;
    if (SUCCEEDED(Buffer.P->GetCurrentPosition(&Play, &Write))) {
      const int Playing = static_cast<int>(Play / BlockBytes);
      // Stops short of the block being heard. With 4 blocks, Next at 3 and the cursor in block 1,
      // blocks 3 and 0 are refilled and Next rests at 1. QueueLength must be at least 2, since a
      // single block is never left.
      while (Next != Playing) {
        Fill(Next);
        Next = (Next + 1) % QueueLength;
      }
    }
    // The blocks queued ahead must last longer than this pause, or the cursor would run into old
    // sound.
    Sleep(10);
  }
  Buffer.P->Stop();
}

}  // namespace quendal
