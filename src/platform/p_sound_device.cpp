// p_sound_device.cpp -- the sound device on OpenAL Soft. A device is an ALC
// device with its own context; a static buffer's bytes live in memory while
// locked and in an OpenAL buffer once unlocked; each buffer, original or
// duplicate, is one OpenAL source playing that shared OpenAL buffer.
#include "platform/p_sound_device.h"
#include "platform/p_sound_device_testing.h"
#include "platform/p_openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quendal {

// ------------------------------------------------------------------ state

struct TPendingListener {
  // The flags mark what was set since the last commit. CommitDeferredSettings applies only the
  // marked values, so the defaults below never overwrite a setting made earlier.
  bool HasDistance = false, HasRolloff = false, HasOrientation = false;
  float Distance = 1.0f, Rolloff = 1.0f;
  // Front vector first, then top, both already in OpenAL's space with Z negated.
  float Orientation[6] = {0, 0, -1, 0, 1, 0};
};

struct TDeviceState {
  ALCdevice* Device = nullptr;
  ALCcontext* Context = nullptr;
  // Kept here as well as on the sources, because NewVoice gives it to voices made after the commit
  // that set it.
  float Rolloff = 1.0f;        // applied to every voice
  TPendingListener Pending;    // listener settings waiting for a commit
  // Weak references, since a voice owns its data and the data owns this device: strong ones here
  // would form a cycle and nothing would be released.
  std::vector<std::weak_ptr<TVoiceState>> Voices;         // every voice made
  std::vector<std::weak_ptr<TVoiceState>> PendingVoices;  // deferred positions

  // Makes this device's context the one OpenAL calls go to.
  void MakeCurrent() const {
    // OpenAL calls act on the current context, so the methods call this before touching sources or
    // buffers; with a second device open, the calls could otherwise land in the wrong context.
    if (alcGetCurrentContext() != Context) alcMakeContextCurrent(Context);
  }

  // The order matters: a context has to stop being current before it is destroyed, and it has to
  // be gone before its device can close. Either handle may be null when DirectSoundCreate gave up
  // halfway.
  ~TDeviceState() {
    if (Context) {
      if (alcGetCurrentContext() == Context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(Context);
    }
    if (Device) alcCloseDevice(Device);
  }
};

// The bytes of one static buffer, shared by the buffer and its duplicates.
struct TSoundData {
  std::shared_ptr<TDeviceState> Device;
  TWaveFormat Format;
  ALenum ALFormat = 0;
  ALuint Buffer = 0;
  // The copy stays after Unlock, so a later Lock of one part still finds the rest in place and
  // Upload can send the whole buffer again.
  std::vector<uint8_t> Bytes;   // what Lock hands out
  bool Locked = false;
  // Plain pointers that own nothing; they stay valid because a voice takes itself out of this list
  // in its destructor.
  std::vector<TVoiceState*> Users;  // the voices whose source holds Buffer

  // Runs after the last voice has let go of the data. Each voice has emptied its source by then,
  // which OpenAL requires before it deletes a buffer. Buffer is 0 when none could be generated.
  ~TSoundData() {
    Device->MakeCurrent();
    if (Buffer) alDeleteBuffers(1, &Buffer);
  }
};

struct TVoiceState {
  std::shared_ptr<TSoundData> Data;
  ALuint Source = 0;
  // True exactly while the source holds Data's OpenAL buffer and this voice stands in Data->Users;
  // Play, Unlock and the destructor change the two together.
  bool Attached = false;
  bool HasPendingPosition = false;
  float Pending[3] = {0, 0, 0};

