// What a new user runs before the program exists: the README's command blocks, which must parse
// in bash and in sh, and the script that checks an image file and prints its CRC-32.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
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

// Runs argv[0] (looked up in PATH) with its arguments; as `uid` when not -1.
Ran runProgram(const std::vector<std::string>& args, int uid = -1) {
  Ran r;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return r;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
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
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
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
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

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
