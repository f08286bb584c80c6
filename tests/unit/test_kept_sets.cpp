// The solver's kept visited sets: for streams of sets shaped like the
// solver's (walks over a grid, and sets a cell or two away from kept ones, on
// both sides of every word boundary), the tree answers both of its
// questions exactly as a plain list does, however small its branches.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kept_sets.h"

using quendal::search::TKeptSets;

namespace {

constexpr size_t Words = 3;
constexpr size_t Cells = 150;  // 10 x 15: bits on both sides of 64 and 128
constexpr size_t Cols = 15;

bool Has(const uint64_t* S, size_t Bit) { return (S[Bit / 64] >> (Bit % 64)) & 1u; }
void Put(uint64_t* S, size_t Bit) { S[Bit / 64] |= uint64_t{1} << (Bit % 64); }
void Flip(uint64_t* S, size_t Bit) { S[Bit / 64] ^= uint64_t{1} << (Bit % 64); }

// A set the way the solver meets them: the cells of a random walk, or a
// kept set with a cell or two added or taken away.
std::vector<uint64_t> NextSet(std::mt19937& Random, const std::vector<uint64_t>& Table,
                              size_t Stored) {
  auto Pick = [&Random](size_t High) {
    return std::uniform_int_distribution<size_t>(0, High)(Random);
  };
  std::vector<uint64_t> S(Words, 0);
  if (Stored > 0 && Pick(2) != 0) {
    const size_t From = Pick(Stored - 1);
    std::copy(&Table[From * Words], &Table[From * Words] + Words, S.begin());
    for (size_t k = Pick(1) + 1; k-- > 0;) Flip(S.data(), Pick(Cells - 1));
    return S;
  }
  size_t At = Pick(Cells - 1);
  for (size_t Step = 10 + Pick(30); Step-- > 0;) {
    Put(S.data(), At);
    const size_t r = At / Cols, c = At % Cols;
    switch (Pick(3)) {
      case 0: if (r + 1 < Cells / Cols) At += Cols; break;
      case 1: if (r > 0) At -= Cols; break;
      case 2: if (c + 1 < Cols) At++; break;
      default: if (c > 0) At--; break;
    }
  }
  return S;
}

bool Within(const uint64_t* A, const uint64_t* B, const uint64_t* Free) {
  for (size_t w = 0; w < Words; w++)
    if (A[w] & ~B[w] & ~(Free ? Free[w] : 0)) return false;
  return true;
}

TEST(KeptSets, AnswersAsAPlainListDoes) {
  for (const size_t LeafMax : {size_t{1}, size_t{2}, size_t{5}, size_t{16}}) {
    std::mt19937 Random(static_cast<unsigned>(LeafMax * 7919));
    std::vector<uint64_t> Table;
    TKeptSets Index(Words, Table, LeafMax);
    constexpr uint32_t Groups = 3;
    // Group 0 has no free cells; the others a few, on word boundaries too.
    std::vector<std::vector<uint64_t>> Free(Groups, std::vector<uint64_t>(Words, 0));
    for (const size_t Bit : {size_t{63}, size_t{64}, size_t{7}}) Put(Free[1].data(), Bit);
    for (const size_t Bit : {size_t{127}, size_t{128}, size_t{149}, size_t{0}}) Put(Free[2].data(), Bit);
    std::vector<std::vector<uint32_t>> Plain(Groups);  // the reference lists
    size_t Kept = 0, Refused = 0, Dropped = 0;
    for (int Step = 0; Step < 6000; Step++) {
      const uint32_t G = static_cast<uint32_t>(Step % Groups);
      const uint64_t* F = G == 0 ? nullptr : Free[G].data();
      const std::vector<uint64_t> S = NextSet(Random, Table, Table.size() / Words);
      bool Expected = false;
      for (const uint32_t Id : Plain[G]) Expected |= Within(&Table[Id * Words], S.data(), F);
      ASSERT_EQ(Index.HasSubset(G, S.data(), F), Expected) << "leaf " << LeafMax << " step " << Step;
      if (Expected) {
        Refused++;
        continue;
      }
      std::vector<uint32_t> Gone, Want;
      Index.DropSupersets(G, S.data(), F, Gone);
      for (size_t k = 0; k < Plain[G].size();) {
        if (Within(S.data(), &Table[Plain[G][k] * Words], F)) {
          Want.push_back(Plain[G][k]);
          Plain[G][k] = Plain[G].back();
          Plain[G].pop_back();
        } else {
          k++;
        }
      }
      std::sort(Gone.begin(), Gone.end());
      std::sort(Want.begin(), Want.end());
      ASSERT_EQ(Gone, Want) << "leaf " << LeafMax << " step " << Step;
      Dropped += Gone.size();
      const auto Id = static_cast<uint32_t>(Table.size() / Words);
      Table.insert(Table.end(), S.begin(), S.end());
      Index.Add(G, Id);
      Plain[G].push_back(Id);
      Kept++;
      ASSERT_EQ(Index.Size(G), Plain[G].size());
    }
    // The stream must exercise all three outcomes, and grow lists large
    // enough to split many times.
    EXPECT_GT(Refused, 500u);
    EXPECT_GT(Dropped, 500u);
    EXPECT_GT(Kept, 1000u);
    size_t Largest = 0;
    for (const auto& P : Plain) Largest = std::max(Largest, P.size());
    EXPECT_GT(Largest, 8 * LeafMax);
  }
}

// The questions hold for any set asked, kept or not, with and without free
// cells: every kept set is its own subset and superset, and a set one cell
// short of a kept one has a subset only if some other kept set fits.
TEST(KeptSets, EveryKeptSetIsFoundAgain) {
  std::mt19937 Random(5);
  std::vector<uint64_t> Table;
  TKeptSets Index(Words, Table, 2);
  std::vector<uint32_t> Ids;
  for (int k = 0; k < 400; k++) {
    const std::vector<uint64_t> S = NextSet(Random, Table, 0);
    const auto Id = static_cast<uint32_t>(Table.size() / Words);
    Table.insert(Table.end(), S.begin(), S.end());
    Index.Add(0, Id);
    Ids.push_back(Id);
  }
  for (const uint32_t Id : Ids) {
    const uint64_t* S = &Table[Id * Words];
    ASSERT_TRUE(Index.HasSubset(0, S, nullptr));
    std::vector<uint64_t> Short(S, S + Words);
    for (size_t Bit = 0; Bit < Cells; Bit++)
      if (Has(S, Bit)) {
        Short[Bit / 64] &= ~(uint64_t{1} << (Bit % 64));
        break;
      }
    bool Expected = false;
    for (const uint32_t Other : Ids) Expected |= Within(&Table[Other * Words], Short.data(), nullptr);
    ASSERT_EQ(Index.HasSubset(0, Short.data(), nullptr), Expected);
  }
  // Dropping the supersets of the empty set empties the group.
  const std::vector<uint64_t> Empty(Words, 0);
  std::vector<uint32_t> Gone;
  Index.DropSupersets(0, Empty.data(), nullptr, Gone);
  EXPECT_EQ(Gone.size(), Ids.size());
  EXPECT_EQ(Index.Size(0), 0u);
  EXPECT_FALSE(Index.HasSubset(0, Empty.data(), nullptr));
  EXPECT_FALSE(Index.HasSubset(7, Empty.data(), nullptr));  // a group never used
}

}  // namespace
