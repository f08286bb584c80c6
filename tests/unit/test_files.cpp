// The checked readers: what a text word, a line and a binary block read as,
// and the run-time error report when a file breaks its format.
#include <gtest/gtest.h>

#include "common/e_files.h"
#include "test_support.h"

using namespace quendal;

namespace {

// Each test writes a small file into a temporary folder, opens it with one of the readers and
// compares what comes back, value by value. Faults that end the program are tried inside
// EXPECT_EXIT, which runs the block in a child process and matches its exit code and error text.
// The comparison of a file with text in memory uses Report mode instead, so that both readers can
// go on and their recorded faults can be compared. The last tests write a file and read its bytes
// back, shorten paths to the current folder and tell code locations apart.
TEST(TextReader, LinesEndWithLfCrLfOrCr) {
  test::TTempDir Dir;
  TTextReader R(Dir.Write("t.txt", "one\ntwo\r\nthree\rfour"));
  EXPECT_EQ(R.ReadLine(), "one");
  EXPECT_EQ(R.ReadLine(), "two");
  EXPECT_EQ(R.ReadLine(), "three");
  EXPECT_EQ(R.ReadLine(), "four");
  EXPECT_TRUE(R.Eof());
  EXPECT_EQ(R.ReadLine(), "");  // past the end: empty lines
  EXPECT_EQ(R.ReadInt(), 0);    // and the number 0
}

TEST(TextReader, NumbersSkipBlanksAndLineBreaksAndEndAtABlank) {
  test::TTempDir Dir;
  TTextReader R(Dir.Write("t.txt", "  \n\n\t 12 -7 +3\tlast\n  5\n"));
  EXPECT_EQ(R.ReadInt(), 12);
  EXPECT_EQ(R.ReadInt(), -7);
  EXPECT_EQ(R.ReadInt(), 3);
  R.SkipLine();  // drops "\tlast"
  EXPECT_EQ(R.ReadInt(), 5);
  // After the 5 only a line break is left, so this read meets the end and gives 0 instead of a
  // fault.
  EXPECT_EQ(R.ReadInt(), 0);
}

TEST(TextReader, ExtremeNumbers) {
  test::TTempDir Dir;
  TTextReader R(Dir.Write("t.txt", "2147483647 -2147483648 007"));
  EXPECT_EQ(R.ReadInt(), 2147483647);
  // Written as a difference because 2147483648 does not fit an int; negating that literal would
  // give a wider type.
  EXPECT_EQ(R.ReadInt(), -2147483647 - 1);
  EXPECT_EQ(R.ReadInt(), 7);
}

// Text in memory reads as a file holding the same bytes: the same lines,
// numbers, line count and first fault, bytes above 127 and NUL included
// (neither may read as the end).
TEST(TextReader, TextInMemoryReadsAsAFileHoldingIt) {
  test::TTempDir Dir;
  // The array's size, less the terminator the compiler adds, is passed on with the text below.
  // Built from the pointer alone, the string would stop at the first NUL inside.
  const char Binary[] = "\xff\xfe line\r\n\0mid\0\n 3\n\xff";
  const std::string Texts[] = {
      std::string("one\ntwo\r\nthree\rfour"),
      std::string("  \n\n\t 12 -7 +3\tlast\n  5 x9\n 6\n"),
      std::string(Binary, sizeof Binary - 1),
      std::string("no line end at all"),
      std::string(""),
  };
  for (const std::string& Text : Texts) {
    SCOPED_TRACE(Text);
    TTextReader File(Dir.Write("t.txt", Text), TReadMode::Report);
    TTextReader Memory(TTextInMemory{Text}, TReadMode::Report);
    // Twelve steps go four times through a whole line, a number and a line of bounded length, so
    // each kind of read also starts where another one left off.
    for (int Step = 0; Step < 12; Step++) {
      // Position and end are compared before every read. A mismatch stops the test at once, since
      // later steps would only compare readers standing at different places.
      ASSERT_EQ(Memory.Eof(), File.Eof()) << Step;
      ASSERT_EQ(Memory.Line(), File.Line()) << Step;
      if (Step % 3 == 2) {
        // Each reader sets its own flag, and the flags are compared once both calls are done.
        bool WholeA = true, WholeB = true;
        ASSERT_EQ(Memory.ReadLine(3, WholeA), File.ReadLine(3, WholeB)) << Step;
        ASSERT_EQ(WholeA, WholeB) << Step;
      } else if (Step % 3 == 1) {
        ASSERT_EQ(Memory.ReadInt(), File.ReadInt()) << Step;
      } else {
        ASSERT_EQ(Memory.ReadLine(), File.ReadLine()) << Step;
      }
    }
    EXPECT_EQ(Memory.Fault().Code, File.Fault().Code);
    EXPECT_EQ(Memory.Fault().Line, File.Fault().Line);
    EXPECT_EQ(Memory.Fault().Message, File.Fault().Message);
  }
}

TEST(RuntimeError, TextIsRightAlignedNumberAndEightHexDigits) {
  EXPECT_EQ(RuntimeErrorText(106, 0x0040ABCD), "Runtime error 106 at 0040ABCD");
  // The number is padded to three places: 2 gets two blanks before it, 13 gets one and 106 none.
  EXPECT_EQ(RuntimeErrorText(2, 0xDEADBEEF), "Runtime error   2 at DEADBEEF");
  EXPECT_EQ(RuntimeErrorText(13, 0), "Runtime error  13 at 00000000");
}

struct BadWord {
  const char* Text;
};
// It must stay in the namespace of BadWord, where googletest finds it by argument-dependent
// lookup. Without it a failing case would be shown as raw bytes, not as its word.
void PrintTo(const BadWord& W, std::ostream* Out) { *Out << '"' << W.Text << '"'; }

class MalformedNumbers : public ::testing::TestWithParam<BadWord> {};

TEST_P(MalformedNumbers, StopTheProgramWithError106) {
  test::TTempDir Dir;
  const std::string Name = Dir.Write("t.txt", GetParam().Text);
  // Two reads are needed for "1 x": the first gives 1 and the second meets the x. The other words
  // already end the child at the first read.
  EXPECT_EXIT(
      {
        TTextReader R(Name);
        R.ReadInt();
        R.ReadInt();
      },
      ::testing::ExitedWithCode(106),
      test::StderrMatches("^Runtime error 106 at [0-9A-F]{8}\n.*[/\\\\]t\\.txt line 1: a number: \".*\" is not a whole "
      "number\\.\n$"));
}

// 2147483648 is one more than the largest value accepted in ExtremeNumbers, and "-" is a sign
// without digits.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedNumbers,
                         ::testing::Values(BadWord{"800x600"}, BadWord{"1 x"},
                                           BadWord{"-"}, BadWord{"12,5"},
                                           BadWord{"$10"}, BadWord{"99999999999"},
                                           BadWord{"2147483648"}),
                         [](const ::testing::TestParamInfo<BadWord>& Info) {
                           // Googletest takes only letters, digits and underscores in a case name,
                           // and no name twice, so the raw words cannot serve as they are.
                           return test::CaseName(Info.param.Text, Info.index);
                         });

