// The particles: the pool size of a level, how a star is born, ages, fades
// and climbs, and that play allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "common/e_utils.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"
#include "world/e_particles.h"

using namespace quendal;

// Every allocation of the test program is counted, so that a test can show
// that a stretch of play allocates nothing.
static std::atomic<long> Allocations{0};
// GCC takes the malloc/free pair behind these replacements for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t Size) {
  Allocations++;
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// A grid of Rows x Cols plain cells of height 1 with an exit at each of the
// given cells (row-major numbers).
std::vector<std::string> PlainGrid(int Rows, int Cols, std::vector<int> ExitCells = {}) {
  std::vector<std::string> Lines;
  for (int r = 0; r < Rows; r++) {
    std::string Line;
    for (int c = 0; c < Cols; c++) {
      bool Exit = false;
      for (int e : ExitCells) Exit = Exit || e == r * Cols + c;
      Line += Exit ? "1E0 " : (r == 0 && c == 0 ? "1P0 " : "1.0 ");
    }
    Lines.push_back(Line);
  }
  return Lines;
}

// Loads the level into the global Map and makes its particles.
class ParticlesTest : public ::testing::Test {
 protected:
  void Load(int Limit, const std::vector<std::string>& Rows) {
    Map = std::make_unique<TMap>();
    ASSERT_TRUE(Map->ParseText(test::LevelText(Limit, {}, Rows)).Ok);
    ASSERT_TRUE(Map->HasGrid());
    Particles = std::make_unique<TParticlesEngine>(*Map);
  }
  void TearDown() override {
    Particles.reset();
    Map.reset();
  }
  // Attaches particle I by hand, as a respawn would.
  TParticle& Attach(size_t I, TCell& Cell, float Life) {
    TParticle& P = Particles->Items.at(I);
    P.Cell = &Cell;
    Cell.HasParticle = true;
    P.OnExit = Cell.Kind == ckExit;
    P.Life = Life;
    P.Alpha = 0;
    P.Offset = MakeVector(0.1f, -0.1f, -0.5f);
    P.Rise = 0.03f;
    Particles->Revive(I);
    return P;
  }
};

}  // namespace

