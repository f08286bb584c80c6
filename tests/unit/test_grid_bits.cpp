// The solver's grids of bits: on grids of many shapes (one row, one column,
// rows as long as a word or longer, rows that straddle words) with random
// cells, a spread reaches exactly the neighbours of a set, the cheapest
// walk costs what a plain cell-by-cell search finds and relaxing, over the
// grid or over two layers of it, gives the least values that repeated plain
// relaxing gives.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "grid_bits.h"

using quendal::search::TGridBits;

namespace {

struct TShape {
  int32_t Rows, Cols;
};

constexpr TShape Shapes[] = {{1, 1},  {1, 70}, {70, 1}, {3, 64},  {2, 65},  {5, 13},
                             {11, 15}, {8, 8},  {16, 16}, {32, 32}, {7, 100}, {1, 1024}};

bool Has(const std::vector<uint64_t>& S, int32_t i) { return (S[i / 64] >> (i % 64)) & 1u; }
void Put(std::vector<uint64_t>& S, int32_t i) { S[i / 64] |= uint64_t{1} << (i % 64); }

// The cheapest walk the plain way: a 0-1 search cell by cell.
int32_t PlainCheapest(const TShape& G, const std::vector<uint64_t>& Start, int32_t StartCost,
                      const std::vector<uint64_t>& Free, const std::vector<uint64_t>& Paid,
                      const std::vector<uint64_t>& Target) {
  const int32_t N = G.Rows * G.Cols;
  std::vector<int32_t> Cost(N, TGridBits::Unreachable);
  std::deque<int32_t> Todo;
  for (int32_t i = 0; i < N; i++)
    if (Has(Start, i)) {
      Cost[i] = StartCost;
      Todo.push_back(i);
    }
  int32_t Best = TGridBits::Unreachable;
  while (!Todo.empty()) {
    const int32_t i = Todo.front();
    Todo.pop_front();
    if (Has(Target, i) && Cost[i] < Best) Best = Cost[i];
    const int32_t r = i / G.Cols, c = i % G.Cols;
    const int32_t dR[] = {1, -1, 0, 0}, dC[] = {0, 0, 1, -1};
    for (int d = 0; d < 4; d++) {
      const int32_t nr = r + dR[d], nc = c + dC[d];
      if (nr < 0 || nr >= G.Rows || nc < 0 || nc >= G.Cols) continue;
      const int32_t n = nr * G.Cols + nc;
      if (!Has(Free, n) && !Has(Paid, n)) continue;
      const int32_t Step = Has(Paid, n) ? 1 : 0;
      if (Cost[i] + Step >= Cost[n]) continue;
      Cost[n] = Cost[i] + Step;
      if (Step)
        Todo.push_back(n);
      else
        Todo.push_front(n);
    }
  }
  return Best;
}

TEST(GridBits, SpreadReachesExactlyTheNeighbours) {
  std::mt19937 Random(11);
  for (const TShape& G : Shapes) {
    TGridBits Bits;
    Bits.Reset(G.Rows, G.Cols);
    ASSERT_TRUE(Bits.Fits()) << G.Rows << " x " << G.Cols;
    const int32_t N = G.Rows * G.Cols;
    const size_t W = Bits.WordCount();
    ASSERT_EQ(W, static_cast<size_t>((N + 63) / 64));
    for (int Round = 0; Round < 20; Round++) {
      std::vector<uint64_t> From(W, 0), Into(W, ~uint64_t{0}), Want(W, 0);
      const int32_t Percent = Round % 2 ? 5 : 50;
      for (int32_t i = 0; i < N; i++)
        if (std::uniform_int_distribution<int32_t>(0, 99)(Random) < Percent) Put(From, i);
      for (int32_t i = 0; i < N; i++) {
        const int32_t r = i / G.Cols, c = i % G.Cols;
        const bool Near = (r > 0 && Has(From, i - G.Cols)) || (r + 1 < G.Rows && Has(From, i + G.Cols)) ||
                          (c > 0 && Has(From, i - 1)) || (c + 1 < G.Cols && Has(From, i + 1));
        if (Near) Put(Want, i);
      }
      Bits.Spread(From.data(), Into.data());
      EXPECT_EQ(Into, Want) << G.Rows << " x " << G.Cols << ", round " << Round;
    }
  }
}

TEST(GridBits, CheapestWalkCostsWhatAPlainSearchFinds) {
  std::mt19937 Random(5);
  auto Pick = [&Random](int32_t High) { return std::uniform_int_distribution<int32_t>(0, High)(Random); };
  int32_t Reached = 0, Missed = 0;
  for (const TShape& G : Shapes) {
    TGridBits Bits;
    Bits.Reset(G.Rows, G.Cols);
    const int32_t N = G.Rows * G.Cols;
    const size_t W = Bits.WordCount();
    for (int Round = 0; Round < 40; Round++) {
      // Walls from none to many, free cells from none to most.
      const int32_t WallPercent = Pick(40), FreePercent = Pick(90);
      std::vector<uint64_t> Start(W, 0), Free(W, 0), Paid(W, 0), Target(W, 0);
      for (int32_t i = 0; i < N; i++) {
        if (Pick(99) < WallPercent) continue;
        Put(Pick(99) < FreePercent ? Free : Paid, i);
      }
      for (int k = Pick(2) + 1; k-- > 0;) Put(Start, Pick(N - 1));
      for (int k = Pick(3) + 1; k-- > 0;) Put(Target, Pick(N - 1));
      const int32_t StartCost = Pick(1);
      const int32_t Want = PlainCheapest(G, Start, StartCost, Free, Paid, Target);
      EXPECT_EQ(Bits.Cheapest(Start.data(), StartCost, Free.data(), Paid.data(), Target.data()), Want)
          << G.Rows << " x " << G.Cols << ", round " << Round;
      (Want == TGridBits::Unreachable ? Missed : Reached)++;
    }
  }
  // Both outcomes were tried, and walks that cost something.
  EXPECT_GT(Reached, 100);
  EXPECT_GT(Missed, 20);
}

// The least values the plain way: each cell keeps the least of its own
// value and a neighbour's plus its step (walls take no step).
std::vector<int32_t> PlainRelax(const TShape& G, std::vector<int32_t> Into,
                                const std::vector<uint64_t>& Free, const std::vector<uint64_t>& Paid) {
  const int32_t N = G.Rows * G.Cols;
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (int32_t i = 0; i < N; i++) {
      if (!Has(Free, i) && !Has(Paid, i)) continue;
      const int32_t r = i / G.Cols, c = i % G.Cols;
      const int32_t Near[] = {r > 0 ? i - G.Cols : -1, r + 1 < G.Rows ? i + G.Cols : -1,
                              c > 0 ? i - 1 : -1, c + 1 < G.Cols ? i + 1 : -1};
      for (const int32_t n : Near)
        if (n >= 0 && Into[n] + (Has(Paid, i) ? 1 : 0) < Into[i]) {
          Into[i] = Into[n] + (Has(Paid, i) ? 1 : 0);
          Changed = true;
        }
    }
  }
  return Into;
}

