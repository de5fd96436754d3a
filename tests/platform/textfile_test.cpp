#include "platform/textfile.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fatal.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace tarnwick::platform {
namespace {

using ScratchFolder = test_support::TempFolder;

// The buffer size expected of TextFile. The boundary cases below are computed from it, so it has
// to change together with the real buffer.
constexpr size_t kBuffer = 64 * 1024;

// Records every write; fails writes (from the n-th on) or the close when told to.
struct SinkLog {
  std::string bytes;
  // Sizes of the attempted writes, refused ones included, whereas bytes holds only what was
  // accepted.
  std::vector<size_t> writes;
  int closes = 0;
  // Zero-based index of the first write to fail: 0 refuses all of them, -1 none.
  int failWritesFrom = -1;
  bool failClose = false;
};

// Holds only a reference to the log, which must therefore outlive the file that owns the sink. In
// return a test can read the log after the file is gone.
class LoggingSink : public ByteSink {
 public:
  explicit LoggingSink(SinkLog& log) : log_(log) {}
  bool Write(const char* bytes, size_t count) override {
    // Taken before the push, so the first write has index 0 and failWritesFrom = 0 already refuses
    // it.
    const int index = static_cast<int>(log_.writes.size());
    log_.writes.push_back(count);
    if (log_.failWritesFrom >= 0 && index >= log_.failWritesFrom) return false;
    log_.bytes.append(bytes, count);
    return true;
  }
  bool Close() override {
    // Failed closes count too: CloseFailureIsFatal needs that to show that a second Close does not
    // reach the sink again.
    ++log_.closes;
    return !log_.failClose;
  }
  std::string Error() const override { return "disk on fire"; }

 private:
  SinkLog& log_;
};

TextFile LoggedFile(SinkLog& log, const char* name = "log.csv") {
  return TextFile(std::make_unique<LoggingSink>(log), name);
}

TEST(TextFile, WritesLinesWithCrLf) {
  std::string out;
  TextFile file(std::make_unique<MemorySink>(out), "memory");
  file.Write("BGL file:,");
  file.WriteLine("a.bgl");
  file.WriteLine();
  file.WriteLine("last");
  file.Close();
  EXPECT_EQ(out, "BGL file:,a.bgl\r\n\r\nlast\r\n");
}

TEST(TextFile, BuffersUpTo64KiB) {
  SinkLog log;
  std::string expected;
  {
    TextFile file = LoggedFile(log);
    const std::string line(99, 'x');  // 101 bytes with CR LF
    // Stops while the next line would still fit: 648 lines make 65448 of the 65536 bytes, and the
    // 649th would end at 65549.
    while (expected.size() + 101 <= kBuffer) {
      file.WriteLine(line);
      expected += line + "\r\n";
    }
    EXPECT_TRUE(log.writes.empty());  // all of it still fits
    file.WriteLine(line);             // crosses the boundary
    expected += line + "\r\n";
    ASSERT_FALSE(log.writes.empty());
    // Covers the writes made so far; those for the big text below are checked only by their joined
    // bytes.
    for (size_t size : log.writes) EXPECT_LE(size, kBuffer);
    const std::string big(3 * kBuffer + 7, 'y');  // larger than the buffer
    file.Write(big);
    expected += big;
    file.Write("tail");
    expected += "tail";
    file.Close();
  }
  // However the text was cut into writes, the sink must have received it complete and in order.
  EXPECT_EQ(log.bytes, expected);
  EXPECT_EQ(log.closes, 1);
}

// Pieces written gathered follow what is buffered, in order, without being copied into the buffer;
// to a file, more pieces than one vectored write takes go out whole too; a failed write is fatal.
TEST(TextFile, GatheredPiecesFollowTheBufferedText) {
  SinkLog log;
  {
    TextFile file = LoggedFile(log);
    file.Write("head,");
    const std::vector<std::string_view> pieces = {"one\r\n", "", "two\r\n"};
    file.WriteGathered(pieces);
    file.WriteLine("tail");
    file.Close();
  }
  EXPECT_EQ(log.bytes, "head,one\r\ntwo\r\ntail\r\n");
  EXPECT_EQ(log.writes, (std::vector<size_t>{5, 5, 5, 6}));  // the buffer, each piece, the tail

  ScratchFolder folder;
  const std::string path = (folder.Root() / "gathered.csv").string();
  std::vector<std::string> texts;
  std::string expected;
  for (int i = 0; i < 150; ++i) {
    texts.push_back("line " + std::to_string(i) + std::string(static_cast<size_t>(i * 37), 'x'));
    expected += texts.back();
  }
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  TextFile file = TextFile::Create(path);
  file.WriteGathered(pieces);
  file.Close();
  EXPECT_EQ(test_support::ReadBytes(path), expected);

  SinkLog failing;
  failing.failWritesFrom = 0;
  TextFile doomed = LoggedFile(failing, "tarnwick.csv");
  EXPECT_THROW(doomed.WriteGathered(pieces), FatalError);
  EXPECT_NO_THROW(doomed.WriteGathered(pieces));  // ignored once the file has failed
}

TEST(TextFile, WriteFailureIsFatalAndEndsTheFile) {
  SinkLog log;
  log.failWritesFrom = 0;
  TextFile file = LoggedFile(log, "tarnwick.csv");
  // Small enough to stay in the buffer, so the refused write shows only when Close drains it.
  file.WriteLine("short");
  try {
    file.Close();
    FAIL() << "no error";
  } catch (const FatalError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("tarnwick.csv"), std::string::npos) << message;
    EXPECT_NE(message.find("disk on fire"), std::string::npos) << message;
  }
  // The next text is twice the buffer size and could not just sit in the buffer: an unchanged
  // count proves that the file dropped it.
  const size_t writes = log.writes.size();
  file.WriteLine(std::string(2 * kBuffer, 'z'));  // ignored
  EXPECT_NO_THROW(file.Close());
  EXPECT_EQ(log.writes.size(), writes);
}