TEST(ParticlePool, SizeFromExitsAndGrid) {
  struct TCase {
    int Exits, RowHigh, ColHigh, Size;
  } Cases[] = {
      {1, 9, 9, 57},    // 0 + 56.7
      {2, 9, 9, 77},    // each further exit adds 20
      {3, 9, 9, 97},
      {0, 9, 9, 37},    // -20 + 56.7 = 36.7
      {0, 1, 1, 0},     // -20 + 0.7: below 0, no particles
      {0, 0, 0, 0},
      {1, 0, 5, 0},     // a single row
      {1, 1, 1, 1},     // 0.7
      {1, 5, 1, 4},     // 3.5: a half goes to the even neighbour
      {1, 15, 1, 10},   // 10.5
      {1, 5, 5, 18},    // 17.5
      {0, 5, 7, 4},     // -20 + 24.5 = 4.5
      {4, 1023, 1023, 732630},  // 60 + 732570.3: the largest grid
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(ParticlePoolSize(C.Exits, C.RowHigh, C.ColHigh), C.Size)
        << C.Exits << " exits, " << C.RowHigh << " x " << C.ColHigh;
}

TEST_F(ParticlesTest, PoolOfATenByTenLevelStartsDead) {
  Load(10, PlainGrid(10, 10, {99}));
  ASSERT_EQ(Particles->Items.size(), 57u);
  for (const TParticle& P : Particles->Items) {
    EXPECT_EQ(P.Cell, nullptr);
    EXPECT_LE(P.Life, 0);
  }
  Load(10, PlainGrid(10, 10, {5, 99}));
  EXPECT_EQ(Particles->Items.size(), 77u);
}

TEST_F(ParticlesTest, TinyLevelWithoutExitHasNoParticles) {
  Load(3, {"1P0 1.0", "1.0 1.0"});
  EXPECT_TRUE(Particles->Items.empty());
  for (int i = 0; i < 100; i++) Particles->Update(25);
  for (const auto& Row : Map->Cells)
    for (const TCell& C : Row) EXPECT_FALSE(C.HasParticle);
}

TEST_F(ParticlesTest, RaiseCellParticleLivesTwoSeconds) {
  Load(10, PlainGrid(10, 10, {99}));
  TCell& Raise = Map->Cell(4, 4);
  Raise.Kind = ckRaise;
  // Only this particle may live: the others could land on the same cell.
  Particles->Resize(1);
  TParticle& P = Attach(0, Raise, 2000);
  for (int Step = 1; Step <= 80; Step++) {
    Particles->Update(25);
    EXPECT_FLOAT_EQ(P.Life, 2000 - 25.0f * Step);
    EXPECT_EQ(P.Cell, &Raise);
    EXPECT_TRUE(Raise.HasParticle);
    // A particle that is not on an exit stays at its cell's anchor.
    EXPECT_FLOAT_EQ(P.Offset.X, 0.1f);
    EXPECT_FLOAT_EQ(P.Offset.Z, -0.5f);
  }
  EXPECT_LE(P.Life, 0);  // no longer drawn
  Particles->Update(25);
  // Let go of the cell; a respawn in the same step starts a new life.
  if (P.Cell == nullptr) {
    EXPECT_FALSE(Raise.HasParticle);
  } else {
    EXPECT_GE(P.Life, 2000);
    EXPECT_EQ(Raise.HasParticle, P.Cell == &Raise);
  }
}

TEST_F(ParticlesTest, AlphaRisesToItsFallingTargetAndNeverPassesIt) {
  Load(10, PlainGrid(10, 10, {99}));
  Particles->Resize(1);
  TParticle& P = Attach(0, Map->Cell(2, 3), 4000);
  for (int Step = 1; P.Life > 0; Step++) {
    Particles->Update(25);
    EXPECT_LE(P.Alpha, P.Life / 3000) << Step;
    if (Step <= 40) {
      EXPECT_NEAR(P.Alpha, 0.025f * Step, 1e-5) << Step;
    } else {
      EXPECT_FLOAT_EQ(P.Alpha, P.Life / 3000) << Step;
    }
    if (Step == 40) {
      EXPECT_NEAR(P.Alpha, 1.0f, 1e-5);
    }
  }
  EXPECT_LE(P.Alpha, 0);
}

TEST_F(ParticlesTest, ExitParticleSpiralsUpward) {
  Load(10, PlainGrid(10, 10, {99}));
  TCell& Exit = *Map->Exits.at(0);
  TParticle& P = Attach(0, Exit, 3000);
  ASSERT_TRUE(P.OnExit);
  Particles->Update(25);
  // X and Y move by 0.02 sin and 0.02 cos of 5 x the previous Z (-0.5).
  EXPECT_NEAR(P.Offset.X, 0.1f + 0.02f * -0.5984721f, 1e-6);
  EXPECT_NEAR(P.Offset.Y, -0.1f + 0.02f * -0.8011436f, 1e-6);
  EXPECT_NEAR(P.Offset.Z, -0.47f, 1e-6);
  // The next step turns by the new height.
  const float X = P.Offset.X, Y = P.Offset.Y;
  Particles->Update(25);
  EXPECT_NEAR(P.Offset.X, X + 0.02f * std::sin(5 * -0.47f), 1e-6);
  EXPECT_NEAR(P.Offset.Y, Y + 0.02f * std::cos(5 * -0.47f), 1e-6);
  EXPECT_NEAR(P.Offset.Z, -0.44f, 1e-6);
}

// Many steps of play: every birth lands on a cell with a fresh life, opacity
// 0 and an offset and rise in range; most go to the exit; a cell carries a
// particle exactly while one is attached, exits excepted; nothing is
// allocated.
TEST_F(ParticlesTest, BirthsFollowTheirRangesAndAllocateNothing) {
  Load(10, PlainGrid(10, 10, {55}));
  RandomSeed(12345);
  std::vector<TParticle> Before = Particles->Items;
  const TParticle* Storage = Particles->Items.data();
  int Births = 0, ExitBirths = 0;
  long Allocated = 0;
  for (int Step = 0; Step < 6000; Step++) {
    const long Start = Allocations;
    Particles->Update(25);
    Allocated += Allocations - Start;
    for (size_t i = 0; i < Particles->Items.size(); i++) {
      const TParticle& P = Particles->Items[i];
      if (Before[i].Life > 0 || P.Life <= 0) continue;  // not born in this step
      Births++;
      ASSERT_NE(P.Cell, nullptr);
      // An exit may carry several, and one that dies there clears the flag.
      if (P.Cell->Kind != ckExit) {
        EXPECT_TRUE(P.Cell->HasParticle);
      }
      EXPECT_GE(P.Life, 2000);
      EXPECT_LT(P.Life, 4000);
      EXPECT_EQ(P.Alpha, 0);
      EXPECT_EQ(P.OnExit, P.Cell->Kind == ckExit);
      if (P.OnExit) ExitBirths++;
      EXPECT_GT(P.Offset.X, -0.2f);
      EXPECT_LT(P.Offset.X, 0.2f);
      EXPECT_GT(P.Offset.Y, -0.2f);
      EXPECT_LT(P.Offset.Y, 0.2f);
      EXPECT_GT(P.Offset.Z, -0.9f);
      EXPECT_LT(P.Offset.Z, -0.5f);
      EXPECT_GE(P.Rise, 0.015f);
      EXPECT_LT(P.Rise, 0.045f);
    }
    Before = Particles->Items;
  }
  EXPECT_EQ(Allocated, 0);
  EXPECT_EQ(Particles->Items.data(), Storage);
  EXPECT_GT(Births, 500);
  // 60 % go to an exit, and a few more when a random cell happens to be one.
  EXPECT_GT(ExitBirths, Births * 5 / 10);
  EXPECT_LT(ExitBirths, Births * 7 / 10);
  for (const auto& Row : Map->Cells)
    for (const TCell& C : Row) {
      if (C.Kind == ckExit) continue;
      int Attached = 0;
      for (const TParticle& P : Particles->Items) Attached += P.Cell == &C;
      EXPECT_LE(Attached, 1);
      EXPECT_EQ(C.HasParticle, Attached == 1) << C.Position.X << "," << C.Position.Y;
    }
}

TEST_F(ParticlesTest, TheDeadComeBackAtHalfAPercentAStep) {
  // A star lives 2 to 4 s (120 steps on average), is found dead a step
  // later and then waits 199 steps on average (a 0.5 % chance each step):
  // in the long run 120 of every 320 are alive. The schedule of the dead
  // keeps that rate, and a pool of a hand-made size works the same.
  Load(10, PlainGrid(32, 32, {100, 600}));
  RandomSeed(4242);
  for (int Step = 0; Step < 4000; Step++) Particles->Update(25);
  double Alive = 0;
  constexpr int Steps = 8000;
  for (int Step = 0; Step < Steps; Step++) {
    Particles->Update(25);
    for (const TParticle& P : Particles->Items) Alive += P.Life > 0;
  }
  const double Share = Alive / Steps / static_cast<double>(Particles->Items.size());
  EXPECT_NEAR(Share, 120.0 / 320.0, 0.03);
}

TEST_F(ParticlesTest, LevelWithoutExitPlacesParticlesOnOtherCells) {
  Load(10, PlainGrid(12, 12));
  ASSERT_EQ(Particles->Items.size(), 65u);  // -20 + 0.7 x 121 = 64.7
  RandomSeed(777);
  int Alive = 0;
  for (int Step = 0; Step < 3000; Step++) {
    Particles->Update(25);
    for (const TParticle& P : Particles->Items) {
      EXPECT_FALSE(P.OnExit);
      Alive += P.Life > 0;
    }
  }
  EXPECT_GT(Alive, 0);
}

TEST_F(ParticlesTest, FullGridLeavesTheRestDead) {
  // Two cells, no exit: -20 + 0.7 x 0 gives no pool, so make one by hand
  // larger than the grid; every cell taken means RandomCell fails.
  Load(10, {"1P0 1.0 1.0", "1.0 1.0 1.0"});
  Particles->Resize(10);
  RandomSeed(99);
  for (int Step = 0; Step < 20000; Step++) Particles->Update(25);
  int Attached = 0;
  for (const TParticle& P : Particles->Items) Attached += P.Cell != nullptr;
  EXPECT_LE(Attached, 6);
}
