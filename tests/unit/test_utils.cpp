// The shared value types and the small helpers every unit builds on.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "common/e_types.h"
#include "common/e_utils.h"
#include "test_support.h"

using namespace quendal;

namespace {

// Checks small helpers one by one: stepping a value toward a target, cycling a selection, reading
// and formatting text, vector arithmetic, random draws and file lookup. Two of the helpers run
// from parameter tables, where a case struct feeds a fixture, a TEST_P body and a name generator;
// the rest are plain tests with their data inline. No fixture state is shared, but the random test
// seeds the generator before it draws.
struct ApproachCase {
  float From, Target, Step;
  std::vector<float> Expected;  // values after each call
};
std::string Describe(const ApproachCase& C) {
  std::ostringstream Text;
  Text << "from " << C.From << " to " << C.Target << " by " << C.Step;
  return Text.str();
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ApproachCase; otherwise a failure prints raw bytes.
void PrintTo(const ApproachCase& C, std::ostream* Out) { *Out << Describe(C); }

class ApproachTable : public ::testing::TestWithParam<ApproachCase> {};

TEST_P(ApproachTable, StepsLinearlyAndLandsExactly) {
  const auto& C = GetParam();
  // Approach changes Value in place, so each pass continues from the last result and rounding can
  // add up. Expected must end with Target for the exact check after the loop to hold.
  float Value = C.From;
  for (float Want : C.Expected) {
    Approach(Value, C.Target, C.Step);
    EXPECT_NEAR(Value, Want, 1e-6f);
  }
  // The last value is the target itself, not a value near it.
  EXPECT_EQ(Value, C.Target);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApproachTable,
    ::testing::Values(ApproachCase{0.0f, 1.0f, 0.3f, {0.3f, 0.6f, 0.9f, 1.0f}},
                      ApproachCase{1.0f, 0.0f, 0.3f, {0.7f, 0.4f, 0.1f, 0.0f}},
                      ApproachCase{0.95f, 1.0f, 0.1f, {1.0f}},
                      ApproachCase{1.05f, 1.0f, 0.1f, {1.0f}},
                      ApproachCase{0.5f, 0.5f, 0.1f, {0.5f, 0.5f}},
                      ApproachCase{-1.0f, -0.1f, 0.025f * 36, {-0.1f}}),
    [](const ::testing::TestParamInfo<ApproachCase>& Info) {
      // GoogleTest accepts only unique names made of letters, digits and underscores, and the
      // description has spaces, dots and minus signs.
      return test::CaseName(Describe(Info.param), Info.index);
    });

TEST(Approach, VectorMovesEachAxisWithTheSameStep) {
  TVector V = MakeVector(0, 10, 5);
  // X rises to 0.5 and Y falls to 9.5, while Z is only 0.05 from its target, less than the step,
  // so it must land there exactly.
  ApproachVector(V, MakeVector(1, 0, 5.05f), 0.5f);
  EXPECT_FLOAT_EQ(V.X, 0.5f);
  EXPECT_FLOAT_EQ(V.Y, 9.5f);
  EXPECT_EQ(V.Z, 5.05f);
}

TEST(SelectNext, CyclesAndStaysAtOneWhenEmpty) {
  TSelect S;
  S.Items = {"a", "b", "c"};
  S.Index = 1;
  std::vector<int> Seen;
  for (int i = 0; i < 4; i++) {
    SelectNext(S);
    Seen.push_back(S.Index);
  }
  // Index counts from 1, so three items give 2, 3, then back to 1. The outer parentheses keep the
  // macro from splitting the braced list at its commas.
  EXPECT_EQ(Seen, (std::vector<int>{2, 3, 1, 2}));

  TSelect Empty;
  for (int i = 0; i < 3; i++) {
    SelectNext(Empty);
    EXPECT_EQ(Empty.Index, 1);
  }
}

struct StrToIntCase {
  const char* Text;
  int32_t Expected;
};
void PrintTo(const StrToIntCase& C, std::ostream* Out) {
  *Out << '"' << C.Text << "\" reads " << C.Expected;
}

class StrToIntTable : public ::testing::TestWithParam<StrToIntCase> {};

TEST_P(StrToIntTable, ReadsTheLeadingInteger) {
  EXPECT_EQ(StrToInt(GetParam().Text), GetParam().Expected) << GetParam().Text;
}

// Leading spaces and a sign are accepted, and $, 0x or x switches to hexadecimal: $1F is 1 * 16 +
// 15 = 31. Reading stops at the first character that doesn't fit, and text without digits gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntTable,
    ::testing::Values(StrToIntCase{"12a", 12}, StrToIntCase{" -7", -7},
                      StrToIntCase{"$1F", 31}, StrToIntCase{"0x1f", 31},
                      StrToIntCase{"x10", 16}, StrToIntCase{"+4", 4},
                      StrToIntCase{"", 0}, StrToIntCase{"abc", 0},
                      StrToIntCase{"^", 0}, StrToIntCase{"9", 9},
                      StrToIntCase{"-", 0}, StrToIntCase{"  42  7", 42}),
    [](const ::testing::TestParamInfo<StrToIntCase>& Info) {
      return test::CaseName(std::string("text ") + Info.param.Text, Info.index);
    });

TEST(TextHelpers, UpperCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("maps/Level1.txt"), "MAPS/LEVEL1.TXT");
  // A hex escape swallows every hex digit after it; t is not one, so \xe9 ends where intended.
  EXPECT_EQ(UpperCase("\xe9t\xe9"), "\xe9T\xe9");  // bytes above 127 are kept
  EXPECT_EQ(UpperCase("1p0 1r1 1.0"), "1P0 1R1 1.0");
}

