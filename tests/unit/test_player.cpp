// The player piece, played headless through the real level start and update
// loop: hops, climbing and dropping, landing, counting, sounds, the win, the
// aim and the highlight.
#include <gtest/gtest.h>

#include <cmath>

#include "common/e_input.h"
#include "graphics/e_camera.h"
#include "headless_play.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "shell/e_main.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_player.h"

using namespace quendal;
using namespace quendal::test;

namespace {

class PlayerTest : public ::testing::Test {
 protected:
  // Starts a level written with LevelText; the piece has landed on its start.
  void Start(int32_t Limit, const std::vector<TArea>& Areas, const std::vector<std::string>& Rows) {
    ASSERT_TRUE(Play.StartText(LevelText(Limit, Areas, Rows)));
  }
  THopResult Hop(THop D) { return Play.Hop(D); }
  std::vector<int32_t> Heights() const {
    std::vector<int32_t> H;
    for (const auto& Row : Map->Cells)
      for (const auto& C : Row) H.push_back(C.Height);
    return H;
  }
  THeadlessPlay Play;
};

// --------------------------------------------------------- a table of levels

struct TPlayCase {
  const char* Name;
  int32_t Limit;
  std::vector<TArea> Areas;
  std::vector<std::string> Rows;
  const char* Path;
  int32_t Row, Col;               // where the piece stands at the end
  int32_t Count;                  // VisitCount at the end
  bool Won;
  std::vector<uint16_t> Sounds;   // every sound asked for, in order
};

void PrintTo(const TPlayCase& C, std::ostream* Out) { *Out << C.Name; }

const TPlayCase PlayCases[] = {
    {"HopInPlaceOnTheCentreLines", 5, {}, {"1P0 1.0", "1.0 1.0"}, ". . .", 0, 0, 1, false, {}},
    {"HopInPlaceAtTheEdge", 5, {}, {"1P0 1.0", "1.0 1.0"}, "R- C- R- C-", 0, 0, 1, false, {}},
    {"ClimbsOneLevel", 5, {}, {"1P0 2.0 3.0"}, "C+ C+", 0, 2, 3, false, {1, 1}},
    {"NeverClimbsTwoLevels", 5, {}, {"1P0 3.0"}, "C+ C+", 0, 0, 1, false, {}},
    {"DropsAnyDepth", 5, {}, {"9P0 1.0"}, "C+", 0, 1, 2, false, {1}},
    {"NeverEntersAWall", 5, {}, {"2P0 1W0", "1W0 1.0"}, "C+ R+", 0, 0, 1, false, {}},
    {"NeverEntersHeightZero", 5, {}, {"1P0 0.0 1E0"}, "C+ C+", 0, 0, 1, false, {}},
    {"RevisitingCountsOnceButSounds", 5, {}, {"1P0 1.0"}, "C+ C- C+ C-", 0, 0, 2, false,
     {1, 1, 1, 1}},
    // The raise fires once (sound 3), lifting (0, 2) to 2; going back and
    // forth plays only move sounds.
    {"RaiseFiresOnce", 5, {{0, 2, 0, 2}}, {"1P0 1R1 1.0"}, "C+ C+ C- C+", 0, 2, 2, false,
     {3, 1, 1, 1}},
    // The lower cell sinks with its area, itself included: from height 1 the
    // piece can no longer reach (0, 2), now at 0.
    // The first hop in place lands on the lower cell again, now triggered:
    // its move sound plays then, and only then.
    {"LowerSinksTheCellUnderThePiece", 5, {{0, 1, 0, 2}}, {"2P0 2D1 1.0"}, "C+ C+ C+", 0, 1, 1,
     false, {2, 1}},
    {"ClearBringsTheCountDown", 5, {{0, 0, 0, 1}}, {"1P0 1.0 1C1"}, "C+ C+", 0, 2, 0, false,
     {1, 4}},
    {"ExitAtTheLimitWins", 2, {}, {"1P0 1.0 1E0"}, "C+ C+", 0, 2, 2, true, {1, 5}},
    // Back on (0, 1), the cell of the last move sound, no sound; the shut
    // exit, now triggered, plays the move sound and nothing else.
    {"ExitOneOverStaysShut", 1, {}, {"1P0 1.0 1E0"}, "C+ C+ C- C+", 0, 2, 2, false, {1, 1}},
    // Over the limit at (0, 2), the clear brings the count to 0, but the
    // shut exit stays shut; the other exit still opens.
    {"AShutExitStaysShutAnotherOpens", 1, {{0, 0, 0, 1}}, {"1P0 1.0 1E0 1C1 1E0"},
     "C+ C+ C+ C- C+ C+", 0, 4, 0, true, {1, 4, 1, 1, 5}},
    {"StartingOnAnExitWinsAtOnce", 0, {}, {"1E0 1.0"}, "", 0, 0, 0, true, {5}},
};

class PlayedHeadless : public PlayerTest, public ::testing::WithParamInterface<TPlayCase> {};

TEST_P(PlayedHeadless, EndsAsTheRulesSay) {
  const TPlayCase& C = GetParam();
  Start(C.Limit, C.Areas, C.Rows);
  std::vector<THop> Path;
  ASSERT_TRUE(ParsePath(C.Path, Path));
  for (const THop D : Path) {
    const THopResult R = Hop(D);
    if (Play.Won()) break;
    EXPECT_TRUE(R.TookOff && R.Landed) << HopText(D);
  }
  EXPECT_EQ(Player->Row, C.Row);
  EXPECT_EQ(Player->Col, C.Col);
  EXPECT_EQ(Play.VisitCount(), C.Count);
  EXPECT_EQ(Play.Won(), C.Won);
  EXPECT_EQ(Play.SoundsFrom(0), C.Sounds);
  if (C.Won) {
    EXPECT_EQ(Heights(), std::vector<int32_t>(Heights().size(), 2)) << "a win flattens the grid";
    EXPECT_TRUE(MainMenu->Visible);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayedHeadless, ::testing::ValuesIn(PlayCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ------------------------------------------------------------------- motion

TEST_F(PlayerTest, TheStartCellCountsAtTheFirstStepWithoutAMoveSound) {
  Start(5, {}, {"1.0 1.0", "1.0 1P0"});
  EXPECT_EQ(Player->Row, 1);
  EXPECT_EQ(Player->Col, 1);
  EXPECT_EQ(Play.Steps(), 1);
  EXPECT_EQ(Play.VisitCount(), 1);
  EXPECT_TRUE(Map->Cell(1, 1).Visited);
  EXPECT_EQ(Player->VerticalSpeed, 0.0f);
  Play.Step(200);
  EXPECT_TRUE(Play.Sounds().empty()) << "standing never plays the move sound";
}

TEST_F(PlayerTest, HopSpeedFollowsTheCellTried) {
  // From the centre cell (height 2): up to 3, level 2, down to 1, a wall of
  // height 3, a cell of height 0 and a cell four levels up.
  struct {
    std::vector<std::string> Rows;
    THop D;
    float Speed;
    bool Moves;
  } Cases[] = {
      {{"2.0 2.0 2.0", "2.0 2P0 3.0", "2.0 2.0 2.0"}, THop::ColPlus, 0.2f, true},
      {{"2.0 2.0 2.0", "2.0 2P0 2.0", "2.0 2.0 2.0"}, THop::ColPlus, 0.15f, true},
      {{"2.0 2.0 2.0", "2.0 2P0 1.0", "2.0 2.0 2.0"}, THop::ColPlus, 0.11f, true},
      {{"2.0 2.0 2.0", "2.0 2P0 3W0", "2.0 2.0 2.0"}, THop::ColPlus, 0.2f, false},
      {{"2.0 2.0 2.0", "2.0 2P0 2W0", "2.0 2.0 2.0"}, THop::ColPlus, 0.15f, false},
      {{"2.0 2.0 2.0", "2.0 2P0 0.0", "2.0 2.0 2.0"}, THop::ColPlus, 0.11f, false},
      {{"2.0 2.0 2.0", "2.0 2P0 6.0", "2.0 2.0 2.0"}, THop::ColPlus, 0.2f, false},
      {{"2.0 2.0 2.0", "2.0 2P0 2.0", "2.0 2.0 2.0"}, THop::None, 0.15f, false},
  };
  for (const auto& C : Cases) {
    Start(5, {}, C.Rows);
    Player->TryMove(PieceInput(QuadrantPoint(C.D), true, false));
    EXPECT_FLOAT_EQ(Player->VerticalSpeed, C.Speed) << C.Rows[1];
    EXPECT_EQ(Player->Col != 1, C.Moves) << C.Rows[1];
  }
}

TEST_F(PlayerTest, AHopOnTheLevelTakesElevenSteps) {
  Start(5, {}, {"1P0 1.0"});
  Play.Step(60);  // let the cells grow to their height first
  const THopResult R = Hop(THop::ColPlus);
  EXPECT_TRUE(R.Landed);
  // The glide covers the cell in 11 steps; the fall under gravity from 0.15
  // returns to the same floor after 11 steps too (the fresh cell stands 0.12
  // higher than the visited one, so the piece is already below its floor).
  EXPECT_EQ(R.Steps, 11);
  EXPECT_FLOAT_EQ(Player->Position.X, 0.0f);
  EXPECT_FLOAT_EQ(Player->Position.Y, 1.0f);
  // It landed 0.2 above its cell, which then began to dip by 0.01 a step.
  EXPECT_NEAR(Player->Position.Z, Map->Cell(0, 1).Position.Z + 0.2f, 0.0101f);
  EXPECT_FLOAT_EQ(Map->PlayerPos.Y, 1.0f) << "the level knows where the piece is";
}

TEST_F(PlayerTest, ReleasingInTheAirFinishesTheHopAndStartsNoOther) {
  Start(5, {}, {"1P0 1.0 1.0 1.0"});
  Play.MoveMouse(QuadrantPoint(THop::ColPlus));
  Play.Button(true);
  Play.Step(3);
  Play.Button(false);
  Play.Step(100);
  EXPECT_EQ(Player->Col, 1);
  EXPECT_EQ(Player->VerticalSpeed, 0.0f);
  EXPECT_EQ(Play.VisitCount(), 2);
}

TEST_F(PlayerTest, HoldingTheButtonHopsAgainOnLanding) {
  Start(9, {}, {"1P0 1.0 1.0 1.0 1.0 1.0"});
  Play.MoveMouse(QuadrantPoint(THop::ColPlus));
  Play.Button(true);
  Play.Step(12 * 3);  // three hops need at most 12 steps each
  Play.Button(false);
  Play.Step(30);
  EXPECT_GE(Player->Col, 3);
  EXPECT_EQ(Play.VisitCount(), Player->Col + 1);
}

TEST_F(PlayerTest, ThePieceRidesACellThatRisesUnderIt) {
  // The raise cell lifts itself: the piece standing on it goes up with it.
  Start(5, {{0, 1, 0, 1}}, {"1P0 1R1"});
  Play.Step(60);
  ASSERT_TRUE(Hop(THop::ColPlus).Landed);
  EXPECT_EQ(Map->Cell(0, 1).Height, 2);
  Play.Step(120);
  EXPECT_FLOAT_EQ(Map->Cell(0, 1).Position.Z, 1.0f - 0.12f);
  EXPECT_FLOAT_EQ(Player->Position.Z, Map->Cell(0, 1).Position.Z + 0.2f);
  EXPECT_EQ(Player->VerticalSpeed, 0.0f);
  EXPECT_EQ(Play.SoundsFrom(0), (std::vector<uint16_t>{3, 1}))
      << "the move sound follows one step after the effect, once";
}

TEST_F(PlayerTest, TheCameraFollowsThePiece) {
  Start(5, {}, {"1P0 1.0 1.0"});
  Camera.Focus = MakeVector(0, 0, 0);
  Hop(THop::ColPlus);
  Play.Step(40);
  EXPECT_FLOAT_EQ(Camera.Focus.Y, 1.0f);
  EXPECT_NEAR(Camera.Focus.Z, Player->Position.Z, 1e-5f);
}

TEST_F(PlayerTest, PausedThePieceDoesNotMove) {
  Start(5, {}, {"1P0 1.0"});
  MainMenu->Visible = true;
  const THopResult R = Hop(THop::ColPlus);
  EXPECT_FALSE(R.TookOff);
  EXPECT_EQ(Player->Col, 0);
}

TEST_F(PlayerTest, AfterTheWinThePieceCanNoLongerHop) {
  Start(5, {}, {"1P0 1E0 1.0"});
  ASSERT_TRUE(Hop(THop::ColPlus).Landed);
  ASSERT_TRUE(Play.Won());
  const THopResult R = Hop(THop::ColPlus);
  EXPECT_FALSE(R.TookOff);
  EXPECT_EQ(Player->Col, 1);
  Play.Step(200);  // the world keeps settling behind the menu
  EXPECT_FLOAT_EQ(Player->Position.Z, Map->Cell(0, 1).Position.Z + 0.2f);
  EXPECT_FLOAT_EQ(Map->Cell(0, 2).Position.Z, 1.0f);
}

// ------------------------------------------------------- aim and highlight

TEST_F(PlayerTest, QuadrantsPickDirections) {
  struct {
    TMouse M;
    bool Any;
    int32_t dRow, dCol;
  } Cases[] = {
      {{-0.5f, 0.5f}, true, 0, 1},   {{0.5f, 0.5f}, true, 1, 0},
      {{-0.5f, -0.5f}, true, -1, 0}, {{0.5f, -0.5f}, true, 0, -1},
      {{0.0f, 0.5f}, false, 0, 0},   {{0.5f, 0.0f}, false, 0, 0},
      {{0.0f, 0.0f}, false, 0, 0},
  };
  for (const auto& C : Cases) {
    int32_t dRow = 7, dCol = 7;
    EXPECT_EQ(QuadrantDirection(C.M, dRow, dCol), C.Any);
    EXPECT_EQ(dRow, C.dRow) << C.M.X << "," << C.M.Y;
    EXPECT_EQ(dCol, C.dCol) << C.M.X << "," << C.M.Y;
  }
}

TEST_F(PlayerTest, OnTheCentreLineTheAimPointsToRowPlusOne) {
  Start(5, {}, {"1P0 1.0", "1.0 1.0"});
  Play.MoveMouse(TMouse{0.0f, 0.7f});
  Play.Step();
  EXPECT_EQ(Player->AimRow, 1);
  EXPECT_EQ(Player->AimCol, 0);
  Play.MoveMouse(QuadrantPoint(THop::ColPlus));
  Play.Step();
  EXPECT_EQ(Player->AimRow, 0);
  EXPECT_EQ(Player->AimCol, 1);
}

TEST_F(PlayerTest, TheAimedCellsAreaIsHighlighted) {
  // (1, 0) raises row 0, columns 1 to 2; (0, 1) has no area.
  Start(5, {{0, 1, 0, 2}}, {"1P0 1.0 1.0", "1R1 1.0 1.0"});
  auto Lit = [] {
    std::vector<int> L;
    for (const auto& Row : Map->Cells)
      for (const auto& C : Row) L.push_back(C.Highlighted);
    return L;
  };
  Play.MoveMouse(QuadrantPoint(THop::RowPlus));
  Play.Step();
  EXPECT_EQ(Lit(), (std::vector<int>{0, 1, 1, 0, 0, 0}));
  EXPECT_EQ(Player->HighlightArea, (TArea{0, 1, 0, 2}));
  // Aiming at a cell without an area clears the highlight but keeps the
  // remembered area.
  Play.MoveMouse(QuadrantPoint(THop::ColPlus));
  Play.Step();
  EXPECT_EQ(Lit(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Player->HighlightArea, (TArea{0, 1, 0, 2}));
  // Outside the grid nothing is highlighted.
  Play.MoveMouse(QuadrantPoint(THop::RowMinus));
  Play.Step();
  EXPECT_EQ(Lit(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  // Once triggered the raise cell's area is no longer shown.
  ASSERT_TRUE(Hop(THop::RowPlus).Landed);
  ASSERT_TRUE(Hop(THop::RowMinus).Landed);
  Play.MoveMouse(QuadrantPoint(THop::RowPlus));
  Play.Step();
  EXPECT_EQ(Lit(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

TEST_F(PlayerTest, MarkAreaTestsOnlyTheFirstCorner) {
  Start(5, {}, {"1P0 1.0", "1.0 1.0"});
  Player->MarkArea(TArea{1, 1, 9, 9}, aeHighlight);
  EXPECT_TRUE(Map->Cell(1, 1).Highlighted);
  EXPECT_EQ(Player->HighlightArea, (TArea{1, 1, 9, 9}));
  Player->MarkArea(TArea{-1, 0, 1, 1}, aeHighlight);
  EXPECT_FALSE(Map->Cell(0, 0).Highlighted);
  EXPECT_EQ(Player->HighlightArea, (TArea{1, 1, 9, 9}));
}

}  // namespace
