/*
 * Gives the scan its report files, either through the report set of the current folder or as
 * strings in memory. A report's enum value is its index into the names and the texts alike, so the
 * enum and kScanReportNames must keep one order.
 */
#include "scan/scan_reports.h"

#include <iterator>
#include <vector>

#include "platform/report_set.h"

namespace tarnwick {

namespace {

class CurrentFolder : public ReportTarget {
 public:
  CurrentFolder()
      : reports_(
            std::vector<std::string>(std::begin(kScanReportNames), std::end(kScanReportNames))) {}
  platform::TextFile Create(ScanReport report) override {
    return reports_.Create(static_cast<size_t>(report));
  }
  void PutInPlace() override { reports_.PutInPlace(); }

 private:
  platform::ReportSet reports_;
};

}  // namespace

std::unique_ptr<ReportTarget> CurrentFolderReports() {
  return std::make_unique<CurrentFolder>();
}

platform::TextFile MemoryReports::Create(ScanReport report) {
  std::string& text = texts_.Bytes[static_cast<size_t>(report)];
  // A report created again starts empty, not after its earlier bytes.
  text.clear();
  return platform::TextFile(std::make_unique<platform::MemorySink>(text),
                            kScanReportNames[static_cast<size_t>(report)]);
}

}  // namespace tarnwick
