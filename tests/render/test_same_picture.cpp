// The frame the game draws with its savings (cells outside the view skipped,
// the hidden back faces of the solid bodies culled, each cell's side drawn
// only as deep as it can be seen) against the frame of the plain drawing,
// which sends every cell and every face: the menu and the three benchmark
// levels at their start and in the middle of play, at 1024 x 768. At most
// 0.5% of the pixels may differ. Both frames of each pair are kept as PNG
// artifacts under <build>/artifacts/same_picture/.
//
// The frames are also held against the pictures stored in
// tests/fixtures/frames/, shot by the plain drawing of the art they were made
// with, with the same bound: a change of the art shows up there, and the
// stored pictures are shot again (QUENDAL_SHOOT_FRAMES=1) only when the art
// is changed on purpose.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_drawing.h"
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
constexpr double Bound = 0.005;  // share of pixels that may differ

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

// The share of pixels whose colour differs in any channel.
double Differing(const std::vector<TPixel>& A, const std::vector<TPixel>& B) {
  if (A.size() != B.size() || A.empty()) return 1;
  size_t N = 0;
  for (size_t i = 0; i < A.size(); i++)
    N += A[i].R != B[i].R || A[i].G != B[i].G || A[i].B != B[i].B;
  return static_cast<double>(N) / A.size();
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
    {"far_door", "maps/04-high-country/06-the-far-door.txt", "C+ C+ R+ R+"},
    {"field_32", "bench/levels/field-32x32.txt", "C+ C+ R- C-"},
    {"field_64", "bench/levels/field-64x64.txt", "C+ C+ R- C-"},
};

class SamePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GL.Ok());
    Previous = std::filesystem::current_path();
    std::filesystem::current_path(RunDir());
    MapList = std::make_unique<TMapList>();
    LoadMenus();
    OpenGameDrawing(W, H);
  }
  void TearDown() override {
    Play.reset();
    if (InGame) EndLevel();
    Font.reset();
    std::filesystem::current_path(Previous);
  }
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
    const double Plainly = Differing(Game, Plain);
    EXPECT_LE(Plainly, Bound) << Name << " against the plain drawing";
    const auto Before = LoadPng(Stored(Name), Dir);
    ASSERT_FALSE(Before.empty()) << "cannot read " << Stored(Name);
    const double Stored = Differing(Game, Before);
    EXPECT_LE(Stored, Bound) << Name << " against the stored picture";
    std::printf("%-18s differs from the plain drawing in %.4f%%, from the stored picture in %.4f%%\n",
                Name.c_str(), 100 * Plainly, 100 * Stored);
  }
  void Start(const TCase& C) {
    Play = std::make_unique<THeadlessPlay>();
    std::filesystem::path File = C.Level;
    if (!std::filesystem::exists(File)) File = SourceDir() / C.Level;
    ASSERT_TRUE(Play->Start(File.string())) << File;
  }
  TGLContext GL{W, H};
  std::unique_ptr<THeadlessPlay> Play;
  TTempDir Dir;
  std::filesystem::path Previous;
};

}  // namespace

TEST_F(SamePicture, MainMenu) {
  for (int i = 0; i < 80; i++) UpdateGame(StepLength);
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
