// The solver's closed set (kept_store.h).
#include "kept_store.h"

#include <algorithm>

namespace quendal::search {

// Kept reads its sets from the same visit table, so a node's number serves as its set number too.
TKeptStore::TKeptStore(const TTables& Tables, const std::vector<TNode>& NodeTable,
                       const std::vector<uint64_t>& VisitTable, int32_t VisitLimit, bool Merge,
                       size_t KeptListMax)
    : T(Tables),
      Nodes(NodeTable),
      Visits(VisitTable),
      VWords(Tables.VWords),
      Limit(VisitLimit),
      MergeBehindClears(Merge),
      Kept(Tables.VWords, VisitTable, KeptListMax) {}

uint64_t TKeptStore::Bytes() const {
  auto Of = [](const auto& V) { return static_cast<uint64_t>(V.capacity() * sizeof(V[0])); };
  return Of(FreeAt) + Of(FreeMasks) + Of(WipedAt) + Of(WipedMasks) + Of(ClearBits) + Kept.Bytes() +
         Of(Stored);
}

// Builds an arrangement's mask when first asked and keeps it. The pointer holds only until a mask
// is built for another arrangement, as FreeMasks may then move.
const uint64_t* TKeptStore::FreeOf(uint32_t Config) {
  if (!T.MustKnown || Config >= T.MustCount) return nullptr;
  if (FreeAt.size() < T.MustCount) FreeAt.assign(T.MustCount, None);
  if (FreeAt[Config] == None) {
    // Counted in masks, not words: with VWords 2 and 6 words held, the new mask is number 3, at
    // words 6 and 7.
    FreeAt[Config] = static_cast<uint32_t>(FreeMasks.size() / VWords);
    FreeMasks.insert(FreeMasks.end(), VWords, 0);
    uint64_t* Mask = &FreeMasks[FreeMasks.size() - VWords];
    const uint64_t* Needed = &T.Must[static_cast<size_t>(Config) * T.MWords];
    for (size_t p = 0; p < T.PlainCells.size(); p++) {
      // Must has a bit per watched cell, the mask one per plain cell. A plain cell without a watch
      // bit is not known to be landed on and stays out.
      const int32_t Bit = T.WatchBit[T.PlainCells[p]];
      if (Bit >= 0 && TestBit(Needed, static_cast<size_t>(Bit))) SetBit(Mask, p);
    }
  }
  return &FreeMasks[static_cast<size_t>(FreeAt[Config]) * VWords];
}

const uint64_t* TKeptStore::WipedOf(uint32_t Config) {
  if (!T.MustKnown || Config >= T.MustCount || T.ClearCells.empty()) return nullptr;
  if (WipedAt.size() < T.MustCount) WipedAt.assign(T.MustCount, None);
  if (WipedAt[Config] == None) {
    // Made once, at the first call that gets here, and used for all arrangements.
    if (ClearBits.empty()) {
      std::vector<int32_t> PlainBit(T.CellCount, -1);
      for (size_t p = 0; p < T.PlainCells.size(); p++) PlainBit[T.PlainCells[p]] = static_cast<int32_t>(p);
      for (size_t k = 0; k < T.ClearCells.size(); k++) {
        ClearSpecial.push_back(static_cast<int32_t>(
            std::find(T.SpecialCells.begin(), T.SpecialCells.end(), T.ClearCells[k]) - T.SpecialCells.begin()));
        ClearBits.insert(ClearBits.end(), VWords, 0);
        for (const int32_t i : T.ClearPlains[k]) SetBit(&ClearBits[k * VWords], PlainBit[i]);
      }
    }
    // The cells of every clear cell still to fire, with the free cells.
    std::vector<uint64_t> Mask(VWords, ~uint64_t{0});
    bool AnyLeft = false;
    // Which clear cell fires first is open, so only cells that all the remaining ones wipe may
    // count: if one wipes 3, 4, 5 and another 4, 5, 9, the mask keeps 4 and 5.
    for (size_t k = 0; k < T.ClearCells.size(); k++) {
      if (TestBit(T.KeyOf(Config) + 1, static_cast<size_t>(ClearSpecial[k]))) continue;
      AnyLeft = true;
      for (size_t w = 0; w < VWords; w++) Mask[w] &= ClearBits[k * VWords + w];
    }
    // With none left, nothing has narrowed the mask from all ones, which would make every cell
    // free; it is emptied, and only the free cells go in.
    if (!AnyLeft) std::fill(Mask.begin(), Mask.end(), 0);
    const uint64_t* Free = FreeOf(Config);
    for (size_t w = 0; w < VWords; w++) Mask[w] |= Free ? Free[w] : 0;
    WipedAt[Config] = static_cast<uint32_t>(WipedMasks.size() / VWords);
    WipedMasks.insert(WipedMasks.end(), Mask.begin(), Mask.end());
  }
  return &WipedMasks[static_cast<size_t>(WipedAt[Config]) * VWords];
}

// Where the facts for Config are not known the answer is no, so that states are parked rather than
// dropped.
bool TKeptStore::SubsetsDominate(uint32_t Config, bool Over) const {
  if (T.ClearCells.empty()) return true;
  if (!T.ShutThenClearKnown || Config >= T.ShutThenClear.size()) return false;
  return !(Over ? T.ClearShutClear : T.ShutThenClear)[Config];
}

// Only picks the slot where a search starts. Repeats compares arrangement and visits in full, so
// two states with one hash cost extra steps, not a wrong answer.
uint64_t TKeptStore::HashOf(uint32_t Config, const uint64_t* VisitBits) const {
  uint64_t H = 0x9e3779b97f4a7c15u ^ Config;
  for (size_t w = 0; w < VWords; w++) {
    H ^= VisitBits[w] + 0x9e3779b97f4a7c15u + (H << 6) + (H >> 2);
    H *= 0xbf58476d1ce4e5b9u;
  }
  return H ^ (H >> 31);
}

// Steps on from the hashed slot to the first free one. That ends the search rightly because nodes
// are not taken out of Stored, and there is a free slot because it is at most half full.
bool TKeptStore::Repeats(uint32_t Config, const uint64_t* VisitBits) const {
  if (Stored.empty()) return false;
  const size_t Mask = Stored.size() - 1;
  for (size_t Slot = HashOf(Config, VisitBits) & Mask; Stored[Slot] != None; Slot = (Slot + 1) & Mask) {
    const uint32_t Id = Stored[Slot];
    if (Nodes[Id].Config == Config && std::equal(VisitBits, VisitBits + VWords, VisitsOf(Id)))
      return true;
  }
  return false;
}

// The node must already be in both tables, as its hash is read from them. The size stays a power
// of two, which the mask needs: 1024 slots take 512 nodes, and the 513th doubles them first.
void TKeptStore::Store(uint32_t Node) {
  auto Place = [this](std::vector<uint32_t>& Into, uint32_t Id) {
    const size_t Mask = Into.size() - 1;
    size_t Slot = HashOf(Nodes[Id].Config, VisitsOf(Id)) & Mask;
    while (Into[Slot] != None) Slot = (Slot + 1) & Mask;
    Into[Slot] = Id;
  };
  if ((StoredCount + 1) * 2 > Stored.size()) {
    std::vector<uint32_t> Bigger(std::max<size_t>(Stored.size() * 2, 1024), None);
    // A slot depends on the table's size, so each node is placed anew.
    for (const uint32_t Id : Stored)
      if (Id != None) Place(Bigger, Id);
    Stored.swap(Bigger);
  }
  Place(Stored, Node);
  StoredCount++;
}

TStandIn TKeptStore::Dominated(uint32_t Config, const uint64_t* ChildVisitBits, int32_t Incumbent) {
  const uint64_t* Free = FreeOf(Config);
  if (Incumbent != Infinite && MergeBehindClears) {
    // Until a clear cell fires, visits only grow, and the free cells are all
    // landed on before an exit is entered: if that many visits already
    // cannot beat the best count found, only the paths that fire a clear
    // cell first still matter, and those wipe the cells of every clear cell
    // still to fire (whichever fires), so those cells are free too.
    int32_t Least = 0;
    // A cell both visited and free counts once: 5 visited and 3 free, 1 of them visited, make 7,
    // which cannot beat an Incumbent of 7.
    for (size_t w = 0; w < VWords; w++)
      Least += __builtin_popcountll(ChildVisitBits[w] | (Free ? Free[w] : 0));
    if (Least >= Incumbent) {
      if (const uint64_t* Wiped = WipedOf(Config)) Free = Wiped;
    }
  }
  // Kept states are grouped by arrangement and by whether their count is
  // over the limit (see SubsetsDominate).
  TStandIn Found = TStandIn::None;
  // Arrangement 5 has groups 10 (within the limit) and 11 (over it). A Park from the first does
  // not end the search, since the second may still give a Drop.
  for (const bool Over : {false, true})
    if (Kept.HasSubset(Config * 2 + Over, ChildVisitBits, Free)) {
      if (SubsetsDominate(Config, Over)) return TStandIn::Drop;
      Found = TStandIn::Park;
    }
  return Found;
}

// Node must be in the table first, as its count decides the group. The answer depends on that
// group alone and goes for all of Needless, whichever group they came from.
bool TKeptStore::Keep(uint32_t Config, const uint64_t* ChildVisitBits, uint32_t Node,
                      std::vector<uint32_t>& Needless) {
  const bool Over = Nodes[Node].Count > Limit;
  const bool Drop = SubsetsDominate(Config, Over);
  const uint64_t* Free = FreeOf(Config);
  Needless.clear();
  for (const bool Group : {false, true})
    Kept.DropSupersets(Config * 2 + Group, ChildVisitBits, Free, Needless);
  // Added only after the removal: a set holds all of itself, so the other way round the new node
  // would be taken out at once.
  Kept.Add(Config * 2 + Over, Node);
  return Drop;
}

}  // namespace quendal::search