  // The source is stopped and emptied before it is deleted, and the voice leaves Users while Data
  // is still held: the Data member is released only after this body, and may then delete the
  // OpenAL buffer.
  ~TVoiceState() {
    Data->Device->MakeCurrent();
    alSourceStop(Source);
    alSourcei(Source, AL_BUFFER, 0);
    alDeleteSources(1, &Source);
    auto& Users = Data->Users;
    Users.erase(std::remove(Users.begin(), Users.end(), this), Users.end());
  }
};

namespace {

uint32_t LoopbackRate = 0;                     // 0: open the default output
std::weak_ptr<TDeviceState> NewestLoopback;    // what RenderSoundOutput mixes

// A left-handed DirectSound vector in OpenAL's right-handed space.
void ToOpenAL(const float* In, float* Out) {
  Out[0] = In[0];
  Out[1] = In[1];
  // Only Z changes sign: (1, 2, 3) becomes (1, 2, -3), so "ahead" at +Z turns into OpenAL's ahead
  // at -Z.
  Out[2] = -In[2];
}

// The OpenAL format of PCM data, or 0 when OpenAL cannot play it.
ALenum FormatOf(const TWaveFormat& Format) {
  if (Format.FormatTag != WAVE_FORMAT_PCM) return 0;
  if (Format.BitsPerSample == 8) {
    if (Format.Channels == 1) return AL_FORMAT_MONO8;
    if (Format.Channels == 2) return AL_FORMAT_STEREO8;
  } else if (Format.BitsPerSample == 16) {
    if (Format.Channels == 1) return AL_FORMAT_MONO16;
    if (Format.Channels == 2) return AL_FORMAT_STEREO16;
  }
  return 0;
}

// Hands the bytes to OpenAL: whole frames only, 16-bit samples from the file's
// little-endian order into the machine's own.
bool Upload(TSoundData& Data) {
  const uint32_t Frame = Data.Format.BlockAlign;
  // Rounds down to whole frames: 10 bytes of 16-bit stereo, 4 bytes a frame, give 10 / 4 * 4 = 8.
  // Frame is never 0 here, as CreateSoundBuffer has checked BlockAlign against the channels and
  // bits.
  const size_t Size = Data.Bytes.size() / Frame * Frame;
  std::vector<uint8_t> Converted(Data.Bytes.begin(), Data.Bytes.begin() + Size);
  if (Data.Format.BitsPerSample == 16) {
    for (size_t i = 0; i + 1 < Size; i += 2) {
      // The low byte comes first: 0x34, 0x12 give 0x1234 on a machine of either byte order, and
      // 0xff, 0xff give -1.
      const int16_t Value = static_cast<int16_t>(Data.Bytes[i] | (Data.Bytes[i + 1] << 8));
      std::memcpy(&Converted[i], &Value, 2);
    }
  }
  Data.Device->MakeCurrent();
  // Clears an error left by an earlier call, so that the check below judges this upload alone. The
  // other methods here do the same.
  alGetError();
  alBufferData(Data.Buffer, Data.ALFormat, Converted.data(), static_cast<ALsizei>(Size),
               static_cast<ALsizei>(Data.Format.SamplesPerSec));
  return alGetError() == AL_NO_ERROR;
}

// Adds Voice to List, dropping the voices that are gone, so that a list of a
// long run stays as short as the live voices.
void Remember(std::vector<std::weak_ptr<TVoiceState>>& List,
              const std::shared_ptr<TVoiceState>& Voice) {
  std::erase_if(List, [](const std::weak_ptr<TVoiceState>& W) { return W.expired(); });
  List.push_back(Voice);
}

bool IsSounding(ALuint Source) {
  // Preset so that a failed query counts as silent. Paused, finished and never started sources all
  // yield false.
  ALint State = AL_STOPPED;
  alGetSourcei(Source, AL_SOURCE_STATE, &State);
  return State == AL_PLAYING;
}

// A new stopped source on Data, placed at the origin like a fresh 3-D buffer.
std::shared_ptr<TVoiceState> NewVoice(const std::shared_ptr<TSoundData>& Data) {
  Data->Device->MakeCurrent();
  alGetError();
  ALuint Source = 0;
  alGenSources(1, &Source);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  alSourcef(Source, AL_ROLLOFF_FACTOR, Data->Device->Rolloff);
  // The source is left without a buffer until the first Play. A duplicate that was never played is
  // therefore not among Users and needs no detaching in Unlock.
  auto Voice = std::make_shared<TVoiceState>();
  Voice->Data = Data;
  Voice->Source = Source;
  Remember(Data->Device->Voices, Voice);
  return Voice;
}

ALCint OutputAttributes[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};

}  // namespace

// ------------------------------------------------------------------ device

bool DirectSoundCreate(IDirectSound& Device) {
  // Cleared first, so each early return leaves the caller with an empty reference, while State's
  // destructor closes whatever was opened by then.
  Device = nullptr;
  auto State = std::make_shared<TDeviceState>();
  if (LoopbackRate != 0) {
    // The loopback calls belong to an OpenAL Soft extension, so they are looked up at run time and
    // may be absent.
    auto Open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!Open) return false;
    State->Device = Open(nullptr);
    if (!State->Device) return false;
    // Stereo floats at the asked rate fix the layout RenderSoundOutput writes. The limiter and
    // HRTF are off so that neither alters the mixed samples.
    const ALCint Attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,     ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,            static_cast<ALCint>(LoopbackRate),
                                 ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,
                                 ALC_HRTF_SOFT,            ALC_FALSE,
                                 0};
    State->Context = alcCreateContext(State->Device, Attributes);
  } else {
    State->Device = OpenDefaultDevice();
    if (!State->Device) return false;
    State->Context = alcCreateContext(State->Device, OutputAttributes);
  }
  if (!State->Context) return false;
  State->MakeCurrent();
  // Gain falls with distance but stops rising inside the reference distance. With OpenAL's default
  // reference of 1 and a rolloff of 1, a source 4 units away plays at 1 / (1 + 1 * (4 - 1)) = 1/4.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // A weak reference, so reading the output does not keep the device open; a newer loopback device
  // takes the place of an older one.
  if (LoopbackRate != 0) NewestLoopback = State;
  Device = std::make_shared<PDirectSound>(State);
  return true;
}

