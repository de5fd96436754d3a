// Console, notices and the decimal separator. POSIX only: on Windows the notice is a message box.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/console.h"
#include "platform/locale.h"
#include "platform/notice.h"
#include "platform/textfile.h"
#include "tests/support/env_guard.h"

namespace tarnwick::platform {
namespace {

// ConsoleWrite adds nothing of its own, so two dots join up; the line calls end with CR LF on
// POSIX too.
TEST(Console, WritesBytesAsGivenWithCrLfLines) {
  testing::internal::CaptureStdout();
  ConsoleWrite(".");
  ConsoleWrite(".");
  ConsoleWriteLine();
  ConsoleWriteLine(" Done!");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "..\r\n Done!\r\n");
}

// Both calls end their text with CR LF and arrive in call order.
TEST(Console, ErrorsAndNoticesGoToStandardError) {
  testing::internal::CaptureStderr();
  ErrorWriteLine("cannot create tarnwick.csv: Permission denied");
  HostNotifier().Notify("Boundary/Geopol");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cannot create tarnwick.csv: Permission denied\r\nBoundary/Geopol\r\n");
}

TEST(Console, StandardOutputSinkWritesAndStaysOpen) {
  testing::internal::CaptureStdout();
  {
    TextFile out(StandardOutputSink(), "standard output");
    out.WriteLine("record");
    // Closing the file must flush the line but leave standard output usable, or the write after
    // this block would be lost.
    out.Close();
  }
  ConsoleWrite("after");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "record\r\nafter");
}

TEST(DecimalSeparator, ReadsTheLocaleAndLeavesTheProcessLocaleAlone) {
  // Copied into a string because a later setlocale call may overwrite the storage it returns.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  {
    test_support::EnvGuard all("LC_ALL", "C");
    EXPECT_EQ(ReadDecimalSeparator(), '.');
  }
  {
    // A locale that cannot be loaded falls back to the point.
    test_support::EnvGuard all("LC_ALL", "xx_NOWHERE.UTF-8");  // not installed
    EXPECT_EQ(ReadDecimalSeparator(), '.');
  }
  // A null argument only queries the locale, so the comparison itself changes nothing.
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

}  // namespace
}  // namespace tarnwick::platform

#endif