TEST(TextFile, FailureWhileDrainingAFullBufferIsFatal) {
  SinkLog log;
  log.failWritesFrom = 0;
  TextFile file = LoggedFile(log);
  // 1000 lines of 202 bytes are 202000 bytes, so the buffer overflows inside the loop (at the
  // 325th line, 65650 bytes) and the error comes from WriteLine, without any Close.
  EXPECT_THROW(
      {
        for (int i = 0; i < 1000; ++i) file.WriteLine(std::string(200, 'a'));
      },
      FatalError);
  EXPECT_NO_THROW(file.WriteLine("after"));
}

TEST(TextFile, CloseFailureIsFatal) {
  SinkLog log;
  log.failClose = true;
  TextFile file = LoggedFile(log, "tarnwick_t.csv");
  file.WriteLine("x");
  EXPECT_THROW(file.Close(), FatalError);
  // The text was drained before the sink's close failed, so it arrived although Close threw.
  EXPECT_EQ(log.bytes, "x\r\n");
  EXPECT_NO_THROW(file.Close());
  EXPECT_EQ(log.closes, 1);
}

// Neither file here is closed by hand; the end of the scope does it.
TEST(TextFile, DestructorDrainsAndSwallowsFailures) {
  SinkLog good;
  {
    TextFile file = LoggedFile(good);
    file.WriteLine("kept");
  }
  EXPECT_EQ(good.bytes, "kept\r\n");
  EXPECT_EQ(good.closes, 1);

  SinkLog bad;
  bad.failWritesFrom = 0;
  bad.failClose = true;
  // Both the write and the close fail here. A destructor is noexcept by default, so an exception
  // leaving it would end the whole test program, not just this test.
  EXPECT_NO_THROW({
    TextFile file = LoggedFile(bad);
    file.WriteLine("lost");
  });
}

TEST(TextFile, MovesCarryTheFile) {
  SinkLog first, second;
  TextFile a = LoggedFile(first);
  // Still buffered when the file moves, so the move has to take the pending text along with the
  // sink.
  a.Write("one ");
  TextFile b(std::move(a));
  b.Write("two");
  a.Write("ignored");  // a moved-from file is inert
  TextFile c = LoggedFile(second);
  c.Write("other");
  c = std::move(b);  // closes c's own file first
  // Checked before c.Close(), so it is the assignment itself that drained and closed the second
  // sink.
  EXPECT_EQ(second.bytes, "other");
  EXPECT_EQ(second.closes, 1);
  c.Close();
  EXPECT_EQ(first.bytes, "one two");
  // Three objects held this sink in turn, yet only the last owner closes it.
  EXPECT_EQ(first.closes, 1);
}

