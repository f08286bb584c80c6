// p_sound_output.cpp -- the music player's stream on OpenAL Soft: a device
// and context of its own, current for the streaming thread only, and a short
// queue of OpenAL buffers on one source.
#include "platform/p_sound_output.h"

#include "platform/p_openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <thread>
#include <vector>

namespace quendal {

struct TStreamOutput {
  ALCdevice* Device = nullptr;
  ALCcontext* Context = nullptr;
  int Rate = 0;
};

// The context goes before its device, as OpenAL requires. The null checks serve an output that
// OpenStreamOutput gave up half-way.
void TStreamOutputClose::operator()(TStreamOutput* Output) const {
  if (Output->Context) alcDestroyContext(Output->Context);
  if (Output->Device) alcCloseDevice(Output->Device);
  delete Output;
}

IStreamOutput OpenStreamOutput(int Rate) {
  IStreamOutput Output(new TStreamOutput);
  Output->Rate = Rate;
  Output->Device = OpenDefaultDevice();
  if (!Output->Device) return nullptr;
  Output->Context = alcCreateContext(Output->Device, nullptr);
  if (!Output->Context) return nullptr;
  return Output;
}

// Needs the thread-local context extension and returns without playing when it is missing. The
// output must stay open until this returns, because the context is current on this thread
// meanwhile.
void RunStreamOutput(TStreamOutput& Output, int BlockFrames, int QueueLength, TMixBlock Mix,
                     const std::atomic<bool>& Stop) {
  auto SetThreadContext = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(
      alcGetProcAddress(nullptr, "alcSetThreadContext"));
  if (!SetThreadContext || !SetThreadContext(Output.Context)) return;
  ALuint Source = 0;
  std::vector<ALuint> Buffers(static_cast<size_t>(QueueLength));
  // Clears any older error, so the check below speaks only for the source and buffers made here.
  alGetError();
  alGenSources(1, &Source);
  alGenBuffers(QueueLength, Buffers.data());
  if (alGetError() == AL_NO_ERROR) {
    alSourcei(Source, AL_SOURCE_RELATIVE, AL_TRUE);
    // The song's own stereo goes straight to the speakers, never virtualised.
    if (alIsExtensionPresent("AL_SOFT_direct_channels"))
      alSourcei(Source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    std::vector<int16_t> Block(static_cast<size_t>(BlockFrames) * 2);
    // 1024 stereo frames are 2048 samples, or 4096 bytes.
    const auto Bytes = static_cast<ALsizei>(Block.size() * sizeof(int16_t));
    for (ALuint Buffer : Buffers) {
      Mix(Block.data());
      alBufferData(Buffer, AL_FORMAT_STEREO16, Block.data(), Bytes, Output.Rate);
    }
    alSourceQueueBuffers(Source, QueueLength, Buffers.data());
    alSourcePlay(Source);
    while (!Stop) {
      ALint Processed = 0;
      alGetSourcei(Source, AL_BUFFERS_PROCESSED, &Processed);
      // Each buffer the source has finished is taken off, refilled and queued again at the back,
      // so the blocks stay in order and no new buffers are needed.
      for (; Processed > 0; Processed--) {
        ALuint Buffer = 0;
        alSourceUnqueueBuffers(Source, 1, &Buffer);
        Mix(Block.data());
        alBufferData(Buffer, AL_FORMAT_STEREO16, Block.data(), Bytes, Output.Rate);
        alSourceQueueBuffers(Source, 1, &Buffer);
      }
      ALint State = AL_PLAYING;
      alGetSourcei(Source, AL_SOURCE_STATE, &State);
      if (State != AL_PLAYING) alSourcePlay(Source);  // ran dry: go on
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    alSourceStop(Source);
    // Detaches the buffers still queued; OpenAL refuses to delete a buffer that a source is using.
    alSourcei(Source, AL_BUFFER, 0);
  }
  alDeleteSources(1, &Source);
  alDeleteBuffers(QueueLength, Buffers.data());
  // Lets go of the context, so that it is no longer current when the output is closed.
  SetThreadContext(nullptr);
}

}  // namespace quendal
