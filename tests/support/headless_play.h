// headless_play.h -- plays a level as a player would, with no window: the
// real StartLevel and UpdateGame loop, fed with scripted input the way the
// window feeds the game: recorded as the window procedure records it
// (common/e_input), and handed to each step as a value by TakeStepInput, as
// the main loop does.
//
// One hop is one click: the cursor is put in the quadrant of the direction
// (the piece re-aims in the next step, as after a mouse move during play),
// the left button
// is pressed, update steps run until the piece has left the ground and come
// down again, and the button is released before the next step, so exactly one
// hop is made. A level starts with one step with the button up, in which the
// piece lands on its start cell (and counts it).
//
// The quadrants: upper right row + 1 ("R+"), upper left column + 1 ("C+"),
// lower left row - 1 ("R-"), lower right column - 1 ("C-"); "." is a cursor
// on the centre lines, a hop in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/e_input.h"
#include "common/e_types.h"
#include "world/e_player.h"
#include "test_support.h"

namespace quendal::test {

// The cursor position that points the given way (the centre for None).
TMouse QuadrantPoint(THop D);

struct TSoundEvent {
  int32_t Step;    // the update step (1 for the first of the level) that asked for it
  uint16_t Sound;  // the effect number
};

struct THopResult {
  bool TookOff = false;  // the piece left the ground (false once the level is won)
  bool Landed = false;   // and came down again within the step limit
  int32_t Steps = 0;     // update steps from the press to the landing
  int32_t Row = 0, Col = 0;  // the cell it stands on afterwards
};

class THeadlessPlay {
 public:
  // Makes the menu pages if none exist, switches sound effects on and starts
  // listening to the sounds asked for. One player at a time.
  THeadlessPlay();
  // Ends the level and stops listening.
  ~THeadlessPlay();
  THeadlessPlay(const THeadlessPlay&) = delete;
  THeadlessPlay& operator=(const THeadlessPlay&) = delete;

  // Starts the level through StartLevel, hides the main menu as choosing a
  // level does, and runs the first step with the button up. False when
  // StartLevel refuses the file.
  bool Start(const std::string& FileName);
  // The same for the text of a level file (StartLevelText).
  bool StartText(const std::string& Text);
  // One click toward D (see the top of this file).
  THopResult Hop(THop D);
  // Clicks every hop of Path in turn; false as soon as one does not land.
  bool Play(const std::vector<THop>& Path);
  // Runs Count update steps with the input as it is; the first of them
  // takes the key presses and the cursor's move given since the last step.
  void Step(int32_t Count = 1);
  // Moves the cursor; during play the piece re-aims in the next step.
  void MoveMouse(const TMouse& Point);
  // A key press (a virtual-key code) for the next step.
  void Press(uint32_t Code);
  // Presses or releases the left button.
  void Button(bool Down);

  int32_t VisitCount() const;
  bool Won() const;
  int32_t Steps() const { return StepCount; }
  // Every sound asked for since the level started, in order.
  const std::vector<TSoundEvent>& Sounds() const { return Heard; }
  // The effect numbers asked for from position From of Sounds() on.
  std::vector<uint16_t> SoundsFrom(size_t From) const;

  // A hop that has not landed after this many steps is given up.
  static constexpr int32_t MaxHopSteps = 2000;

 private:
  // What follows a level start: the menus hidden, the first step run.
  bool Started();
  static void Observe(uint16_t N);
  std::vector<TSoundEvent> Heard;
  int32_t StepCount = 0;
};

// Reads hops written like "R+ R+ C+ R-", separated by blanks, as the
// scripted plays are written; false on a word that is not a hop.
bool ParsePath(const std::string& Text, std::vector<THop>& Path);

}  // namespace quendal::test