TEST(TextFile, CreateWritesAFile) {
  ScratchFolder scratch;
  const std::string path = scratch.Path("report.csv");
  scratch.File("report.csv", "old contents that are longer");
  TextFile file = TextFile::Create(path);
  file.WriteLine("a,b");
  file.Close();
  EXPECT_EQ(test_support::ReadBytes(path), "a,b\r\n");
}

TEST(TextFile, CreateFailureNamesTheFile) {
  ScratchFolder scratch;
  const std::string folder = scratch.Subfolder("taken.csv");
  const std::string missing = scratch.Path("no") + kPathSeparator + "such.csv";
  for (const std::string& path : {folder, missing}) {
    try {
      TextFile::Create(path);
      ADD_FAILURE() << "created " << path;
    } catch (const FatalError& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
  }
  std::string error;
  std::unique_ptr<ByteSink> sink;
  EXPECT_FALSE(CreateFileSink(folder, sink, error));
  EXPECT_EQ(sink, nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(TextFile, NamesGetAStandInForEachControlByte) {
  struct Case {
    std::string name;
    std::string written;
  };
  // Bytes 0x01 to 0x1F become "?", one for one, so a name with CR LF cannot start a new line in a
  // report. NUL, 0x7F and the high bytes stay. Names that contain NUL are built with an explicit
  // length, as a plain literal would end there.
  const Case cases[] = {
      {"plain name.dds", "plain name.dds"},
      {"a\r\nBGL file:,fake.bgl", "a??BGL file:,fake.bgl"},
      {std::string("\x01\x1f\t\x7f\xe9", 5), std::string("???\x7f\xe9", 5)},
      {std::string("zero\0kept", 9), std::string("zero\0kept", 9)},
      {"", ""},
      // Long names, passed over eight bytes at a time: a control byte in any place of a word,
      // the last byte, zero and high bytes that are no control bytes.
      {"0123456789abcdef\x1f", "0123456789abcdef?"},
      {"01234567\n89abcdef", "01234567?89abcdef"},
      {"0123456\t", "0123456?"},
      {std::string("\xe9\xff\x80\x20\0\x7f\xa0\xc0\xe9\xff\x80\x20\0\x7f\xa0\xc0\r", 17),
       std::string("\xe9\xff\x80\x20\0\x7f\xa0\xc0\xe9\xff\x80\x20\0\x7f\xa0\xc0?", 17)},
      {std::string(64, '\x1f'), std::string(64, '?')},
  };
  for (const Case& c : cases) {
    std::string out;
    TextFile file(std::make_unique<MemorySink>(out), "memory");
    file.WriteName(c.name);
    file.Close();
    EXPECT_EQ(out, c.written);
    EXPECT_EQ(PrintableName(c.name), c.written);
  }
}

// A field is quoted when it holds '"' or ',', with each '"' doubled; the stand-in for control bytes
// comes first and is never quoted for. Every other name is written as WriteName writes it.
TEST(TextFile, FieldsAreQuotedWhenTheyHoldAQuoteOrAComma) {
  struct Case {
    std::string name;
    std::string written;
  };
  // For example a,"b.bgl holds both special characters: the quote is doubled and the whole is
  // wrapped, giving "a,""b.bgl". A tab turns into "?" first and by itself causes no quotes.
  const Case cases[] = {
      {"plain name.dds", "plain name.dds"},
      {"", ""},
      {"semi;colon", "semi;colon"},  // ';' joins lists, not fields
      {"Smith, John", "\"Smith, John\""},
      {",", "\",\""},
      {"\"", "\"\"\"\""},
      {"a,\"b.bgl", "\"a,\"\"b.bgl\""},
      {"bo,\"h;use", "\"bo,\"\"h;use\""},
      {"\"\"", "\"\"\"\"\"\""},
      {"end\"", "\"end\"\"\""},
      {"a\r\n\"b\"", "\"a??\"\"b\"\"\""},
      {"tab\there", "tab?here"},
      {std::string("zero\0,kept", 10), std::string("\"zero\0,kept\"", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    TextFile file(std::make_unique<MemorySink>(out), "memory");
    file.WriteField(c.name);
    file.Close();
    EXPECT_EQ(out, c.written);
    // Quoting always changes the text, so output that differs from PrintableName means exactly
    // that quotes were needed.
    EXPECT_EQ(NeedsQuotes(c.name), c.written != PrintableName(c.name));
  }
}

// A list field is quoted for ';' too; AppendFieldText gives a quoted field's inner text in pieces.
TEST(TextFile, ListFieldsAreQuotedForTheirSeparatorToo) {
  EXPECT_FALSE(NeedsQuotes("a.bgl;b.bgl"));
  EXPECT_TRUE(NeedsQuotes("a.bgl;b.bgl", kListFieldSpecials));
  EXPECT_TRUE(NeedsQuotes("a\"b", kListFieldSpecials));
  EXPECT_FALSE(NeedsQuotes("a b", kListFieldSpecials));
  // Joins the pieces again. The outer quotes are not among them, so a caller that wants a quoted
  // field adds those itself.
  const auto inner = [](std::string_view text, bool quoted) {
    std::string out;
    AppendFieldText(text, quoted, [&out](std::string_view piece) { out += piece; });
    return out;
  };
  EXPECT_EQ(inner("x\"y\"", true), "x\"\"y\"\"");
  EXPECT_EQ(inner("x\"y\"", false), "x\"y\"");
  EXPECT_EQ(inner("", true), "");
}

// Every byte in every place of three words gives what the byte-by-byte form gives.
TEST(TextFile, NamesWrittenWordByWordMatchTheByteByByteForm) {
  for (int byte = 0; byte < 256; ++byte) {
    for (size_t at = 0; at < 24; ++at) {
      std::string name(24, 'x');
      name[at] = static_cast<char>(byte);
      std::string out;
      TextFile file(std::make_unique<MemorySink>(out), "memory");
      file.WriteName(name);
      file.Close();
      ASSERT_EQ(out, PrintableName(name)) << "byte " << byte << " at " << at;
    }
  }
}

#ifndef _WIN32
// A report's name that another user may have taken: a link is never followed (its target keeps
// its bytes), a FIFO or a device is never opened, and each is the fatal "cannot create" error.
TEST(TextFile, ReportNameTakenByALinkOrSpecialFileIsRefused) {
  struct Case {
    const char* name;
    void (*make)(const ScratchFolder& scratch, const std::string& report);
    const char* reason;
  };
  const Case cases[] = {
      {"link to a file of the user",
       [](const ScratchFolder& s, const std::string& report) {
         std::filesystem::create_symlink(s.File("profile", "keep me"), report);
       },
       "symbolic link"},
      {"link to a file not yet there",
       [](const ScratchFolder& s, const std::string& report) {
         std::filesystem::create_symlink(s.Path("absent"), report);
       },
       "symbolic link"},
      {"link to /dev/full",
       [](const ScratchFolder&, const std::string& report) {
         std::filesystem::create_symlink("/dev/full", report);
       },
       "symbolic link"},
      {"FIFO",
       [](const ScratchFolder&, const std::string& report) { mkfifo(report.c_str(), 0644); },
       "not a regular file"},
      {"folder",
       [](const ScratchFolder&, const std::string& report) {
         std::filesystem::create_directory(report);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const std::string report = scratch.Path("tarnwick.csv");
    c.make(scratch, report);
    try {
      TextFile::Create(report);
      ADD_FAILURE() << "created";
    } catch (const FatalError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.find("cannot create " + report + ": "), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    if (std::filesystem::exists(scratch.Path("profile"))) {
      EXPECT_EQ(test_support::ReadBytes(scratch.Path("profile")), "keep me");
    }
  }
}

// A hard link under the report's name is replaced by a new file: the other name keeps its bytes.
TEST(TextFile, HardLinkUnderTheReportNameIsReplaced) {
  ScratchFolder scratch;
  const std::string other = scratch.File("profile", "keep me");
  const std::string report = scratch.Path("tarnwick.csv");
  std::filesystem::create_hard_link(other, report);
  TextFile file = TextFile::Create(report);
  file.WriteLine("a,b");
  file.Close();
  EXPECT_EQ(test_support::ReadBytes(other), "keep me");
  EXPECT_EQ(test_support::ReadBytes(report), "a,b\r\n");
  EXPECT_EQ(std::filesystem::hard_link_count(report), 1u);
}
#endif

}  // namespace
}  // namespace tarnwick::platform
