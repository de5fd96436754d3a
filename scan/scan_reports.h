#pragma once
// Where a scan's reports go: the report set of the current folder (written under temporary names
// and put in place together), or text files in memory for tests and fuzz targets.

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/textfile.h"

namespace tarnwick {

// The reports, in the order they are written.
enum class ScanReport : size_t { PerFile, Guids, Textures, Placements };
inline constexpr std::array<const char*, 4> kScanReportNames = {"tarnwick.csv", "tarnwick_g.csv",
                                                                "tarnwick_t.csv", "tarnwick_p.csv"};
inline constexpr size_t kScanReportCount = kScanReportNames.size();

class ReportTarget {
 public:
  virtual ~ReportTarget() = default;
  // The file that report is written to; throws platform::FatalError naming the report when it
  // cannot be created.
  virtual platform::TextFile Create(ScanReport report) = 0;
  // Every report written and closed: they take their place together. Throws platform::FatalError
  // naming the first report that cannot.
  virtual void PutInPlace() = 0;
};

// The reports of the current working directory (platform::ReportSet): every name is checked at
// once, so a name that cannot take a report is the fatal error before the walk.
std::unique_ptr<ReportTarget> CurrentFolderReports();

// The reports' bytes into strings the caller holds for as long as the target, one per report.
// Placed tells whether they were put in place.
class MemoryReports : public ReportTarget {
 public:
  struct Texts {
    std::array<std::string, kScanReportCount> Bytes;
    bool Placed = false;
    const std::string& operator[](ScanReport report) const {
      return Bytes[static_cast<size_t>(report)];
    }
  };
  explicit MemoryReports(Texts& texts) : texts_(texts) {}
  platform::TextFile Create(ScanReport report) override;
  void PutInPlace() override { texts_.Placed = true; }

 private:
  Texts& texts_;
};

}  // namespace tarnwick
