/*
 * Steps values towards targets, draws random numbers and converts small pieces of text. The random
 * functions share one generator that starts from a fixed seed, so the sequence repeats from run to
 * run until Randomize or RandomSeed is called. Each draw advances that sequence for whichever
 * function draws next.
 */
#include "common/e_utils.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "platform/p_files.h"

namespace quendal {

// With Step 0.4 and Target 1, 0 goes to 0.4, 0.8 and then 1: another full step would overshoot, so
// the last branch assigns Target itself and a later equality test holds.
void Approach(float& Value, float Target, float Step) {
  if (Value != Target && Value + Step < Target)
    Value = Value + Step;
  else if (Value - Step > Target)
    Value = Value - Step;
  else
    Value = Target;
}

void ApproachVector(TVector& V, const TVector& Target, float Step) {
  Approach(V.X, Target.X, Step);
  Approach(V.Y, Target.Y, Step);
  Approach(V.Z, Target.Z, Step);
}

namespace {
std::mt19937& Generator() {
  static std::mt19937 generator(5489u);
  return generator;
}
}  // namespace

void Randomize() {
  RandomSeed(static_cast<uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^
      std::chrono::system_clock::now().time_since_epoch().count()));
}

void RandomSeed(uint32_t Seed) { Generator().seed(Seed); }

float RandomFloat() {
  // 24 random bits give every float in [0, 1) on a 2^-24 grid, never 1.
  return static_cast<float>(Generator()() >> 8) * (1.0f / 16777216.0f);
}

// The early return comes before the distribution, whose bounds must not be reversed, and draws
// nothing from the generator.
int32_t RandomInt(int32_t N) {
  if (N <= 0) return 0;
  std::uniform_int_distribution<int32_t> pick(0, N - 1);
  return pick(Generator());
}

// Two statements fix which draw is subtracted; within one expression the order of the calls would
// be unspecified, and a seeded run could differ between compilers.
float RandomSigned() {
  const float r1 = RandomFloat();
  const float r2 = RandomFloat();
  return r1 - r2;
}

float Half(int32_t N) { return static_cast<float>(N) * 0.5f; }

std::string UpperCase(const std::string& S) {
  std::string Result = S;
  for (char& ch : Result)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return Result;
}

std::string IntToStr(int32_t N) { return std::to_string(N); }

namespace {
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}
}  // namespace

int32_t StrToInt(const std::string& S) {
  size_t i = 0;
  while (i < S.size() && (S[i] == ' ' || S[i] == '\t')) i++;
  bool Negative = false;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) {
    Negative = S[i] == '-';
    i++;
  }
  int Base = 10;
  if (i < S.size() && (S[i] == '$' || S[i] == 'x' || S[i] == 'X')) {
    Base = 16;
    i++;
  } else if (i + 1 < S.size() && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
    Base = 16;
    i += 2;
  }
  // Wrapping 32-bit arithmetic: an overlong number is never an error.
  uint32_t Value = 0;
  for (; i < S.size(); i++) {
    const int Digit = HexDigit(S[i]);
    // HexDigit also accepts a to f, so the comparison with Base is what ends a decimal number:
    // "12ab" gives 12, "$12ab" gives 4779.
    if (Digit < 0 || Digit >= Base) break;
    Value = Value * static_cast<uint32_t>(Base) + static_cast<uint32_t>(Digit);
  }
  // Negated while unsigned, where wrapping is defined, so "-2147483648" comes through exactly.
  if (Negative) Value = 0u - Value;
  return static_cast<int32_t>(Value);
}

const char* OnOff(bool B) { return B ? "on" : "off"; }

bool FileExists(const std::string& FileName) {
  // Opened and looked at as a regular file, so that a FIFO or a device in
  // its place is never waited on.
  std::FILE* File = OpenRegularFile(FileName);
  if (!File) return false;
  std::fclose(File);
  return true;
}

}  // namespace quendal