PDirectSound::PDirectSound(std::shared_ptr<TDeviceState> S) : State(std::move(S)) {}

bool PDirectSound::SetCooperativeLevel(PWindow*, uint32_t) { return true; }

bool PDirectSound::CreateSoundBuffer(const TBufferDescription& Description,
                                     IDirectSoundBuffer& Buffer) {
  Buffer = nullptr;
  // The primary buffer gets no voice. A null Voice is how the buffer methods recognise it later.
  if (Description.Flags & DSBCAPS_PRIMARYBUFFER) {
    if (Description.BufferBytes != 0 || Description.Format) return false;
    Buffer = std::make_shared<PDirectSoundBuffer>(State, Description.Flags, nullptr);
    return true;
  }
  if (!Description.Format) return false;
  const TWaveFormat& Format = *Description.Format;
  const ALenum ALFormat = FormatOf(Format);
  if (ALFormat == 0) return false;
  // 16-bit stereo needs 2 * 16 / 8 = 4 bytes a frame; at 44100 frames a second the next check then
  // expects 176400 bytes a second.
  if (Format.BlockAlign != Format.Channels * Format.BitsPerSample / 8) return false;
  if (Format.AvgBytesPerSec != Format.BlockAlign * Format.SamplesPerSec) return false;
  if (Format.SamplesPerSec < 100 || Format.SamplesPerSec > 200000) return false;
  if (Description.BufferBytes < 4 || Description.BufferBytes > MaxSoundBufferBytes) return false;

  auto Data = std::make_shared<TSoundData>();
  Data->Device = State;
  Data->Format = Format;
  Data->ALFormat = ALFormat;
  State->MakeCurrent();
  alGetError();
  alGenBuffers(1, &Data->Buffer);
  if (alGetError() != AL_NO_ERROR) {
    // Zeroed so that the destructor of Data does not try to delete a buffer that was never made.
    Data->Buffer = 0;
    return false;
  }
  // Silence is the middle of the range: 0x80 for unsigned 8-bit samples, 0 for signed 16-bit ones.
  Data->Bytes.assign(Description.BufferBytes, Format.BitsPerSample == 8 ? 0x80 : 0);
  if (!Upload(*Data)) return false;
  auto Voice = NewVoice(Data);
  if (!Voice) return false;
  Buffer = std::make_shared<PDirectSoundBuffer>(State, Description.Flags, std::move(Voice));
  return true;
}

bool PDirectSound::DuplicateSoundBuffer(const IDirectSoundBuffer& Original,
                                        IDirectSoundBuffer& Duplicate) {
  Duplicate = nullptr;
  // Refuses an empty reference, a primary buffer, and a buffer of another device, whose sound data
  // lives in a different context.
  if (!Original || !Original->Voice || Original->Device != State) return false;
  auto Voice = NewVoice(Original->Voice->Data);
  if (!Voice) return false;
  // The flags carry over, so a duplicate of a 3-D buffer has 3-D controls too, but its voice
  // starts at the origin and not at the original's position.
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
    PrimaryPlaying = true;
    return true;
  }
  TSoundData& Data = *Voice->Data;
  // The lock belongs to the shared data, so locking one buffer also keeps its duplicates from
  // starting.
  if (Data.Locked) return false;
  Device->MakeCurrent();
  alGetError();
  // Attaches on the first Play and again after an Unlock has detached the voice. It joins Users
  // only once OpenAL has accepted the buffer.
  if (!Voice->Attached) {
    alSourcei(Voice->Source, AL_BUFFER, static_cast<ALint>(Data.Buffer));
    if (alGetError() != AL_NO_ERROR) return false;
    Voice->Attached = true;
    Data.Users.push_back(Voice.get());
  }
  alSourcei(Voice->Source, AL_LOOPING, (PlayFlags & DSBPLAY_LOOPING) ? AL_TRUE : AL_FALSE);
  // alSourcePlay on a playing source would restart it from the beginning, so it is skipped. A
  // paused source resumes and a finished one starts over.
  if (!IsSounding(Voice->Source)) alSourcePlay(Voice->Source);
  return alGetError() == AL_NO_ERROR;
}

