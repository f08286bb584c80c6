#include "grid_bits.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace quendal::search {

namespace {

// Word w of the cells next to the set From (within Inside) on a grid of
// Words words whose rows are Whole words and Part bits long.
[[gnu::always_inline]] inline uint64_t SpreadWord(const uint64_t* From, size_t w, size_t Words, size_t Whole,
                           unsigned Part, const uint64_t* Inside, const uint64_t* NotFirst,
                           const uint64_t* NotLast) {
  // Column + 1 (bit i to i + 1) and column - 1 (bit i to i - 1).
  const uint64_t Right = (From[w] << 1) | (w > 0 ? From[w - 1] >> 63 : 0);
  const uint64_t Left = (From[w] >> 1) | (w + 1 < Words ? From[w + 1] << 63 : 0);
  // Row + 1 (bit i to i + Cols) and row - 1: shifts by Whole words and Part bits.
  uint64_t Down = 0, Up = 0;
  if (w >= Whole) {
    Down = From[w - Whole] << Part;
    if (Part && w >= Whole + 1) Down |= From[w - Whole - 1] >> (64 - Part);
  }
  if (w + Whole < Words) {
    Up = From[w + Whole] >> Part;
    if (Part && w + Whole + 1 < Words) Up |= From[w + Whole + 1] << (64 - Part);
  }
  return ((Right & NotFirst[w]) | (Left & NotLast[w]) | Down | Up) & Inside[w];
}

// Spread and Cheapest for a grid of exactly W words, so that the word loops
// unroll and the sets stay in registers.
template <size_t W>
[[gnu::always_inline]] inline void SpreadWords(const uint64_t* From, uint64_t* Into, size_t Whole, unsigned Part,
                        const uint64_t* Inside, const uint64_t* NotFirst, const uint64_t* NotLast) {
  if (Whole == 0) {
    // Rows shorter than a word (Part is then 1 to 63): with Whole known to
    // be 0, every shift takes from this word and the one next to it.
    for (size_t w = 0; w < W; w++)
      Into[w] = SpreadWord(From, w, W, 0, Part, Inside, NotFirst, NotLast);
    return;
  }
  for (size_t w = 0; w < W; w++)
    Into[w] = SpreadWord(From, w, W, Whole, Part, Inside, NotFirst, NotLast);
}

template <size_t W>
int32_t CheapestWords(const uint64_t* Start, int32_t StartCost, const uint64_t* Free,
                      const uint64_t* Paid, const uint64_t* Target, size_t Whole, unsigned Part,
                      const uint64_t* Inside, const uint64_t* NotFirst, const uint64_t* NotLast) {
  // Level by level: Reached holds every cell a walk of cost up to Level
  // reaches, Grow the cells that just joined it. Free cells next to the
  // newest join the level until none is left; the paid cells met on the
  // way (Toll) start the next level.
  uint64_t Reached[W], Grow[W], Toll[W], Next[W];
  for (size_t w = 0; w < W; w++) {
    Reached[w] = Grow[w] = Start[w];
    Toll[w] = 0;
  }
  for (int32_t Level = StartCost;; Level++) {
    for (;;) {
      SpreadWords<W>(Grow, Next, Whole, Part, Inside, NotFirst, NotLast);
      uint64_t Any = 0;
      for (size_t w = 0; w < W; w++) {
        Toll[w] |= Next[w] & Paid[w];
        Grow[w] = Next[w] & Free[w] & ~Reached[w];
        Reached[w] |= Grow[w];
        Any |= Grow[w];
      }
      if (!Any) break;
    }
    uint64_t Met = 0, Any = 0;
    for (size_t w = 0; w < W; w++) {
      Met |= Reached[w] & Target[w];
      Grow[w] = Toll[w] & ~Reached[w];
      Reached[w] |= Grow[w];
      Any |= Grow[w];
      Toll[w] = 0;
    }
    if (Met) return Level;
    if (!Any) return TGridBits::Unreachable;
  }
}

template <size_t W>
void RelaxWords(int32_t* Into, int32_t N, const uint64_t* Free, const uint64_t* Paid, int32_t Upto,
                int32_t Far, std::vector<uint64_t>& Seeds, size_t Whole, unsigned Part,
                const uint64_t* Inside, const uint64_t* NotFirst, const uint64_t* NotLast) {
  // Seeds: per value up to Upto (and under Far), the cells that start at
  // it, grown as higher values turn up.
  if (Upto < 0) return;
  const auto Cap = static_cast<uint32_t>(std::min(Upto, Far - 1));
  uint32_t Low = Cap + 1;
  size_t Levels = 0;
  Seeds.clear();
  for (int32_t i = 0; i < N; i++) {
    const auto Value = static_cast<uint32_t>(Into[i]);
    if (Value > Cap) continue;
    if (Value >= Levels) {
      Levels = Value + 1;
      Seeds.resize(Levels * W, 0);
    }
    Low = std::min(Low, Value);
    Seeds[Value * W + static_cast<size_t>(i) / 64] |= uint64_t{1} << (i % 64);
  }
  if (Levels == 0) return;
  // Level by level as in CheapestWords: the cells that reach a value join
  // it, their free neighbours with them, their paid ones the next value.
  uint64_t Reached[W] = {}, Toll[W] = {}, Level[W], Grow[W], Next[W];
  for (auto Value = static_cast<int32_t>(Low); Value <= Upto; Value++) {
    const auto v = static_cast<size_t>(Value);
    uint64_t Any = 0;
    for (size_t w = 0; w < W; w++) {
      const uint64_t Seed = v < Levels ? Seeds[v * W + w] : 0;
      Level[w] = Grow[w] = (Seed | Toll[w]) & ~Reached[w];
      Reached[w] |= Level[w];
      Any |= Level[w];
    }
    if (!Any) {
      if (v >= Levels) return;  // nothing starts or arrives at a higher value
      continue;
    }
    for (;;) {
      SpreadWords<W>(Grow, Next, Whole, Part, Inside, NotFirst, NotLast);
      uint64_t More = 0;
      for (size_t w = 0; w < W; w++) {
        Grow[w] = Next[w] & Free[w] & ~Reached[w];
        Reached[w] |= Grow[w];
        Level[w] |= Grow[w];
        More |= Grow[w];
      }
      if (!More) break;
    }
    for (size_t w = 0; w < W; w++)
      for (uint64_t Bits = Level[w]; Bits; Bits &= Bits - 1)
        Into[w * 64 + static_cast<size_t>(__builtin_ctzll(Bits))] = Value;
    SpreadWords<W>(Level, Next, Whole, Part, Inside, NotFirst, NotLast);
    for (size_t w = 0; w < W; w++) Toll[w] = Next[w] & Paid[w] & ~Reached[w];
  }
}

// RelaxWords over two layers of the grid, the lower at Into and the upper
// at Into + N, where a lower cell also leads to its own upper cell and
// that one's neighbours, and an upper cell only to upper ones.
template <size_t W>
void RelaxLayerWords(int32_t* Into, int32_t N, const uint64_t* Free, const uint64_t* Paid,
                     const uint64_t* UpFree, const uint64_t* UpPaid, int32_t Upto, int32_t Far,
                     std::vector<uint64_t>& Seeds, size_t Whole, unsigned Part,
                     const uint64_t* Inside, const uint64_t* NotFirst, const uint64_t* NotLast) {
  // Seeds: per value, 2 W words: the lower cells that start at it, then
  // the upper ones.
  if (Upto < 0) return;
  const auto Cap = static_cast<uint32_t>(std::min(Upto, Far - 1));
  uint32_t Low = Cap + 1;
  size_t Levels = 0;
  Seeds.clear();
  for (int32_t i = 0; i < 2 * N; i++) {
    const auto Value = static_cast<uint32_t>(Into[i]);
    if (Value > Cap) continue;
    if (Value >= Levels) {
      Levels = Value + 1;
      Seeds.resize(Levels * 2 * W, 0);
    }
    Low = std::min(Low, Value);
    const int32_t Cell = i < N ? i : i - N;
    Seeds[Value * 2 * W + (i < N ? 0 : W) + static_cast<size_t>(Cell) / 64] |= uint64_t{1}
                                                                              << (Cell % 64);
  }
  if (Levels == 0) return;
  uint64_t Reached[W] = {}, Toll[W] = {}, UpReached[W] = {}, UpToll[W] = {};
  uint64_t Level[W], UpLevel[W], Grow[W], Next[W], Near[W];
  // The cells of Level, free ones next to them joining it (Reached and
  // Level grown).
  auto Close = [&](uint64_t* Lv, uint64_t* Seen, const uint64_t* Open) {
    for (size_t w = 0; w < W; w++) Grow[w] = Lv[w];
    for (;;) {
      SpreadWords<W>(Grow, Next, Whole, Part, Inside, NotFirst, NotLast);
      uint64_t More = 0;
      for (size_t w = 0; w < W; w++) {
        Grow[w] = Next[w] & Open[w] & ~Seen[w];
        Seen[w] |= Grow[w];
        Lv[w] |= Grow[w];
        More |= Grow[w];
      }
      if (!More) break;
    }
  };
  auto Write = [&](const uint64_t* Lv, int32_t* Row, int32_t Value) {
    for (size_t w = 0; w < W; w++)
      for (uint64_t Bits = Lv[w]; Bits; Bits &= Bits - 1)
        Row[w * 64 + static_cast<size_t>(__builtin_ctzll(Bits))] = Value;
  };
  for (auto Value = static_cast<int32_t>(Low); Value <= Upto; Value++) {
    const auto v = static_cast<size_t>(Value);
    const uint64_t* Seed = v < Levels ? &Seeds[v * 2 * W] : nullptr;
    uint64_t Any = 0;
    for (size_t w = 0; w < W; w++) {
      Level[w] = ((Seed ? Seed[w] : 0) | Toll[w]) & ~Reached[w];
      Reached[w] |= Level[w];
      Any |= Level[w];
    }
    if (Any) {
      Close(Level, Reached, Free);
      Write(Level, Into, Value);
      SpreadWords<W>(Level, Near, Whole, Part, Inside, NotFirst, NotLast);
      for (size_t w = 0; w < W; w++) {
        Toll[w] = Near[w] & Paid[w] & ~Reached[w];
        Near[w] |= Level[w];  // the upper cells this level's cells lead to
      }
    } else {
      for (size_t w = 0; w < W; w++) Near[w] = 0;
    }
    uint64_t UpAny = 0;
    for (size_t w = 0; w < W; w++) {
      UpLevel[w] = ((Seed ? Seed[W + w] : 0) | UpToll[w] | (Near[w] & UpFree[w])) & ~UpReached[w];
      UpReached[w] |= UpLevel[w];
      UpAny |= UpLevel[w];
    }
    if (UpAny) {
      Close(UpLevel, UpReached, UpFree);
      Write(UpLevel, Into + N, Value);
      SpreadWords<W>(UpLevel, Next, Whole, Part, Inside, NotFirst, NotLast);
    } else {
      for (size_t w = 0; w < W; w++) Next[w] = 0;
    }
    uint64_t Ahead = 0;
    for (size_t w = 0; w < W; w++) {
      UpToll[w] = (Next[w] | Near[w]) & UpPaid[w] & ~UpReached[w];
      Ahead |= Toll[w] | UpToll[w];
    }
    if (!Ahead && v + 1 >= Levels) return;  // nothing starts or arrives at a higher value
  }
}

using TRelaxLayers = void (*)(int32_t*, int32_t, const uint64_t*, const uint64_t*,
                              const uint64_t*, const uint64_t*, int32_t, int32_t,
                              std::vector<uint64_t>&, size_t, unsigned, const uint64_t*,
                              const uint64_t*, const uint64_t*);

template <size_t... Ws>
constexpr auto RelaxLayersTable(std::index_sequence<Ws...>) {
  return std::array<TRelaxLayers, sizeof...(Ws)>{&RelaxLayerWords<Ws + 1>...};
}

using TRelax = void (*)(int32_t*, int32_t, const uint64_t*, const uint64_t*, int32_t, int32_t,
                        std::vector<uint64_t>&, size_t, unsigned, const uint64_t*, const uint64_t*,
                        const uint64_t*);

template <size_t... Ws>
constexpr auto RelaxTable(std::index_sequence<Ws...>) {
  return std::array<TRelax, sizeof...(Ws)>{&RelaxWords<Ws + 1>...};
}

using TCheapest = int32_t (*)(const uint64_t*, int32_t, const uint64_t*, const uint64_t*,
                              const uint64_t*, size_t, unsigned, const uint64_t*, const uint64_t*,
                              const uint64_t*);

template <size_t... Ws>
constexpr auto CheapestTable(std::index_sequence<Ws...>) {
  return std::array<TCheapest, sizeof...(Ws)>{&CheapestWords<Ws + 1>...};
}

}  // namespace

