// The one-file directory search that ignores letter case, the working
// directory, and the small process services (error mode, name conversion,
// fatal exit).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "orm/platform.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;

// Exercises file search and small process services against a real temporary directory and the
// state of the running process. FindFile takes a directory and a name whose letter case may
// differ, and returns the path as spelled on disk or leaves the output alone. The working
// directory and the error mode belong to the whole process, so the tests put them back.
TEST(FindFile, IgnoresLetterCaseAndFindsRegularFilesOnly) {
  TempDir dir;
  dir.Write("MixedCase.Dll", "x");
  dir.Write("a.txt", "x");
  // This needs a file system that tells letter case apart; otherwise it would replace a.txt and
  // the exact-match cases could not hold.
  dir.Write("A.TXT", "x");
  ASSERT_EQ(::mkdir(dir.File("sub.dll").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(dir.File("a.txt").c_str(), dir.File("link.dll").c_str()), 0);

  struct Case {
    std::string directory;
    const char* name;
    std::string found;  // empty: not found
  };
  const Case cases[] = {
      {dir.path(), "mixedcase.DLL", dir.File("MixedCase.Dll")},        // the name as on disk
      {dir.path() + "/", "MIXEDCASE.dll", dir.File("MixedCase.Dll")},  // no second "/"
      {dir.path(), "A.TXT", dir.File("A.TXT")},                        // an exact match wins
      {dir.path(), "a.txt", dir.File("a.txt")},
      {dir.path(), "LINK.DLL", dir.File("link.dll")},  // a link to a regular file
      {dir.path(), "sub.dll", ""},                     // a directory
      {dir.path(), "missing.dll", ""},
      {dir.path(), "", ""},
      {dir.File("nowhere"), "a.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory + " | " + c.name);
    std::string found = "untouched";
    EXPECT_EQ(platform::FindFile(c.directory, c.name, &found), !c.found.empty());
    EXPECT_EQ(found, c.found.empty() ? "untouched" : c.found);
  }
}

TEST(FindFile, EmptyDirectoryIsTheWorkingDirectory) {
  TempDir dir;
  dir.Write("Here.Dll", "x");
  const std::string saved = platform::CurrentDirectory();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  std::string found;
  // Results are only stored at this point and checked after the last chdir, with the old working
  // directory back in place.
  const bool ok = platform::FindFile("", "HERE.DLL", &found);
  const std::string current = platform::CurrentDirectory();
  ASSERT_EQ(::chdir("/"), 0);
  const std::string root = platform::CurrentDirectory();
  ASSERT_EQ(::chdir(saved.c_str()), 0);

  EXPECT_TRUE(ok);
  EXPECT_EQ(found, "./Here.Dll");
  EXPECT_EQ(current, dir.path());
  EXPECT_EQ(root, "/");
}

TEST(ProcessServices, ErrorModeNameConversionAndFatalExit) {
  // The call returns the mode it replaces, so the second call both restores the old mode and shows
  // that 0x8000 had been set.
  const uint16_t before = platform::SetErrorMode(0x8000);
  EXPECT_EQ(platform::SetErrorMode(before), 0x8000);

  char name[] = "C:/Pfad/\xE4.DLL";
  char copy[sizeof name];
  platform::AnsiToOem(name, copy);
  EXPECT_STREQ(copy, name);
  platform::OemToAnsi(name, name);  // in place
  EXPECT_STREQ(name, "C:/Pfad/\xE4.DLL");

  // EXPECT_DEATH runs the call in a child process, so the test program survives, and looks for the
  // message in the child's error output.
  EXPECT_DEATH(platform::FatalAppExit(0, "Not Enough Memory"), "Not Enough Memory");
}

}  // namespace
