/*
 * Checks that InputFile reads and seeks within regular files, reports short reads and impossible
 * positions through its return values, and gives null from Open for what is not a regular file.
 * Files are made in a temporary folder per test, and the calls in a test share one file position,
 * so their order matters.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace tarnwick::platform {
namespace {

using ScratchFolder = test_support::TempFolder;

TEST(InputFile, ReadsAndSeeks) {
  ScratchFolder scratch;
  std::unique_ptr<InputFile> file = InputFile::Open(scratch.File("ten.bin", "0123456789"));
  ASSERT_NE(file, nullptr);
  char buffer[16];
  // Fills the buffer with a marker, so that bytes written beyond the count returned would show.
  std::string(16, 'z').copy(buffer, 16);
  EXPECT_EQ(file->Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 5), "0123z");

  EXPECT_EQ(file->Seek(8, SeekOrigin::Begin), 8);
  std::string(16, 'z').copy(buffer, 16);
  EXPECT_EQ(file->Read(buffer, 10), 2);       // fewer at the end
  EXPECT_EQ(std::string(buffer, 4), "89zz");  // the rest is left alone
  EXPECT_EQ(file->Read(buffer, 10), 0);       // none once at the end
  EXPECT_EQ(buffer[0], '8');

  EXPECT_EQ(file->Seek(3, SeekOrigin::Begin), 3);
  // Relative seeks start from the last position: 3 + 2 = 5, then 5 - 1 = 4, where the next read
  // finds '4'.
  EXPECT_EQ(file->Seek(2, SeekOrigin::Current), 5);
  EXPECT_EQ(file->Seek(-1, SeekOrigin::Current), 4);
  EXPECT_EQ(file->Read(buffer, 1), 1);
  EXPECT_EQ(buffer[0], '4');
  EXPECT_EQ(file->Seek(0, SeekOrigin::End), 10);
  EXPECT_EQ(file->Seek(-3, SeekOrigin::End), 7);
  EXPECT_EQ(file->Seek(100, SeekOrigin::Begin), 100);  // past the end is a position
  EXPECT_EQ(file->Read(buffer, 4), 0);
  // A target before the start is refused with -1.
  EXPECT_EQ(file->Seek(-1, SeekOrigin::Begin), -1);
  EXPECT_EQ(file->Read(buffer, 0), 0);
}

TEST(InputFile, EmptyFileReadsNothing) {
  ScratchFolder scratch;
  std::unique_ptr<InputFile> file = InputFile::Open(scratch.File("empty.bin", ""));
  ASSERT_NE(file, nullptr);
  char byte = 'q';
  EXPECT_EQ(file->Read(&byte, 1), 0);
  EXPECT_EQ(byte, 'q');
  EXPECT_EQ(file->Seek(0, SeekOrigin::End), 0);
}

TEST(InputFile, RefusesWhatIsNotAFile) {
  ScratchFolder scratch;
  EXPECT_EQ(InputFile::Open(scratch.Path("missing.bgl")), nullptr);
  // The name looks like a file's, but a folder is refused by its kind.
  EXPECT_EQ(InputFile::Open(scratch.Subfolder("folder.bgl")), nullptr);
  EXPECT_EQ(InputFile::Open(""), nullptr);
}

#ifndef _WIN32
TEST(InputFile, RefusesFifosAndDevicesWithoutBlocking) {
  ScratchFolder scratch;
  const std::string fifo = scratch.Path("pipe.bgl");
  // Without the pipe, Open would give null merely because the path is missing, so a failed mkfifo
  // stops the test.
  ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
  EXPECT_EQ(InputFile::Open(fifo), nullptr);  // no writer: a blocking open would hang here
  EXPECT_EQ(InputFile::Open("/dev/null"), nullptr);
  // Not the file whose name ends at the NUL.
  EXPECT_EQ(InputFile::Open(scratch.File("nul.bgl") + std::string(1, '\0') + "x"), nullptr);
  std::filesystem::create_symlink(scratch.File("real.bgl", "ab"), scratch.Path("link.bgl"));
  EXPECT_NE(InputFile::Open(scratch.Path("link.bgl")), nullptr);  // a link to a file is the file
}
#endif

}  // namespace
}  // namespace tarnwick::platform
