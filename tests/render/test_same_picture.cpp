// The frame the game draws with its savings (cells outside the view skipped,
// the hidden back faces of the solid bodies culled, each cell's side drawn
// only as deep as it can be seen) against the frame of the plain drawing,
// which sends every cell and every face: the menu and the three benchmark
// levels at their start and in the middle of play, at 1024 x 768.
//
// The bound is what a person sees, not equality: at most 0.5% of the pixels
// may differ by more than 8 of 255 levels in any channel, and the mean
// absolute difference over every channel of every pixel stays under one
// level. A change of one level anywhere is invisible and passes; a missing
// face, a wrong colour or a shifted picture does not.
//
// The frames are also held against the pictures stored in
// tests/fixtures/frames/, shot by the plain drawing of the art they were made
// with, with the same bound: a change of the art shows up there, and the
// stored pictures are shot again (QUENDAL_SHOOT_FRAMES=1) only when the look
// is changed on purpose, in a commit of its own. Every comparison keeps its
// pictures as PNG artifacts under <build>/artifacts/same_picture/: NAME_plain,
// NAME_game and NAME_stored, and NAME_diff, the game's frame dimmed with the
// pixels over 8 levels from the stored picture in red, for looking at them
// side by side.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_drawing.h"
#include "game_drawing_test.h"
#include "gl_context.h"
#include "graphics/e_font.h"
#include "headless_play.h"
#include "menus/e_menu.h"
#include "menus/e_menus_actions.h"
#include "world/e_level.h"
#include "shell/e_main.h"
#include "test_support.h"
#include "world/e_map.h"

using namespace quendal;
using namespace quendal::test;

