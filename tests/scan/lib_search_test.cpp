#include "scan/lib_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/dir.h"
#include "platform/fatal.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// A fresh temporary folder that is the current working directory for the life of the object.
class TempWorkingDir {
 public:
  TempWorkingDir() : old_(fs::current_path()) {
    std::random_device random;
    for (;;) {
      path_ = fs::temp_directory_path() / ("tarnwick-scan-" + std::to_string(random()));
      if (fs::create_directory(path_)) break;
    }
    fs::current_path(path_);
  }
  ~TempWorkingDir() {
    std::error_code ignored;
    fs::current_path(old_, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path old_;
  fs::path path_;
};

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LibSearchTest, CreatesTheReportsWithTheirTitleLines) {
  TempWorkingDir cwd;
  std::ofstream(cwd.Path() / "tarnwick.csv") << "an earlier run";
  std::ofstream(cwd.Path() / "tarnwick_g.csv") << "an earlier run";

  TLibSearch scan;
  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick.csv"), "");  // emptied at construction
  scan.WriteSummaries();
  scan.Finish();

  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick.csv"), "");
  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick_g.csv"),
            "Tarnwick - GUID occurence list\r\nGUID,occurences,BGL files\r\n");
  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick_t.csv"), "Tarnwick - texture list\r\n");
}

TEST(LibSearchTest, ReportThatCannotBeCreatedIsFatal) {
  const char* reports[] = {"tarnwick.csv", "tarnwick_g.csv", "tarnwick_t.csv"};
  for (const char* report : reports) {
    SCOPED_TRACE(report);
    TempWorkingDir cwd;
    fs::create_directory(cwd.Path() / report);  // a folder in the file's place
    try {
      TLibSearch scan;
      scan.WriteSummaries();
      scan.Finish();
      ADD_FAILURE() << "no error";
    } catch (const platform::FatalError& error) {
      EXPECT_NE(std::string(error.what()).find(report), std::string::npos) << error.what();
    }
  }
}

// Stands in for the per-file work: one report line per file found.
class LineWritingScan : public TLibSearch {
 public:
  void FoundFile(const std::string& folder, const std::string& name) override {
    Report.WriteLine(folder + name);
  }
};

TEST(LibSearchTest, FinishWritesOutTheReport) {
  TempWorkingDir cwd;
  fs::create_directory(cwd.Path() / "tree");
  std::ofstream(cwd.Path() / "tree" / "a.bgl") << "x";
  const std::string root = (cwd.Path() / "tree").string() + platform::kPathSeparator;

  LineWritingScan scan;
  scan.SearchTree(root, "*.bgl");
  scan.WriteSummaries();
  scan.Finish();
  EXPECT_EQ(ReadBytes(cwd.Path() / "tarnwick.csv"), root + "a.bgl\r\n");
}

#ifdef __linux__
TEST(LibSearchTest, FailureToWriteOutTheReportIsFatalAtFinish) {
  TempWorkingDir cwd;
  fs::create_directory(cwd.Path() / "tree");
  std::ofstream(cwd.Path() / "tree" / "a.bgl") << "x";
  fs::create_symlink("/dev/full", cwd.Path() / "tarnwick.csv");

  LineWritingScan scan;
  scan.SearchTree((cwd.Path() / "tree").string() + platform::kPathSeparator, "*.bgl");
  scan.WriteSummaries();
  try {
    scan.Finish();
    ADD_FAILURE() << "no error";
  } catch (const platform::FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("tarnwick.csv"), std::string::npos) << error.what();
  }
}
#endif

}  // namespace
}  // namespace tarnwick
