/*
 * Answers subset and superset questions over groups of bit sets, each group a binary tree whose
 * branches lie in one vector shared by all groups. Add walks a single path from the root to a
 * list, widening the summaries in Sums as it goes, and hands a list grown too long to Split. Drop
 * goes down the branches that may hold a match, and Resum then rebuilds the summaries from the
 * lists upward. Branches and Sums grow in step through NewBranch, so a pointer or reference into
 * either must not be used after that call.
 */
#include "kept_sets.h"

#include <algorithm>
#include <limits>

namespace quendal::search {

namespace {

constexpr uint32_t NoBranch = std::numeric_limits<uint32_t>::max();

bool Test(const uint64_t* Words, size_t Bit) { return (Words[Bit / 64] >> (Bit % 64)) & 1u; }

}  // namespace

// The table of bits is held by reference and must outlive this object. A Leaf of 0 is raised to 1,
// so a list of one set is not split.
TKeptSets::TKeptSets(size_t SetWords, const std::vector<uint64_t>& SetBits, size_t Leaf)
    : Words(std::max<size_t>(SetWords, 1)), Bits(SetBits), LeafMax(std::max<size_t>(Leaf, 1)) {
  Query.assign(Words, 0);
}

// Gives the new branch its 2 * Words of Sums at once, so that a branch's number alone finds them:
// with Words 3, branch 2 has its shared cells at 12 to 14 and its any cells at 15 to 17.
uint32_t TKeptSets::NewBranch() {
  Branches.emplace_back();
  Sums.insert(Sums.end(), 2 * Words, 0);
  return static_cast<uint32_t>(Branches.size() - 1);
}

// Walks the tree depth first and stops at the first set that fits. Const as it is, it writes the
// member Stack, so two calls on one object must not overlap.
bool TKeptSets::HasSubset(uint32_t Group, const uint64_t* Set, const uint64_t* Free) const {
  if (Group >= Roots.size() || Roots[Group] == NoBranch) return false;
  // Q: the cells a subset may have.
  uint64_t Small[4];
  std::vector<uint64_t> Large;
  uint64_t* Q = Small;
  // Up to four words (256 cells) the query stays in Small, which spares an allocation per call.
  if (Words > 4) {
    Large.resize(Words);
    Q = Large.data();
  }
  for (size_t w = 0; w < Words; w++) Q[w] = Set[w] | (Free ? Free[w] : 0);
  auto Within = [&](const uint64_t* S) {
    for (size_t w = 0; w < Words; w++)
      if (S[w] & ~Q[w]) return false;
    return true;
  };
  Stack.clear();
  Stack.push_back(Roots[Group]);
  while (!Stack.empty()) {
    const uint32_t B = Stack.back();
    Stack.pop_back();
    const TBranch& Here = Branches[B];
    // Every set below holds the shared cells: one outside Q rules them all out.
    if (Here.Count == 0 || !Within(Shared(B))) continue;
    if (Here.Bit < 0) {
      for (const uint32_t Id : Here.Ids)
        if (Within(SetOf(Id))) return true;
      continue;
    }
    // Sets with the splitting cell can fit only if Q has it; sets without it can fit either way.
    // Side 0 is pushed last and so searched first.
    if (Test(Q, static_cast<size_t>(Here.Bit))) Stack.push_back(Here.Side[1]);
    Stack.push_back(Here.Side[0]);
  }
  return false;
}

// Free cells are taken out of Set first, so a kept set need not have them. If nothing is left,
// every set of the group is dropped.
void TKeptSets::DropSupersets(uint32_t Group, const uint64_t* Set, const uint64_t* Free,
                              std::vector<uint32_t>& Dropped) {
  if (Group >= Roots.size() || Roots[Group] == NoBranch) return;
  for (size_t w = 0; w < Words; w++) Query[w] = Set[w] & ~(Free ? Free[w] : 0);
  Drop(Roots[Group], Query.data(), Dropped);
}

// Appends to Dropped without clearing it, and compares its size before and after to see whether
// this branch lost a set. No branch is made here, so the references stay good through the
// recursion.
void TKeptSets::Drop(uint32_t B, const uint64_t* Need, std::vector<uint32_t>& Dropped) {
  if (Branches[B].Count == 0) return;
  // A needed cell that no set below has rules them all out.
  const uint64_t* Some = Any(B);
  for (size_t w = 0; w < Words; w++)
    if (Need[w] & ~Some[w]) return;
  const size_t Before = Dropped.size();
  if (Branches[B].Bit < 0) {
    auto& Ids = Branches[B].Ids;
    for (size_t k = 0; k < Ids.size();) {
      const uint64_t* S = SetOf(Ids[k]);
      bool Holds = true;
      for (size_t w = 0; w < Words && Holds; w++) Holds = !(Need[w] & ~S[w]);
      if (Holds) {
        Dropped.push_back(Ids[k]);
        // The last number moves into the gap and k stays, so that it is tested too: dropping 4
        // from 4, 7, 9 leaves 9, 7, and 9 comes next.
        Ids[k] = Ids.back();
        Ids.pop_back();
      } else {
        k++;
      }
    }
  } else {
    const uint32_t With = Branches[B].Side[1], Without = Branches[B].Side[0];
    Drop(With, Need, Dropped);
    if (!Test(Need, static_cast<size_t>(Branches[B].Bit))) Drop(Without, Need, Dropped);
  }
  // The sides have put their own summaries right by now, which Resum reads.
  if (Dropped.size() != Before) Resum(B);
}

void TKeptSets::Resum(uint32_t B) {
  TBranch& Here = Branches[B];
  uint64_t* All = Shared(B);
  uint64_t* Some = Any(B);
  // All ones and all zeros are the neutral starts for the and and the or below. A branch left
  // without sets keeps them, with a count of 0.
  std::fill(All, All + Words, ~uint64_t{0});
  std::fill(Some, Some + Words, 0);
  auto Take = [&](const uint64_t* A, const uint64_t* O) {
    for (size_t w = 0; w < Words; w++) {
      All[w] &= A[w];
      Some[w] |= O[w];
    }
  };
  if (Here.Bit < 0) {
    Here.Count = static_cast<uint32_t>(Here.Ids.size());
    for (const uint32_t Id : Here.Ids) Take(SetOf(Id), SetOf(Id));
  } else {
    Here.Count = 0;
    for (const uint32_t S : Here.Side) {
      if (Branches[S].Count == 0) continue;
      Here.Count += Branches[S].Count;
      Take(Shared(S), Any(S));
    }
  }
}

// Does not look whether Id is there already; a second Add of it would be counted and listed again.
void TKeptSets::Add(uint32_t Group, uint32_t Id) {
  if (Group >= Roots.size()) Roots.resize(static_cast<size_t>(Group) + 1, NoBranch);
  if (Roots[Group] == NoBranch) {
    const uint32_t Root = NewBranch();
    Roots[Group] = Root;
  }
  const uint64_t* S = SetOf(Id);
  uint32_t B = Roots[Group];
  for (;;) {
    TBranch& Here = Branches[B];
    uint64_t* All = Shared(B);
    uint64_t* Some = Any(B);
    for (size_t w = 0; w < Words; w++) {
      // The first set is copied, not merged: a new branch's words are zero, and an and with them
      // would lose its shared cells.
      All[w] = Here.Count == 0 ? S[w] : All[w] & S[w];
      Some[w] = Here.Count == 0 ? S[w] : Some[w] | S[w];
    }
    Here.Count++;
    if (Here.Bit < 0) break;
    B = Here.Side[Test(S, static_cast<size_t>(Here.Bit))];
  }
  Branches[B].Ids.push_back(Id);
  // Split chooses its cell from the summaries, so they must already take in the new set.
  if (Branches[B].Ids.size() > LeafMax) Split(B);
}

void TKeptSets::Split(uint32_t B) {
  // The cell that parts the list most evenly, among those some of its sets
  // have and some lack.
  std::vector<uint32_t> Ids = Branches[B].Ids;
  const uint64_t* All = Shared(B);
  const uint64_t* Some = Any(B);
  int32_t Best = -1;
  size_t BestGap = Ids.size();
  for (size_t w = 0; w < Words; w++) {
    uint64_t Differ = Some[w] & ~All[w];
    while (Differ) {
      const int b = __builtin_ctzll(Differ);
      Differ &= Differ - 1;
      const size_t Bit = w * 64 + static_cast<size_t>(b);
      size_t With = 0;
      for (const uint32_t Id : Ids) With += Test(SetOf(Id), Bit);
      // How far the parting is from even: of 17 sets, 8 with the cell give 1, and 1 with it gives
      // 15. A cell that some have and some lack stays below the list's size, so Best is left at -1
      // only when no cell differs.
      const size_t Gap = With * 2 > Ids.size() ? With * 2 - Ids.size() : Ids.size() - With * 2;
      if (Gap < BestGap) {
        BestGap = Gap;
        Best = static_cast<int32_t>(Bit);
      }
    }
  }
  if (Best < 0) return;  // all alike: the list stays long
  // NewBranch may move Branches and Sums, hence the copied list above, and Here taken only after
  // both calls.
  const uint32_t Without = NewBranch();
  const uint32_t With = NewBranch();
  for (const uint32_t Id : Ids)
    Branches[Test(SetOf(Id), static_cast<size_t>(Best)) ? With : Without].Ids.push_back(Id);
  Resum(Without);
  Resum(With);
  TBranch& Here = Branches[B];
  // B keeps its number, count and summaries, since the same sets lie below it; its parent needs no
  // change.
  Here.Bit = Best;
  Here.Side[0] = Without;
  Here.Side[1] = With;
  // The swap gives the list's memory back, which clear() would not.
  std::vector<uint32_t>().swap(Here.Ids);
}

size_t TKeptSets::Size(uint32_t Group) const {
  if (Group >= Roots.size() || Roots[Group] == NoBranch) return 0;
  return Branches[Roots[Group]].Count;
}

uint64_t TKeptSets::Bytes() const {
  uint64_t Sum = Roots.capacity() * sizeof(uint32_t) + Branches.capacity() * sizeof(TBranch) +
                 Sums.capacity() * sizeof(uint64_t) + Stack.capacity() * sizeof(uint32_t);
  for (const TBranch& Here : Branches) Sum += Here.Ids.capacity() * sizeof(uint32_t);
  return Sum;
}

}  // namespace quendal::search
