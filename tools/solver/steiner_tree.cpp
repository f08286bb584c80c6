// The trees of the solver's lower bound (lower_bound.h): node-weighted
// Steiner trees over the cells by dynamic programming over subsets of
// terminals (SteinerCost), the 0-1 walks they are built from (Distances,
// Relax, NearestCost), and the trees over gates and two layers (GatedCost).
#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "lower_bound.h"

namespace quendal::search {

namespace {

constexpr int32_t Far = Infinite / 4;  // "unreachable" in the tables, safe to add

// Row[v] = min(Row[v], A[v] + B[v] - Step[v]) for every cell, four cells
// at a time in the lanes of a vector.
using TLanes = int32_t __attribute__((vector_size(16)));

void LowerBySplit(int32_t* Row, const int32_t* A, const int32_t* B, const int32_t* Step, size_t N) {
  size_t v = 0;
  for (; v + 4 <= N; v += 4) {
    TLanes a, b, r, w;
    std::memcpy(&a, A + v, sizeof a);
    std::memcpy(&b, B + v, sizeof b);
    std::memcpy(&r, Row + v, sizeof r);
    std::memcpy(&w, Step + v, sizeof w);
    const TLanes Sum = a + b - w;
    const TLanes Less = Sum < r;  // all ones where the sum is lower
    r = (Sum & Less) | (r & ~Less);
    std::memcpy(Row + v, &r, sizeof r);
  }
  for (; v < N; v++) Row[v] = std::min(Row[v], A[v] + B[v] - Step[v]);
}

// Row[v] = Far where Wall[v] (all ones there, else 0) or Row[v] > Far.
void CutToFar(int32_t* Row, const int32_t* Wall, size_t N) {
  const TLanes Top = {Far, Far, Far, Far};
  size_t v = 0;
  for (; v + 4 <= N; v += 4) {
    TLanes r, b;
    std::memcpy(&r, Row + v, sizeof r);
    std::memcpy(&b, Wall + v, sizeof b);
    const TLanes Out = (r > Top) | b;
    r = (Top & Out) | (r & ~Out);
    std::memcpy(Row + v, &r, sizeof r);
  }
  for (; v < N; v++)
    if (Wall[v] || Row[v] > Far) Row[v] = Far;
}

}  // namespace

void TLowerBound::PackBits(const TTables& T, const std::vector<uint8_t>& Weight, uint64_t* Free,
                           uint64_t* Paid) const {
  T.Grid.Pack(Weight.data(), true, Paid);
  for (size_t w = 0; w < T.Grid.WordCount(); w++) {
    Free[w] = OpenBits[w] & ~Paid[w];
    Paid[w] &= OpenBits[w];
  }
}

bool TLowerBound::OverBits(const TTables& T, const TTreeGraph& G) {
  return T.Grid.Fits() &&
         (G.Cells || (G.Degree == LayerDegree && G.Nodes == 2 * T.CellCount &&
                      G.Near == T.LayerNear.data()));
}

void TLowerBound::PackGraph(const TTables& T, const TTreeGraph& G,
                            const std::vector<uint8_t>& Weight, TPackedWeight& Into) const {
  if (G.Cells) {
    PackBits(T, Weight, Into.Free, Into.Paid);
    return;
  }
  // Each layer by its own weights and walls.
  const size_t N = static_cast<size_t>(T.CellCount);
  uint64_t Open[TGridBits::MaxWords], UpOpen[TGridBits::MaxWords];
  T.Grid.Pack(G.Wall, false, Open);
  T.Grid.Pack(G.Wall + N, false, UpOpen);
  T.Grid.Pack(Weight.data(), true, Into.Paid);
  T.Grid.Pack(Weight.data() + N, true, Into.UpPaid);
  for (size_t w = 0; w < T.Grid.WordCount(); w++) {
    Into.Free[w] = Open[w] & ~Into.Paid[w];
    Into.Paid[w] &= Open[w];
    Into.UpFree[w] = UpOpen[w] & ~Into.UpPaid[w];
    Into.UpPaid[w] &= UpOpen[w];
  }
}

void TLowerBound::RelaxLayers(const TTables& T, int32_t* Into, int32_t Upto,
                              const TPackedWeight& Packed) {
  T.Grid.RelaxLayers(Into, Packed.Free, Packed.Paid, Packed.UpFree, Packed.UpPaid, Upto, Far,
                     RelaxSeeds);
}

void TLowerBound::Distances(const TTables& T, const TTreeGraph& G,
                            const std::vector<int32_t>& Sources, const std::vector<uint8_t>& Weight,
                            int32_t* Into, const TPackedWeight* Packed) {
  std::fill(Into, Into + G.Nodes, Far);
  for (const int32_t i : Sources)
    if (!G.Wall[i]) Into[i] = Weight[i];
  Relax(T, G, Weight, Into, Infinite, Packed);
}

int32_t TLowerBound::NearestCost(const TTables& T, const TTreeGraph& G, int32_t Root,
                                 const std::vector<int32_t>& Targets,
                                 const std::vector<uint8_t>& Weight) {
  if (T.Grid.Fits() && G.Cells) {
    // The same search over the grid's bits, a level's cells at once.
    uint64_t From[TGridBits::MaxWords] = {}, Free[TGridBits::MaxWords], Paid[TGridBits::MaxWords],
        Goal[TGridBits::MaxWords] = {};
    PackBits(T, Weight, Free, Paid);
    From[Root / 64] |= uint64_t{1} << (Root % 64);
    for (const int32_t i : Targets) Goal[i / 64] |= uint64_t{1} << (i % 64);
    return T.Grid.Cheapest(From, Weight[Root], Free, Paid, Goal);
  }
  // A 0-1 breadth-first search, level by level (a level grows while it is
  // worked through, as in Relax), that stops at the first target met: it
  // is the cheapest.
  if (++TargetNow == 0) {
    std::fill(TargetMark.begin(), TargetMark.end(), 0);
    TargetNow = 1;
  }
  for (const int32_t i : Targets) TargetMark[i] = TargetNow;
  if (++SeenNow == 0) {
    std::fill(Seen.begin(), Seen.end(), 0);
    SeenNow = 1;
  }
  int32_t* Now = LevelNow.data();
  int32_t* Next = LevelNext.data();
  size_t NowSize = 0, NextSize = 0;
  const int32_t* Near = G.Near;
  const int Degree = G.Degree;
  const uint8_t* Wall = G.Wall;  // off the grid too
  const uint8_t* Step = Weight.data();
  int32_t Level = Weight[Root];
  Dist[Root] = Level;
  Seen[Root] = SeenNow;
  Now[NowSize++] = Root;
  // The degree as a constant, so that the cells' loop unrolls.
  auto Visit = [&](auto Of, int32_t i) {
    for (int d = 0; d < Of; d++) {
      const int32_t n = Near[i * Of + d];
      if (Wall[n]) continue;
      const int32_t Candidate = Level + Step[n];
      if (Seen[n] == SeenNow && Dist[n] <= Candidate) continue;
      Seen[n] = SeenNow;
      Dist[n] = Candidate;
      if (Step[n])
        Next[NextSize++] = n;
      else
        Now[NowSize++] = n;
    }
  };
  for (;;) {
    for (size_t k = 0; k < NowSize; k++) {
      const int32_t i = Now[k];
      if (Dist[i] != Level) continue;  // lowered since it was put here
      if (TargetMark[i] == TargetNow) return Level;
      if (Degree == 4)
        Visit(std::integral_constant<int, 4>{}, i);
      else
        Visit(std::integral_constant<int, LayerDegree>{}, i);
    }
    if (NextSize == 0) return Infinite;
    std::swap(Now, Next);
    NowSize = NextSize;
    NextSize = 0;
    Level++;
  }
}

void TLowerBound::Relax(const TTables& T, const TTreeGraph& G, const std::vector<uint8_t>& Weight,
                        int32_t* Into, int32_t Upto, const TPackedWeight* Packed) {
  if (OverBits(T, G)) {
    // The same over the grid's bits, a value's cells at once.
    TPackedWeight Bits;
    if (!Packed) {
      PackGraph(T, G, Weight, Bits);
      Packed = &Bits;
    }
    if (G.Cells)
      T.Grid.Relax(Into, Packed->Free, Packed->Paid, Upto, Far, RelaxSeeds);
    else
      RelaxLayers(T, Into, Upto, *Packed);
    return;
  }
  // Level by level: values only grow by 0 or 1 per step, so the cells that
  // start at a value (chained per value) and the ones lowered to it are
  // worked through together, the level growing while it is worked through;
  // a cell met again after it was lowered further is skipped. A cell is
  // lowered to a value at most once per level, so each level's list holds
  // at most twice the cells.
  const int32_t N = G.Nodes;
  int32_t Low = Far, High = -1;
  for (int32_t i = 0; i < N; i++) {
    const int32_t v = Into[i];
    Low = std::min(Low, v);
    High = std::max(High, v < Far ? v : -1);
  }
  if (High < 0) return;
  const auto Levels = static_cast<size_t>(High - Low + 1);
  LevelStart.assign(Levels, N);  // per value: its first cell, N for none
  if (LevelFill.size() < static_cast<size_t>(N)) LevelFill.resize(static_cast<size_t>(N));
  for (int32_t i = N; i-- > 0;)
    if (Into[i] < Far) {
      const auto v = static_cast<size_t>(Into[i] - Low);
      LevelFill[static_cast<size_t>(i)] = LevelStart[v];  // the next cell of the value
      LevelStart[v] = static_cast<size_t>(i);
    }
  int32_t* Now = LevelNow.data();
  int32_t* Next = LevelNext.data();
  size_t NowSize = 0, NextSize = 0;
  const int32_t* Near = G.Near;
  const int Degree = G.Degree;
  const uint8_t* Wall = G.Wall;  // off the grid too
  const uint8_t* Step = Weight.data();
  const size_t* Chain = LevelFill.data();
  // The degree as a constant, so that the cells' loop unrolls.
  auto SpreadBy = [&](auto Of, int32_t i, int32_t Value) {
    for (int d = 0; d < Of; d++) {
      const int32_t n = Near[i * Of + d];
      if (Wall[n]) continue;
      const int32_t Candidate = Value + Step[n];
      if (Candidate >= Into[n]) continue;
      Into[n] = Candidate;
      if (Step[n])
        Next[NextSize++] = n;
      else
        Now[NowSize++] = n;
    }
  };
  auto Spread = [&](int32_t i, int32_t Value) {
    if (Degree == 4)
      SpreadBy(std::integral_constant<int, 4>{}, i, Value);
    else
      SpreadBy(std::integral_constant<int, LayerDegree>{}, i, Value);
  };
  for (int32_t Value = Low; Value <= Upto; Value++) {
    const auto v = static_cast<size_t>(Value - Low);
    if (v < Levels) {
      for (size_t i = LevelStart[v]; i != static_cast<size_t>(N); i = Chain[i])
        if (Into[i] == Value) Spread(static_cast<int32_t>(i), Value);
    } else if (NowSize == 0) {
      break;
    }
    for (size_t k = 0; k < NowSize; k++) {
      const int32_t i = Now[k];
      if (Into[i] == Value) Spread(i, Value);  // else lowered since it was put here
    }
    std::swap(Now, Next);
    NowSize = NextSize;
    NextSize = 0;
  }
}

int32_t TLowerBound::TreeCost(const TTables& T, const TTreeGraph& G, int32_t Root,
                              const std::vector<std::vector<int32_t>>& Terms,
                                 const std::vector<uint8_t>& Weight, const int32_t* RootDistances,
                                 int32_t Cap, int32_t Below) {
  const size_t K = Terms.size();
  if (K == 0) return 0;
  const auto N = static_cast<size_t>(G.Nodes);
  if (K == 1 && !RootDistances) return NearestCost(T, G, Root, Terms[0], Weight);
  // The weights as bits, packed once for every relaxing of this tree.
  TPackedWeight Bits;
  const TPackedWeight* Packed = nullptr;
  if (OverBits(T, G)) {
    PackGraph(T, G, Weight, Bits);
    Packed = &Bits;
  }
  if (!RootDistances) {
    RootDist.resize(N);
    const std::vector<int32_t> RootOnly{Root};
    Distances(T, G, RootOnly, Weight, RootDist.data(), Packed);
    RootDistances = RootDist.data();
  }
  const int32_t* FromRoot = RootDistances;
  int32_t Closest = Far;
  for (const int32_t i : Terms[K - 1]) Closest = std::min(Closest, FromRoot[i]);
  if (Closest >= Far) return Infinite;
  if (K == 1) return Closest;
  // Table[Set][v]: the fewest weight-1 cells of a connected set holding v
  // and a cell of each group in Set.
  const size_t Full = (size_t{1} << K) - 1;
  Table.resize((Full + 1) * N);
  WideWeight.assign(Weight.begin(), Weight.end());
  WideBlocked.resize(N);
  for (size_t v = 0; v < N; v++) WideBlocked[v] = G.Wall[v] ? -1 : 0;
  for (size_t j = 0; j < K; j++) {
    int32_t* Row = &Table[(size_t{1} << j) * N];
    Distances(T, G, Terms[j], Weight, Row, Packed);
    int32_t Nearest = Far;
    for (const int32_t i : Terms[j]) Nearest = std::min(Nearest, FromRoot[i]);
    if (Nearest >= Far) return Infinite;  // a terminal out of reach
  }
  // The star of cheapest walks from the root and from each group to one
  // cell is a tree (its cells counted once at most): if it is cheap enough,
  // the least tree is too. Either way no value of the table over the star's
  // cost can lead to the least tree (merging and relaxing only add to a
  // value), so the relaxing stops there.
  int64_t Star = Far;
  const auto Shared = static_cast<int64_t>(K);
  for (size_t v = 0; v < N; v++) {
    if (G.Wall[v] || FromRoot[v] >= Far) continue;
    int64_t Sum = int64_t{FromRoot[v]} - Shared * Weight[v];
    for (size_t j = 0; j < K; j++) Sum += Table[(size_t{1} << j) * N + v];
    Star = std::min(Star, Sum);
  }
  if (Cap >= 0 && Star <= Cap) return static_cast<int32_t>(Star);
  // A merged value is no less than either part's, so a tree under Below
  // is built only of values under it too.
  const auto Upto = static_cast<int32_t>(std::min<int64_t>({Star, int64_t{Below} - 1, Far}));
  int32_t Best = Far;
  for (size_t Set = 3; Set <= Full; Set++) {
    if (std::popcount(Set) < 2) continue;
    int32_t* Row = &Table[Set * N];
    const size_t Low = Set & (~Set + 1);
    // Split Set into two parts meeting at v; the part with the lowest group
    // is enumerated, so each split is tried once. Cell by cell within a
    // split, so that the loop runs over whole rows at a time. A sum of two
    // unreachable values stays in range and is cut back to Far after, so
    // that sums over many groups cannot overflow.
    std::fill(Row, Row + N, Far);
    const int32_t* Step = WideWeight.data();
    for (size_t Part = (Set - 1) & Set; Part; Part = (Part - 1) & Set) {
      if (!(Part & Low)) continue;
      const int32_t* A = &Table[Part * N];
      const int32_t* B = &Table[(Set ^ Part) * N];
      LowerBySplit(Row, A, B, Step, N);
    }
    CutToFar(Row, WideBlocked.data(), N);
    if (Set == Full) {
      // The root joins the tree at the cell where that costs least.
      for (size_t v = 0; v < N; v++)
        if (Row[v] < Far && FromRoot[v] < Far)
          Best = std::min(Best, Row[v] + FromRoot[v] - Weight[v]);
    } else {
      Relax(T, G, Weight, Row, Upto, Packed);
    }
  }
  return Best >= Far ? Infinite : Best;
}

size_t TLowerBound::TKeyHash::operator()(const std::vector<uint64_t>& Key) const {
  uint64_t h = 0x9e3779b97f4a7c15ull;
  for (const uint64_t Word : Key) {
    h ^= Word + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
  }
  return static_cast<size_t>(h ^ (h >> 32));
}

int32_t TLowerBound::GatedCost(const TTables& T, int32_t Root,
                               const std::vector<std::vector<int32_t>>& Terms,
                               const std::vector<uint8_t>& Weight, int32_t Last,
                               const std::vector<TGate>& Gates, int32_t Below) {
  const int32_t N = T.CellCount;
  // Upper layer: cell + N. A terminal may be landed on before the last
  // clear or after it: a group of both its cells; the clear itself and the
  // exit group are on the upper layer only.
  const int32_t LastCell = T.ClearCells[static_cast<size_t>(Last)];
  for (int32_t i = 0; i < N; i++) {
    const bool Again = T.PlainBitAt[i] >= 0 && ((T.CoverOf[i] >> Last) & 1u);
    LayerWeight[i] = Weight[i];
    LayerWeight[i + N] = static_cast<uint8_t>(std::min(1, Weight[i] + (Again ? 1 : 0)));
    LayerWall[i] = LayerWall[i + N] = Blocked[i];
  }
  // The root is counted where the walk comes back over it, if it does.
  LayerWeight[Root] = 0;
  // The tree is rooted at the clear cell's upper node (see below); the
  // start is a terminal in its place.
  LayerTerms.clear();
  LayerTerms.push_back({Root, Root + N});
  for (size_t t = 0; t + 1 < Terms.size(); t++) {
    if (Terms[t].size() == 1 && Terms[t][0] == LastCell) continue;
    std::vector<int32_t> Group;
    for (const int32_t c : Terms[t]) {
      Group.push_back(c);
      Group.push_back(c + N);
    }
    LayerTerms.push_back(std::move(Group));
  }
  // The exit group, on the upper layer, stays last (SteinerCost joins the
  // root to it); it is put back after the gates' terminals each time.
  std::vector<int32_t> Exits;
  for (const int32_t c : Terms.back()) Exits.push_back(c + N);
  const TTreeGraph Layers{2 * N, LayerDegree, T.LayerNear.data(), LayerWall.data(), false};
  auto Cut = [&](int32_t c, uint8_t To) { LayerWall[c] = LayerWall[c + N] = To; };
  const size_t Kept = LayerTerms.size();
  const size_t Choices = size_t{1} << Gates.size();
  int32_t Best = Below;
  for (size_t Take = 0; Take < Choices; Take++) {
    // Bit g set: gate g's effect cell is a terminal and its cells are open;
    // clear: its cells are left out.
    for (size_t g = 0; g < Gates.size(); g++) {
      const int32_t e = Gates[g].Effect;
      if ((Take >> g) & 1u)
        LayerTerms.push_back({e, e + N});
      else
        for (const int32_t c : Gates[g].Cells) Cut(c, 1);
    }
    LayerTerms.push_back(Exits);
    // The tree grows from the clear cell's upper node: a tree joined to
    // the start at any node could count the way from there to the start
    // twice, where it runs with the way to a terminal.
    const int32_t Cost = SteinerCost(T, Layers, LastCell + N, LayerTerms, LayerWeight, nullptr, -1, Best);
    Best = std::min(Best, Cost);
    LayerTerms.resize(Kept);
    for (const TGate& Gate : Gates)
      for (const int32_t c : Gate.Cells) Cut(c, 0);  // none was blocked
  }
  return Best;
}

}  // namespace quendal::search

