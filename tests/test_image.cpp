#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include "snes/snes.h"
#include "src/cmdline.h"
#include "src/files.h"
#include "src/image.h"
#include "src/platform.h"
#include "src/play.h"
#include "tests/support/frontend_fixture.h"

// Stand-ins for the system's file calls in this test program: they do what the system does
// until a test arms them to play a file system without the no-replace rename (as some network
// file systems are), without hard links or modes (FAT and exFAT through FUSE), an unlink that
// fails, or another process acting at a given moment.
namespace fake {
bool noRenameNoReplace = false;          // renameat2 answers EINVAL, as such a file system does
int linkFails = 0;                       // link() answers this errno
int fchmodFails = 0;                     // fchmod() answers this errno
std::string failUnlink;                  // the unlink of this path fails with EIO, once
std::function<void()> afterLink;         // runs once, after the next link() that made a name
std::function<void()> beforeUnlink;      // runs once, before the next unlink()
std::function<void(int fd)> beforeLock;  // runs once, before a blocking flock(LOCK_EX)
std::function<void(int fd)> afterTry;    // runs after each flock(LOCK_EX | LOCK_NB) that took the lock
std::function<void()> whenHeld;          // runs once, when a flock(LOCK_EX | LOCK_NB) finds the lock held
void disarm() {
  noRenameNoReplace = false;
  linkFails = 0;
  fchmodFails = 0;
  failUnlink.clear();
  afterLink = nullptr;
  beforeUnlink = nullptr;
  beforeLock = nullptr;
  afterTry = nullptr;
  whenHeld = nullptr;
}
template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
// Runs `f` once, if it is armed.
void once(std::function<void()>& f) {
  if (!f) return;
  auto then = std::move(f);
  f = nullptr;
  then();
}
// The path of an open file, as the system names it.
std::string pathOf(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof(path) - 1);
  return n > 0 ? std::string(path, size_t(n)) : std::string();
}
}  // namespace fake

extern "C" {
int renameat2(int oldfd, const char* from, int newfd, const char* to, unsigned int flags) noexcept {
  if (fake::noRenameNoReplace) {
    errno = EINVAL;
    return -1;
  }
  static auto next = fake::real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  return next(oldfd, from, newfd, to, flags);
}
int link(const char* from, const char* to) noexcept {
  if (fake::linkFails) {
    errno = fake::linkFails;
    return -1;
  }
  static auto next = fake::real<int (*)(const char*, const char*)>("link");
  int r = next(from, to);
  if (r == 0) fake::once(fake::afterLink);
  return r;
}
int fchmod(int fd, mode_t mode) noexcept {
  if (fake::fchmodFails) {
    errno = fake::fchmodFails;
    return -1;
  }
  static auto next = fake::real<int (*)(int, mode_t)>("fchmod");
  return next(fd, mode);
}
int unlink(const char* path) noexcept {
  fake::once(fake::beforeUnlink);
  if (!fake::failUnlink.empty() && fake::failUnlink == path) {
    fake::failUnlink.clear();
    errno = EIO;
    return -1;
  }
  static auto next = fake::real<int (*)(const char*)>("unlink");
  return next(path);
}
int flock(int fd, int op) noexcept {
  static auto next = fake::real<int (*)(int, int)>("flock");
  if (op == LOCK_EX && fake::beforeLock) {
    auto then = std::move(fake::beforeLock);
    fake::beforeLock = nullptr;
    then(fd);
  }
  int r = next(fd, op);
  int err = errno;
  if (r == 0 && op == (LOCK_EX | LOCK_NB) && fake::afterTry) fake::afterTry(fd);
  if (r != 0 && err == EWOULDBLOCK && op == (LOCK_EX | LOCK_NB)) fake::once(fake::whenHeld);
  errno = err;
  return r;
}
}