TEST(BinaryReader, ReadsLittleEndianBlocks) {
  test::TTempDir Dir;
  // The length is given because the data hold zero bytes: 2 + 4 + 4 + 3 = 13. The literal is split
  // before "abc" because a, b and c are hex digits and would be taken into the escape \x3f.
  const std::string Bytes("\x10\x00\x78\x56\x34\x12\x00\x00\x80\x3f" "abc", 13);
  TBinaryReader R(Dir.Write("b.bin", Bytes));
  EXPECT_EQ(R.Size(), 13u);
  EXPECT_EQ(R.ReadU16(), 16);
  EXPECT_EQ(R.ReadU32(), 0x12345678u);
  // The bytes 00 00 80 3f make 0x3F800000, which is 1.0 as an IEEE single.
  EXPECT_EQ(R.ReadF32(), 1.0f);
  // The fourth byte stays zero and ends the string for the comparison below.
  char Tail[4] = {};
  R.Read(Tail, 3);
  EXPECT_STREQ(Tail, "abc");
  EXPECT_EQ(R.Position(), R.Size());
}

TEST(BinaryReaderDeathTest, AReadPastTheEndIsError100) {
  test::TTempDir Dir;
  const std::string Name = Dir.Write("b.bin", "12345");
  // The file has five bytes: the first read takes four, and the second asks for four where one is
  // left.
  EXPECT_EXIT(
      {
        TBinaryReader R(Name);
        char Block[8];
        R.Read(Block, 4);
        R.Read(Block, 4);
      },
      ::testing::ExitedWithCode(100),
      test::StderrMatches("^Runtime error 100 at [0-9A-F]{8}\n.*[/\\\\]b\\.bin is cut short \\(it ends before the data "
      "it announces\\): the game's data are damaged; reinstall the game\\.\n$"));
}

