// e_utils.h -- stepping (every animation is built on Approach), the random
// generator, and small text, number and file helpers.
#pragma once

#include <cstdint>
#include <string>

#include "common/e_types.h"

namespace quendal {

// Moves Value by at most Step toward Target; lands exactly on Target when
// within one Step of it. Step is never negative.
void Approach(float& Value, float Target, float Step);
// Approach on X, then Y, then Z, all with the same Step.
void ApproachVector(TVector& V, const TVector& Target, float Step);

// The game's one pseudo-random generator. Seeded once from the clock at
// start-up; tests may seed it to get a repeatable run.
void Randomize();
void RandomSeed(uint32_t Seed);
float RandomFloat();             // uniform in [0, 1)
int32_t RandomInt(int32_t N);    // uniform in [0, N); 0 when N <= 0
float RandomSigned();            // r1 - r2: triangular in (-1, 1)

float Half(int32_t N);
std::string UpperCase(const std::string& S);  // only 'a'..'z' change
std::string IntToStr(int32_t N);
// The integer at the start of S (blanks, sign, decimal or $/x/X/0x hex);
// reading stops at the first character that does not fit; 0 with no digit.
int32_t StrToInt(const std::string& S);
const char* OnOff(bool B);
// True when FileName names a regular file that can be opened for reading
// (a folder, FIFO or device is not one).
bool FileExists(const std::string& FileName);

}  // namespace quendal