void TGridBits::Reset(int32_t Rows, int32_t GridCols) {
  Words = 0;
  Cols = GridCols;
  if (Rows <= 0 || Cols <= 0) return;
  const int64_t Count = int64_t{Rows} * Cols;
  if (Count > static_cast<int64_t>(MaxWords * 64)) return;
  Words = static_cast<size_t>((Count + 63) / 64);
  Cells = static_cast<int32_t>(Count);
  for (size_t w = 0; w < MaxWords; w++) Inside[w] = NotFirst[w] = NotLast[w] = 0;
  for (int64_t i = 0; i < Count; i++) {
    const uint64_t Bit = uint64_t{1} << (i % 64);
    Inside[i / 64] |= Bit;
    if (i % Cols != 0) NotFirst[i / 64] |= Bit;
    if (i % Cols != Cols - 1) NotLast[i / 64] |= Bit;
  }
}

void TGridBits::Spread(const uint64_t* From, uint64_t* Into) const {
  const size_t Whole = static_cast<size_t>(Cols) / 64;
  const auto Part = static_cast<unsigned>(Cols) % 64;
  for (size_t w = 0; w < Words; w++)
    Into[w] = SpreadWord(From, w, Words, Whole, Part, Inside, NotFirst, NotLast);
}

int32_t TGridBits::Cheapest(const uint64_t* Start, int32_t StartCost, const uint64_t* Free,
                            const uint64_t* Paid, const uint64_t* Target) const {
  static constexpr auto Table = CheapestTable(std::make_index_sequence<MaxWords>());
  return Table[Words - 1](Start, StartCost, Free, Paid, Target, static_cast<size_t>(Cols) / 64,
                          static_cast<unsigned>(Cols) % 64, Inside, NotFirst, NotLast);
}

