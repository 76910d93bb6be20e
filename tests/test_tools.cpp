// What a new user runs before the program exists: the README's command blocks, which must parse
// in bash and in sh, the script that installs the packages the build needs, and the script that
// checks an image file and prints its CRC-32.
#include <gtest/gtest.h>
#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/image.h"
#include "tests/support/frontend_fixture.h"

namespace {

const std::string kSource = TDB_SOURCE_DIR;

struct Ran {
  int status = -1;  // exit status, -1 when it did not run to an end
  std::string out, err;
};

struct Started {
  pid_t pid = -1;
  int out = -1, err = -1;
};

// Starts argv[0] (looked up in PATH) with its arguments; as `uid` when not -1.
Started startProgram(const std::vector<std::string>& args, int uid = -1) {
  Started s;
  int out[2], err[2];
  if (pipe(out) != 0) return s;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return s;
  }
  std::fflush(stdout);
  s.pid = fork();
  if (s.pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (uid >= 0 && (setgid(gid_t(uid)) != 0 || setuid(uid_t(uid)) != 0)) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  s.out = out[0];
  s.err = err[0];
  return s;
}

// What a program started so printed, to its end, and how it ended.
Ran finishProgram(Started s) {
  Ran r;
  if (s.pid < 0) return r;
  pollfd fds[2] = {{s.out, POLLIN, 0}, {s.err, POLLIN, 0}};
  for (int open = 2; open > 0;) {
    if (poll(fds, 2, 30000) <= 0) break;
    for (pollfd& f : fds) {
      if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(f.fd, buf, sizeof(buf));
      if (n <= 0) {
        close(f.fd);
        f.fd = -1;
        open--;
      } else {
        (&f == &fds[0] ? r.out : r.err).append(buf, size_t(n));
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  if (waitpid(s.pid, &status, 0) == s.pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

// Runs argv[0] (looked up in PATH) with its arguments to its end; as `uid` when not -1.
Ran runProgram(const std::vector<std::string>& args, int uid = -1) { return finishProgram(startProgram(args, uid)); }

bool onPath(const char* program) {
  return runProgram({"sh", "-c", std::string("command -v ") + program + " >/dev/null"}).status == 0;
}

// The fenced blocks of a Markdown text marked as sh.
std::vector<std::string> shellBlocks(const std::string& text) {
  std::vector<std::string> blocks;
  std::string block;
  bool in = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!in && line == "```sh") {
      in = true;
      block.clear();
    } else if (in && line.rfind("```", 0) == 0) {
      in = false;
      blocks.push_back(block);
    } else if (in) {
      block += line + "\n";
    }
  }
  return blocks;
}

// Which of the shells a command text does not parse in, with what they said.
std::string parseFailures(const std::string& command, const FeTempDir& dir, std::vector<std::string>* missing) {
  fe_writeText(dir / "block.sh", command);
  std::string failures;
  for (const char* shell : {"bash", "sh"}) {
    if (!onPath(shell)) {
      if (missing) missing->push_back(shell);
      continue;
    }
    Ran r = runProgram({shell, "-n", dir / "block.sh"});
    if (r.status != 0) failures += std::string(shell) + ": " + r.err;
  }
  return failures;
}

TEST(Readme, EveryCommandBlockParsesInBashAndSh) {
  std::string readme = fe_readText(kSource + "/README.md");
  ASSERT_FALSE(readme.empty()) << "no README.md in " << kSource;
  std::vector<std::string> blocks = shellBlocks(readme);
  ASSERT_FALSE(blocks.empty()) << "the README shows no command";
  FeTempDir dir;
  std::vector<std::string> missing;
  for (const std::string& block : blocks) {
    EXPECT_EQ(parseFailures(block, dir, &missing), "") << block;
  }
  // The check itself catches what once stood there: an apostrophe in a ${NAME:?message}.
  EXPECT_NE(parseFailures("cmake -DX=\"${X:?set X to your image's CRC-32}\"\n", dir, nullptr), "")
      << "an unmatched quote went through";
  if (!missing.empty()) GTEST_SKIP() << "not on this system: " << missing[0];
}

#ifdef FE_APT
// A folder of links to every program on the test's PATH but `hidden` (the first of each name).
void linkThePrograms(const std::string& folder, const std::set<std::string>& hidden) {
  std::set<std::string> linked = hidden;
  std::stringstream path(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(path, dir, ':')) {
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name, file = dir + "/" + name;
      struct stat st;
      if (linked.count(name) || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(file.c_str(), X_OK) != 0)
        continue;
      if (symlink(file.c_str(), (folder + "/" + name).c_str()) == 0) linked.insert(name);
    }
    closedir(d);
  }
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The set-up script, with stand-ins for apt-get, apt-config and dpkg-query first on PATH (see
// fe_apt): where every package is installed it says so and ends with status 0 as any user, with no
// root or sudo, and runs no apt-get; otherwise it installs what is missing, waiting meanwhile for
// another package manager's lock however briefly that was held, whether apt names its holder or
// not, also where two copies of it start at once, and 10 minutes in all (on the test's clock,
// date and sleep standing in) where one is held for long, apt's own waits among them; a failure of
// another kind ends it at once. A word on its command line that is no package's name ends it with
// status 2 and its usage, nothing installed.
TEST(InstallDepsScript, InstallsWhatIsMissingAndWaitsForAnotherPackageManager) {
  const std::string script = kSource + "/tools/install-deps.sh";
  const bool root = geteuid() == 0;
  const char* kNoName = "is no package's name (usage: install-deps.sh [PACKAGE...])\n";
  enum As { TESTS_USER, OTHER_USER };  // OTHER_USER: not root (nobody, where the test is root), no sudo
  struct Case {
    const char* what;
    const char* everyOther;  // the status of every package not named below
    const char* named;       // "PACKAGE WANT FLAG STATE" lines
    As as;
    const char* other;  // FE_APT_OTHER: the run of apt-get whose lock another takes as it starts
    int copies;
    int status;
    const char* says;               // part of what it prints (standard output and error)
    std::vector<std::string> runs;  // the log of apt-get's runs ("install *": of the script's whole list)
    bool lockAFolder = false;       // a folder where the lists' lock file would be
    std::vector<std::string> more = {};  // packages named on its command line, to be installed beside
    const char* dpkgHeld = "";      // FE_APT_DPKG_HELD: the spans of the test's clock another holds dpkg's lock
    bool unnamed = false;           // FE_APT_HOLDER=unnamed: the other's lock one apt cannot name the holder of
    int endsAt = -1;                // where not -1, on the test's clock: what it says at the end
  } cases[] = {
      {"every package installed, as a user other than root without sudo", "install ok installed", "", OTHER_USER, "", 1, 0,
       "install-deps: every package is installed already\n", {}},
      {"every package installed, some held at their version", "install ok installed",
       "cmake hold ok installed\nxvfb hold ok installed\n", OTHER_USER, "", 1, 0,
       "install-deps: every package is installed already\n", {}},
      {"every package installed, as the test's user", "install ok installed", "", TESTS_USER, "", 1, 0,
       "install-deps: every package is installed already\n", {}},
      {"one removed, its settings kept, as a user other than root without sudo", "install ok installed",
       "cmake deinstall ok config-files\n", OTHER_USER, "", 1, 1,
       "install-deps: installing packages needs root (not installed: cmake): run this as root", {}},
      {"one half installed, as the test's user", "install ok installed", "cmake install reinstreq half-installed\n",
       TESTS_USER, "", 1, 0, "", {"update: done", "install cmake: done"}},
      {"none installed", "", "", TESTS_USER, "", 1, 0, "", {"update: done", "install *: done"}},
      {"another update holds the lists' lock a moment as the first starts", "", "", TESTS_USER, "update", 1, 0,
       "install-deps: waiting for another package manager (it holds ",
       {"update: failed, the lock held", "update: done", "install *: done"}},
      {"another holds the download folder's lock a moment as the install starts", "", "", TESTS_USER, "install", 1, 0,
       "install-deps: waiting for another package manager (it holds ",
       {"update: done", "install *: failed, the lock held", "install *: done"}},
      {"two copies at once", "", "", TESTS_USER, "", 2, 0, "", {}},
      {"the lists' lock cannot even be opened (a folder stands there)", "", "", TESTS_USER, "", 1, 1,
       "E: Could not open lock file ", {"update: failed, the lock cannot be opened"}, true},
      {"packages named beside them, one of them missing", "install ok installed",
       "imagemagick unknown ok not-installed\n", TESTS_USER, "", 1, 0, "", {"update: done", "install imagemagick: done"},
       false, {"imagemagick", "x11-utils"}},
      {"packages named beside them, all installed, as a user other than root without sudo", "install ok installed", "",
       OTHER_USER, "", 1, 0, "install-deps: every package is installed already\n", {}, false,
       {"imagemagick", "x11-utils"}},
      {"another update holds the lists' lock a moment, apt naming no holder", "", "", TESTS_USER, "update", 1, 0,
       "install-deps: waiting for another package manager (it holds ",
       {"update: failed, the lock held", "update: done", "install *: done"}, false, {}, "", true},
      {"another holds the download folder's lock a moment, apt naming no holder", "", "", TESTS_USER, "install", 1, 0,
       "install-deps: waiting for another package manager (it holds ",
       {"update: done", "install *: failed, the lock held", "install *: done"}, false, {}, "", true},
      {"dpkg's lock held for good", "", "", TESTS_USER, "", 1, 1, "/dpkg/lock-frontend after 600 s\n",
       {"update: done", "install *: failed, dpkg's lock held"}, false, {}, "0-", false, 600},
      {"dpkg's lock held 100 s, then the download folder's a moment, then dpkg's for good", "", "", TESTS_USER,
       "install", 1, 1, "/dpkg/lock-frontend after 600 s\n",
       {"update: done", "install *: failed, the lock held", "install *: failed, dpkg's lock held"}, false, {},
       "0-100,101-", false, 600},
      {"dpkg's lock held 590 s: apt waits for it", "", "", TESTS_USER, "", 1, 0, "", {"update: done", "install *: done"},
       false, {}, "0-590", false, 590},
      {"an option for a package's name", "", "", TESTS_USER, "", 1, 2, kNoName, {}, false, {"-o"}},
      {"a long option for a package's name", "", "", TESTS_USER, "", 1, 2, kNoName, {}, false, {"imagemagick", "--yes"}},
      {"two words for a package's name", "", "", TESTS_USER, "", 1, 2, kNoName, {}, false, {"a b"}},
      {"an empty word for a package's name", "", "", TESTS_USER, "", 1, 2, kNoName, {}, false, {""}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FeTempDir dir;
    chmod(dir.path.c_str(), 0755);  // reachable by the other user
    const std::string state = dir / "state", standIns = dir / "stand-ins", programs = dir / "programs";
    for (const std::string& d : {state, standIns, programs}) ASSERT_EQ(mkdir(d.c_str(), 0755), 0) << d;
    // (its own temporary files in the test's folder, gone with it however the test ends)
    const std::string tmp = dir / "tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
    chmod(tmp.c_str(), 01777);
    fe_writeText(state + "/status", k.named + (*k.everyOther ? std::string("* ") + k.everyOther + "\n" : ""));
    chmod((state + "/status").c_str(), 0644);
    if (k.lockAFolder) {
      ASSERT_EQ(mkdir((state + "/lists").c_str(), 0755), 0);
      ASSERT_EQ(mkdir((state + "/lists/lock").c_str(), 0755), 0);
    }
    std::set<std::string> tools = {"apt-get", "apt-config", "dpkg-query"};
    if (k.endsAt >= 0) tools.insert({"date", "sleep"});
    for (const std::string& tool : tools) ASSERT_EQ(symlink(FE_APT, (standIns + "/" + tool).c_str()), 0);
    tools.insert("sudo");
    linkThePrograms(programs, tools);
    if (k.as == TESTS_USER && !root) {  // (where the test is not root, a sudo that runs the stand-ins)
      fe_writeText(standIns + "/sudo", "#!/bin/sh\nexec \"$@\"\n");
      chmod((standIns + "/sudo").c_str(), 0755);
    }
    std::vector<std::string> args = {"env", "PATH=" + standIns + ":" + programs, "TMPDIR=" + tmp, "FE_APT_STATE=" + state,
                                     std::string("FE_APT_OTHER=") + k.other, std::string("FE_APT_DPKG_HELD=") + k.dpkgHeld,
                                     std::string("FE_APT_HOLDER=") + (k.unnamed ? "unnamed" : ""), script};
    args.insert(args.end(), k.more.begin(), k.more.end());
    std::vector<Started> started;
    for (int i = 0; i < k.copies; i++) started.push_back(startProgram(args, k.as == OTHER_USER && root ? 65534 : -1));
    for (Started& s : started) {
      Ran r = finishProgram(s);
      EXPECT_EQ(r.status, k.status) << r.out << r.err;
      EXPECT_NE((r.out + r.err).find(k.says), std::string::npos) << r.out << r.err;
    }
    if (k.endsAt >= 0) {
      EXPECT_EQ(fe_readText(state + "/clock"), std::to_string(k.endsAt) + "\n") << "the test's clock at the end";
    }
    std::vector<std::string> runs = linesOf(fe_readText(state + "/log"));
    if (k.copies == 1) {
      EXPECT_EQ(runs.size(), k.runs.size()) << fe_readText(state + "/log");
      for (size_t i = 0; i < runs.size() && i < k.runs.size(); i++) {
        std::string want = k.runs[i];
        if (want.rfind("install *", 0) == 0) {  // (the list begins so)
          EXPECT_EQ(runs[i].rfind("install build-essential cmake ", 0), 0u) << runs[i];
          EXPECT_EQ(runs[i].substr(runs[i].find(':')), want.substr(want.find(':'))) << runs[i];
        } else {
          EXPECT_EQ(runs[i], want);
        }
      }
    } else {  // each copy updated and installed once, whatever failed on a lock meanwhile
      int updated = 0, installed = 0;
      for (const std::string& run : runs) {
        updated += run == "update: done";
        installed += run.rfind("install build-essential ", 0) == 0 && run.find(": done") != std::string::npos;
        EXPECT_TRUE(run.find(": done") != std::string::npos || run.find(": failed, the lock held") != std::string::npos)
            << run;
      }
      EXPECT_EQ(updated, k.copies) << fe_readText(state + "/log");
      EXPECT_EQ(installed, k.copies) << fe_readText(state + "/log");
    }
  }
}
#endif

// The script as the README runs it, on files of every kind the user may hand it.
TEST(RomCrcScript, ChecksTheFileAndPrintsTheCrcOfTheImage) {
  const std::string script = kSource + "/tools/rom-crc.sh";
  FeTempDir dir;
  chmod(dir.path.c_str(), 0755);  // reachable by the unprivileged user below
  std::vector<uint8_t> image = fe_buildImage();
  std::vector<uint8_t> headered(512, 0xA5);
  headered.insert(headered.end(), image.begin(), image.end());
  std::vector<uint8_t> other(ROM_SIZE, 0xFF);
  char want[16], wantOther[16];
  std::snprintf(want, sizeof(want), "%08x\n", crc32(image.data(), image.size()));
  std::snprintf(wantOther, sizeof(wantOther), "%08x\n", crc32(other.data(), other.size()));

  struct Case {
    const char* name;
    std::vector<uint8_t> content;  // written as a file unless `kind` says otherwise
    char kind;                     // 'f' file, 'm' missing, 'd' folder, 'l' dangling link, 'u' unreadable
    int status;
    std::string out;   // standard output
    std::string says;  // part of what it tells on standard error
  } cases[] = {
      {"plain.sfc", image, 'f', 0, want, ""},
      {"headered.smc", headered, 'f', 0, want, ""},
      {"other.sfc", other, 'f', 0, wantOther, ""},
      {"gone.sfc", {}, 'm', 1, "", "there is no file "},
      {"folder.sfc", {}, 'd', 1, "", "is a folder, not an image file"},
      {"link.sfc", {}, 'l', 1, "", "is a link to a file that does not exist"},
      {"empty.sfc", {}, 'f', 1, "", "has 0 bytes: the image has 3,145,728 (or 3,146,240 with a copier header)"},
      {"short.sfc", std::vector<uint8_t>(ROM_SIZE - 1, 1), 'f', 1, "", "has 3145727 bytes"},
      {"long.sfc", std::vector<uint8_t>(ROM_SIZE + 1, 1), 'f', 1, "", "has 3145729 bytes"},
      {"long-headered.sfc", std::vector<uint8_t>(ROM_HEADERED + 1, 1), 'f', 1, "", "has 3146241 bytes"},
      {"locked.sfc", image, 'u', 1, "", "cannot be read: "},
      {"closed/inside.sfc", image, 'r', 1, "", "cannot be reached: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / c.name;
    if (c.kind == 'r') mkdir((dir / "closed").c_str(), 0755);
    if (c.kind == 'f' || c.kind == 'u' || c.kind == 'r') fe_writeFile(path, c.content);
    chmod(path.c_str(), c.kind == 'u' ? 0 : 0644);
    if (c.kind == 'r') chmod((dir / "closed").c_str(), 0);  // a folder it cannot enter
    if (c.kind == 'd') mkdir(path.c_str(), 0755);
    if (c.kind == 'l') {
      ASSERT_EQ(symlink((dir / "nothing-here").c_str(), path.c_str()), 0);
    }
    // Root reads every file: the locked one is tried as an unprivileged user.
    bool asNobody = (c.kind == 'u' || c.kind == 'r') && geteuid() == 0;
    Ran r = runProgram({script, path}, asNobody ? 65534 : -1);
    if (asNobody && (r.status == 126 || r.status == 127)) GTEST_SKIP() << "cannot run the script as an unprivileged user";
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out) << "only the CRC-32 goes to standard output";
    if (c.says.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(path), std::string::npos) << "names the file: " << r.err;
    }
  }
  chmod((dir / "closed").c_str(), 0755);
  Ran usage = runProgram({script});
  EXPECT_NE(usage.status, 0);
  EXPECT_EQ(usage.out, "");
}

// The build takes only a CRC-32 for the image: a longer value would be cut to 32 bits, and then
// accept another image than the one it was given for.
TEST(RomCrcSetting, OnlyOneToEightHexadecimalDigitsAreTaken) {
  if (!onPath("cmake")) GTEST_SKIP() << "no cmake on this system";
  struct Case {
    const char* value;
    bool taken;
  } cases[] = {
      {"", true},  // a warning: the build accepts no image
      {"1", true},          {"deadbeef", true},    {"0xDEADBEEF", true}, {"00000000", true},
      {"123456789", false}, {"0x123456789", false}, {"000000001", false}, {"0x", false},
      {"xyz", false},       {"12 34", false},       {"-1", false},        {"0X12", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Ran r = runProgram({"cmake", std::string("-DTDB_ROM_CRC=") + c.value, "-P", kSource + "/cmake/RomCrc.cmake"});
    EXPECT_EQ(r.status == 0, c.taken) << r.err;
    EXPECT_EQ(r.err.find("must be a CRC-32") == std::string::npos, c.taken) << r.err;
    EXPECT_EQ(r.err.find("will accept no cartridge image") != std::string::npos, c.value[0] == 0) << r.err;
  }
}

#ifdef FE_IMAGE
// The tests' image tool takes no option for its file: --help and -h tell its usage and write
// nothing, another argument beginning with '-' is refused (given as ./-name it is the file's name).
TEST(FeImage, AnOptionIsNoFileName) {
  FeTempDir dir;
  std::vector<uint8_t> image = fe_buildImage();
  char crc[16];
  std::snprintf(crc, sizeof(crc), "%08x\n", crc32(image.data(), image.size()));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;      // the start of what it prints
    const char* written;  // the file it writes, if any
  } cases[] = {
      {{"--help"}, 0, "usage: fe_image ", nullptr},
      {{"-h"}, 0, "usage: fe_image ", nullptr},
      {{"--plays", "--help"}, 0, "usage: fe_image ", nullptr},
      {{"image.sfc", "-h"}, 0, "usage: fe_image ", nullptr},
      {{"-x"}, 2, "", nullptr},
      {{"--plays", "-x"}, 2, "", nullptr},
      {{"--colour"}, 2, "", nullptr},
      {{"./-x"}, 0, crc, "-x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    std::vector<std::string> argv = {"sh", "-c", "cd \"$0\" && exec \"$@\"", dir.path, FE_IMAGE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Ran r = runProgram(argv);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << r.out;
    if (c.status == 2) {
      EXPECT_NE(r.err.find("fe_image: unknown option " + c.args.back()), std::string::npos) << r.err;
    }
    EXPECT_EQ(fe_listDir(dir.path), c.written ? std::vector<std::string>{c.written} : std::vector<std::string>{});
    for (const std::string& name : fe_listDir(dir.path)) std::filesystem::remove(dir / name);
  }
}
#endif

}  // namespace
