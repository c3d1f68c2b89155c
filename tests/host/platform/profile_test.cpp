// Profile files: reads (letter case, defaults, cuts, listings, CR LF and LF
// files), writes (in-place replacement that keeps every other line, new keys
// and sections, deletion, failure leaving the old file), whole-section
// writes and WIN.INI.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>

#include "orm/platform.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;

// One call's outcome. Text and count are kept apart so that a test can check that they agree; for
// a listing the text also holds the NULs between and after the names.
struct ReadResult {
  std::string text;  // up to the first NUL
  // The function's return value, which leaves out the final NUL: 11 for "Hello World", 5 when size
  // 6 cuts it to "Hello".
  uint16_t count;
};

ReadResult Read(const std::string& file, const char* section, const char* key, const char* def,
                uint16_t size = 256) {
  // The '#' filler makes a missing NUL visible: a call that filled all size bytes without ending
  // them would leave a text that runs on into the extra '#'.
  std::string buffer(size + 1u, '#');
  const uint16_t count =
      platform::GetPrivateProfileString(section, key, def, buffer.data(), size, file.c_str());
  return {buffer.c_str(), count};
}

// The bytes a listing wrote, up to the two NULs that end it, and its count.
ReadResult Listing(const std::string& file, const char* section, const char* key, uint16_t size = 256) {
  // Exactly size bytes, so the two closing NULs have to fit inside the size the call was given.
  std::string buffer(size, '#');
  const uint16_t count =
      platform::GetPrivateProfileString(section, key, "unused", buffer.data(), size, file.c_str());
  // The length 2 is needed: built from the literal alone, the view would stop at the first NUL, be
  // empty and match at position 0.
  const size_t end = buffer.find(std::string_view("\0\0", 2));
  // With no closing pair the whole buffer comes back, filler included, and the comparison fails
  // with the bytes shown. For "Name", "Quoted" and "Empty" the pair is found at 17, so 19 bytes
  // are returned.
  return {end == std::string::npos ? buffer : buffer.substr(0, end + 2), count};
}