bool PDirectSoundBuffer::Stop() {
  if (!Voice) {
    PrimaryPlaying = false;
    return true;
  }
  Device->MakeCurrent();
  // Pausing keeps the play position, which alSourceStop would lose.
  if (IsSounding(Voice->Source)) alSourcePause(Voice->Source);
  return true;
}

bool PDirectSoundBuffer::GetStatus(uint32_t& Status) {
  Status = 0;
  if (!Voice) {
    if (PrimaryPlaying) Status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
    return true;
  }
  Device->MakeCurrent();
  alGetError();
  if (IsSounding(Voice->Source)) {
    ALint Looping = AL_FALSE;
    alGetSourcei(Voice->Source, AL_LOOPING, &Looping);
    Status = DSBSTATUS_PLAYING | (Looping ? DSBSTATUS_LOOPING : 0);
  }
  return alGetError() == AL_NO_ERROR;
}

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
  // With Offset below Size, the subtraction below cannot wrap; with Bytes at most Size, the second
  // block ends at or before Offset, so the two never overlap.
  if (Offset >= Size || Bytes == 0 || Bytes > Size) return false;
  Block1 = Memory.data() + Offset;
  // For Size 100, Offset 80 and Bytes 50, the first block has min(50, 20) = 20 bytes and the
  // second has the other 30, from the buffer's start.
  Bytes1 = std::min(Bytes, Size - Offset);
  if (Bytes1 < Bytes) {
    Block2 = Memory.data();
    Bytes2 = Bytes - Bytes1;
  }
  Voice->Data->Locked = true;
  return true;
}

// The arguments are ignored: the caller wrote straight into Bytes, and the whole of it is
// uploaded.
bool PDirectSoundBuffer::Unlock(void*, uint32_t, void*, uint32_t) {
  if (!Voice || !Voice->Data->Locked) return false;
  TSoundData& Data = *Voice->Data;
  // The lock ends even when the call then fails because a voice is sounding. In that case the new
  // bytes stay in memory and reach OpenAL with the next Unlock that succeeds.
  Data.Locked = false;
  Device->MakeCurrent();
  // All users are checked before any is detached, so a refusal leaves the halted voices where they
  // stood.
  for (const TVoiceState* User : Data.Users)
    if (IsSounding(User->Source)) return false;
  // OpenAL refuses new data for a buffer that sources hold: let go of it; each
  // voice takes it up again at its next Play.
  for (TVoiceState* User : Data.Users) {
    // OpenAL changes a source's buffer only while the source is stopped or fresh, so a paused one
    // has to be stopped first; that is what loses its position.
    alSourceStop(User->Source);
    alSourcei(User->Source, AL_BUFFER, 0);
    User->Attached = false;
  }
  Data.Users.clear();
  return Upload(Data);
}

bool PDirectSoundBuffer::GetFormat(TWaveFormat& Format) {
  if (!Voice) return false;
  Format = Voice->Data->Format;
  return true;
}

bool PDirectSoundBuffer::QueryListener(IDirectSound3DListener& Listener) {
  Listener = nullptr;
  if (Voice || !(Flags & DSBCAPS_CTRL3D)) return false;
  // Settings wait in the device, not in the listener object, so several listeners of one device
  // share the same pending values.
  Listener = std::make_shared<PDirectSound3DListener>(Device);
  return true;
}

bool PDirectSoundBuffer::Query3DBuffer(IDirectSound3DBuffer& Buffer3D) {
  Buffer3D = nullptr;
  if (!Voice || !(Flags & DSBCAPS_CTRL3D)) return false;
  // Holds the voice itself, which therefore lives on while this object does, even after the buffer
  // is dropped.
  Buffer3D = std::make_shared<PDirectSound3DBuffer>(Device, Voice);
  return true;
}

// ------------------------------------------------------------------ 3-D

PDirectSound3DListener::PDirectSound3DListener(std::shared_ptr<TDeviceState> D)
    : Device(std::move(D)) {}

