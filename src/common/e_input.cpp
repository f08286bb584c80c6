#include "common/e_input.h"

namespace quendal {

bool QuitRequested = false;
TMouse Mouse;
bool MouseDown = false;

namespace {
std::vector<uint32_t> Presses;  // since the last step
bool ButtonLatched = false;     // the button went down since the last step
bool Moved = false;             // the cursor moved since the last step
}  // namespace

void KeyPressed(uint32_t Code) {
  if (Presses.size() < MaxPressesPerStep) Presses.push_back(Code);
}

void ButtonPressed() {
  MouseDown = true;
  ButtonLatched = true;
}

void ButtonReleased() { MouseDown = false; }

void MouseMovedTo(const TMouse& Point) {
  Mouse = Point;
  Moved = true;
}

TStepInput TakeStepInput() {
  TStepInput In;
  In.Presses.swap(Presses);
  In.Button = MouseDown || ButtonLatched;
  In.Mouse = Mouse;
  In.MouseMoved = Moved;
  ButtonLatched = false;
  Moved = false;
  return In;
}

void ClearInput() {
  Presses.clear();
  ButtonLatched = false;
  Moved = false;
  MouseDown = false;
}

}  // namespace quendal
