#include "platform/p_openal_device.h"

#include <cstdio>
#include <string>

#include <unistd.h>

namespace quendal {

namespace {

bool Said = false;  // the line about a missing device was printed

// The last non-empty line of Text, without its line break.
std::string LastLine(const std::string& Text) {
  size_t End = Text.find_last_not_of("\r\n");
  if (End == std::string::npos) return std::string();
  const size_t Start = Text.find_last_of('\n', End);
  return Text.substr(Start == std::string::npos ? 0 : Start + 1,
                     End - (Start == std::string::npos ? 0 : Start + 1) + 1);
}

}  // namespace

ALCdevice* OpenDefaultDevice() {
  // Standard error goes to a file of its own while the device is looked for.
  std::fflush(stderr);
  std::FILE* Held = std::tmpfile();
  const int Saved = Held ? ::dup(2) : -1;
  const bool Redirected = Saved >= 0 && ::dup2(::fileno(Held), 2) >= 0;
  ALCdevice* Device = alcOpenDevice(nullptr);
  std::string Text;
  if (Redirected) {
    std::fflush(stderr);
    ::dup2(Saved, 2);
    std::rewind(Held);
    char Block[4096];
    size_t Got;
    while ((Got = std::fread(Block, 1, sizeof Block, Held)) > 0 && Text.size() < (1u << 20))
      Text.append(Block, Got);
  }
  if (Saved >= 0) ::close(Saved);
  if (Held) std::fclose(Held);
  if (!Device && !Said) {
    Said = true;
    const std::string Reason = LastLine(Text);
    std::fprintf(stderr, "quendal: no sound device; playing without sound%s%s%s\n",
                 Reason.empty() ? "" : " (", Reason.c_str(), Reason.empty() ? "" : ")");
    std::fflush(stderr);
  }
  return Device;
}

}  // namespace quendal
