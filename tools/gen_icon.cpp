// gen_icon -- writes the game's icon, as the program draws it, into an .ico
// file (the one argument) for the Windows build's resources: 16, 32, 48 and
// 256 pixels, each a 32-bit PNG-less bitmap with its alpha.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/p_icon.h"

using namespace quendal;

namespace {

void Put16(std::vector<uint8_t>& Out, uint32_t V) {
  Out.push_back(static_cast<uint8_t>(V & 255));
  Out.push_back(static_cast<uint8_t>((V >> 8) & 255));
}
void Put32(std::vector<uint8_t>& Out, uint32_t V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}

// One image of the icon file: a bitmap header, the colours bottom row first
// as B, G, R, A, and an all-clear mask (the alpha decides).
std::vector<uint8_t> Image(int32_t Size) {
  const TIconImage Icon = ProgramIcon(Size);
  std::vector<uint8_t> Out;
  Put32(Out, 40);
  Put32(Out, static_cast<uint32_t>(Size));
  Put32(Out, static_cast<uint32_t>(Size * 2));  // colours and mask
  Put16(Out, 1);
  Put16(Out, 32);
  for (int i = 0; i < 6; i++) Put32(Out, 0);
  for (int32_t Y = Size - 1; Y >= 0; Y--)
    for (int32_t X = 0; X < Size; X++) {
      const uint8_t* P = &Icon.Pixels[static_cast<size_t>((Y * Size + X) * 4)];
      Out.insert(Out.end(), {P[2], P[1], P[0], P[3]});
    }
  const int32_t MaskRow = ((Size + 31) / 32) * 4;
  Out.insert(Out.end(), static_cast<size_t>(MaskRow * Size), 0);
  return Out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_icon FILE.ico\n");
    return 2;
  }
  const int32_t Sizes[] = {16, 32, 48, 256};
  std::vector<std::vector<uint8_t>> Images;
  for (int32_t Size : Sizes) Images.push_back(Image(Size));
  std::vector<uint8_t> Out;
  Put16(Out, 0);
  Put16(Out, 1);
  Put16(Out, static_cast<uint32_t>(Images.size()));
  uint32_t Offset = 6 + 16 * static_cast<uint32_t>(Images.size());
  for (size_t i = 0; i < Images.size(); i++) {
    Out.push_back(static_cast<uint8_t>(Sizes[i] & 255));  // 256 is written as 0
    Out.push_back(static_cast<uint8_t>(Sizes[i] & 255));
    Out.push_back(0);
    Out.push_back(0);
    Put16(Out, 1);
    Put16(Out, 32);
    Put32(Out, static_cast<uint32_t>(Images[i].size()));
    Put32(Out, Offset);
    Offset += static_cast<uint32_t>(Images[i].size());
  }
  for (const auto& I : Images) Out.insert(Out.end(), I.begin(), I.end());
  std::FILE* File = std::fopen(argv[1], "wb");
  if (!File || std::fwrite(Out.data(), 1, Out.size(), File) != Out.size() || std::fclose(File)) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