TEST(TextHelpers, NumbersAndSwitches) {
  EXPECT_EQ(IntToStr(-25), "-25");
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(1024), "1024");
  EXPECT_FLOAT_EQ(Half(3), 1.5f);
  EXPECT_FLOAT_EQ(Half(-1), -0.5f);
  EXPECT_STREQ(OnOff(false), "off");
  EXPECT_STREQ(OnOff(true), "on");
}

struct CrossCase {
  TVector A, B, Expected;
};

TEST(Vectors, CrossProductOfTheAxes) {
  // The fourth row swaps the operands of the first, which flips the sign. In the last, X is 3*7 -
  // 4*6 = -3, Y is 4*5 - 2*7 = 6 and Z is 2*6 - 3*5 = -3.
  const CrossCase Cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{2, 3, 4}, {5, 6, 7}, {-3, 6, -3}},
  };
  for (const auto& C : Cases) {
    const TVector R = CrossProduct(C.A, C.B);
    EXPECT_FLOAT_EQ(R.X, C.Expected.X);
    EXPECT_FLOAT_EQ(R.Y, C.Expected.Y);
    EXPECT_FLOAT_EQ(R.Z, C.Expected.Z);
  }
}

TEST(Vectors, NearInPlaneIsInclusiveAndIgnoresZ) {
  struct {
    TVector A, B;
    float Tolerance;
    bool Near;
  } Cases[] = {
      {{0, 0, 5}, {0.05f, -0.05f, 0}, 0.05f, true},
      {{0, 0, 0}, {0.051f, 0, 0}, 0.05f, false},
      {{3, 4, 0}, {3, 4.06f, 0}, 0.05f, false},
      {{3, 4, -9}, {3.01f, 3.99f, 9}, 0.05f, true},
  };
  // The tolerance applies to each axis separately: the first row is about 0.07 away in a straight
  // line, yet counts as near at 0.05.
  for (const auto& C : Cases) EXPECT_EQ(NearInPlane(C.A, C.B, C.Tolerance), C.Near);
}

TEST(Vectors, NormalizeAndNegate) {
  TVector V = MakeVector(3, 0, 4);
  NormalizeVector(V);
  EXPECT_FLOAT_EQ(V.X, 0.6f);
  EXPECT_FLOAT_EQ(V.Z, 0.8f);
  const TVector N = NegateVector(MakeVector(1, -2, 3));
  EXPECT_EQ(N.X, -1);
  EXPECT_EQ(N.Y, 2);
  EXPECT_EQ(N.Z, -3);
}

TEST(Records, AreaFromTwoGridPoints) {
  EXPECT_EQ(MakeArea(MakeGridPoint(0, 0), MakeGridPoint(3, 4)), (TArea{0, 0, 3, 4}));
  EXPECT_EQ(NoArea, (TArea{-1, -1, -1, -1}));
}

TEST(Random, DrawsStayInTheirRanges) {
  RandomSeed(1234);
  // Both start at the far end of the range, so the first draw replaces them.
  float Lowest = 1, Highest = -1;
  for (int i = 0; i < 20000; i++) {
    const float F = RandomFloat();
    ASSERT_GE(F, 0.0f);
    ASSERT_LT(F, 1.0f);
    const float S = RandomSigned();
    ASSERT_GT(S, -1.0f);
    ASSERT_LT(S, 1.0f);
    Lowest = std::min(Lowest, S);
    Highest = std::max(Highest, S);
    const int32_t N = RandomInt(7);
    ASSERT_GE(N, 0);
    ASSERT_LT(N, 7);
  }
  // The triangular spread reaches well toward both ends.
  EXPECT_LT(Lowest, -0.9f);
  // With a triangular spread, a draw passes 0.9 with chance 0.1 * 0.1 / 2 = 0.005, about 100 times
  // in 20000.
  EXPECT_GT(Highest, 0.9f);
  EXPECT_EQ(RandomInt(0), 0);
}

TEST(Files, FileExistsOnlyForReadableFiles) {
  test::TTempDir Dir;
  const std::string Name = Dir.Write("a.txt", "x");
  EXPECT_TRUE(FileExists(Name));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(Name + ".missing"));
  // On some systems a folder can be opened for reading, so a successful open alone would not prove
  // that a file is there.
  EXPECT_FALSE(FileExists(Dir.Path().string()));  // a folder is not a file
}

}  // namespace
