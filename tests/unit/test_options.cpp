// The options file: what each shape of file loads to, the exact bytes that
// are written, and the run-time errors of a malformed or unwritable file.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "graphics/e_screen.h"
#include "shell/e_system.h"
#include "sound/e_sound.h"
#include "test_support.h"

using namespace quendal;

namespace {

struct TOptions {
  int32_t Index;
  bool Fullscreen, Sound, Music;
  bool operator==(const TOptions&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TOptions& O) {
  return Out << "{" << O.Index << ", " << O.Fullscreen << ", " << O.Sound << ", " << O.Music
             << "}";
}

TOptions Current() { return {Screen.Modes.Index, Screen.Fullscreen, SoundOn, MusicOn}; }

// The state LoadOptions starts from at start-up: a list of Count modes with
// the enumeration's default 3, and every flag on.
void StartUp(int Count = 12) {
  Screen = TScreen{};
  for (int i = 0; i < Count; i++) Screen.Modes.Items.push_back("mode" + std::to_string(i));
  Screen.Modes.Index = Count > 0 ? 3 : 0;
  SoundOn = true;
  MusicOn = true;
}

std::string ReadBytes(const std::filesystem::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { Dir.Chdir(); }
  void TearDown() override {
    Screen = TScreen{};
    SoundOn = true;
    MusicOn = true;
  }
  test::TTempDir Dir;
};

TEST_F(OptionsTest, FilesLoadToTheirValues) {
  struct {
    const char* What;
    const char* Text;  // nullptr: no file
    TOptions Loaded;
  } Cases[] = {
      {"no file keeps the defaults", nullptr, {3, true, true, true}},
      {"the worked example", "3\r\n1\r\n1\r\n0\r\n", {3, true, true, false}},
      {"all off", "1\r\n0\r\n0\r\n0\r\n", {1, false, false, false}},
      {"zero is clamped to 1", "0\r\n1\r\n1\r\n1\r\n", {1, true, true, true}},
      {"negative is clamped to 1", "-7\r\n1\r\n1\r\n1\r\n", {1, true, true, true}},
      {"past the list is clamped to its length", "99\r\n1\r\n0\r\n1\r\n", {12, true, false, true}},
      {"a sign is allowed", "+4\r\n0\r\n1\r\n0\r\n", {4, false, true, false}},
      {"the rest of the first line is ignored", "5   and other words\r\n1\r\n0\r\n1\r\n",
       {5, true, false, true}},
      {"only the first line", "2\r\n", {2, false, false, false}},
      {"a word is not 1", "2\r\ntrue\r\n1\r\n1\r\n", {2, false, true, true}},
      {"1 followed by a blank is not 1", "2\r\n1 \r\n 1\r\n1\r\n", {2, false, false, true}},
      {"01 is not 1", "2\r\n01\r\n1\r\n1\r\n", {2, false, true, true}},
      {"an empty line is not 1", "2\r\n\r\n1\r\n1\r\n", {2, false, true, true}},
      {"an empty file", "", {1, false, false, false}},
      {"only blanks", "   \r\n", {1, false, false, false}},
      {"blank lines before the number", "\r\n\r\n  6\r\n1\r\n0\r\n1\r\n", {6, true, false, true}},
      {"line feeds alone", "4\n1\n0\n1\n", {4, true, false, true}},
      {"no line break at the end", "4\r\n0\r\n0\r\n1", {4, false, false, true}},
      {"more than four lines", "4\r\n1\r\n1\r\n1\r\n0\r\n0\r\n", {4, true, true, true}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    std::filesystem::remove("options.opt");
    if (C.Text) Dir.Write("options.opt", C.Text);
    StartUp();
    LoadOptions();
    EXPECT_EQ(Current(), C.Loaded);
  }
}

TEST_F(OptionsTest, WithoutListedModesTheIndexIsZero) {
  Dir.Write("options.opt", "3\r\n1\r\n1\r\n1\r\n");
  StartUp(0);
  LoadOptions();
  EXPECT_EQ(Current(), (TOptions{0, true, true, true}));
}

TEST_F(OptionsTest, SavedBytesAndRoundTrip) {
  struct {
    TOptions Saved;
    const char* Bytes;
  } Cases[] = {
      {{3, true, true, false}, "3\r\n1\r\n1\r\n0\r\n"},
      {{12, false, false, true}, "12\r\n0\r\n0\r\n1\r\n"},
      {{1, false, true, false}, "1\r\n0\r\n1\r\n0\r\n"},
      {{7, true, false, false}, "7\r\n1\r\n0\r\n0\r\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Bytes);
    StartUp();
    Screen.Modes.Index = C.Saved.Index;
    Screen.Fullscreen = C.Saved.Fullscreen;
    SoundOn = C.Saved.Sound;
    MusicOn = C.Saved.Music;
    SaveOptions();
    EXPECT_EQ(ReadBytes(Dir.Path() / "options.opt"), C.Bytes);
    // A new run with the same mode list reads back the same four values.
    StartUp();
    Screen.Fullscreen = !C.Saved.Fullscreen;
    SoundOn = !C.Saved.Sound;
    MusicOn = !C.Saved.Music;
    LoadOptions();
    EXPECT_EQ(Current(), C.Saved);
  }
}

TEST_F(OptionsTest, SavingReplacesALongerFile) {
  Dir.Write("options.opt", "12\r\n1\r\n1\r\n1\r\nand a long tail that must go\r\n");
  StartUp();
  SaveOptions();
  EXPECT_EQ(ReadBytes(Dir.Path() / "options.opt"), "3\r\n1\r\n1\r\n1\r\n");
}

TEST_F(OptionsTest, AFifoInTheFilesPlaceNeitherBlocksLoadingNorSaving) {
  ASSERT_EQ(::mkfifo("options.opt", 0644), 0);
  // Either would wait for a writer or a reader forever: the alarm ends the
  // child, and the test fails, if one does.
  EXPECT_EXIT(
      {
        ::alarm(10);
        StartUp();
        LoadOptions();
        std::exit(Current() == (TOptions{3, true, true, true}) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        ::alarm(10);
        StartUp();
        SoundOn = false;
        SaveOptions();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The saved options took the FIFO's place.
  EXPECT_TRUE(std::filesystem::is_regular_file("options.opt"));
  EXPECT_EQ(ReadBytes(Dir.Path() / "options.opt"), "3\r\n1\r\n0\r\n1\r\n");
}

TEST_F(OptionsTest, ALinkIsSavedThroughToTheFileItNames) {
  if (!test::CanMakeLinks()) GTEST_SKIP() << "this system makes no symbolic links";
  // Options kept elsewhere through a link stay there; the link stays a link.
  Dir.Write("kept/options.opt", "1\r\n0\r\n0\r\n0\r\n");
  std::filesystem::create_symlink("kept/options.opt", "options.opt");
  StartUp();
  LoadOptions();
  EXPECT_EQ(Current(), (TOptions{1, false, false, false}));
  MusicOn = true;
  SaveOptions();
  EXPECT_TRUE(std::filesystem::is_symlink("options.opt"));
  EXPECT_EQ(ReadBytes(Dir.Path() / "kept/options.opt"), "1\r\n0\r\n0\r\n1\r\n");
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "kept/options.opt.new"));
}

TEST_F(OptionsTest, AKillDuringASaveLeavesTheOldOrTheNewFile) {
  const std::string Old = "2\r\n1\r\n1\r\n1\r\n", New = "12\r\n0\r\n0\r\n0\r\n";
  Dir.Write("options.opt", Old);
  for (int Round = 0; Round < 20; Round++) {
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      // Saves the two sets of options in turn until it is killed.
      for (int i = 0;; i++) {
        StartUp();
        Screen.Modes.Index = i % 2 ? 2 : 12;
        Screen.Fullscreen = SoundOn = MusicOn = i % 2 != 0;
        SaveOptions();
      }
    }
    ::usleep(static_cast<useconds_t>(2000 + Round * 1500));
    ::kill(Child, SIGKILL);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    const std::string Now = ReadBytes(Dir.Path() / "options.opt");
    ASSERT_TRUE(Now == Old || Now == New) << "round " << Round << ": [" << Now << "]";
  }
  // A new file left behind by the kill does not stop the next save.
  StartUp();
  SaveOptions();
  EXPECT_EQ(ReadBytes(Dir.Path() / "options.opt"), "3\r\n1\r\n1\r\n1\r\n");
  EXPECT_FALSE(std::filesystem::exists("options.opt.new"));
}

using OptionsDeathTest = OptionsTest;

TEST_F(OptionsDeathTest, ASaveCutShortIsError101AndKeepsTheOldFile) {
  // The system refuses the write after Limit bytes, as a full disk does.
  const std::string Old = "2\r\n0\r\n1\r\n0\r\n";
  for (const rlim_t Limit : {0, 1, 5, 11}) {
    SCOPED_TRACE(Limit);
    Dir.Write("options.opt", Old);
    EXPECT_EXIT(
        {
          rlimit Size;
          Size.rlim_cur = Size.rlim_max = Limit;
          ::setrlimit(RLIMIT_FSIZE, &Size);
          std::signal(SIGXFSZ, SIG_IGN);
          StartUp();
          Screen.Modes.Index = 12;
          SaveOptions();
        },
        // The limit cuts the captured report short as well.
        ::testing::ExitedWithCode(101), "");
    EXPECT_EQ(ReadBytes(Dir.Path() / "options.opt"), Old);
    EXPECT_FALSE(std::filesystem::exists("options.opt.new"));
  }
}

TEST_F(OptionsDeathTest, AFullFileSystemIsError101AndKeepsTheOldFile) {
  // A small file system of its own, filled up but for the old options.
  std::filesystem::create_directory("small");
  if (::mount("tmpfs", "small", "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "a file system can only be mounted with the right to do so";
  struct TUnmount {
    ~TUnmount() { ::umount2("small", MNT_DETACH); }
  } Unmount;
  const std::string Old = "2\r\n0\r\n1\r\n0\r\n";
  Dir.Write("small/options.opt", Old);
  {
    std::ofstream Fill("small/fill", std::ios::binary);
    const std::string Block(1024, 'x');
    for (int i = 0; i < 64 && Fill; i++) Fill << Block << std::flush;
  }
  std::filesystem::current_path("small");
  EXPECT_EXIT(
      {
        StartUp();
        SaveOptions();
      },
      ::testing::ExitedWithCode(101), test::StderrMatches("^Runtime error 101 at [0-9A-F]{8}\n$"));
  EXPECT_EQ(ReadBytes("options.opt"), Old);
  EXPECT_FALSE(std::filesystem::exists("options.opt.new"));
  std::filesystem::current_path(Dir.Path());
}

TEST_F(OptionsDeathTest, AFirstWordThatIsNotANumberIsError106) {
  Dir.Write("options.opt", "800x600\r\n1\r\n1\r\n1\r\n");
  StartUp();
  EXPECT_EXIT(LoadOptions(), ::testing::ExitedWithCode(106),
              test::StderrMatches("^Runtime error 106 at [0-9A-F]{8}\n$"));
}

TEST_F(OptionsDeathTest, AFileThatCannotBeWrittenIsTheSystemsError) {
  // A folder in the file's place cannot be opened for writing, even by root.
  std::filesystem::create_directory(Dir.Path() / "options.opt");
  StartUp();
  char Expected[64];
  std::snprintf(Expected, sizeof Expected, "^Runtime error %3d at [0-9A-F]{8}\n$", EISDIR);
  EXPECT_EXIT(SaveOptions(), ::testing::ExitedWithCode(EISDIR), test::StderrMatches(Expected));
}

}  // namespace