void TGridBits::Relax(int32_t* Into, const uint64_t* Free, const uint64_t* Paid, int32_t Upto,
                      int32_t Far, std::vector<uint64_t>& Seeds) const {
  static constexpr auto Table = RelaxTable(std::make_index_sequence<MaxWords>());
  Table[Words - 1](Into, Cells, Free, Paid, Upto, Far, Seeds, static_cast<size_t>(Cols) / 64,
                   static_cast<unsigned>(Cols) % 64, Inside, NotFirst, NotLast);
}

void TGridBits::RelaxLayers(int32_t* Into, const uint64_t* Free, const uint64_t* Paid,
                            const uint64_t* UpFree, const uint64_t* UpPaid, int32_t Upto,
                            int32_t Far, std::vector<uint64_t>& Seeds) const {
  static constexpr auto Table = RelaxLayersTable(std::make_index_sequence<MaxWords>());
  Table[Words - 1](Into, Cells, Free, Paid, UpFree, UpPaid, Upto, Far, Seeds,
                   static_cast<size_t>(Cols) / 64, static_cast<unsigned>(Cols) % 64, Inside,
                   NotFirst, NotLast);
}

void TGridBits::Pack(const uint8_t* Flags, bool Set, uint64_t* Into) const {
  // Eight flags (each 0 or 1) at a time: the multiplier moves byte k's low
  // bit to bit 56 + k, each product term to a bit of its own (no carries).
  const size_t Count = static_cast<size_t>(Cells);
  const uint64_t Flip = Set ? 0 : ~uint64_t{0};
  for (size_t w = 0; w < Words; w++) {
    uint64_t Bits = 0;
    const size_t First = w * 64;
    size_t i = First;
    for (; i + 8 <= Count && i < First + 64; i += 8) {
      uint64_t Eight;
      std::memcpy(&Eight, Flags + i, 8);
      Bits |= ((Eight * 0x0102040810204080ull) >> 56) << (i - First);
    }
    for (; i < Count && i < First + 64; i++) Bits |= uint64_t{Flags[i] != 0} << (i - First);
    Into[w] = (Bits ^ Flip) & Inside[w];
  }
}

}  // namespace quendal::search
