// kept_sets.h -- the solver's kept visited sets, per arrangement, with the
// two questions it asks of them for every new state: does a kept set lie
// within the new one, and which kept sets hold all of it.
//
// The sets of one arrangement hang in a tree that splits them by one cell
// at a time (the sets without it to one side, those with it to the other),
// and every branch knows the cells all its sets share and the cells any of
// them has. A set within the new one cannot hold a cell the new one lacks,
// so the question of a subset skips whole branches that share such a cell;
// a set holding all of the new one must have every cell of it, so branches
// whose cells together miss one are skipped. Small branches are a plain
// list. The sets themselves are not copied: the tree holds their numbers,
// and their bits are read from the table of the states (Words per number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quendal::search {

class TKeptSets {
 public:
  // Bits: Words per set number, read whenever a set is compared; it may
  // grow. A branch of more than LeafMax sets is split.
  TKeptSets(size_t Words, const std::vector<uint64_t>& Bits, size_t LeafMax = 16);

  // Some kept set of Group has no cell outside Set and Free (cells whose
  // marks do not matter); Free may be null.
  bool HasSubset(uint32_t Group, const uint64_t* Set, const uint64_t* Free) const;
  // Takes out every kept set of Group that holds each cell of Set not in
  // Free, and appends its number to Dropped.
  void DropSupersets(uint32_t Group, const uint64_t* Set, const uint64_t* Free,
                     std::vector<uint32_t>& Dropped);
  // Keeps set number Id in Group.
  void Add(uint32_t Group, uint32_t Id);
  // The sets kept in Group now.
  size_t Size(uint32_t Group) const;
  uint64_t Bytes() const;

 private:
  struct TBranch {
    int32_t Bit = -1;  // the cell it splits by; -1 for a list
    uint32_t Side[2] = {0, 0};  // without the cell, with it
    uint32_t Count = 0;         // sets below
    std::vector<uint32_t> Ids;  // a list's set numbers
  };
  const uint64_t* SetOf(uint32_t Id) const { return &Bits[static_cast<size_t>(Id) * Words]; }
  uint64_t* Shared(uint32_t B) { return &Sums[static_cast<size_t>(B) * 2 * Words]; }
  uint64_t* Any(uint32_t B) { return &Sums[(static_cast<size_t>(B) * 2 + 1) * Words]; }
  const uint64_t* Shared(uint32_t B) const { return &Sums[static_cast<size_t>(B) * 2 * Words]; }
  const uint64_t* Any(uint32_t B) const { return &Sums[(static_cast<size_t>(B) * 2 + 1) * Words]; }
  uint32_t NewBranch();
  // Recomputes a branch's count and cells from its list or its two sides.
  void Resum(uint32_t B);
  void Drop(uint32_t B, const uint64_t* Need, std::vector<uint32_t>& Dropped);
  void Split(uint32_t B);

  size_t Words;
  const std::vector<uint64_t>& Bits;
  size_t LeafMax;
  std::vector<uint32_t> Roots;  // per group, or None
  std::vector<TBranch> Branches;
  std::vector<uint64_t> Sums;  // per branch: the shared cells, then any cell
  mutable std::vector<uint32_t> Stack;
  std::vector<uint64_t> Query;
};

}  // namespace quendal::search