TEST(GridBits, RelaxGivesTheLeastValuesUpToItsLimit) {
  constexpr int32_t Far = 1 << 28;
  std::mt19937 Random(17);
  auto Pick = [&Random](int32_t High) { return std::uniform_int_distribution<int32_t>(0, High)(Random); };
  int32_t Cut = 0;
  for (const TShape& G : Shapes) {
    if (G.Rows * G.Cols > 300) continue;  // the plain relaxing is slow
    TGridBits Bits;
    Bits.Reset(G.Rows, G.Cols);
    const int32_t N = G.Rows * G.Cols;
    const size_t W = Bits.WordCount();
    std::vector<uint64_t> Seeds;
    for (int Round = 0; Round < 30; Round++) {
      const int32_t WallPercent = Pick(30), FreePercent = Pick(80);
      std::vector<uint64_t> Free(W, 0), Paid(W, 0);
      for (int32_t i = 0; i < N; i++) {
        if (Pick(99) < WallPercent) continue;
        Put(Pick(99) < FreePercent ? Free : Paid, i);
      }
      // Starting values: mostly none, some small, walls included.
      std::vector<int32_t> Start(N, Far);
      for (int32_t& v : Start)
        if (Pick(9) == 0) v = Pick(12);
      const std::vector<int32_t> Least = PlainRelax(G, Start, Free, Paid);
      for (const int32_t Upto : {Far, 3, 8}) {
        std::vector<int32_t> Into = Start;
        Bits.Relax(Into.data(), Free.data(), Paid.data(), Upto, Far, Seeds);
        for (int32_t i = 0; i < N; i++) {
          if (Least[i] <= Upto) {
            ASSERT_EQ(Into[i], Least[i]) << G.Rows << " x " << G.Cols << ", round " << Round << ", cell " << i;
          } else {
            ASSERT_EQ(Into[i], Start[i]) << G.Rows << " x " << G.Cols << ", round " << Round << ", cell " << i;
            Cut += Start[i] != Far || Least[i] != Far;
          }
        }
      }
    }
  }
  EXPECT_GT(Cut, 100);  // the limit left values standing
}

// The same over two layers of the grid, node by node: a lower cell leads
// to its lower neighbours, its own upper cell and that one's neighbours,
// an upper cell only to its upper neighbours.
std::vector<int32_t> PlainRelaxLayers(const TShape& G, std::vector<int32_t> Into,
                                      const std::vector<uint64_t>* Free,
                                      const std::vector<uint64_t>* Paid) {
  const int32_t N = G.Rows * G.Cols;
  auto Near = [&](int32_t i, int32_t* Out) {
    const int32_t r = i / G.Cols, c = i % G.Cols;
    int32_t k = 0;
    if (r > 0) Out[k++] = i - G.Cols;
    if (r + 1 < G.Rows) Out[k++] = i + G.Cols;
    if (c > 0) Out[k++] = i - 1;
    if (c + 1 < G.Cols) Out[k++] = i + 1;
    return k;
  };
  auto Lower = [&](int32_t To, int32_t Layer, int32_t From) {
    const int32_t Node = To + Layer * N;
    if (!Has(Free[Layer], To) && !Has(Paid[Layer], To)) return false;
    const int32_t Candidate = Into[From] + (Has(Paid[Layer], To) ? 1 : 0);
    if (Candidate >= Into[Node]) return false;
    Into[Node] = Candidate;
    return true;
  };
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (int32_t i = 0; i < N; i++) {
      int32_t Cells[4];
      const int32_t K = Near(i, Cells);
      Changed |= Lower(i, 1, i);
      for (int32_t k = 0; k < K; k++) {
        Changed |= Lower(Cells[k], 0, i);
        Changed |= Lower(Cells[k], 1, i);
        Changed |= Lower(Cells[k], 1, i + N);
      }
    }
  }
  return Into;
}

