// Opening OpenAL Soft's default device (Linux): what ALSA and OpenAL Soft
// print while they look for one is held back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/p_openal_device.h"

using namespace quendal;

// Looking for the default device: whatever ALSA and OpenAL Soft print while
// they search is held back; without a device the game says so in one line,
// once however often it looks, and with one it says nothing.
TEST(DefaultDevice, WithoutADeviceOneLineOnceAndWithOneNothing) {
  std::FILE* Out = std::tmpfile();
  ASSERT_NE(Out, nullptr);
  std::fflush(stderr);
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    dup2(fileno(Out), 2);
    ALCdevice* First = OpenDefaultDevice();
    ALCdevice* Second = OpenDefaultDevice();
    const bool Opened = First && Second;
    if (First) alcCloseDevice(First);
    if (Second) alcCloseDevice(Second);
    std::fflush(stderr);
    _exit(Opened ? 1 : 0);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status));
  std::rewind(Out);
  std::string Text;
  char Block[4096];
  for (size_t Got; (Got = std::fread(Block, 1, sizeof Block, Out)) > 0;) Text.append(Block, Got);
  std::fclose(Out);
  if (WEXITSTATUS(Status) == 1) {
    EXPECT_EQ(Text, "") << "a device opened and something was printed";
    return;
  }
  const std::string Said = "quendal: no sound device; playing without sound";
  EXPECT_EQ(Text.compare(0, Said.size(), Said), 0) << Text;
  EXPECT_EQ(std::count(Text.begin(), Text.end(), '\n'), 1) << Text;
}