TEST(FileDeathTest, AFileThatCannotBeOpenedReportsTheSystemError) {
  test::TTempDir Dir;
  const std::string Missing = (Dir.Path() / "missing.txt").string();
  EXPECT_EXIT({ TTextReader R(Missing); }, ::testing::ExitedWithCode(2),
              test::StderrMatches("^Runtime error   2 at [0-9A-F]{8}\n.*[/\\\\]missing\\.txt: cannot be "
                                  "opened \\(No such file or directory\\)\\.\n$"));
  // The writer does not make missing parent folders, so opening fails with the same number 2.
  const std::string NoFolder = (Dir.Path() / "no/such/folder.opt").string();
  EXPECT_EXIT({ TTextWriter W(NoFolder); }, ::testing::ExitedWithCode(2),
              "Runtime error   2 at ");
}

TEST(TextWriter, WritesCrLfLines) {
  test::TTempDir Dir;
  const std::string Name = (Dir.Path() / "o.txt").string();
  {
    TTextWriter W(Name);
    W.WriteLine("3");
    W.WriteLine("");
    W.Close();
  }
  // Read as bytes, because the text reader accepts several line ends and would not show which one
  // was written. The four bytes are the 3, its CR and LF, and the CR that follows the empty line.
  TBinaryReader R(Name);
  char Bytes[5] = {};
  R.Read(Bytes, 4);
  EXPECT_EQ(std::string(Bytes, 4), "3\r\n\r");
}

TEST(GamePath, NamesAFileFromTheGamesFolder) {
  test::TTempDir Dir;
  // GamePath shortens names against the current folder, so the temporary folder has to become that
  // first. No file is created: the names alone decide the result.
  Dir.Chdir();
  EXPECT_EQ(GamePath((Dir.Path() / "maps/a.txt").string()), "maps/a.txt");
  EXPECT_EQ(GamePath("./maps/../options.opt"), "options.opt");
  EXPECT_EQ(GamePath("/elsewhere/a.txt"), "/elsewhere/a.txt");  // outside: as given
}

// What a reporting function receives when its caller gives no place.
uint32_t CallersLocation(TCodeSite Where = TCodeSite::current()) { return CodeLocation(Where); }

TEST(RuntimeError, EveryCallerHasItsOwnLocation) {
  // The default argument is evaluated anew at each call, so these two calls pass two different
  // places though neither names one.
  const uint32_t First = CallersLocation();
  const uint32_t Second = CallersLocation();
  EXPECT_NE(First, Second);
  EXPECT_NE(First, CallersLocation(TCodeSite()));  // not the place of nowhere
}

TEST(RuntimeError, EveryPlaceHasItsOwnLocation) {
  const auto Here = TCodeSite::current();
  const auto There = TCodeSite::current();
  EXPECT_NE(CodeLocation(Here), CodeLocation(There));
  // The same place must give the same number each time, or a reported location could not be
  // matched to its line.
  EXPECT_EQ(CodeLocation(Here), CodeLocation(Here));
}

}  // namespace