// One content, written with either line end.
std::string Lines(std::string_view text, std::string_view end) {
  // Only '\n' is exchanged. A last line without one gets none here either, so the unfinished last
  // line of kSample stays unfinished in both forms.
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out.append(end);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// [Main] and [MAIN] differ only in letter case and so repeat one section. Extra stands only in the
// second of them, and "name" in [other] would be found by a search that ignored section borders.
constexpr std::string_view kSample =
    "; leading comment\n"
    "[Main]\n"
    "Name = Hello World \t\n"
    "Quoted=\"  x  \"\n"
    "Empty=\n"
    "; a comment inside\n"
    "no equals sign here\n"
    "[other]\n"
    "name=second\n"
    "[MAIN]\n"
    "Extra=1";  // no line end at the very end

// One lookup in kSample. The size is what the call is told, and the count is the length of the
// expected text, without its NUL.
struct ReadCase {
  const char* section;
  const char* key;
  const char* def;
  uint16_t size;
  const char* text;
  uint16_t count;
};

// Cuts leave room for the NUL: size 6 keeps five characters of "Hello World", size 3 keeps "df" of
// "dflt", and size 1 holds the NUL alone with count 0.
constexpr ReadCase kReadCases[] = {
    {"Main", "Name", "-", 256, "Hello World", 11},  // blanks and tab trimmed
    {"MAIN", "nAmE", "-", 256, "Hello World", 11},  // letter case ignored
    {"main", "quoted", "-", 256, "\"  x  \"", 7},   // quotes kept, nothing trimmed inside
    {"Main", "Empty", "dflt", 256, "", 0},          // present but empty: not the default
    {"Main", "Missing", "dflt", 256, "dflt", 4},
    {"Nowhere", "Name", "dflt", 256, "dflt", 4},
    {"Main", "Missing", nullptr, 256, "", 0},                 // null default reads as ""
    {"Main", "no equals sign here", "dflt", 256, "dflt", 4},  // not a key line
    {"other", "NAME", "-", 256, "second", 6},
    {"Main", "Extra", "-", 256, "-", 1},   // a repeated section is not consulted
    {"Main", "Name", "-", 6, "Hello", 5},  // cut to size - 1
    {"Main", "Name", "-", 1, "", 0},
    {"Main", "Missing", "dflt", 3, "df", 2},  // the default is cut too
};

TEST(ProfileRead, TableOfCasesOnCrLfAndLfFiles) {
  TempDir dir;
  // The expected results are the same for both line ends, so a CR left at the end of a value would
  // fail the CR LF round.
  for (std::string_view end : {std::string_view("\r\n"), std::string_view("\n")}) {
    dir.Write("sample.ini", Lines(kSample, end));
    for (const ReadCase& c : kReadCases) {
      SCOPED_TRACE(std::string(c.section) + "/" + (c.key != nullptr ? c.key : "(null)") + " size " +
                   std::to_string(c.size) + (end.size() == 2 ? " CR LF" : " LF"));
      const ReadResult r = Read(dir.File("sample.ini"), c.section, c.key, c.def, c.size);
      EXPECT_EQ(r.text, c.text);
      EXPECT_EQ(r.count, c.count);
      // A section read once answers every lookup the same way.
      const platform::ProfileSection section(dir.File("sample.ini").c_str(), c.section);
      // A fresh buffer, so the text that the first lookup stored can't pass for the section's
      // answer.
      std::string buffer(c.size + 1u, '#');
      EXPECT_EQ(section.Get(c.key, c.def, buffer.data(), c.size), c.count);
      EXPECT_STREQ(buffer.c_str(), c.text);
    }
  }
}

// The first line of a repeated key answers, in the section and in a section
// read once; a missing file has no keys.
TEST(ProfileRead, FirstOfARepeatedKeyAnswers) {
  TempDir dir;
  // The two names differ only in letter case, which lookups ignore, so they are one key with two
  // values.
  dir.Write("r.ini", "[S]\r\nField1=a\r\nFIELD1=b\r\n");
  EXPECT_EQ(Read(dir.File("r.ini"), "s", "field1", "-").text, "a");
  char value[8];
  // The section object is a temporary that ends with this statement; the value outlives it because
  // Get writes into the caller's buffer.
  EXPECT_EQ(platform::ProfileSection(dir.File("r.ini").c_str(), "s").Get("field1", "-", value, sizeof value),
            1);
  EXPECT_STREQ(value, "a");
  // The count 1 is the length of the default "-", so the constructor accepts a file that does not
  // exist and Get falls back.
  EXPECT_EQ(
      platform::ProfileSection(dir.File("none.ini").c_str(), "S").Get("Field1", "-", value, sizeof value), 1);
  EXPECT_STREQ(value, "-");
}

TEST(ProfileRead, SizeZeroWritesNothing) {
  TempDir dir;
  dir.Write("sample.ini", std::string(kSample));
  // The text and its NUL fill all four bytes. Even a lone NUL written at the start would turn
  // "abc" into an empty string and be noticed.
  char buffer[4] = "abc";
  EXPECT_EQ(platform::GetPrivateProfileString("Main", "Name", "d", buffer, 0, dir.File("sample.ini").c_str()),
            0);
  EXPECT_STREQ(buffer, "abc");
}

TEST(ProfileRead, MissingFileGivesDefaultsAndEmptyListings) {
  TempDir dir;
  // Only a path is formed; the test never writes this file.
  const std::string missing = dir.File("none.ini");
  EXPECT_EQ(Read(missing, "Main", "Name", "fallback").text, "fallback");
  // A null key asks for a listing, and the default "unused" that Listing passes must not appear in
  // it. An empty listing is just the two NULs.
  EXPECT_EQ(Listing(missing, "Main", nullptr).text, std::string("\0\0", 2));
  // A directory reads like a missing file.
  EXPECT_EQ(Read(dir.path(), "Main", "Name", "fallback").text, "fallback");
}

TEST(ProfileRead, ListsKeysAndSectionsCutToFit) {
  TempDir dir;
  dir.Write("sample.ini", Lines(kSample, "\r\n"));
  const std::string file = dir.File("sample.ini");
  struct ListCase {
    const char* section;
    uint16_t size;
    // A view with its length written out, because the expected bytes contain NULs that would end a
    // plain C string.
    std::string_view bytes;
    uint16_t count;
  };
  // An uncut listing counts all but the very last NUL: 19 bytes give 18. A cut one counts only
  // what precedes the two NULs: size 18 keeps the 16 bytes up to "Empt" and returns 16, size 8
  // keeps 6. The list of sections names a repeated section each time it occurs.
  const ListCase cases[] = {
      {"main", 256, std::string_view("Name\0Quoted\0Empty\0\0", 19), 18},
      {nullptr, 256, std::string_view("Main\0other\0MAIN\0\0", 17), 16},  // null section: the sections
      {"main", 19, std::string_view("Name\0Quoted\0Empty\0\0", 19), 18},  // just fits
      {"main", 18, std::string_view("Name\0Quoted\0Empt\0\0", 18), 16},   // cut: two NULs, size - 2
      {"main", 8, std::string_view("Name\0Q\0\0", 8), 6},
      {"Nowhere", 256, std::string_view("\0\0", 2), 0},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(std::string(c.section != nullptr ? c.section : "(null)") + " size " +
                 std::to_string(c.size));
    const ReadResult r = Listing(file, c.section, nullptr, c.size);
    EXPECT_EQ(r.text, c.bytes);
    EXPECT_EQ(r.count, c.count);
  }
}

// ---------------------------------------------------------------- writes

class ProfileWrite : public ::testing::Test {
 protected:
  // Nulls are passed on as they are, since they carry meaning: a null value deletes the key, a
  // null key the whole section.
  bool Write(const char* section, const char* key, const char* value) {
    return platform::WritePrivateProfileString(section, key, value, file_.c_str());
  }
  std::string Content() const { return dir_.Read("test.ini"); }
  void SetContent(std::string_view text) { dir_.Write("test.ini", std::string(text)); }

  // Must stay declared before file_, whose initializer calls it; members are initialized in the
  // order of declaration.
  TempDir dir_;
  std::string file_ = dir_.File("test.ini");
};

// The blank line and the comment after Field1 belong to [Orders] by position. A new key goes in
// before them, and deleting the section removes them, while the comment above the header stays.
constexpr std::string_view kSchema =
    "; kept comment\r\n"
    "[Orders]\r\n"
    "FileType = Fixed\r\n"
    "  ; indented comment\r\n"
    "Field1=NAME,Char,05,00,01\r\n"
    "\r\n"
    "; trailing comment of Orders\r\n"
    "[Other]\r\n"
    "Key=1\r\n";

// No content is set first, so the first write has to create the file as well as the section; the
// second must add to the section and not start another one.
TEST_F(ProfileWrite, CreatesFileAndSection) {
  EXPECT_TRUE(Write("Orders", "Filetype", "Fixed"));
  EXPECT_EQ(Content(), "[Orders]\r\nFiletype=Fixed\r\n");
  EXPECT_TRUE(Write("Orders", "CharSet", "ascii"));
  EXPECT_EQ(Content(), "[Orders]\r\nFiletype=Fixed\r\nCharSet=ascii\r\n");
}

// One call made on a fresh kSchema, with the complete file expected afterwards, so that a change
// to any other line shows up too.
struct WriteCase {
  const char* name;
  const char* section;
  const char* key;
  const char* value;
  std::string_view expected;
};

// A replaced line keeps the file's own spelling: writing "filetype" changes "FileType = Fixed" to
// "FileType = Delimited", with its name and the blanks around the equals sign untouched.
const WriteCase kWriteCases[] = {
    {"replace in place, letter case and layout of the line kept", "ORDERS", "filetype", "Delimited",
     "; kept comment\r\n[Orders]\r\nFileType = Delimited\r\n  ; indented comment\r\n"
     "Field1=NAME,Char,05,00,01\r\n\r\n; trailing comment of Orders\r\n[Other]\r\nKey=1\r\n"},
    {"new key after the section's last key line", "orders", "Field2", "CITY,Char,10,00,06",
     "; kept comment\r\n[Orders]\r\nFileType = Fixed\r\n  ; indented comment\r\n"
     "Field1=NAME,Char,05,00,01\r\nField2=CITY,Char,10,00,06\r\n\r\n; trailing comment of Orders\r\n"
     "[Other]\r\nKey=1\r\n"},
    {"new section at the end", "Third", "A", "b",
     "; kept comment\r\n[Orders]\r\nFileType = Fixed\r\n  ; indented comment\r\n"
     "Field1=NAME,Char,05,00,01\r\n\r\n; trailing comment of "
     "Orders\r\n[Other]\r\nKey=1\r\n[Third]\r\nA=b\r\n"},
    {"a value's line break and what follows it are not stored", "Other", "Key", "2\r\n",
     "; kept comment\r\n[Orders]\r\nFileType = Fixed\r\n  ; indented comment\r\n"
     "Field1=NAME,Char,05,00,01\r\n\r\n; trailing comment of Orders\r\n[Other]\r\nKey=2\r\n"},
    {"null value deletes the key", "Orders", "FIELD1", nullptr,
     "; kept comment\r\n[Orders]\r\nFileType = Fixed\r\n  ; indented comment\r\n"
     "\r\n; trailing comment of Orders\r\n[Other]\r\nKey=1\r\n"},
    {"null key deletes the section with all its lines", "orders", nullptr, nullptr,
     "; kept comment\r\n[Other]\r\nKey=1\r\n"},
    {"deleting a missing key changes nothing", "Orders", "Nothing", nullptr, kSchema},
    {"deleting a missing section changes nothing", "Nowhere", nullptr, nullptr, kSchema},
};

TEST_F(ProfileWrite, TableOfChangesKeepsEveryOtherLine) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.name);
    SetContent(kSchema);
    // True is expected in each case, also when the key or section to delete does not exist; that
    // counts as success, not failure.
    EXPECT_TRUE(Write(c.section, c.key, c.value));
    EXPECT_EQ(Content(), c.expected);
  }
}