TEST(GridBits, RelaxOverTwoLayersGivesTheLeastValuesUpToItsLimit) {
  constexpr int32_t Far = 1 << 28;
  std::mt19937 Random(23);
  auto Pick = [&Random](int32_t High) { return std::uniform_int_distribution<int32_t>(0, High)(Random); };
  int32_t Cut = 0, FromBelow = 0;
  for (const TShape& G : Shapes) {
    if (G.Rows * G.Cols > 300) continue;  // the plain relaxing is slow
    TGridBits Bits;
    Bits.Reset(G.Rows, G.Cols);
    const int32_t N = G.Rows * G.Cols;
    const size_t W = Bits.WordCount();
    std::vector<uint64_t> Seeds;
    for (int Round = 0; Round < 30; Round++) {
      // Each layer its own walls and weights, as the layers of a tree have.
      std::vector<uint64_t> Free[2] = {std::vector<uint64_t>(W, 0), std::vector<uint64_t>(W, 0)};
      std::vector<uint64_t> Paid[2] = {std::vector<uint64_t>(W, 0), std::vector<uint64_t>(W, 0)};
      for (int Layer = 0; Layer < 2; Layer++) {
        const int32_t WallPercent = Pick(30), FreePercent = Pick(80);
        for (int32_t i = 0; i < N; i++) {
          if (Pick(99) < WallPercent) continue;
          Put(Pick(99) < FreePercent ? Free[Layer] : Paid[Layer], i);
        }
      }
      // Starting values on both layers, mostly none; some rounds with none
      // on the upper layer, which then only gets what comes up.
      const bool UpperStarts = Round % 3 != 0;
      std::vector<int32_t> Start(2 * N, Far);
      for (int32_t i = 0; i < 2 * N; i++)
        if ((i < N || UpperStarts) && Pick(9) == 0) Start[i] = Pick(12);
      const std::vector<int32_t> Least = PlainRelaxLayers(G, Start, Free, Paid);
      for (const int32_t Upto : {Far, 3, 8}) {
        std::vector<int32_t> Into = Start;
        Bits.RelaxLayers(Into.data(), Free[0].data(), Paid[0].data(), Free[1].data(), Paid[1].data(),
                         Upto, Far, Seeds);
        for (int32_t i = 0; i < 2 * N; i++) {
          if (Least[i] <= Upto) {
            ASSERT_EQ(Into[i], Least[i]) << G.Rows << " x " << G.Cols << ", round " << Round << ", node " << i;
            FromBelow += i >= N && Start[i] == Far && Least[i] < Far;
          } else {
            ASSERT_EQ(Into[i], Start[i]) << G.Rows << " x " << G.Cols << ", round " << Round << ", node " << i;
            Cut += Start[i] != Far || Least[i] != Far;
          }
        }
      }
    }
  }
  EXPECT_GT(Cut, 100);        // the limit left values standing
  EXPECT_GT(FromBelow, 100);  // upper values that came up from the lower layer
}

TEST(GridBits, PackTakesTheCellsOfAFlag) {
  std::mt19937 Random(3);
  for (const TShape& G : Shapes) {
    TGridBits Bits;
    Bits.Reset(G.Rows, G.Cols);
    const int32_t N = G.Rows * G.Cols;
    const size_t W = Bits.WordCount();
    for (const bool Set : {true, false}) {
      std::vector<uint8_t> Flags(N);
      for (uint8_t& F : Flags) F = static_cast<uint8_t>(Random() % 2);
      std::vector<uint64_t> Want(W, 0), Into(W, 0);
      for (int32_t i = 0; i < N; i++)
        if (Flags[i] == Set) Put(Want, i);
      Bits.Pack(Flags.data(), Set, Into.data());
      EXPECT_EQ(Into, Want) << G.Rows << " x " << G.Cols << (Set ? ", set" : ", clear");
    }
  }
}

TEST(GridBits, LargerGridsDoNotFit) {
  for (const TShape& G : {TShape{33, 32}, TShape{1, 1025}, TShape{0, 5}}) {
    TGridBits Bits;
    Bits.Reset(G.Rows, G.Cols);
    EXPECT_FALSE(Bits.Fits()) << G.Rows << " x " << G.Cols;
  }
}

}  // namespace
