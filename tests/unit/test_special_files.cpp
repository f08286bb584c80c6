// Files that are not regular files in a data file's place: a FIFO (which
// would keep an open or a read waiting for ever) or a folder. Every loader
// takes them as missing, and none of them waits.
#include <gtest/gtest.h>

#include <cstring>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "common/e_files.h"
#include "common/e_utils.h"
#include "graphics/e_textures.h"
#include "menus/e_menu.h"
#include "platform/p_sound_device.h"
#include "platform/p_sound_device_testing.h"
#include "platform/p_xm_player.h"
#include "sound/e_sound_engine.h"
#include "test_support.h"
#include "world/e_level.h"
#include "world/e_map.h"

using namespace quendal;

namespace {

struct TLoaderCase {
  const char* What;
  // Reads the file at Path as the loader does; true when it took the file
  // as missing.
  std::function<bool(const std::string& Path)> TakesAsMissing;
};

const TLoaderCase Loaders[] = {
    {"FileExists", [](const std::string& P) { return !FileExists(P); }},
    {"a level start", [](const std::string& P) { return !StartLevel(P); }},
    {"the level list's title",
     [](const std::string& P) {
       TMapList List;
       List.AddFile(P);
       return List.Items.size() == 1 && List.Items[0].Comment.empty() &&
              List.Items[0].Title == P.substr(0, P.size() - 4);
     }},
    {"a menu page", [](const std::string& P) { return TMenu(P, TVector{}).Elements.empty(); }},
    {"a BMP texture",
     [](const std::string& P) {
       TBmpImage Image;
       return !ReadBmpFile(P, Image) && Image.Pixels.empty();
     }},
    {"a sound sample",
     [](const std::string& P) {
       UseLoopbackSoundOutput(44100);
       TSoundEngine Engine;
       return Engine.Initialize() && Engine.LoadSample(P) == -1;
     }},
    {"the music", [](const std::string& P) { return !LoadSong(P); }},
};

class SpecialFiles : public ::testing::TestWithParam<int> {
 protected:
  test::TTempDir Dir;
};

TEST_P(SpecialFiles, AreTakenAsMissingWithoutWaiting) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TLoaderCase& L = Loaders[GetParam()];
  const std::string Fifo = (Dir.Path() / "fifo.txt").string();
  const std::string Folder = (Dir.Path() / "folder.txt").string();
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0644), 0);
  std::filesystem::create_directory(Folder);
  for (const std::string& Path : {Fifo, Folder}) {
    SCOPED_TRACE(Path);
    // A loader that waits is ended by the alarm, and the test fails.
    EXPECT_EXIT(
        {
          ::alarm(10);
          std::exit(L.TakesAsMissing(Path) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << L.What;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLoader, SpecialFiles,
                         ::testing::Range(0, static_cast<int>(std::size(Loaders))),
                         [](const ::testing::TestParamInfo<int>& Info) {
                           std::string Name;
                           for (const char* p = Loaders[Info.param].What; *p; p++)
                             if (std::isalnum(static_cast<unsigned char>(*p))) Name += *p;
                           return Name;
                         });

TEST(SpecialFilesDeathTest, AReaderGivenAFifoStopsAtOnceInsteadOfWaiting) {
  // The readers check the opened file itself, so a FIFO that slipped past a
  // check by name is refused as soon as it is opened.
  test::TTempDir Dir;
  const std::string Fifo = (Dir.Path() / "fifo").string();
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0644), 0);
  char Expected[128];
  std::snprintf(Expected, sizeof Expected,
                "^Runtime error %3d at [0-9A-F]{8}\n/.*/fifo: cannot be opened \\(%s\\)", ENXIO,
                std::strerror(ENXIO));
  EXPECT_EXIT(
      {
        ::alarm(10);
        TTextReader R(Fifo);
      },
      ::testing::ExitedWithCode(ENXIO), Expected);
  EXPECT_EXIT(
      {
        ::alarm(10);
        TBinaryReader R(Fifo);
      },
      ::testing::ExitedWithCode(ENXIO), Expected);
}

}  // namespace