TEST_F(ProfileWrite, ValueWithCrLfReadsBackWithout) {
  ASSERT_TRUE(Write("T", "Field1", "NAME,Char,05,00,12\r\n"));
  ASSERT_TRUE(Write("T", "Field2", "CITY,Char,10,00,17\r\n"));
  // Field1 is read after Field2 was written, so its line also has to come through the rewrite of
  // the file.
  EXPECT_EQ(Read(file_, "T", "Field1", "").text, "NAME,Char,05,00,12");
  EXPECT_EQ(Read(file_, "T", "Field2", "").text, "CITY,Char,10,00,17");
}

TEST_F(ProfileWrite, LfFileIsWrittenBackWithCrLf) {
  // The last line has no line end. One value is changed, yet all five lines come back ended by CR
  // LF, that one included.
  SetContent("[A]\nx=1\n; note\n[B]\ny=2");
  EXPECT_TRUE(Write("a", "X", "3"));
  EXPECT_EQ(Content(), "[A]\r\nx=3\r\n; note\r\n[B]\r\ny=2\r\n");
}

TEST_F(ProfileWrite, RepeatedSectionIsDeletedWhole) {
  // [A] and [a] are the same section. Reads consult only the first, but deletion must take both,
  // or the second would start to answer once the first is gone.
  SetContent("[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n");
  EXPECT_TRUE(Write("A", nullptr, nullptr));
  EXPECT_EQ(Content(), "[B]\r\ny=2\r\n");
}