namespace {

const std::string kName = "Tidebreaker (USA) (Rev 1).sfc";

TEST(Crc32, KnownValues) {
  struct Case {
    const char* text;
    uint32_t crc;
  } cases[] = {{"", 0x00000000u}, {"a", 0xE8B7BE43u}, {"123456789", 0xCBF43926u},
               {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
  for (const Case& c : cases)
    EXPECT_EQ(crc32(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text)), c.crc) << c.text;
}

class Image : public testing::Test {
 protected:
  void SetUp() override {
    fe_resetAll();
    image = fe_buildImage();
    fe_acceptImage(image);
    std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
  }
  void TearDown() override { fe_resetAll(); }
  std::vector<uint8_t> withHeader() const {
    std::vector<uint8_t> d(512, 0xEE);
    d.insert(d.end(), image.begin(), image.end());
    return d;
  }
  bool load(const std::string& path, std::string* said) {
    FeCapture cap;
    bool ok = loadRom(path.c_str());
    *said = cap.finish();
    return ok;
  }
  FeTempDir dir;
  std::vector<uint8_t> image;
};

TEST_F(Image, AcceptsOnlyTheImageBySizeAndDigest) {
  std::vector<uint8_t> changed = image;
  changed[0x1234] ^= 1;
  std::vector<uint8_t> plusOne = image;
  plusOne.push_back(0);
  std::vector<uint8_t> headeredPlusOne = withHeader();
  headeredPlusOne.push_back(0);
  std::vector<uint8_t> twice = image;
  twice.insert(twice.end(), image.begin(), image.end());
  std::vector<uint8_t> short1(image.begin(), image.end() - 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    bool ok;
  } cases[] = {
      {"plain", image, true},
      {"copier header", withHeader(), true},
      {"one byte more", plusOne, false},
      {"header and one byte more", headeredPlusOne, false},
      {"much larger", twice, false},
      {"one byte short", short1, false},
      {"empty", {}, false},
      {"other content", changed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / "img.sfc";
    fe_writeFile(path, c.data);
    std::string said;
    EXPECT_EQ(load(path, &said), c.ok);
    if (c.ok) {
      EXPECT_EQ(said, "");
      EXPECT_EQ(std::memcmp(g_rom, image.data(), image.size()), 0);
    } else {
      std::string refused = path + " is not the Tidebreaker (USA) version 1.1 ROM\n";
      // Of the image's size: both digests, so a build configured with the wrong one is seen.
      char digests[200];
      std::snprintf(digests, sizeof(digests), "%s has CRC-32 %08x, but this build was configured with TDB_ROM_CRC=%08x\n",
                    path.c_str(), crc32(c.data.data(), c.data.size()), g_romCrc);
      EXPECT_EQ(said, c.data.size() == ROM_SIZE ? refused + digests : refused);
    }
  }
}

TEST_F(Image, MissingFileAndUnsetDigest) {
  std::string said;
  EXPECT_FALSE(load(dir / "none.sfc", &said));
  EXPECT_EQ(said, "can't open ROM: " + dir / "none.sfc" + ": No such file or directory\n");
  std::filesystem::create_directory(dir / "folder.sfc");
  EXPECT_FALSE(load(dir / "folder.sfc", &said));
  EXPECT_EQ(said, "can't read ROM: " + dir / "folder.sfc" + ": Is a directory\n");
  fe_writeFile(dir / "img.sfc", image);
  g_romCrcSet = false;  // a build configured without a digest accepts nothing, and says so
  RomFailure why = ROM_FAIL_NONE;
  FeCapture cap;
  EXPECT_FALSE(loadRom((dir / "img.sfc").c_str(), &why));
  EXPECT_EQ(cap.finish(), dir / "img.sfc" +
                              " is not checked: this build accepts no cartridge image (it was configured without "
                              "TDB_ROM_CRC)\n");
  EXPECT_EQ(why, ROM_FAIL_NO_DIGEST);
}

TEST_F(Image, ImportInstallsWithoutHeaderAndRewritesIdentically) {
  fe_writeFile(dir / "picked.smc", withHeader());
  FeCapture cap;
  EXPECT_TRUE(importRom((dir / "picked.smc").c_str()));
  EXPECT_EQ(cap.finish(), "ROM copied to " + dir / kName + "\n");
  std::vector<uint8_t> installed;
  ASSERT_TRUE(fe_readFile(dir / kName, &installed));
  EXPECT_EQ(installed, image);
  // Picking the installed file itself.
  EXPECT_TRUE(importRom((dir / kName).c_str()));
  ASSERT_TRUE(fe_readFile(dir / kName, &installed));
  EXPECT_EQ(installed, image);
  EXPECT_EQ(fe_listDir(dir.path), (std::vector<std::string>{kName, "picked.smc"}));
}

TEST_F(Image, FailedImportLeavesNothingDamaged) {
  fe_writeFile(dir / "picked.sfc", image);
  // The program folder's place is taken by a file: the copy cannot be made.
  fe_writeText(dir / "a-file", "x");
  std::snprintf(g_base, sizeof(g_base), "%s", (dir / "a-file/").c_str());
  FeCapture cap;
  EXPECT_FALSE(importRom((dir / "picked.sfc").c_str()));
  EXPECT_EQ(cap.finish(), "can't write " + dir / "a-file/" + kName + ": Not a directory\n");
  EXPECT_EQ(fe_listDir(dir.path), (std::vector<std::string>{"a-file", "picked.sfc"}));
  // A rejected image never reaches the standard name.
  std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
  fe_writeFile(dir / "bad.sfc", std::vector<uint8_t>(100, 1));
  FeCapture cap2;
  EXPECT_FALSE(importRom((dir / "bad.sfc").c_str()));
  cap2.finish();
  EXPECT_FALSE(fe_exists(dir / kName));
}

TEST_F(Image, SearchTriesTheProgramFolderThenItsParent) {
  std::filesystem::create_directory(dir / "prog");
  std::snprintf(g_base, sizeof(g_base), "%s", (dir / "prog/").c_str());
  FeCapture cap;
  EXPECT_FALSE(findRom(nullptr));
  fe_writeFile(dir / kName, image);  // the parent folder
  EXPECT_TRUE(findRom(nullptr));
  // With --rom no standard place is tried.
  EXPECT_FALSE(findRom((dir / "other.sfc").c_str()));
  fe_writeFile(dir / ("prog/" + kName), std::vector<uint8_t>(10));
  EXPECT_TRUE(findRom(nullptr));  // the damaged one in the program folder, then the parent's
  std::string said = cap.finish();
  EXPECT_NE(said.find("can't open ROM: " + dir / "other.sfc"), std::string::npos);
  EXPECT_EQ(said.find("prog/../" + kName + " is not"), std::string::npos);
}

// When no image is accepted, the one found and refused is told: the program folder's first.
TEST_F(Image, SearchTellsTheImageItFoundAndRefused) {
  std::filesystem::create_directory(dir / "prog");
  std::snprintf(g_base, sizeof(g_base), "%s", (dir / "prog/").c_str());
  std::vector<uint8_t> other = image;
  other[100] ^= 1;
  const std::string here = dir / ("prog/" + kName), parent = dir / ("prog/../" + kName);
  struct Case {
    const char* name;
    const char* inProgram;  // "" none, "right", "short", "other" (another digest), "folder"
    const char* inParent;
    bool ok;
    std::string told;
    RomFailure why;
  } cases[] = {
      {"none anywhere", "", "", false, "", ROM_FAIL_MISSING},
      {"another digest beside the program", "other", "", false, here, ROM_FAIL_OTHER_CRC},
      {"a short one in the parent folder", "", "short", false, parent, ROM_FAIL_NOT_IMAGE},
      {"both refused: the program folder's", "short", "other", false, here, ROM_FAIL_NOT_IMAGE},
      {"a folder beside the program", "folder", "", false, here, ROM_FAIL_OPEN},
      {"refused here, right in the parent", "other", "right", true, "", ROM_FAIL_NONE},
  };
  auto put = [&](const std::string& path, const std::string& what) {
    std::filesystem::remove_all(path);
    if (what == "right") fe_writeFile(path, image);
    if (what == "short") fe_writeFile(path, std::vector<uint8_t>(10, 1));
    if (what == "other") fe_writeFile(path, other);
    if (what == "folder") std::filesystem::create_directory(path);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(here, c.inProgram);
    put(dir / kName, c.inParent);
    char told[1200] = "unchanged";
    RomFailure why = ROM_FAIL_NONE;
    g_romRefusedCrc = 0;
    FeCapture quiet;
    EXPECT_EQ(findRom(nullptr, &why, told, sizeof(told)), c.ok);
    quiet.finish();
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(why, c.why);
    if (c.why == ROM_FAIL_OTHER_CRC) {
      EXPECT_EQ(g_romRefusedCrc, crc32(other.data(), other.size())) << "the digest of the file told";
    }
  }
}

struct Picker {
  static std::vector<std::string> answers;
  static std::vector<std::string> openings;  // what each explanation opened with ("" = the usual)
  static int asked;
  static int ask(char* out, int n, const char* refused) {
    openings.push_back(refused ? refused : "");
    size_t i = size_t(asked++);
    if (i >= answers.size()) return 0;
    std::snprintf(out, size_t(n), "%s", answers[i].c_str());
    return 1;
  }
  static std::vector<std::string> tellings;
  static void tell(const char* text) {
    tellings.push_back(text);
  }
};
std::vector<std::string> Picker::tellings;
std::vector<std::string> Picker::answers;
std::vector<std::string> Picker::openings;
int Picker::asked;

TEST_F(Image, PickerAsksAgainUntilAValidImageIsInstalled) {
  fe_writeFile(dir / "wrong.sfc", std::vector<uint8_t>(1000, 3));
  fe_writeFile(dir / "right.smc", withHeader());
  std::vector<uint8_t> otherCrc = withHeader();
  otherCrc[600] ^= 0x40;  // the size of the image, another digest
  fe_writeFile(dir / "other.smc", otherCrc);
  const std::string notIt = "That file is not Tidebreaker (USA), version 1.1.\nPick another file.";
  char digests[160];
  std::snprintf(digests, sizeof(digests), "\n\nIts CRC-32 is %08x, but this build was configured with TDB_ROM_CRC=%08x.",
                crc32(otherCrc.data() + 512, ROM_SIZE), g_romCrc);
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    bool hidden;
    const char* refused;  // why the command line's image was not taken, or null
    bool ok;
    int asked;
    std::vector<std::string> told;  // the warning boxes
  } cases[] = {
      {"right at once", {dir / "right.smc"}, false, nullptr, true, 1, {}},
      {"wrong, missing, then right", {dir / "wrong.sfc", dir / "gone.sfc", dir / "right.smc"}, false, nullptr, true, 3,
       {notIt, "That file cannot be opened (No such file or directory).\nPick another file."}},
      {"wrong, then cancelled", {dir / "wrong.sfc"}, false, nullptr, false, 2, {notIt}},
      {"cancelled", {}, false, nullptr, false, 1, {}},
      {"hidden self-test never asks", {dir / "right.smc"}, true, nullptr, false, 0, {}},
      {"refused image, then wrong, then right", {dir / "wrong.sfc", dir / "right.smc"}, false, "not that one", true, 2,
       {notIt}},
      {"another digest, then right", {dir / "other.smc", dir / "right.smc"}, false, nullptr, true, 2, {notIt + digests}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / kName);
    Picker::answers = c.answers;
    Picker::openings.clear();
    Picker::asked = 0;
    Picker::tellings.clear();
    FeCapture cap;
    char playFrom[1200] = "unchanged";
    EXPECT_EQ(pickRom(Picker::ask, Picker::tell, c.hidden, c.refused, playFrom, sizeof(playFrom)), c.ok);
    cap.finish();
    EXPECT_STREQ(playFrom, "") << "an installed image is played from beside the program";
    EXPECT_EQ(Picker::asked, c.asked);
    EXPECT_EQ(Picker::tellings, c.told);
    EXPECT_EQ(fe_exists(dir / kName), c.ok);
    // Only the first explanation tells why the named image was refused.
    for (size_t i = 0; i < Picker::openings.size(); i++)
      EXPECT_EQ(Picker::openings[i], i == 0 && c.refused ? c.refused : "") << "explanation " << i;
  }
}

TEST(Platform, WholeFileWritesReplaceOrLeaveAlone) {
  FeTempDir dir;
  std::string path = dir / "f.bin";
  fe_writeText(path, std::string(10000, 'a'));
  EXPECT_TRUE(platform_writeFileAtomic(path.c_str(), "xyz", 3));
  EXPECT_EQ(fe_readText(path), "xyz");
  EXPECT_TRUE(platform_writeFileAtomic(path.c_str(), "", 0));
  EXPECT_EQ(fe_readText(path), "");
  EXPECT_EQ(fe_listDir(dir.path), std::vector<std::string>{"f.bin"});
  EXPECT_FALSE(platform_writeFileAtomic((dir / "missing/f.bin").c_str(), "x", 1));
  std::filesystem::create_directory(dir / "d");
  fe_writeText(dir / "d/keep", "k");
  EXPECT_FALSE(platform_writeFileAtomic((dir / "d").c_str(), "x", 1));
  EXPECT_EQ(fe_readText(dir / "d/keep"), "k");
  EXPECT_EQ(fe_listDir(dir.path), (std::vector<std::string>{"d", "f.bin"}));
}

// A write stopped by a full disk: the file size limit makes write() fail with EFBIG the way a
// full disk fails it with ENOSPC, also for root.
struct SizeLimit {
  explicit SizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    previous = signal(SIGXFSZ, SIG_IGN);
    rlimit r = saved;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~SizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
  }
  rlimit saved;
  void (*previous)(int);
};

// The right image picked in a folder where its copy cannot be written (read-only, full): the box
// says so, where to and why, and the game plays the picked file; --import gives the reason too.
TEST_F(Image, ARightPickThatCannotBeCopiedIsPlayedFromWhereItIs) {
  fe_writeText(dir / "a-file", "x");
  fe_writeFile(dir / "right.smc", withHeader());
  struct Case {
    const char* name;
    std::string base;  // the program folder
    rlim_t limit;      // of the file size: a full disk
    const char* reason;
  } cases[] = {
      {"a file where its folder should be", dir / "a-file/", RLIM_INFINITY, "Not a directory"},
      {"its folder is gone", dir / "gone/", RLIM_INFINITY, "No such file or directory"},
      {"the disk is full", dir.path, 4096, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::snprintf(g_base, sizeof(g_base), "%s", c.base.c_str());
    std::string dest = c.base + kName;
    Picker::answers = {dir / "right.smc"};
    Picker::openings.clear();
    Picker::asked = 0;
    Picker::tellings.clear();
    if (g_rom) std::memset(g_rom, 0, ROM_SIZE);
    char playFrom[1200] = "";
    bool ok;
    std::string said, imported;
    RomFailure why = ROM_FAIL_NONE;
    {
      SizeLimit limit(c.limit);
      FeCapture cap;
      ok = pickRom(Picker::ask, Picker::tell, false, nullptr, playFrom, sizeof(playFrom));
      said = cap.finish();
      FeCapture cap2;
      EXPECT_FALSE(importRom((dir / "right.smc").c_str(), &why));
      imported = cap2.finish();
    }
    EXPECT_TRUE(ok) << said;
    EXPECT_EQ(Picker::asked, 1);
    EXPECT_EQ(Picker::tellings,
              std::vector<std::string>{"That file is Tidebreaker (USA), version 1.1.\nIt cannot be copied beside the "
                                       "program as\n" +
                                       dest + "\n(" + c.reason +
                                       "), so the game plays it from where it is this time and asks for it again at "
                                       "the next start."});
    EXPECT_EQ(playFrom, dir / "right.smc");
    EXPECT_EQ(std::memcmp(g_rom, image.data(), ROM_SIZE), 0) << "the picked image is loaded";
    EXPECT_EQ(said, "can't write " + dest + ": " + c.reason + "\n");
    EXPECT_EQ(imported, said);
    EXPECT_EQ(why, ROM_FAIL_COPY);
    EXPECT_EQ(fe_listDir(dir.path), (std::vector<std::string>{"a-file", "right.smc"})) << "nothing left behind";
  }
}

TEST(Platform, FailedWritesTellWhyAndLeaveTheOldFile) {
  FeTempDir dir;
  fe_writeText(dir / "a-file", "in the way");
  std::filesystem::create_directories(dir / "folder/inside");
  std::filesystem::create_directory(dir / "read-only");
  fe_writeText(dir / "read-only/f.bin", "old");
  fe_givePlayer(dir.path);
  fe_readOnlyForPlayer(dir / "read-only");
  fe_writeText(dir / "full.bin", "old");
  struct Case {
    const char* what;
    std::string path;
    size_t size;
    int err;
  } cases[] = {
      {"its folder is a file", dir / "a-file/f.bin", 10, ENOTDIR},
      {"its folder is missing", dir / "missing/f.bin", 10, ENOENT},
      {"a folder has its name", dir / "folder", 10, EISDIR},
      {"the disk fills", dir / "full.bin", 100000, EFBIG},
      {"a read-only folder", dir / "read-only/f.bin", 10, EACCES},
  };
  std::vector<char> data(100000, 'n');
  auto contents = [](const std::string& p) {
    return std::filesystem::is_regular_file(p) ? fe_readText(p) : std::string("(no file)");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> before = fe_listDir(dir.path);
    std::string old = contents(c.path);
    bool ok;
    int err;
    if (c.err == EACCES) {  // with the player's permissions: root writes anywhere
      int status = -1;
      std::string out = fe_runAsPlayer(
          [&] {
            errno = 0;
            bool wrote = platform_writeFileAtomic(c.path.c_str(), data.data(), c.size);
            std::printf("%d %d", wrote, errno);
          },
          &status);
      ASSERT_EQ(status, 0) << out;
      ASSERT_EQ(std::sscanf(out.c_str(), "%d %d", &status, &err), 2) << out;
      ok = status != 0;
    } else {
      SizeLimit limit(c.err == EFBIG ? 4096 : RLIM_INFINITY);
      errno = 0;
      ok = platform_writeFileAtomic(c.path.c_str(), data.data(), c.size);
      err = errno;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, c.err) << std::strerror(err);
    EXPECT_EQ(contents(c.path), old);
    EXPECT_EQ(fe_listDir(dir.path), before) << "no temporary file is left";
  }
  EXPECT_EQ(fe_listDir(dir / "read-only"), std::vector<std::string>{"f.bin"});
  fe_givePlayer(dir / "read-only");
}

// Only what an interrupted save of the two files leaves: their names in the writer's own form
// exactly, regular files of this user that no running save holds. Every name a player may give a
// copy of them stays, also those of the form older builds used for their temporaries.
TEST(Platform, StaleTemporariesAreTheOnlyFilesRemoved) {
  FeTempDir dir;
  fe_writeText(dir / "outside", "target");
  struct Case {
    const char* name;
    const char* kind;  // "file", "folder", "link", "held" (a save holds it), "foreign" (another user's)
    bool removed;
  } cases[] = {
      // The writer's own leftovers.
      {".tdb.srm.Ab3xY9.tdb-tmp", "file", true},
      {".settings.ini.q1W2e3.tdb-tmp", "file", true},
      {".tdb.srm.123456.tdb-tmp", "file", true},
      // What a player keeps beside the program.
      {"tdb.srm", "file", false},
      {"settings.ini", "file", false},
      {"tdb.srm.bad", "file", false},
      {"tdb.srm.bad.2", "file", false},
      {"tdb.srm.backup", "file", false},
      {"tdb.srm.before", "file", false},
      {"settings.ini.backup", "file", false},
      {"tdb.srm.bak", "file", false},
      {"tdb.srm.123456", "file", false},
      {"tdb.srm.Ab3xY9", "file", false},  // older builds' temporaries look like a player's copy
      {".tdb.srm.backup", "file", false},
      {".tdb.srm.Ab3xY9", "file", false},
      {".tdb.srm.Ab3xY9.tdb-tmp.old", "file", false},
      {".tdb.srm.Ab3xY9.tmp", "file", false},
      // Near misses of the writer's form.
      {".tdb.srm.ABCDEFG.tdb-tmp", "file", false},
      {".tdb.srm.ABCDE.tdb-tmp", "file", false},
      {".tdb.srm.AB-DEF.tdb-tmp", "file", false},
      {"tdb.srm.Ab3xY9.tdb-tmp", "file", false},
      {".xtdb.srm.Ab3xY9.tdb-tmp", "file", false},
      {".tdb.srmXAb3xY9.tdb-tmp", "file", false},
      {".Tidebreaker (USA) (Rev 1).sfc.Ab3xY9.tdb-tmp", "file", false},
      // Of the form's length, with another ending.
      {".tdb.srm.Ab3xY9.tdb-tmq", "file", false},
      {".tdb.srm.Ab3xY9.tdb_tmp", "file", false},
      {".tdb.srm.Ab3xY9xtdb-tmp", "file", false},
      // The form, but not a stale file of this user.
      {".tdb.srm.Folder.tdb-tmp", "folder", false},
      {".tdb.srm.Link01.tdb-tmp", "link", false},
      {".settings.ini.Held01.tdb-tmp", "held", false},
      {".tdb.srm.Other1.tdb-tmp", "foreign", false},
      // Stale when looked at, then replaced under its name by a new one (another copy's) before it goes.
      {".tdb.srm.Newer1.tdb-tmp", "replaced", false},
  };
  std::vector<int> held;
  for (const Case& c : cases) {
    std::string path = dir / c.name;
    std::string kind = c.kind;
    if (kind == "folder") std::filesystem::create_directory(path);
    else if (kind == "link") std::filesystem::create_symlink(dir / "outside", path);
    else fe_writeText(path, "x");
    if (kind == "held") {
      int fd = open(path.c_str(), O_RDONLY);
      flock(fd, LOCK_EX);
      held.push_back(fd);
    }
    if (kind == "foreign" && (geteuid() != 0 || chown(path.c_str(), 65534, 65534) != 0)) std::filesystem::remove(path);
  }
  const std::string replaced = dir / ".tdb.srm.Newer1.tdb-tmp";
  fake::afterTry = [&](int fd) {
    if (fake::pathOf(fd) != replaced) return;
    fake::afterTry = nullptr;
    fe_writeText(dir / "newer", "newer");
    std::rename((dir / "newer").c_str(), replaced.c_str());
  };
  int n = platform_removeStaleTemps(dir.path.c_str(), "tdb.srm") + platform_removeStaleTemps(dir.path.c_str(), "settings.ini");
  bool wasReplaced = !fake::afterTry;
  fake::disarm();
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(wasReplaced);
  EXPECT_EQ(fe_readText(replaced), "newer");
  for (const Case& c : cases) {
    if (std::string(c.kind) == "foreign" && geteuid() != 0) continue;  // only root can make one
    EXPECT_EQ(std::filesystem::symlink_status(dir / c.name).type() == std::filesystem::file_type::not_found, c.removed)
        << c.name;
  }
  EXPECT_EQ(fe_readText(dir / "outside"), "target");
  for (int fd : held) close(fd);
}

// A second copy's clean-up at start may take a save's temporary in the moment before the save
// locks it: the save sees that its file is no longer the one of that name and makes another.
TEST(Platform, ATemporaryTakenBeforeItIsLockedIsMadeAgain) {
  FeTempDir dir;
  std::string path = dir / "tdb.srm";
  fe_writeText(path, "old");
  int taken = -1;
  fake::beforeLock = [&](int) { taken = platform_removeStaleTemps(dir.path.c_str(), "tdb.srm"); };
  bool ok = platform_writeFileAtomic(path.c_str(), "new", 3);
  fake::disarm();
  EXPECT_EQ(taken, 1) << "the clean-up took the fresh temporary";
  EXPECT_TRUE(ok) << std::strerror(errno);
  EXPECT_EQ(fe_readText(path), "new");
  EXPECT_EQ(fe_listDir(dir.path), std::vector<std::string>{"tdb.srm"});
}

// Where the file system has no rename that refuses to replace, setting a file aside gives it a
// second name, then takes the first away: the file keeps one name whatever fails, a save of
// another copy that comes between the two steps waits for them and is kept, and a file another
// program renames over the name between them stays under it.
TEST(Platform, WithoutTheNoReplaceRenameSettingAsideLosesNothing) {
  struct Case {
    const char* name;
    const char* taken;        // a file already under the first free name, or null
    bool unlinkFails;         // the first name cannot be removed (EIO)
    bool saveComesBetween;    // another copy saves under the first name between the two steps
    bool renamedOver;         // another program renames a file over the first name between them
    bool ok;
    const char* keptAs;       // where the old file is afterwards
    const char* underName;    // what the first name holds afterwards, null for nothing
  } cases[] = {
      {"set aside", nullptr, false, false, false, true, "tdb.srm.bad", nullptr},
      {"the first free name taken", "tdb.srm.bad", false, false, false, true, "tdb.srm.bad.2", nullptr},
      {"the old name cannot be removed", nullptr, true, false, false, false, "tdb.srm", "old"},
      {"another copy saves between the two steps", nullptr, false, true, false, true, "tdb.srm.bad",
       "the other copy's"},
      {"another program renames a file over it between the two steps", nullptr, false, false, true, true,
       "tdb.srm.bad", "the other program's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FeTempDir dir;
    std::string path = dir / "tdb.srm";
    fe_writeText(path, "old");
    if (c.taken) fe_writeText(dir / c.taken, "the player's");
    std::vector<std::string> before = fe_listDir(dir.path);
    // The other copy is started first and waits for its moment, so it holds nothing of this one;
    // it says when it finds the file locked.
    int go[2], held[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(held), 0);
    std::fflush(stdout);
    pid_t other = fork();
    if (other == 0) {
      fake::disarm();
      close(go[1]);
      close(held[0]);
      char start;
      if (read(go[0], &start, 1) != 1) _exit(2);
      fake::whenHeld = [&] {
        if (write(held[1], "h", 1) != 1) _exit(4);
      };
      _exit(platform_writeFileAtomic(path.c_str(), "the other copy's", 16) ? 0 : 1);
    }
    close(go[0]);
    close(held[1]);
    bool otherDone = false;
    int otherStatus = -1;
    if (c.saveComesBetween)
      fake::beforeUnlink = [&] {
        EXPECT_EQ(write(go[1], "g", 1), 1);
        // It has saved (it slipped in) or it finds the lock this step holds.
        pollfd p = {held[0], POLLIN, 0};
        for (int waited = 0; waited < 60000 && poll(&p, 1, 10) == 0; waited += 10) {
          if (waitpid(other, &otherStatus, WNOHANG) == other) {
            otherDone = true;
            break;
          }
        }
      };
    if (c.renamedOver)
      fake::afterLink = [&] {
        fe_writeText(dir / "theirs", "the other program's");
        EXPECT_EQ(std::rename((dir / "theirs").c_str(), path.c_str()), 0);
      };
    if (c.unlinkFails) fake::failUnlink = path;
    fake::noRenameNoReplace = true;
    char used[1300] = "";
    bool ok = files_setAside(path.c_str(), ".bad", used, sizeof(used));
    int err = errno;
    fake::disarm();
    close(go[1]);
    close(held[0]);
    if (!otherDone) waitpid(other, &otherStatus, 0);
    EXPECT_EQ(ok, c.ok) << std::strerror(err);
    if (!c.ok) {
      EXPECT_EQ(err, EIO);
    }
    if (c.saveComesBetween) {
      EXPECT_TRUE(WIFEXITED(otherStatus) && WEXITSTATUS(otherStatus) == 0) << "the other copy's save succeeded";
    }
    EXPECT_EQ(fe_readText(dir / c.keptAs), "old");
    if (c.taken) {
      EXPECT_EQ(fe_readText(dir / c.taken), "the player's");
    }
    if (c.underName) {
      EXPECT_EQ(fe_readText(path), c.underName);
    } else {
      EXPECT_FALSE(fe_exists(path));
    }
    std::vector<std::string> after = fe_listDir(dir.path), want = before;
    if (c.ok) want.push_back(c.keptAs);
    if (c.ok && !c.underName) want.erase(std::find(want.begin(), want.end(), "tdb.srm"));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(after, want) << "each file under one name, nothing left over";
  }
  // A save to a name nothing has yet takes it the same way, and leaves no temporary.
  FeTempDir dir;
  fake::noRenameNoReplace = true;
  bool made = platform_writeFileAtomic((dir / "tdb.srm").c_str(), "new", 3);
  fake::disarm();
  EXPECT_TRUE(made);
  EXPECT_EQ(fe_readText(dir / "tdb.srm"), "new");
  EXPECT_EQ(fe_listDir(dir.path), std::vector<std::string>{"tdb.srm"});
}

// File systems without the no-replace rename and hard links (FAT and exFAT through FUSE, network
// shares), or that keep no modes: each of the program's writes still lands, and loses nothing.
TEST_F(Image, FileSystemsWithoutLinksOrModesTakeEverySave) {
  ASSERT_TRUE(fe_coreRuns());
  struct Case {
    const char* name;
    bool noRenameNoReplace;
    int linkFails;
    int fchmodFails;
  } cases[] = {
      {"no no-replace rename, no hard links (EPERM)", true, EPERM, 0},
      {"no no-replace rename, no hard links (ENOSYS)", true, ENOSYS, 0},
      {"no modes (ENOSYS)", false, 0, ENOSYS},
      {"no modes (EPERM)", false, 0, EPERM},
      {"none of them", true, EPERM, EPERM},
  };
  fe_writeFile(dir / "picked.sfc", image);
  FeCapture quiet;
  ASSERT_TRUE(loadRom((dir / "picked.sfc").c_str()));
  Snes* snes = newSnes();
  quiet.finish();
  std::vector<uint8_t> fresh(8192, 0), battery(8192), later(8192), other(8192, 0x22);
  std::vector<uint8_t> odd(5000, 0x33), odder(3000, 0x44);
  for (size_t i = 0; i < battery.size(); i++) battery[i] = uint8_t(i * 7);
  for (size_t i = 0; i < later.size(); i++) later[i] = uint8_t(i * 7 + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = dir / (std::string(c.name) + "/");
    std::filesystem::create_directory(f);
    std::snprintf(g_base, sizeof(g_base), "%s", f.c_str());
    std::string path = f + "tdb.srm";
    // Each step on such a file system, what it printed kept for a failure's message.
    std::string said;
    auto on = [&](const std::function<bool()>& step) {
      fake::noRenameNoReplace = c.noRenameNoReplace;
      fake::linkFails = c.linkFails;
      fake::fchmodFails = c.fchmodFails;
      FeCapture cap;
      bool ok = step();
      fake::disarm();
      said = cap.finish();
      return ok;
    };
    char why[4000] = "";
    std::vector<uint8_t> got;
    // The first save (of a play) makes the file.
    sramForget();
    ASSERT_TRUE(snes_loadBattery(snes, fresh.data(), int(fresh.size())));
    EXPECT_TRUE(on([&] {
      return loadSram(snes) && snes_loadBattery(snes, battery.data(), int(battery.size())) &&
             saveSram(snes, false, why, sizeof(why));
    })) << said;
    EXPECT_TRUE(fe_readFile(path, &got));
    EXPECT_EQ(got, battery);
    // A later play replaces it (the file there keeps no mode to pass on).
    EXPECT_TRUE(on([&] {
      return snes_loadBattery(snes, later.data(), int(later.size())) && saveSram(snes, false, why, sizeof(why));
    })) << said;
    EXPECT_TRUE(fe_readFile(path, &got));
    EXPECT_EQ(got, later);
    EXPECT_FALSE(fe_exists(path + ".conflict"));
    ASSERT_TRUE(snes_loadBattery(snes, battery.data(), int(battery.size())));
    // Another save under the name meanwhile: this play goes beside it.
    fe_writeFile(path, other);
    EXPECT_TRUE(on([&] { return saveSram(snes, false, why, sizeof(why)); })) << said;
    EXPECT_NE(std::string(why).find("saved beside it as\n" + path + ".conflict\n"), std::string::npos) << why;
    EXPECT_TRUE(fe_readFile(path + ".conflict", &got));
    EXPECT_EQ(got, battery);
    EXPECT_TRUE(fe_readFile(path, &got));
    EXPECT_EQ(got, other);
    // A refused battery file is set aside.
    fe_writeFile(path, odd);
    sramForget();
    char text[4000] = "";
    EXPECT_TRUE(on([&] { return !loadSram(snes, why, sizeof(why)) && sramSetAside(why, text, sizeof(text)); }))
        << said;
    EXPECT_TRUE(fe_readFile(path + ".bad", &got));
    EXPECT_EQ(got, odd);
    EXPECT_FALSE(fe_exists(path));
    // And another, with that name taken now: it takes the next, and the first stays.
    fe_writeFile(path, odder);
    sramForget();
    EXPECT_TRUE(on([&] { return !loadSram(snes, why, sizeof(why)) && sramSetAside(why, text, sizeof(text)); }))
        << said;
    EXPECT_TRUE(fe_readFile(path + ".bad.2", &got));
    EXPECT_EQ(got, odder);
    EXPECT_TRUE(fe_readFile(path + ".bad", &got));
    EXPECT_EQ(got, odd);
    EXPECT_FALSE(fe_exists(path));
    // The image installed, what had its name kept aside.
    fe_writeText(f + kName, "not the image");
    EXPECT_TRUE(on([&] { return importRom((dir / "picked.sfc").c_str()); })) << said;
    EXPECT_TRUE(fe_readFile(f + kName, &got));
    EXPECT_EQ(got, image);
    EXPECT_EQ(fe_readText(f + kName + ".bad"), "not the image");
    EXPECT_EQ(fe_listDir(f),
              (std::vector<std::string>{kName, kName + ".bad", "tdb.srm.bad", "tdb.srm.bad.2", "tdb.srm.conflict"}))
        << "no temporary is left";
  }
  snes_free(snes);
}

// A save killed inside its write leaves its temporary behind; the clean-up at the next start
// takes it, and the file it was to replace is as it was.
TEST(Platform, TheTemporaryOfASaveKilledMidwayGoesAtTheNextStart) {
  FeTempDir dir;
  std::string path = dir / "tdb.srm";
  fe_writeText(path, "old");
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    rlimit r{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &r);  // the write goes beyond it, and the signal ends the process
    signal(SIGXFSZ, SIG_DFL);
    std::vector<char> data(100000, 'n');
    platform_writeFileAtomic(path.c_str(), data.data(), data.size());
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  std::vector<std::string> left = fe_listDir(dir.path);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].rfind(".tdb.srm.", 0), 0u) << left[0];
  EXPECT_EQ(left[1], "tdb.srm");
  EXPECT_EQ(fe_readText(path), "old");
  EXPECT_EQ(platform_removeStaleTemps(dir.path.c_str(), "tdb.srm"), 1) << left[0];
  EXPECT_EQ(fe_listDir(dir.path), std::vector<std::string>{"tdb.srm"});
}

// The folders of an output path below the program folder, made as needed.
TEST(Platform, FoldersOfAPathAreMade) {
  FeTempDir dir;
  fe_writeText(dir / "a-file", "x");
  struct Case {
    const char* relative;
    bool ok;
    const char* folder;  // that exists afterwards, or null
  } cases[] = {
      {"build/shots_full/f000600.bmp", true, "build/shots_full"},
      {"build/shots_full/f000660.bmp", true, "build/shots_full"},  // already there
      {"coverage/", true, "coverage"},
      {"plain.txt", true, nullptr},
      {"a-file/x/y.txt", false, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform_makeFolders(dir.path.c_str(), c.relative), c.ok) << c.relative;
    if (c.folder) {
      EXPECT_TRUE(std::filesystem::is_directory(dir / c.folder)) << c.relative;
    }
  }
  EXPECT_FALSE(fe_exists(dir / "plain.txt"));
  EXPECT_EQ(fe_readText(dir / "a-file"), "x");
}

TEST(Platform, BasePathEndsWithASeparator) {
  std::string base;
  ASSERT_TRUE(platform_basePath(&base));
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(base.back(), '/');
}

}  // namespace
