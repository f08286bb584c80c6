// grid_bits.h -- sets of a level's cells as bits, row after row, for the
// solver's cheapest walks: one step moves a whole set of cells to their
// neighbours with a few shifts per word, instead of cell by cell.
//
// Only grids of up to MaxWords * 64 cells are held this way (Fits); larger
// ones keep the walks that go cell by cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quendal::search {

class TGridBits {
 public:
  static constexpr size_t MaxWords = 16;
  static constexpr int32_t Unreachable = INT32_MAX;

  // A grid of Rows x Cols cells, cell (r, c) at bit r * Cols + c.
  void Reset(int32_t Rows, int32_t Cols);
  bool Fits() const { return Words > 0; }
  size_t WordCount() const { return Words; }

  // Into: the cells next to (up, down, left or right of) a cell of From,
  // From's own cells not counted unless next to another.
  void Spread(const uint64_t* From, uint64_t* Into) const;
  // The least cost of a walk from the cells of Start (which cost StartCost)
  // to a cell of Target: a step onto a cell of Free costs nothing, onto a
  // cell of Paid 1, onto any other cell is not taken. Free and Paid must
  // not share cells. Unreachable when no walk gets there.
  int32_t Cheapest(const uint64_t* Start, int32_t StartCost, const uint64_t* Free,
                   const uint64_t* Paid, const uint64_t* Target) const;
  // Lowers Into (a value per cell, none negative, Far or more for none)
  // until no cell's value can be lowered by a step from a neighbour: onto a
  // cell of Free a step adds nothing, onto one of Paid 1, onto other cells
  // none is taken. Cells whose least value is over Upto keep the value they
  // had. Seeds is work space.
  void Relax(int32_t* Into, const uint64_t* Free, const uint64_t* Paid, int32_t Upto, int32_t Far,
             std::vector<uint64_t>& Seeds) const;
  // Relax over two layers of the grid: Into holds the lower layer's cells
  // and then the upper layer's, each with its own Free and Paid cells; a
  // step goes from a lower cell to a lower neighbour, its own upper cell or
  // an upper neighbour, from an upper cell only to an upper neighbour.
  void RelaxLayers(int32_t* Into, const uint64_t* Free, const uint64_t* Paid,
                   const uint64_t* UpFree, const uint64_t* UpPaid, int32_t Upto, int32_t Far,
                   std::vector<uint64_t>& Seeds) const;
  // Into: the cells whose flag (one byte per cell, each 0 or 1) is Set.
  void Pack(const uint8_t* Flags, bool Set, uint64_t* Into) const;

 private:
  int32_t Cols = 0, Cells = 0;
  size_t Words = 0;
  uint64_t Inside[MaxWords] = {};    // the grid's cells
  uint64_t NotFirst[MaxWords] = {};  // cells off the first column
  uint64_t NotLast[MaxWords] = {};   // cells off the last column
};

}  // namespace quendal::search
