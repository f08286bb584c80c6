/*
 * Lists the display sizes the player can choose and switches the window and display to one of
 * them. EnumDisplayModes fills the labels and ModeSizes in step; ApplyScreenMode later turns the
 * 1-based Modes.Index back into a size through ModeSizes, so the enumeration has to run first. An
 * index outside the list falls back to the desktop's size.
 */
#include "graphics/e_screen.h"

#include <vector>

#include "common/e_utils.h"
#include "platform/p_window.h"

namespace quendal {

PWindow* WindowHandle = nullptr;
PWindow* DeviceContext = nullptr;
PGLContext* RenderContext = nullptr;
TColor BackColor{0, 0, 0, 0};
TScreen Screen;

namespace {

// Parallel to Screen.Modes.Items: element k is the size of label k.
std::vector<TModeSize> ModeSizes;

bool ValidIndex(int32_t Index) {
  return Index >= 1 && Index <= static_cast<int32_t>(ModeSizes.size());
}

}  // namespace

void EnumDisplayModes(TScreen& S) {
  S.Modes.Items.clear();
  ModeSizes.clear();
  int32_t Count = 0;
  int32_t Default = 0;
  TDisplaySetting Setting;
  for (int32_t n = 0; EnumDisplaySetting(n, Setting); n++) {
    bool Listed = false;
    for (const TModeSize& M : ModeSizes)
      if (M.Width == Setting.Width && M.Height == Setting.Height) Listed = true;
    if (Listed || Setting.Width < 640 || Setting.Height < 480) continue;
    // A refused size stays out of ModeSizes, so a later entry of the same size is tested again.
    if (!TestDisplaySetting(Setting)) continue;
    ModeSizes.push_back({Setting.Width, Setting.Height});
    S.Modes.Items.push_back(IntToStr(Setting.Width) + "x" + IntToStr(Setting.Height));
    Count++;
    // Count is already the new label's 1-based index, and a later fit replaces an earlier one:
    // 640x480, 800x600, 1280x1024 gives 2.
    if (Setting.Width <= 1024 && Setting.Height <= 768) Default = Count;
  }
  // No mode within 1024 x 768: the first listed one.
  if (Default == 0 && Count > 0) Default = 1;
  S.Modes.Index = Default;
}

TModeSize ModeSize(int32_t Index) {
  return ValidIndex(Index) ? ModeSizes[Index - 1] : TModeSize{};
}

void ApplyScreenMode(TScreen& S) {
  const bool Listed = ValidIndex(S.Modes.Index);
  if (Listed) {
    S.Width = ModeSizes[S.Modes.Index - 1].Width;
    S.Height = ModeSizes[S.Modes.Index - 1].Height;
  } else {
    DesktopSize(S.Width, S.Height);
  }
  S.Aspect = S.Height != 0 ? static_cast<float>(static_cast<double>(S.Width) / S.Height) : 0;
  MoveGameWindow(WindowHandle, 0, 0, S.Width, S.Height);
  if (Listed)
    SetDisplayMode(S);
  else
    RestoreDesktopMode(WindowHandle);
}

// Takes the size from S.Width and S.Height, so a new Modes.Index has no effect here until
// ApplyScreenMode has run.
void SetDisplayMode(TScreen& S) {
  if (S.Fullscreen)
    ChangeToFullscreen(WindowHandle, S.BitsPerPixel, S.Width, S.Height);
  else
    RestoreDesktopMode(WindowHandle);
}

}  // namespace quendal