namespace {

constexpr int W = 1024, H = 768;
constexpr double Bound = 0.005;   // share of pixels that may differ by more than Levels
constexpr int Levels = 8;         // of 255, in any channel
constexpr double MeanBound = 1.0;  // mean absolute difference, in levels, below this

std::filesystem::path Artifacts() {
  const auto Folder = std::filesystem::path(QUENDAL_BINARY_DIR) / "artifacts" / "same_picture";
  std::filesystem::create_directories(Folder);
  return Folder;
}

std::filesystem::path Stored(const std::string& Name) {
  return SourceDir() / "tests" / "fixtures" / "frames" / (Name + ".png");
}

bool SavePng(const TGLContext& GL, const std::filesystem::path& Png) {
  const auto Ppm = std::filesystem::path(Png).replace_extension(".ppm");
  GL.SavePPM(Ppm.string().c_str());
  const std::string Command = "convert '" + Ppm.string() + "' '" + Png.string() + "'";
  const bool Ok = std::system(Command.c_str()) == 0;
  std::filesystem::remove(Ppm);
  return Ok;
}

// Reads a PNG through a PPM made by ImageMagick, into bottom-row-first
// pixels like those read back from GL; empty when it cannot.
std::vector<TPixel> LoadPng(const std::filesystem::path& Png, const TTempDir& Dir) {
  const auto Ppm = Dir.Path() / "stored.ppm";
  const std::string Command = "convert '" + Png.string() + "' -depth 8 'ppm:" + Ppm.string() + "'";
  if (std::system(Command.c_str()) != 0) return {};
  std::ifstream In(Ppm, std::ios::binary);
  std::string Magic;
  int Width = 0, Height = 0, Max = 0;
  In >> Magic >> Width >> Height >> Max;
  In.get();
  if (Magic != "P6" || Width != W || Height != H || Max != 255) return {};
  std::vector<TPixel> All(static_cast<size_t>(W) * H);
  for (int y = H - 1; y >= 0; y--)
    for (int x = 0; x < W; x++) {
      TPixel& P = All[static_cast<size_t>(y) * W + x];
      P.R = static_cast<uint8_t>(In.get());
      P.G = static_cast<uint8_t>(In.get());
      P.B = static_cast<uint8_t>(In.get());
      P.A = 255;
    }
  return In ? All : std::vector<TPixel>{};
}

// How far two pictures are apart: the share of pixels that differ by more
// than Levels in any channel, and the mean absolute difference over every
// colour channel of every pixel. Pictures of different sizes are as far
// apart as can be.
struct TDifference {
  double Over = 1;
  double Mean = 255;
  bool Within() const { return Over <= Bound && Mean < MeanBound; }
};
TDifference Compare(const std::vector<TPixel>& A, const std::vector<TPixel>& B) {
  if (A.size() != B.size() || A.empty()) return {};
  size_t N = 0;
  uint64_t Sum = 0;
  for (size_t i = 0; i < A.size(); i++) {
    const int R = std::abs(A[i].R - B[i].R), G = std::abs(A[i].G - B[i].G),
              Bl = std::abs(A[i].B - B[i].B);
    N += std::max({R, G, Bl}) > Levels;
    Sum += static_cast<uint64_t>(R + G + Bl);
  }
  return {static_cast<double>(N) / A.size(), static_cast<double>(Sum) / (3.0 * A.size())};
}

// Writes Game dimmed, with the pixels over Levels from Other in red, as a PNG.
bool SaveDifference(const std::vector<TPixel>& Game, const std::vector<TPixel>& Other,
                    const std::filesystem::path& Png) {
  if (Game.size() != Other.size() || Game.size() != static_cast<size_t>(W) * H) return false;
  const auto Ppm = std::filesystem::path(Png).replace_extension(".ppm");
  {
    std::ofstream Out(Ppm, std::ios::binary);
    Out << "P6\n" << W << " " << H << "\n255\n";
    for (int y = H - 1; y >= 0; y--)
      for (int x = 0; x < W; x++) {
        const size_t i = static_cast<size_t>(y) * W + x;
        const TPixel& A = Game[i];
        const TPixel& B = Other[i];
        const bool Far = std::max({std::abs(A.R - B.R), std::abs(A.G - B.G), std::abs(A.B - B.B)}) > Levels;
        const char Dim[3] = {static_cast<char>(A.R / 3), static_cast<char>(A.G / 3), static_cast<char>(A.B / 3)};
        const char Red[3] = {static_cast<char>(255), 0, 0};
        Out.write(Far ? Red : Dim, 3);
      }
    if (!Out) return false;
  }
  const std::string Command = "convert '" + Ppm.string() + "' '" + Png.string() + "'";
  const bool Ok = std::system(Command.c_str()) == 0;
  std::filesystem::remove(Ppm);
  return Ok;
}

// The share of pixels that are not the background: a frame that lost the
// world would pass a comparison against another empty one.
double Drawn(const std::vector<TPixel>& All) {
  size_t N = 0;
  for (const TPixel& P : All) N += std::abs(P.R - 71) + std::abs(P.G - 64) + std::abs(P.B - 51) > 12;
  return static_cast<double>(N) / All.size();
}

struct TCase {
  const char* Name;
  const char* Level;  // in the run folder or the source tree; null: the menu
  const char* Path;   // hops made before the middle-of-play picture
};

const TCase Cases[] = {
    {"far_door", "maps/05-high-country/06-the-far-door.txt", "C+ C+ R+ R+"},
    {"field_32", "bench/levels/field-32x32.txt", "C+ C+ R- C-"},
    {"field_64", "bench/levels/field-64x64.txt", "C+ C+ R- C-"},
};

class SamePicture : public TGameDrawingTest {
 protected:
  SamePicture() : TGameDrawingTest(W, H) {}
  // Draws the game's frame and the plain drawing of the same state, keeps
  // both, and checks them against each other and against the stored picture.
  void Check(const std::string& Name) {
    PlainDrawing = true;
    DrawGameFrame();
    PlainDrawing = false;
    const auto Plain = GL.Pixels();
    EXPECT_TRUE(SavePng(GL, Artifacts() / (Name + "_plain.png"))) << Name;
    if (std::getenv("QUENDAL_SHOOT_FRAMES")) {
      std::filesystem::create_directories(Stored(Name).parent_path());
      ASSERT_TRUE(SavePng(GL, Stored(Name))) << Name;
    }
    DrawGameFrame();
    const auto Game = GL.Pixels();
    EXPECT_TRUE(SavePng(GL, Artifacts() / (Name + "_game.png"))) << Name;
    EXPECT_GT(Drawn(Game), 0.005) << Name;
    const TDifference Plainly = Compare(Game, Plain);
    EXPECT_TRUE(Plainly.Within()) << Name << " against the plain drawing: " << 100 * Plainly.Over
                                  << "% of pixels over " << Levels << " levels, mean " << Plainly.Mean;
    const auto Before = LoadPng(Stored(Name), Dir);
    ASSERT_FALSE(Before.empty()) << "cannot read " << Stored(Name);
    std::filesystem::copy_file(Stored(Name), Artifacts() / (Name + "_stored.png"),
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(SaveDifference(Game, Before, Artifacts() / (Name + "_diff.png"))) << Name;
    const TDifference Stored = Compare(Game, Before);
    EXPECT_TRUE(Stored.Within()) << Name << " against the stored picture: " << 100 * Stored.Over
                                 << "% of pixels over " << Levels << " levels, mean " << Stored.Mean;
    std::printf("%-18s over %d levels from the plain drawing in %.4f%% (mean %.3f), "
                "from the stored picture in %.4f%% (mean %.3f)\n",
                Name.c_str(), Levels, 100 * Plainly.Over, Plainly.Mean, 100 * Stored.Over, Stored.Mean);
  }
  void Start(const TCase& C) {
    Play = std::make_unique<THeadlessPlay>();
    std::filesystem::path File = C.Level;
    if (!std::filesystem::exists(File)) File = SourceDir() / C.Level;
    ASSERT_TRUE(Play->Start(File.string())) << File;
  }
  TTempDir Dir;
};

// A picture of W x H pixels of one grey, and the same with the first Count
// pixels moved by Delta in the channels Mask names (bit 0 red, 1 green, 2
// blue).
std::vector<TPixel> Grey() { return std::vector<TPixel>(static_cast<size_t>(W) * H, TPixel{100, 100, 100, 255}); }
std::vector<TPixel> Moved(size_t Count, int Delta, int Mask) {
  auto P = Grey();
  for (size_t i = 0; i < Count; i++) {
    if (Mask & 1) P[i].R = static_cast<uint8_t>(P[i].R + Delta);
    if (Mask & 2) P[i].G = static_cast<uint8_t>(P[i].G + Delta);
    if (Mask & 4) P[i].B = static_cast<uint8_t>(P[i].B + Delta);
  }
  return P;
}

}  // namespace

// The bound itself, on pictures made to sit just inside and just outside it.
TEST(PictureBound, PassesWhatNobodySeesAndFailsWhatSomeoneWould) {
  const size_t All = static_cast<size_t>(W) * H;
  const size_t Share = All / 200;  // 0.5%
  struct TRow {
    const char* What;
    size_t Count;
    int Delta, Mask;
    bool Within;
  } Rows[] = {
      {"one level in every channel of a third of the pixels", All / 3, 1, 7, true},
      {"two levels in one channel everywhere", All, 2, 1, true},
      {"one level in every channel everywhere (mean 1)", All, 1, 7, false},
      {"8 levels in every channel of a tenth", All / 10, 8, 7, true},
      {"9 levels in one channel of 0.5% of pixels", Share, 9, 2, true},
      {"9 levels in one channel of 0.5% and one more pixel", Share + 1, 9, 2, false},
      {"8 levels in every channel of a fifth (mean 1.6)", All / 5, 8, 7, false},
      {"155 levels in blue of 0.4% (mean 0.21)", All / 250, 155, 4, true},
      {"155 levels in every channel of 0.5% (mean 0.78)", Share, 155, 7, true},
      {"a bright 1% of the picture", All / 100, 155, 7, false},
  };
  for (const TRow& Row : Rows) {
    const TDifference D = Compare(Moved(Row.Count, Row.Delta, Row.Mask), Grey());
    EXPECT_EQ(D.Within(), Row.Within) << Row.What << ": " << 100 * D.Over << "%, mean " << D.Mean;
  }
  EXPECT_FALSE(Compare(Grey(), std::vector<TPixel>(10)).Within()) << "different sizes";
  // Moving the picture by one pixel is over the bound wherever it has edges.
  auto Striped = Grey();
  for (size_t i = 0; i < All; i++) Striped[i].R = (i / 4) % 2 ? 200 : 40;
  auto Shifted = Striped;
  std::rotate(Shifted.begin(), Shifted.begin() + 1, Shifted.end());
  EXPECT_FALSE(Compare(Striped, Shifted).Within());
}

TEST_F(SamePicture, MainMenu) {
  for (int i = 0; i < 80; i++) UpdateGame(StepMilliseconds);
  ASSERT_TRUE(MainMenu->Visible);
  Check("menu");
}

TEST_F(SamePicture, BenchmarkLevelsAtStartAndInPlay) {
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Start(C);
    Play->Step(59);  // the grid grows out of the ground
    Play->MoveMouse(QuadrantPoint(THop::ColPlus));
    Play->Step(1);  // the step that re-aims the piece
    Check(std::string(C.Name) + "_start");

    std::vector<THop> Hops;
    ASSERT_TRUE(ParsePath(C.Path, Hops));
    for (THop D : Hops) ASSERT_TRUE(Play->Hop(D).Landed) << HopText(D);
    Play->MoveMouse(QuadrantPoint(THop::RowPlus));
    Play->Step(240);  // stars come out
    Check(std::string(C.Name) + "_middle");
    Play.reset();
  }
}