bool PDirectSound3DListener::SetDistanceFactor(float MetersPerUnit, uint32_t Apply) {
  // Phrased as a negation so that NaN is refused along with zero and negative values.
  if (!(MetersPerUnit > 0)) return false;
  Device->Pending.HasDistance = true;
  Device->Pending.Distance = MetersPerUnit;
  // An immediate change commits everything pending on the device, including settings and positions
  // deferred earlier.
  return Apply == DS3D_DEFERRED || CommitDeferredSettings();
}

bool PDirectSound3DListener::SetRolloffFactor(float Rolloff, uint32_t Apply) {
  if (!(Rolloff >= 0 && Rolloff <= 10)) return false;
  Device->Pending.HasRolloff = true;
  Device->Pending.Rolloff = Rolloff;
  return Apply == DS3D_DEFERRED || CommitDeferredSettings();
}

bool PDirectSound3DListener::SetOrientation(float FrontX, float FrontY, float FrontZ, float TopX,
                                            float TopY, float TopZ, uint32_t Apply) {
  const float Front[3] = {FrontX, FrontY, FrontZ}, Top[3] = {TopX, TopY, TopZ};
  ToOpenAL(Front, Device->Pending.Orientation);
  ToOpenAL(Top, Device->Pending.Orientation + 3);
  Device->Pending.HasOrientation = true;
  return Apply == DS3D_DEFERRED || CommitDeferredSettings();
}

bool PDirectSound3DListener::CommitDeferredSettings() {
  TDeviceState& D = *Device;
  D.MakeCurrent();
  alGetError();
  // Metres per unit is part of the EFX extension. Without it the distance is dropped, and the rest
  // still commits without an unknown-setting error.
  if (D.Pending.HasDistance && alcIsExtensionPresent(D.Device, "ALC_EXT_EFX"))
    alListenerf(AL_METERS_PER_UNIT, D.Pending.Distance);
  if (D.Pending.HasOrientation) alListenerfv(AL_ORIENTATION, D.Pending.Orientation);
  if (D.Pending.HasRolloff) {
    D.Rolloff = D.Pending.Rolloff;
    for (auto& Weak : D.Voices)
      if (auto Voice = Weak.lock()) alSourcef(Voice->Source, AL_ROLLOFF_FACTOR, D.Rolloff);
  }
  // Clears the flags too, so the next commit does not apply these settings again.
  D.Pending = TPendingListener{};
  for (auto& Weak : D.PendingVoices) {
    auto Voice = Weak.lock();
    // A voice may have been released between its deferred SetPosition and this commit.
    if (!Voice || !Voice->HasPendingPosition) continue;
    alSourcefv(Voice->Source, AL_POSITION, Voice->Pending);
    Voice->HasPendingPosition = false;
  }
  D.PendingVoices.clear();
  return alGetError() == AL_NO_ERROR;
}

PDirectSound3DBuffer::PDirectSound3DBuffer(std::shared_ptr<TDeviceState> D,
                                           std::shared_ptr<TVoiceState> V)
    : Device(std::move(D)), Voice(std::move(V)) {}

bool PDirectSound3DBuffer::SetPosition(float X, float Y, float Z, uint32_t Apply) {
  const float Position[3] = {X, Y, Z};
  if (Apply == DS3D_DEFERRED) {
    ToOpenAL(Position, Voice->Pending);
    // Listed once per voice: a second deferred position before the commit just overwrites Pending,
    // so only the last one is applied.
    if (!Voice->HasPendingPosition) Remember(Device->PendingVoices, Voice);
    Voice->HasPendingPosition = true;
    return true;
  }
  float Converted[3];
  ToOpenAL(Position, Converted);
  Device->MakeCurrent();
  alGetError();
  alSourcefv(Voice->Source, AL_POSITION, Converted);
  return alGetError() == AL_NO_ERROR;
}

// ------------------------------------------------------------------ tests

void UseLoopbackSoundOutput(uint32_t Rate) { LoopbackRate = Rate; }

bool SoundOutputCanBeRead() { return true; }

// Out needs room for two floats a frame: 100 frames fill 200. A loopback device advances only as
// it is rendered, so sounds move on by exactly Frames per call. Out is left untouched when no
// loopback device is alive.
bool RenderSoundOutput(float* Out, uint32_t Frames) {
  auto State = NewestLoopback.lock();
  if (!State) return false;
  auto Render =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!Render) return false;
  Render(State->Device, Out, static_cast<ALCsizei>(Frames));
  return true;
}

}  // namespace quendal
