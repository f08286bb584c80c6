// The options file: what each shape of file loads to, the exact bytes that
// are written, and the run-time errors of a malformed or unwritable file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The names in Folder, sorted: a save leaves nothing of its own behind.
std::vector<std::string> FolderNames(const std::filesystem::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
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
  EXPECT_EQ(FolderNames(Dir.Path() / "kept"), std::vector<std::string>{"options.opt"});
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
}

TEST_F(OptionsTest, TwoGamesSavingAtOnceNeverFailOrLeaveAShortFile) {
  // Two games in one folder quit together, again and again; a pipe starts
  // both at the same moment.
  const std::string First = "2\r\n1\r\n1\r\n1\r\n", Second = "12\r\n0\r\n0\r\n0\r\n";
  int Start[2];
  ASSERT_EQ(::pipe(Start), 0);
  pid_t Games[2];
  for (int g = 0; g < 2; g++) {
    Games[g] = ::fork();
    ASSERT_GE(Games[g], 0);
    if (Games[g] == 0) {
      ::close(Start[1]);
      char Go;
      if (::read(Start[0], &Go, 1) != 0) std::_Exit(3);
      for (int i = 0; i < 300; i++) {
        StartUp();
        Screen.Modes.Index = g == 0 ? 2 : 12;
        Screen.Fullscreen = SoundOn = MusicOn = g == 0;
        SaveOptions();
      }
      std::_Exit(0);
    }
  }
  ::close(Start[0]);
  ::close(Start[1]);  // the end of the file is the start signal
  for (const pid_t Game : Games) {
    int Status = 0;
    ::waitpid(Game, &Status, 0);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "status " << Status;
  }
  const std::string Now = ReadBytes(Dir.Path() / "options.opt");
  EXPECT_TRUE(Now == First || Now == Second) << "[" << Now << "]";
  // Nothing but the options is left in the folder.
  EXPECT_EQ(FolderNames(Dir.Path()), std::vector<std::string>{"options.opt"});
}