namespace quendal::search {

int32_t TLowerBound::SteinerCost(const TTables& T, const TTreeGraph& G, int32_t Root,
                                 const std::vector<std::vector<int32_t>>& Groups,
                                 const std::vector<uint8_t>& Weight, const int32_t* RootDist,
                                 int32_t Cap, int32_t Below) {
  // A tree of one group is a single walk, and one of two over the cells
  // takes two walks and a merge: cheaper than their key.
  // Levels where the trees over the cells are seldom asked for again stop
  // keeping them.
  if (!OverBits(T, G) || Groups.size() < 2 || (G.Cells && !KeepCellTrees))
    return TreeCost(T, G, Root, Groups, Weight, RootDist, Cap, Below);
  // The key: which graph, its walls and weights, the root, Cap and the
  // groups. RootDist follows from the graph, the weights and the root.
  const size_t W = T.Grid.WordCount();
  const auto N = static_cast<size_t>(T.CellCount);
  const size_t Layers = G.Cells ? 1 : 2;
  TreeKey.resize(2 * Layers * W);
  for (size_t l = 0; l < Layers; l++) {
    T.Grid.Pack(G.Wall + l * N, true, &TreeKey[l * W]);
    T.Grid.Pack(Weight.data() + l * N, true, &TreeKey[(Layers + l) * W]);
  }
  TreeKey.push_back(uint64_t{static_cast<uint32_t>(Root)} << 32 | static_cast<uint32_t>(Cap));
  for (const auto& Group : Groups) {
    TreeKey.push_back(uint64_t{1} << 63 | Group.size());
    for (size_t k = 0; k < Group.size(); k += 2)
      TreeKey.push_back(static_cast<uint32_t>(Group[k]) |
                        (k + 1 < Group.size() ? uint64_t{static_cast<uint32_t>(Group[k + 1])} << 32
                                              : 0));
  }
  TreeKeyWords = std::max(TreeKeyWords, TreeKey.size());
  TTreeMemos& Memos = TreeMemos[Layers - 1];
  TTreeMemos& Older = OlderMemos[Layers - 1];
  auto Found = Memos.find(TreeKey);
  if (Found == Memos.end() && !Older.empty()) {
    const auto Old = Older.find(TreeKey);
    if (Old != Older.end()) {
      if (Memos.size() >= MaxTreeMemos) {
        Older = std::move(Memos);
        Memos.clear();
      } else {
        Found = Memos.emplace(TreeKey, Old->second).first;
      }
    }
  }
  // A value under the Below it was worked out for is what TreeCost gives
  // for any Below (the least, or with Cap a tree no dearer than Cap); one
  // from that Below up stands for any Below up to it.
  if (G.Cells) {
    CellTreesAsked++;
    CellTreesFound += Found != Memos.end();
    if (CellTreesAsked >= CellTreeTrial && CellTreesFound * 5 < CellTreesAsked) {
      KeepCellTrees = false;
      const bool Kept = Found != Memos.end() && Found->second.Value < Found->second.Below;
      const int32_t Value = Kept ? Found->second.Value : 0;
      TTreeMemos().swap(Memos);
      TTreeMemos().swap(Older);
      return Kept ? Value : TreeCost(T, G, Root, Groups, Weight, RootDist, Cap, Below);
    }
  }
  if (Found != Memos.end() &&
      (Found->second.Value < Found->second.Below || Below <= Found->second.Below))
    return Found->second.Value;
  const int32_t Cost = TreeCost(T, G, Root, Groups, Weight, RootDist, Cap, Below);
  if (Found != Memos.end()) {
    Found->second = TTreeMemo{Cost, Below};
    return Cost;
  }
  if (Memos.size() >= MaxTreeMemos) {
    Older = std::move(Memos);
    Memos.clear();
  }
  Memos.emplace(TreeKey, TTreeMemo{Cost, Below});
  return Cost;
}

}  // namespace quendal::search