// A FIFO (or any file that is not regular) reads like a missing file and is
// never written, at once: an open that waited for a writer would never end.
// Should the call block all the same, the test opens the FIFO's other end
// so that it ends, and fails.
TEST(ProfileFiles, FifoIsRefusedWithoutWaiting) {
  TempDir dir;
  const std::string fifo = dir.File("t.sch");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Returns true if the call ends within five seconds. Otherwise it unblocks the call, waits for
  // it and returns false, so the test fails instead of hanging.
  auto finishes = [&fifo](auto call) {
    // The async policy is needed: a deferred call would not start, and wait_for would never report
    // it as ready.
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    // The reader comes first. A non-blocking open for reading succeeds without a writer, but one
    // for writing fails while no reader has the FIFO open.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // Closing the writer gives end of file to a call that is stuck reading, once no other writer
    // is left.
    if (writer >= 0) ::close(writer);
    done.wait();
    // Closed only after the call has ended: writing to a FIFO that has no reader raises SIGPIPE,
    // which by default would end the test program.
    if (reader >= 0) ::close(reader);
    return false;
  };
  // The inner check runs on the other thread and judges the result; the outer one judges only
  // whether the call returned in time.
  EXPECT_TRUE(finishes([&] { EXPECT_EQ(Read(fifo, "T", "Filetype", "none").text, "none"); }));
  EXPECT_TRUE(finishes([&] {
    char value[8];
    EXPECT_EQ(platform::ProfileSection(fifo.c_str(), "T").Get("Filetype", "", value, sizeof value), 0);
  }));
  EXPECT_TRUE(
      finishes([&] { EXPECT_FALSE(platform::WritePrivateProfileString("T", "k", "v", fifo.c_str())); }));
  ::setenv("ORMIX_WININI", fifo.c_str(), 1);
  // The same rule for WIN.INI, whose path now comes from the environment variable set above,
  // before the thread starts.
  EXPECT_TRUE(finishes([&] {
    char value[16];
    EXPECT_EQ(platform::GetProfileString("intl", "sCurrency", "", value, sizeof value), 0);
  }));
  ::unsetenv("ORMIX_WININI");
}

