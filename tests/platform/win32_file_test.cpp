/*
 * Checks reading and writing of files on Windows with real files in a scratch folder. The reading
 * half covers positions, exclusive access and the refusal of anything but a disk file. The writing
 * half covers exact bytes, replacement of an existing file and the error text of a failed
 * creation; it uses an open input file to block a path.
 */
#ifdef _WIN32

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/file.h"
#include "platform/textfile.h"
#include "tests/platform/win32_test_support.h"
#include "tests/support/file_bytes.h"

namespace tarnwick::platform {
namespace {

using win32_test::ScratchFolder;

TEST(Win32InputFileTest, ReadsAndSeeks) {
  ScratchFolder scratch;
  auto file = InputFile::Open(scratch.File("data.bgl", "0123456789"));
  ASSERT_NE(file, nullptr);
  // The dashes mark bytes that a read must leave alone; the eighth byte is the closing NUL.
  char buffer[8] = "-------";
  EXPECT_EQ(file->Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 7), "0123---");
  // The read of 4 left the position at 4, and 2 more make 6, so 4 of the 10 bytes remain for the
  // next read.
  EXPECT_EQ(file->Seek(2, SeekOrigin::Current), 6);
  EXPECT_EQ(file->Read(buffer, 7), 4);  // fewer at the end; the rest stays
  EXPECT_EQ(std::string(buffer, 7), "6789---");
  EXPECT_EQ(file->Read(buffer, 7), 0);
  // Counted from the end: 10 - 3 = 7.
  EXPECT_EQ(file->Seek(-3, SeekOrigin::End), 7);
  EXPECT_EQ(file->Seek(1, SeekOrigin::Begin), 1);
  EXPECT_EQ(file->Seek(-2, SeekOrigin::Begin), -1);
  EXPECT_EQ(file->Seek(20, SeekOrigin::Begin), 20);  // past the end is a position, reads give 0
  EXPECT_EQ(file->Read(buffer, 1), 0);
  EXPECT_EQ(file->Read(buffer, 0), 0);
}

TEST(Win32InputFileTest, HoldsTheFileWithoutSharing) {
  ScratchFolder scratch;
  const std::string path = scratch.File("held.bgl", "abc");
  {
    auto first = InputFile::Open(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(InputFile::Open(path), nullptr);
    // This open offers to share reading and writing, so its failure must come from the first
    // handle's refusal to share.
    HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  }
  EXPECT_NE(InputFile::Open(path), nullptr);  // closed with its object
}

TEST(Win32InputFileTest, RefusesWhatIsNoDiskFile) {
  ScratchFolder scratch;
  scratch.Subfolder("folder");
  EXPECT_EQ(InputFile::Open(scratch.Path("folder")), nullptr);
  EXPECT_EQ(InputFile::Open(scratch.Path("folder\\")), nullptr);
  EXPECT_EQ(InputFile::Open(scratch.Path("gone.bgl")), nullptr);
  // Windows can open this device by name, so the refusal has to come from the kind of handle, not
  // from a failed open.
  EXPECT_EQ(InputFile::Open("NUL"), nullptr);
  EXPECT_EQ(InputFile::Open("\\\\.\\pipe\\tarnwick-none"), nullptr);
  EXPECT_EQ(InputFile::Open(""), nullptr);
}

TEST(Win32FileSinkTest, WritesBytesAsGivenAndReplacesTheFile) {
  ScratchFolder scratch;
  const std::string path = scratch.File("report.csv", "old content that is longer");
  std::string error;
  std::unique_ptr<ByteSink> sink;
  ASSERT_TRUE(CreateFileSink(path, sink, error)) << error;
  // Built from a literal, the string stops before the NUL and holds 8 bytes. size() + 1 adds its
  // terminator, so 9 bytes are written and compared, with both kinds of line end unchanged. The
  // old content is longer, so leftovers would show.
  const std::string bytes = "a,b\r\nc\n\xB0\0z";
  EXPECT_TRUE(sink->Write(bytes.data(), bytes.size() + 1));
  EXPECT_TRUE(sink->Close());
  EXPECT_EQ(test_support::ReadBytes(path), std::string(bytes.data(), bytes.size() + 1));
}

TEST(Win32FileSinkTest, FailuresCarryTheHostsText) {
  ScratchFolder scratch;
  std::string error;
  std::unique_ptr<ByteSink> sink;
  EXPECT_FALSE(CreateFileSink(scratch.Path("gone\\report.csv"), sink, error));
  EXPECT_FALSE(error.empty());
  // System message texts usually end in a line break, which must not reach the caller.
  EXPECT_NE(error.back(), '\n');

  // A file that another handle holds without sharing cannot be created anew.
  const std::string path = scratch.File("held.csv");
  auto holder = InputFile::Open(path);
  ASSERT_NE(holder, nullptr);
  // Cleared before each further attempt, so that text left by the previous failure cannot satisfy
  // the check.
  error.clear();
  EXPECT_FALSE(CreateFileSink(path, sink, error));
  EXPECT_FALSE(error.empty());
  holder.reset();

  error.clear();
  EXPECT_FALSE(CreateFileSink(scratch.Folder(), sink, error));  // a folder
  EXPECT_FALSE(error.empty());

  error.clear();
  const std::string cut = scratch.Path("cut.csv");
  EXPECT_FALSE(CreateFileSink(cut + std::string(1, '\0') + "x", sink, error));
  EXPECT_FALSE(error.empty());
  // A path cut at the NUL would have created this file.
  EXPECT_FALSE(std::filesystem::exists(cut));
}

}  // namespace
}  // namespace tarnwick::platform

#endif  // _WIN32