// Runs Body in a child without the rights of root (whose writes no mode can
// stop), so that a folder or file without write permission refuses it.
// Gives the child's exit status.
template <class TBody>
int AsPlainUser(TBody Body) {
  const pid_t Child = ::fork();
  if (Child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(99);
    Body();
    std::_Exit(0);
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

struct TSaveCase {
  const char* Name;
  mode_t FolderMode, FileMode;
  int Status;           // the saving game's exit status
  bool Saved;           // the new options are on the disk
  bool SameFile;        // the file kept its identity (rewritten in place)
};

void PrintTo(const TSaveCase& Case, std::ostream* Out) { *Out << Case.Name; }

class OptionsSaveRights : public OptionsTest,
                          public ::testing::WithParamInterface<TSaveCase> {};

TEST_P(OptionsSaveRights, SaveReplacesRewritesOrRefuses) {
  const TSaveCase& Case = GetParam();
  const std::string Old = "2\r\n0\r\n1\r\n0\r\n";
  std::filesystem::create_directory("game");
  Dir.Write("game/options.opt", Old);
  struct stat Before;
  ASSERT_EQ(::stat("game/options.opt", &Before), 0);
  ASSERT_EQ(::chmod("game/options.opt", Case.FileMode), 0);
  ASSERT_EQ(::chmod(Dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod("game", Case.FolderMode), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown("game", 65534, 65534), 0);
    ASSERT_EQ(::chown("game/options.opt", 65534, 65534), 0);
  }
  const int Status = AsPlainUser([] {
    if (::chdir("game") != 0) std::_Exit(98);
    StartUp();
    SaveOptions();
  });
  ::chmod("game", 0755);
  EXPECT_EQ(Status, Case.Status);
  EXPECT_EQ(ReadBytes("game/options.opt"), Case.Saved ? "3\r\n1\r\n1\r\n1\r\n" : Old);
  struct stat After;
  ASSERT_EQ(::stat("game/options.opt", &After), 0);
  EXPECT_EQ(After.st_mode & 07777, Case.FileMode);  // the mode stays the player's
  EXPECT_EQ(After.st_ino == Before.st_ino, Case.SameFile);
  EXPECT_EQ(FolderNames("game"), std::vector<std::string>{"options.opt"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsSaveRights,
    ::testing::Values(TSaveCase{"PlainFolder", 0755, 0640, 0, true, false},
                      TSaveCase{"FolderCannotBeWritten", 0555, 0644, 0, true, true},
                      TSaveCase{"FileCannotBeWritten", 0755, 0444, EACCES, false, true}),
    [](const ::testing::TestParamInfo<TSaveCase>& Info) { return std::string(Info.param.Name); });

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
    EXPECT_EQ(FolderNames("."), std::vector<std::string>{"options.opt"});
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
      ::testing::ExitedWithCode(101),
      test::StderrMatches(
          "^Runtime error 101 at [0-9A-F]{8}\noptions.opt could not be written, the disk is full or "
          "refused the write: the options were not saved \\(the old file is kept\\).\n$"));
  EXPECT_EQ(ReadBytes("options.opt"), Old);
  EXPECT_EQ(FolderNames("."), (std::vector<std::string>{"fill", "options.opt"}));
  std::filesystem::current_path(Dir.Path());
}

TEST_F(OptionsTest, ADamagedFileIsReportedOnceAndTheDefaultsReplaceIt) {
  Dir.Write("options.opt", "800x600\r\n0\r\n0\r\n0\r\n");
  StartUp();
  ::testing::internal::CaptureStderr();
  LoadOptions();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "options.opt line 1: the display mode: \"800x600\" is not a whole number: the "
            "default options are used, and replace the file at the next quit.\n");
  EXPECT_EQ(Current(), (TOptions{3, true, true, true}));
  SaveOptions();
  EXPECT_EQ(ReadBytes(Dir.Path() / "options.opt"), "3\r\n1\r\n1\r\n1\r\n");
  ::testing::internal::CaptureStderr();
  LoadOptions();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(OptionsTest, AHugeFileIsReadNoFurtherThanItsFirstBytes) {
  // A gigabyte of zeros, and a gigabyte-long second line, both sparse: the
  // start reads only the first bytes of each, and the alarm ends the child
  // (failing the test) if it reads on.
  const uint64_t Gigabyte = uint64_t{1} << 30;
  struct {
    const char* What;
    std::string Head, Tail;
    TOptions Loaded;
  } Cases[] = {
      {"zeros", "", "", {1, false, false, false}},
      {"a long second line", "4\r\n", "\r\n1\r\n1\r\n", {4, false, false, false}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    Dir.Write("options.opt", C.Head);
    std::filesystem::resize_file("options.opt", C.Head.size() + Gigabyte);
    std::ofstream("options.opt", std::ios::binary | std::ios::app) << C.Tail;
    ASSERT_GE(std::filesystem::file_size("options.opt"), Gigabyte);
    EXPECT_EXIT(
        {
          ::alarm(5);
          StartUp();
          LoadOptions();
          std::exit(Current() == C.Loaded ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(OptionsDeathTest, AFileThatCannotBeWrittenIsTheSystemsError) {
  // A folder in the file's place cannot be opened for writing, even by root.
  std::filesystem::create_directory(Dir.Path() / "options.opt");
  StartUp();
  char Expected[160];
  std::snprintf(Expected, sizeof Expected,
                "^Runtime error %3d at [0-9A-F]{8}\noptions.opt cannot be written \\(%s\\): the "
                "options were not saved.\n$",
                EISDIR, std::strerror(EISDIR));
  EXPECT_EXIT(SaveOptions(), ::testing::ExitedWithCode(EISDIR), test::StderrMatches(Expected));
}

}  // namespace