TEST_F(ProfileWrite, FailureReturnsFalseAndLeavesTheOldFile) {
  // The directories in this path don't exist and are not created for the write.
  EXPECT_FALSE(platform::WritePrivateProfileString("S", "k", "v", dir_.File("no/such/dir/x.ini").c_str()));
  EXPECT_FALSE(platform::WritePrivateProfileString("S", "k", "v", dir_.path().c_str()));  // a directory
  EXPECT_FALSE(platform::WritePrivateProfileString("S", "k", "v", nullptr));
  EXPECT_FALSE(platform::WritePrivateProfileString(nullptr, "k", "v", file_.c_str()));

  SetContent(kSchema);
  // Only the file is made read-only, not its directory. A write that puts a new file in place of
  // the old one needs only the directory's permission, so the file's own mode has to be respected
  // separately.
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  if (::geteuid() != 0) {  // permissions do not stop the superuser
    EXPECT_FALSE(Write("Orders", "FileType", "Delimited"));
    EXPECT_EQ(Content(), kSchema);
  }
  ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
  EXPECT_TRUE(Write("Orders", "FileType", "Delimited"));
  struct stat st;
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries. 0640 was set just before the
  // write, so a replacement created with some default mode would differ.
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replacement keeps the permissions
  // Nothing but the file itself is left in the directory.
  int entries = 0;
  // Counts the names in the directory; a leftover working file would make it 2.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

// ---------------------------------------------------------------- section writes

// A list of entries from a literal, its NULs kept.
template <size_t N>
constexpr std::string_view Entries(const char (&text)[N]) {
  // N includes the literal's own terminating NUL, which is dropped here, while written ones stay:
  // "A=b\0" has N = 5 and gives the four characters A, =, b and NUL.
  return {text, N - 1};
}

// Built on ProfileWrite so that key writes and section writes work on the same file and can be
// compared.
class SectionWrite : public ProfileWrite {
 protected:
  bool WriteSection(const char* section, std::string_view entries) {
    // Each entry brings its own NUL and this adds the one that ends the list. Even with no entries
    // the call sees two NULs, the second being the string's terminator.
    const std::string list = std::string(entries) + '\0';
    return platform::WritePrivateProfileSection(section, list.c_str(), file_.c_str());
  }
};

// Onto a new file, one section write gives the bytes that writing its keys
// one at a time gives.
TEST_F(SectionWrite, NewFileHoldsWhatKeyWritesWouldMake) {
  const std::pair<const char*, const char*> keys[] = {
      {"Filetype", "Delimited"},
      {"Delimiter", "\""},
      {"Separator", ","},
      {"CharSet", ""},
      {"Field1", " A,Char,05,00,00\r\n"},
      {"Field2", "B,Number,06,02,05"},
  };
  std::string list;
  for (const auto& [key, value] : keys) {
    ASSERT_TRUE(Write("Orders", key, value));
    // Each entry is key, equals sign, value and NUL. The values go in unchanged, so the leading
    // blank and the line break of Field1 reach both ways of writing.
    list.append(key).append("=").append(value).push_back('\0');
  }
  const std::string oneByOne = Content();
  // The section write has to start without a file, as the key writes did; otherwise it would only
  // replace lines that are already right.
  ASSERT_EQ(::unlink(file_.c_str()), 0);
  ASSERT_TRUE(WriteSection("Orders", list));
  EXPECT_EQ(Content(), oneByOne);
  EXPECT_EQ(Read(file_, "Orders", "Field1", "").text, "A,Char,05,00,00");
}

TEST_F(SectionWrite, ReplacesTheWholeSectionKeepingEveryOtherLine) {
  // A section runs up to the next header, so its blank lines and comments go with its keys, while
  // lines before the first header, such as "top", stay. In the last case "k=1\r\nevil=2" is one
  // entry cut at its line break, so only k=1 is stored.
  const struct {
    const char* name;
    std::string_view before;
    const char* section;
    std::string_view entries;
    // A string and not a view, because one case joins kSchema with further text and the result
    // needs an owner.
    std::string after;
  } cases[] = {
      {"the section's lines replaced, its header kept", kSchema, "ORDERS",
       Entries("Filetype=Fixed\0Field1=CITY,Char,10,00,00\0"),
       "; kept comment\r\n[Orders]\r\nFiletype=Fixed\r\nField1=CITY,Char,10,00,00\r\n"
       "[Other]\r\nKey=1\r\n"},
      {"a new section at the end", kSchema, "Third", Entries("A=b\0"),
       std::string(kSchema) + "[Third]\r\nA=b\r\n"},
      {"no entries: the header alone", "[A]\r\nx=1\r\n[B]\r\n", "a", "", "[A]\r\n[B]\r\n"},
      {"later sections of the name go", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n", "A", Entries("k=v\0"),
       "[A]\r\nk=v\r\n[B]\r\ny=2\r\n"},
      {"an entry ends at its line break; LF lines come back with CR LF", "top\n[S]\nold=1\n[T]\nt=2", "S",
       Entries("k=1\r\nevil=2\0j=\n\0"), "top\r\n[S]\r\nk=1\r\nj=\r\n[T]\r\nt=2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetContent(c.before);
    EXPECT_TRUE(WriteSection(c.section, c.entries));
    EXPECT_EQ(Content(), c.after);
  }
}

TEST_F(SectionWrite, FailureReturnsFalseAndLeavesTheOldFile) {
  // The written NUL ends the entry and the literal's own NUL ends the list.
  const char* entries = "k=v\0";
  EXPECT_FALSE(platform::WritePrivateProfileSection("S", entries, dir_.File("no/such/x.ini").c_str()));
  EXPECT_FALSE(platform::WritePrivateProfileSection("S", entries, dir_.path().c_str()));
  EXPECT_FALSE(platform::WritePrivateProfileSection("S", entries, nullptr));
  EXPECT_FALSE(platform::WritePrivateProfileSection(nullptr, entries, file_.c_str()));
  EXPECT_FALSE(platform::WritePrivateProfileSection("S", nullptr, file_.c_str()));
  // None of the refused calls may leave an empty or partial file behind.
  EXPECT_FALSE(std::filesystem::exists(file_));
  SetContent(kSchema);
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  if (::geteuid() != 0) {  // permissions do not stop the superuser
    EXPECT_FALSE(WriteSection("Orders", Entries("k=v\0")));
    EXPECT_EQ(Content(), kSchema);
  }
}

// ---------------------------------------------------------------- WIN.INI

class WinIni : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied, because the text getenv returns may change or go away once the test
    // sets the variable.
    if (const char* v = std::getenv("ORMIX_WININI")) {
      saved_ = v;
      hadValue_ = true;
    }
  }
  // Runs after a failed ASSERT too, so a test can't pass its own WIN.INI path on to later tests.
  void TearDown() override {
    if (hadValue_) {
      ::setenv("ORMIX_WININI", saved_.c_str(), 1);
    } else {
      ::unsetenv("ORMIX_WININI");
    }
  }
  std::string saved_;
  // Tells a variable that was set but empty from one that was not set, which must be removed again
  // and not set to nothing.
  bool hadValue_ = false;
};

TEST_F(WinIni, NamedByEnvironmentElseUnderHome) {
  TempDir dir;
  const std::string file = dir.File("win.ini");
  ::setenv("ORMIX_WININI", file.c_str(), 1);
  EXPECT_EQ(platform::WinIniPath(), file);
  char value[80];
  EXPECT_EQ(platform::GetProfileString("ORMIX", "DLLPATH", "", value, sizeof value), 0);  // no file yet
  // Written by path and read back without one, which shows that both calls reach the same file.
  // The letter case differs on purpose, and 14 is the full length of the value.
  ASSERT_TRUE(platform::WritePrivateProfileString("ORMIX", "DLLPATH", "/opt/a;/opt/b/", file.c_str()));
  EXPECT_EQ(platform::GetProfileString("ormix", "dllpath", "", value, sizeof value), 14);
  EXPECT_STREQ(value, "/opt/a;/opt/b/");

  ::unsetenv("ORMIX_WININI");
  // The fallback can only be checked where HOME has a value, so the check is skipped otherwise.
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    EXPECT_EQ(platform::WinIniPath(), std::string(home) + "/.config/ormix/win.ini");
  }
}

}  // namespace
