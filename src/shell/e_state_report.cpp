/*
 * Turns the live page, level and window state into lines of text and hands them to an outside
 * reader through a file. WriteStateReport has StateReport build the text afresh and replaces the
 * file only when the text differs from the last one delivered. The level fault is the one reported
 * item kept here instead of read from the game, so ReportLevelFault has to come before the write
 * that is to show it.
 */
#include "shell/e_state_report.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "graphics/e_camera.h"
#include "graphics/e_screen.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "platform/p_window.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_player.h"

namespace quendal {

namespace {

std::string LastWritten;
std::string ShownFault;

const char* PageName(const TMenu* Page) {
  if (!Page) return "none";
  // The null test above must come first: while MainMenu is null, a null Page would equal it and be
  // reported as main.
  if (Page == MainMenu) return "main";
  if (Page == LevelMenu) return "levels";
  if (Page == OptionsMenu) return "options";
  if (Page == AboutMenu) return "credits";
  return "other";
}

std::string Line(const char* Name, const std::string& Value) {
  return std::string(Name) + " " + Value + "\n";
}
std::string Line(const char* Name, long Value) { return Line(Name, std::to_string(Value)); }

}  // namespace

void ReportLevelFault(const std::string& Text) { ShownFault = Text; }

std::string StateReport() {
  std::string Text;
  Text += Line("page", PageName(ActiveMenu));
  Text += Line("main-shown", MainMenu && MainMenu->Visible ? 1 : 0);
  Text += Line("selected", ActiveMenu ? ActiveMenu->Selected : -1);
  Text += Line("entries", ActiveMenu ? static_cast<long>(ActiveMenu->Elements.size()) : 0);
  bool Rest = true;
  for (const TMenu* Page : {MainMenu, LevelMenu, OptionsMenu, AboutMenu})
    if (Page && !Page->AtRest()) Rest = false;
  Text += Line("menus-at-rest", Rest ? 1 : 0);
  Text += Line("in-game", InGame ? 1 : 0);
  Text += Line("won", LevelComplete ? 1 : 0);
  // Outside a level these lines are left out, not written as zeros, so a reader has to find values
  // by name and not by position.
  if (InGame && Map && Player) {
    Text += Line("count", Map->VisitCount);
    Text += Line("limit", Map->VisitLimit);
    Text += Line("cell", std::to_string(Player->Row) + " " + std::to_string(Player->Col));
    Text += Line("standing", Player->VerticalSpeed == 0 ? 1 : 0);
    // The camera has caught up with the piece: the picture no longer slides.
    const bool Followed = Camera.Focus.X == Player->Position.X &&
                          Camera.Focus.Y == Player->Position.Y;
    Text += Line("camera-at-rest", Followed ? 1 : 0);
    bool Cells = true;
    for (const auto& Row : Map->Cells)
      for (const TCell& C : Row) Cells = Cells && C.AtRest();
    Text += Line("cells-at-rest", Cells ? 1 : 0);
  }
  const TWindowLook Look = GetWindowLook(WindowHandle);
  Text += Line("window-borderless", Look.Borderless ? 1 : 0);
  Text += Line("window-on-top", Look.OnTop ? 1 : 0);
  Text += Line("fault", ShownFault);
  return Text;
}

void WriteStateReport() {
  const char* File = std::getenv("QUENDAL_TEST_STATE");
  if (!File || !*File) return;
  const std::string Text = StateReport();
  if (Text == LastWritten) return;
  const std::string Temporary = std::string(File) + ".new";
  std::FILE* Out = std::fopen(Temporary.c_str(), "wb");
  if (!Out) return;
  const bool Written = std::fwrite(Text.data(), 1, Text.size(), Out) == Text.size();
  // fclose comes first in the test, so the file is closed even after a short write, and bytes that
  // fail only at the final flush are caught too.
  if (std::fclose(Out) != 0 || !Written) return;
  std::error_code Error;
  std::filesystem::rename(Temporary, File, Error);
  // Set only once the new file is in place, so a failed write is tried again on the next call.
  if (!Error) LastWritten = Text;
}

}  // namespace quendal
