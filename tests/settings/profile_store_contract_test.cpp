// One table of profile-file cases, run against every store this system has, so
// the portable store is held to what the system's functions do.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "settings/portable_profile_store.h"
#include "settings/profile_store.h"
#include "tests/settings/temp_dir.h"
#ifdef _WIN32
#include "settings/win32/profile_store.h"
#endif

namespace sorami {
namespace {

using ::sorami::testing::ReadBytes;
using ::sorami::testing::TempDir;
using ::sorami::testing::WriteBytes;

// Builds a table of cases and runs each one against each store kind through a single parameterized
// test. A case carries the file's bytes beforehand and either a read with its expected text or a
// write with the bytes expected afterwards; the helpers Read, Write and ReadOnly fill in just the
// fields their sort needs. The test writes the starting file into a fresh directory, makes the
// store by the kind's factory and takes one of three paths: read, refused write or successful
// write. After a successful write it reads back through a second store, so the result must have
// reached the file.
struct Check {
  std::string section, key, expected;
};

// `write` picks the path through the test, and `readOnly` is looked at only when `write` is set.
// Fields of the other paths keep their defaults and are not compared.
struct ContractCase {
  std::string name;
  // No value and an empty string differ: the first starts without a file, the second would start
  // with an empty one.
  std::optional<std::string> before;  // no file when empty
  bool write = false;
  bool readOnly = false;  // the file marked read-only by its user before the write
  // Write() takes no section, so its cases go to this default.
  std::string section = "Data", key, value;
  // Counts the terminator, so 511 leaves room for 510 characters.
  std::size_t bufferSize = 511;
  std::string expected;  // what a read gives
  std::string after;     // the file's bytes after a write
  // Wine's profile functions rewrite the whole file in their own form (no
  // blank lines or blanks around "=", CRLF); where that differs, its bytes.
  std::optional<std::string> afterOnWine;
  // These show that neighbouring keys and sections can still be read after the write, also where
  // the system's functions have reformatted the file.
  std::vector<Check> checks;  // reads after a write
};

// Fields are set by name, so a new field in ContractCase does not shift the others. The buffer
// size comes last because few cases need one of their own.
ContractCase Read(std::string name, std::optional<std::string> before, std::string section,
                  std::string key, std::string expected, std::size_t bufferSize = 511) {
  ContractCase c;
  c.name = std::move(name);
  c.before = std::move(before);
  c.section = std::move(section);
  c.key = std::move(key);
  c.expected = std::move(expected);
  c.bufferSize = bufferSize;
  return c;
}

// Leaving out `afterOnWine` means that both kinds of store must produce the same bytes, not that
// the system's result goes unchecked.
ContractCase Write(std::string name, std::optional<std::string> before, std::string key,
                   std::string value, std::string after,
                   std::optional<std::string> afterOnWine = std::nullopt,
                   std::vector<Check> checks = {}) {
  ContractCase c;
  c.name = std::move(name);
  c.before = std::move(before);
  c.write = true;
  c.key = std::move(key);
  c.value = std::move(value);
  c.after = std::move(after);
  c.afterOnWine = std::move(afterOnWine);
  c.checks = std::move(checks);
  return c;
}

// A write to a file its user made read-only fails and leaves it as it is, also
// for a process that could override the mark (root, as the tests run in CI).
ContractCase ReadOnly(std::string name, std::string before, std::string key, std::string value) {
  // `before` is copied into both places and not moved: the order in which arguments are evaluated
  // is unspecified, so a move could leave the other copy empty. The same text as `after` states
  // that nothing changes.
  ContractCase c = Write(std::move(name), before, std::move(key), std::move(value), before);
  c.readOnly = true;
  return c;
}

// Exactly fills the default buffer of 511 together with the terminator. One case adds a "w" to it,
// a different letter, so a cut in the wrong place would show.
const std::string k510(510, 'v');
// Far longer than the read buffer. It serves as a value to be cut, as a line to be passed over and
// as a key, so a store that limits its line length would fail.
const std::string kLongLine(5000, 'L');
// Placed ahead of the first section: reads must get past it and writes must keep it byte for byte.
const std::string kJunk = "\x01\x02\xff\xfe\x7f junk \xe9\x80";

// Case names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
std::vector<ContractCase> Cases() {
  // The length is given because a string built from the bare literal would end at the NUL. The
  // header line is 8 bytes, "X=a" 3, the NUL 1, "b" 1 and the line end 2, together 15.
  const std::string withNul("[Data]\r\nX=a\0b\r\n", 15);
  return {
      // Missing things read as empty.
      Read("NoFile", std::nullopt, "Data", "X", ""),
      Read("NoSection", "[Other]\r\nX=1\r\n", "Data", "X", ""),
      Read("NoKey", "[Data]\r\nY=1\r\n", "Data", "X", ""),
      Read("KeyOnlyInLaterSection", "[Data]\r\n[Other]\r\nX=1\r\n", "Data", "X", ""),
      Read("LineWithoutEquals", "[Data]\r\nX\r\n", "Data", "X", ""),
      Read("UnclosedHeaderIsNoSection", "[Other]\r\n[Data\r\nX=1\r\n", "Data", "X", ""),
      // Names and white space.
      Read("Plain", "[Data]\r\nX=150\r\n", "Data", "X", "150"),
      Read("NamesIgnoreCase", "[dAtA]\r\nvolstart=ON\r\n", "DATA", "VolStart", "ON"),
      Read("BlanksAroundNameAndValue", "[Data]\r\n  X  =  a b  \r\n", "Data", "X", "a b"),
      Read("TabsAroundValue", "[Data]\r\n\tX\t=\ta b\t\r\n", "Data", "X", "a b"),
      Read("BlanksInHeader", "  [ Data ]  \r\nX=1\r\n", "Data", "X", "1"),
      Read("TextAfterHeader", "[Data] ; note\r\nX=1\r\n", "Data", "X", "1"),
      Read("EqualsInValue", "[Data]\r\nX==1=2\r\n", "Data", "X", "=1=2"),
      Read("EmptyValue", "[Data]\r\nX=\r\n", "Data", "X", ""),
      // Quotes: one matching pair goes, anything else stays.
      Read("DoubleQuoted", "[Data]\r\nX=\" a b \"\r\n", "Data", "X", " a b "),
      Read("SingleQuoted", "[Data]\r\nX='a'\r\n", "Data", "X", "a"),
      Read("EmptyQuotes", "[Data]\r\nX=\"\"\r\n", "Data", "X", ""),
      Read("LoneQuote", "[Data]\r\nX=\"\r\n", "Data", "X", "\""),
      Read("MismatchedQuotes", "[Data]\r\nX=\"a'\r\n", "Data", "X", "\"a'"),
      Read("InnerQuotes", "[Data]\r\nX=a\"b\"\r\n", "Data", "X", "a\"b\""),
      // Length: 510 characters whole, longer cut to the buffer.
      Read("Value510Whole", "[Data]\r\nX=" + k510 + "\r\n", "Data", "X", k510),
      Read("Value511Cut", "[Data]\r\nX=" + k510 + "w\r\n", "Data", "X", k510),
      Read("LongValueCut", "[Data]\r\nX=" + kLongLine + "\r\n", "Data", "X",
           kLongLine.substr(0, 510)),
      Read("SmallBuffer", "[Data]\r\nX=abcdef\r\n", "Data", "X", "abc", 4),
      Read("OneCharBuffer", "[Data]\r\nX=abcdef\r\n", "Data", "X", "", 1),
      // Line ends, marks and odd content.
      Read("LineFeeds", "[Data]\nX=1\nY=2\n", "Data", "Y", "2"),
      Read("CarriageReturns", "[Data]\rX=1\rY=2\r", "Data", "Y", "2"),
      Read("MixedLineEnds", "[Data]\r\nX=1\nY=2\rZ=3", "Data", "Z", "3"),
      Read("ByteOrderMark", "\xEF\xBB\xBF[Data]\r\nX=1\r\n", "Data", "X", "1"),
      Read("FirstDuplicateSectionWins", "[Data]\r\nX=1\r\n[data]\r\nX=2\r\n", "Data", "X", "1"),
      Read("FirstDuplicateKeyWins", "[Data]\r\nX=1\r\nx=2\r\n", "Data", "X", "1"),
      Read("NulEndsValue", withNul, "Data", "X", "a"),
      Read("JunkAndLongLines",
           kJunk + "\r\n" + kLongLine + "\r\n[Data]\r\n" + kLongLine + "\r\nX=1", "Data", "X", "1"),
      Read("EightBitValue", "[Data]\r\nX=\xe9\x80\xff\r\n", "Data", "X", "\xe9\x80\xff"),

      // Creating what is missing.
      Write("CreatesFile", std::nullopt, "X", "150", "[Data]\r\nX=150\r\n"),
      Write("AppendsSection", "[Other]\r\nA=1\r\n", "X", "150",
            "[Other]\r\nA=1\r\n[Data]\r\nX=150\r\n"),
      Write("AppendsSectionAfterUnendedLine", "[Other]\r\nA=1", "X", "150",
            "[Other]\r\nA=1\r\n[Data]\r\nX=150\r\n"),
      Write("AddsKeyAfterSectionsLastLine", "[Data]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n", "X", "150",
            "[Data]\r\nA=1\r\nX=150\r\n\r\n[Other]\r\nB=2\r\n",
            "[Data]\r\nA=1\r\nX=150\r\n[Other]\r\nB=2\r\n", {{"Other", "B", "2"}}),
      Write("AddsKeyAfterHeaderAtEnd", "[Data]", "X", "c", "[Data]\r\nX=c\r\n"),
      Write("AddsKeyToFirstDuplicateSection", "[Data]\r\nX=1\r\n[DATA]\r\nY=2\r\n", "Y", "3",
            "[Data]\r\nX=1\r\nY=3\r\n[DATA]\r\nY=2\r\n"),
      // Replacing in place, everything else kept.
      Write("ReplacesInPlace", "; c\r\n[Data]\r\n  x = 1  \r\n\r\n[Other]\r\nB = 2\r\n", "X", "150",
            "; c\r\n[Data]\r\n  x = 150  \r\n\r\n[Other]\r\nB = 2\r\n",
            "; c\r\n[Data]\r\nx=150\r\n[Other]\r\nB=2\r\n", {{"Other", "B", "2"}}),
      Write("ReplacesQuotedAndEmpty", "[Data]\r\nX=\"old\"\r\nY=\r\n", "X", "new",
            "[Data]\r\nX=new\r\nY=\r\n", "[Data]\r\nX=new\r\nY=\r\n", {{"Data", "Y", ""}}),
      Write("ReplacesFirstDuplicate", "[Data]\r\nX=1\r\nX=2\r\n[DATA]\r\nX=3\r\n", "X", "4",
            "[Data]\r\nX=4\r\nX=2\r\n[DATA]\r\nX=3\r\n"),
      Write("GivesLineWithoutEqualsItsValue", "[Data]\r\nX\r\nZ\r\n", "X", "3",
            "[Data]\r\nX=3\r\nZ\r\n"),
      Write("SameValueLeavesFile", "[Data]\r\n X = 150 \r\n", "X", "150",
            "[Data]\r\n X = 150 \r\n"),
      Write("KeepsLineFeeds", "[Data]\nX=1\nY=2\n", "Z", "3", "[Data]\nX=1\nY=2\nZ=3\n",
            "[Data]\r\nX=1\r\nY=2\r\nZ=3\r\n"),
      Write("KeepsCarriageReturns", "[Data]\rX=1\r", "Y", "2", "[Data]\rX=1\rY=2\r",
            "[Data]\r\nX=1\r\nY=2\r\n"),
      Write("KeepsByteOrderMark", "\xEF\xBB\xBF[Data]\r\nX=1\r\n", "X", "2",
            "\xEF\xBB\xBF[Data]\r\nX=2\r\n"),
      Write("KeepsJunkAndLongLines",
            kJunk + "\r\n" + kLongLine + "\r\n[Data]\r\nX=1\r\n" + kLongLine + "=long\r\n", "X",
            "2", kJunk + "\r\n" + kLongLine + "\r\n[Data]\r\nX=2\r\n" + kLongLine + "=long\r\n",
            std::nullopt, {{"Data", kLongLine, "long"}}),
      Write("KeepsNulBytes", std::string("[Data]\r\nA=p\0q\r\nX=1\r\n", 20), "X", "2",
            std::string("[Data]\r\nA=p\0q\r\nX=2\r\n", 20), "[Data]\r\nA=p\r\nX=2\r\n",
            {{"Data", "A", "p"}}),
      Write("ValueWithBlanks", "[Data]\r\n", "X", "  a  ", "[Data]\r\nX=  a  \r\n",
            "[Data]\r\nX=a  \r\n", {{"Data", "X", "a"}}),
      ReadOnly("ReadOnlyFileStaysAsItIs", "[Data]\r\nX=1\r\n", "X", "2"),
      ReadOnly("ReadOnlyFileGetsNoNewKey", "[Data]\r\nX=1\r\n", "Y", "2"),
  };
}

struct StoreKind {
  std::string name;
  // A factory and not a finished store, since a case needs its own path and a write case makes two
  // stores for it.
  std::function<std::unique_ptr<ProfileStore>(const std::string&)> make;
  bool system = false;  // the system's own functions, rewriting as Wine does
};

// The portable store is in the list on every system; on Windows the same cases also run against
// the system's functions, which holds the two to one behaviour.
std::vector<StoreKind> Stores() {
  std::vector<StoreKind> kinds{{"Portable", [](const std::string& path) {
                                  return std::make_unique<PortableProfileStore>(path);
                                }}};
#ifdef _WIN32
  // The final `true` sets `system`, which lets a case's `afterOnWine` replace `after`.
  kinds.push_back(
      {"Win32", [](const std::string& path) { return std::make_unique<Win32ProfileStore>(path); },
       true});
#endif
  return kinds;
}

// Test names say which case failed; the fields would only repeat the table.
void PrintTo(const StoreKind& kind, std::ostream* os) {
  *os << kind.name;
}
// GoogleTest finds this overload through the argument's namespace, so it must stay in the
// namespace of ContractCase.
void PrintTo(const ContractCase& c, std::ostream* os) {
  *os << c.name;
}

// The tuple's order must match that of Combine() below and the names unpacked in the test.
class ProfileStoreContract : public ::testing::TestWithParam<std::tuple<StoreKind, ContractCase>> {
};

// Reads one value and checks the buffer contract on the way. With size 4 and the value "abcdef",
// the store may fill places 0 to 3 with "abc" and the terminator and returns 3, while place 4 must
// still hold '#'. The size must be at least 1, as the count has to be smaller than it.
std::string ReadWith(ProfileStore& store, const std::string& section, const std::string& key,
                     std::size_t bufferSize) {
  // One byte more than the store is told about, as a guard. The '#' filling also makes a missing
  // terminator visible, which zeroed memory would hide.
  std::string buffer(bufferSize + 1, '#');
  const std::size_t count =
      store.GetString(section, key, std::span<char>(buffer.data(), bufferSize));
  EXPECT_LT(count, bufferSize);
  EXPECT_EQ(buffer[count], '\0') << "not terminated";
  EXPECT_EQ(buffer[bufferSize], '#') << "wrote past the buffer";
  return buffer.substr(0, count);
}

// Gives the text a read should return for a written value: "  a  " has its first and last
// non-blank at 2, so one character remains, "a". Text of nothing but spaces is handled apart,
// because there is no position to cut from. Tabs are not trimmed.
std::string TrimSpaces(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

TEST_P(ProfileStoreContract, Holds) {
  const auto& [kind, c] = GetParam();
  TempDir dir;
  const std::string path = dir.File("widget.ini");
  // Done before the store is made, so it finds the file as the case describes it.
  if (c.before) WriteBytes(path, *c.before);
  const auto store = kind.make(path);

  if (!c.write) {
    EXPECT_EQ(ReadWith(*store, c.section, c.key, c.bufferSize), c.expected);
    // Where the case began without a file, `before` holds no value, so this also demands that
    // reading did not create one.
    EXPECT_EQ(ReadBytes(path), c.before) << "a read changed the file";
    return;
  }
  if (c.readOnly) {
    namespace fs = std::filesystem;
    // All three write bits are cleared, so the file counts as read-only whichever of them a store
    // looks at.
    const fs::perms writable =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(path, writable, fs::perm_options::remove);
    EXPECT_FALSE(store->WriteString(c.section, c.key, c.value));
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);  // to clean up
    EXPECT_EQ(ReadBytes(path), c.before) << "a read-only file was written";
    return;
  }
  // Fatal, unlike the checks after it: if the write failed, comparing the file would only add
  // noise.
  ASSERT_TRUE(store->WriteString(c.section, c.key, c.value));
  // Both branches are strings inside the case, so the reference stays valid. For KeepsLineFeeds
  // the portable store must keep "\n", while the system's functions are expected to leave "\r\n".
  const std::string& after = kind.system && c.afterOnWine ? *c.afterOnWine : c.after;
  EXPECT_EQ(ReadBytes(path), after);
  EXPECT_EQ(dir.EntryCount(), 1u) << "a temporary file was left behind";
  // A fresh store, so nothing cached stands in for the file.
  const auto again = kind.make(path);
  // Surrounding blanks are stored but not returned, so the written value is trimmed before
  // comparing.
  EXPECT_EQ(ReadWith(*again, c.section, c.key, 511), TrimSpaces(c.value));
  for (const Check& check : c.checks)
    EXPECT_EQ(ReadWith(*again, check.section, check.key, 511), check.expected) << check.key;
}

// Combine() pairs each store with each case, so a new entry in either table is tested without
// further code.
INSTANTIATE_TEST_SUITE_P(Stores, ProfileStoreContract,
                         ::testing::Combine(::testing::ValuesIn(Stores()),
                                            ::testing::ValuesIn(Cases())),
                         [](const auto& param) {
                           // Joins the two names, as in "Portable_NoFile", so a failure tells
                           // which store broke which case.
                           return std::get<0>(param.param).name + "_" +
                                  std::get<1>(param.param).name;
                         });

}  // namespace
}  // namespace sorami
