// Relaunching the program and where standard output goes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#ifdef TDB_HAVE_GTK
#include <glib.h>
#endif
#include "src/app.h"
#include "src/image.h"
#include "src/lan.h"
#include "src/mp_ui.h"
#include "src/mpmenu.h"
#include "src/platform.h"
#include "tests/support/frontend_fixture.h"
#include "tests/support/net_peer.h"
#include "tests/support/test_process.h"

namespace {

// ---- A copy of this test program as the game's program, its file changed while it runs ----

// The inode of the program that runs (its file, also when it has been replaced or removed).
unsigned long long runningInode() {
  struct stat st;
  return stat("/proc/self/exe", &st) == 0 ? (unsigned long long)st.st_ino : 0;
}

// A copy of this test program that a case starts acts a part named in its environment
// (TDB_COPY_ROLE) as its tests would begin, and ends there:
// - "relaunch": changes its own file as TDB_RELAUNCH_CHANGE says ("replace", as a rebuild or an
//   update does; "remove"; "move", its folder renamed to "<folder> moved"; "move, replace", both;
//   or nothing), then relaunches, the new copy as "relaunched", and prints what came of it;
// - "relaunched": starts as the program does (its entry, with a command line that ends at once),
//   then writes into TDB_RELAUNCH_SEEN which program it is, its first argument and the name the
//   system shows for it;
// - "game": the game through the program's own entry, the copy's folder its folder, the tests'
//   image that plays accepted and its first frame told (where the outputs go, if anywhere).
class CopyRole : public testing::Environment {
  void SetUp() override {
    const char* named = std::getenv("TDB_COPY_ROLE");
    if (!named) return;
    std::string role = named;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    self[n > 0 ? n : 0] = 0;
    if (role == "game") {
      bool closed = fcntl(1, F_GETFD) == -1 && fcntl(2, F_GETFD) == -1;
      if (!closed) _exit(90);  // (opened before the entry: nothing would be tried)
      fe_acceptImage(fe_buildImageThatPlays());
      fe_afterFrame = fe_tellFirstFrame;
      char name[] = "tidebreaker";
      char* argv[] = {name, nullptr};
      int status = appMain(1, argv);
      std::fflush(stdout);
      _exit(status);
    }
    if (role == "relaunched") {
      std::string seen = std::getenv("TDB_RELAUNCH_SEEN");
      std::ifstream cmdline("/proc/self/cmdline");
      std::string first;
      std::getline(cmdline, first, '\0');
      char program[] = "tidebreaker", import[] = "--import", nothing[] = "/nonexistent/image.sfc";
      char* argv[] = {program, import, nothing, nullptr};
      appMain(3, argv);
      std::string shown;
      std::getline(std::ifstream("/proc/self/comm") >> std::ws, shown);
      std::ofstream(seen + ".tmp") << self << "\n" << runningInode() << "\n" << first << "\n" << shown << "\n";
      std::rename((seen + ".tmp").c_str(), seen.c_str());
      _exit(0);
    }
    std::string change = std::getenv("TDB_RELAUNCH_CHANGE");
    std::printf("inode %llu\n", runningInode());
    std::string program = self;
    if (change.rfind("move", 0) == 0) {
      std::string folder = program.substr(0, program.rfind('/'));
      std::rename(folder.c_str(), (folder + " moved").c_str());
      program = folder + " moved" + program.substr(folder.size());
    }
    if (change.find("replace") != std::string::npos) {
      std::string next = program + ".new";
      std::filesystem::copy_file(program, next);
      std::filesystem::permissions(next, std::filesystem::perms::owner_all);
      std::rename(next.c_str(), program.c_str());
    } else if (change == "remove") {
      std::remove(self);
    }
    setenv("TDB_COPY_ROLE", "relaunched", 1);
    const char* none[] = {nullptr};
    int started = mp_relaunch(none);
    std::printf("relaunched: %d (%s)\n", started, started ? "" : std::strerror(errno));
    std::fflush(stdout);
    _exit(0);
  }
};
testing::Environment* const kCopyRole = testing::AddGlobalTestEnvironment(new CopyRole);

// This test program copied into `folder` as "tidebreaker", there to act a part.
std::string copyOfThisProgram(const std::string& folder) {
  std::string program = folder + "/tidebreaker";
  std::filesystem::copy_file("/proc/self/exe", program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  return program;
}

std::string tempDir() {
  char tmpl[] = "/tmp/tdb_mp_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  test_processMade(dir.c_str());
  return dir;
}

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool waitFor(const std::string& path) {
  for (int i = 0; i < 200 && !exists(path); i++) usleep(10000);
  return exists(path);
}

// Runs body in a child process whose standard output is set up by prepare; its exit status.
int inChild(const std::function<void()>& prepare, const std::function<void()>& body) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    prepare();
    body();
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// A log as the player reads it, without the lines that open each session.
std::string withoutSessionLines(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("---- a new session, ", 0) != 0) out += line + "\n";
  return out;
}

class Process : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = tempDir(); }
  void TearDown() override {
    mp_relaunch_program = nullptr;
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    test_processRemoved(dir_.c_str());
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }
  std::string dir_;
};

TEST_F(Process, RelaunchPassesEachArgumentWhole) {
  mp_relaunch_program = "/usr/bin/touch";
  const std::string odd[] = {dir_ + "/a file with blanks", dir_ + "/\"quoted\" $(echo no) `x`;|&",
                             dir_ + "/--rom \"C:\\x y\""};
  for (const std::string& name : odd) {
    SCOPED_TRACE(name);
    const char* args[] = {name.c_str(), nullptr};
    EXPECT_EQ(mp_relaunch(args), 1);
    EXPECT_TRUE(waitFor(name)) << "the new program got the argument as one";
  }
  EXPECT_FALSE(exists(dir_ + "/no"));
}

TEST_F(Process, RelaunchWithNoArgumentsAndWithAMissingProgram) {
  mp_relaunch_program = "/bin/true";
  const char* none[] = {nullptr};
  EXPECT_EQ(mp_relaunch(none), 1);
  EXPECT_EQ(mp_relaunch(nullptr), 1);
  std::string missing = dir_ + "/no such program";
  mp_relaunch_program = missing.c_str();
  EXPECT_EQ(mp_relaunch(none), 0);
}

// The program's file replaced while it runs (`cp tidebreaker tidebreaker.new && mv tidebreaker.new
// tidebreaker`, as a rebuild or an update does: its path then reads "... (deleted)" to the system)
// or removed, or its folder renamed: Host, Join and Leave still start a copy, of the program that
// runs (the one this game is), under the path the player knows (the one it has now where it was
// moved), and under the program's own name wherever the system shows a process's name (`pgrep -x
// tidebreaker`, `killall tidebreaker`).
TEST_F(Process, RelaunchStartsTheProgramThatRunsWhateverBecameOfItsFile) {
  struct Case {
    const char* change;
    bool gone;   // the file that runs is no longer under its path
    bool moved;  // its folder is at "<folder> moved" now
  } cases[] = {{"none", false, false}, {"replace", true, false}, {"remove", true, false}, {"move", false, true},
               {"move, replace", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    std::string folder = dir_ + "/" + c.change, seen = folder + ".seen";
    std::filesystem::create_directory(folder);
    std::string program = copyOfThisProgram(folder);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      close(out[0]);
      dup2(out[1], 1);
      setenv("TDB_COPY_ROLE", "relaunch", 1);
      setenv("TDB_RELAUNCH_CHANGE", c.change, 1);
      setenv("TDB_RELAUNCH_SEEN", seen.c_str(), 1);
      execl(program.c_str(), program.c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    FeChild first;
    first.pid = pid;
    first.out = out[0];
    ASSERT_TRUE(fe_readUntil(&first, "relaunched: ", 30000)) << first.text;
    fe_readUntil(&first, ")\n", 5000);
    bool relaunched = first.text.find("relaunched: 1") != std::string::npos;
    EXPECT_TRUE(relaunched) << first.text;
    for (int waited = 0; relaunched && !exists(seen) && waited < 30000; waited += 10) usleep(10000);
    kill(pid, SIGKILL);  // (its output is still open in the copy it started, until that ends)
    waitpid(pid, nullptr, 0);
    close(first.out);
    std::istringstream told(slurp(seen));
    std::string exe, inode, name, shown;
    std::getline(told, exe);
    std::getline(told, inode);
    std::getline(told, name);
    std::getline(told, shown);
    std::string now = c.moved ? folder + " moved/tidebreaker" : program;
    EXPECT_EQ(exe, now + (c.gone ? " (deleted)" : "")) << "the program that ran started again";
    EXPECT_NE(first.text.find("inode " + inode + "\n"), std::string::npos) << first.text << "\nthe copy runs inode "
                                                                            << inode;
    EXPECT_EQ(name, now) << "its first argument";
    EXPECT_EQ(shown, "tidebreaker") << "the name the system shows for the copy";
  }
}

// The folder the program was started from, changed while the game runs, then Host, Join or Leave:
// renamed, the next copy works in it by its new name (also where that name is longer than the
// system names a working folder by), not in another folder made under its old name since; removed,
// it is not replaced by another made under its name (the copy works in the removed one, as the
// program did).
TEST_F(Process, TheNextCopyWorksInTheFolderTheProgramWorkedIn) {
  enum Change { RENAMED, RENAMED_DEEP, REMOVED };
  struct Case {
    const char* what;
    Change change;
  } cases[] = {
      {"renamed, another folder made under its old name", RENAMED},
      {"moved where its path is longer than the system names it by, another made under its old name", RENAMED_DEEP},
      {"removed, another made under its name", REMOVED},
  };
  auto inode = [](const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) : "none";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string base = dir_ + "/" + std::to_string(c.change), work = base + "/work", seen = base + "/seen";
    std::filesystem::create_directories(work);
    std::string started = inode(work);
    // (what the copy tells goes to `seen`)
    int status = inChild([&] {
      int fd = open(seen.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      dup2(fd, 1);
      close(fd);
    }, [&] {
      if (chdir(work.c_str()) != 0) _exit(2);
      platform_noteWorkingFolder();  // (as the program starts)
      if (c.change == REMOVED) {
        if (rmdir(work.c_str()) != 0) _exit(3);
      } else if (c.change == RENAMED) {
        if (rename(work.c_str(), (work + " moved").c_str()) != 0) _exit(3);
      } else {
        // 17 folders of 250 characters: more than the 4096 of a path the system tells.
        int deep = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < 17 && deep >= 0; i++) {
          std::string name(250, char('a' + i));
          int next = mkdirat(deep, name.c_str(), 0700) == 0
                         ? openat(deep, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : -1;
          close(deep);
          deep = next;
        }
        if (deep < 0 || renameat(AT_FDCWD, work.c_str(), deep, "work") != 0) _exit(3);
        close(deep);
      }
      if (mkdir(work.c_str(), 0700) != 0) _exit(4);
      mp_relaunch_program = "/usr/bin/stat";
      const char* args[] = {"-c", "%d:%i", ".", nullptr};
      if (mp_relaunch(args) != 1) _exit(5);
      while (wait(nullptr) > 0) {  // (the copy, to its end)
      }
    });
    EXPECT_EQ(status, 0);
    std::string in = slurp(seen);
    in = in.substr(0, in.find('\n'));
    EXPECT_EQ(in, started) << "the copy works in the folder the program worked in";
    EXPECT_NE(in, inode(work)) << "not in the one made under its name since";
  }
}

TEST_F(Process, LogFileOnlyWhenStandardOutputIsNotUsable) {
  std::string log = dir_ + "/tdb.log";
  std::string given = dir_ + "/given.txt";
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool toLog;
  } cases[] = {
      {"redirected to a file",
       [&] {
         int fd = open(given.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         dup2(fd, 1);
         close(fd);
       },
       false},
      {"closed", [] { close(1); }, true},
      // A launcher's `>&- 2>&-`: nothing opened later takes either number.
      {"closed, and standard error too", [] {
         close(1);
         close(2);
       },
       true},
      {"all three closed", [] {
         close(0);
         close(1);
         close(2);
       },
       true},
      {"a socket", [] {
         int sv[2];
         socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
         dup2(sv[0], 1);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(log.c_str());
    unlink(given.c_str());
    int status = inChild(c.prepare, [&] {
      mp_standard_on_null();  // as the program starts
      mp_logfile(log.c_str());
      std::printf("hello log\n");
      std::fprintf(stderr, "nowhere\n");
      if (open(given.c_str(), O_RDONLY | O_CREAT, 0644) < 3) _exit(3);
    });
    EXPECT_EQ(status, 0) << "a file opened later took a standard descriptor";
    EXPECT_EQ(exists(log), c.toLog);
    if (c.toLog) EXPECT_EQ(withoutSessionLines(slurp(log)), "hello log\n");
    else EXPECT_EQ(slurp(given), "hello log\n");
    if (c.toLog) {
      EXPECT_EQ(slurp(log).find("---- a new session, "), 0u);
    }
  }
}

// A log in a folder that is not there, or a FIFO that nobody reads (the start never waits for
// a reader): the output goes nowhere, and the session goes on.
TEST_F(Process, ALogThatCannotBeOpenedLeavesOutputAlone) {
  std::string fifo = dir_ + "/tdb.log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& bad : {dir_ + "/missing/folder/tdb.log", fifo}) {
    SCOPED_TRACE(bad);
    // (a start that waited would be ended by the alarm)
    int status = inChild([] { close(1); alarm(60); }, [&] {
      mp_logfile(bad.c_str());
      std::printf("nowhere\n");
      _exit(fcntl(1, F_GETFD) == -1 ? 0 : 3);
    });
    EXPECT_EQ(status, 0);
  }
  EXPECT_FALSE(exists(dir_ + "/missing/folder/tdb.log"));
}

// The program started with its outputs closed (`>&- 2>&-`, as some launchers do), through its own
// entry: what it opens later takes neither number (its hold of its folder would become the log,
// and the battery would not be saved, its folder taken as moved), and the log has its output.
TEST_F(Process, TheProgramsOwnEntryTakesClosedOutputsForItself) {
  struct Case {
    const char* what;
    std::vector<int> closed;
  } cases[] = {
      {"standard output and error closed", {1, 2}},
      {"all three closed", {0, 1, 2}},
  };
  std::vector<uint8_t> before(8192, 0x5A), played = fe_played(before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = dir_ + "/" + std::to_string(c.closed.size());
    std::filesystem::create_directory(folder);
    std::string program = copyOfThisProgram(folder), log = folder + "/tdb.log";
    fe_writeFile(folder + "/" + ROM_STANDARD_NAME, fe_buildImageThatPlays());
    fe_writeFile(folder + "/tdb.srm", before);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      setenv("TDB_COPY_ROLE", "game", 1);
      for (int fd : c.closed) close(fd);
      execl(program.c_str(), program.c_str(), nullptr);
      _exit(127);
    }
    for (int waited = 0; slurp(log).find(fe_firstFrame) == std::string::npos && waited < 30000; waited += 10)
      usleep(10000);
    kill(pid, SIGTERM);
    int status = -1;
    waitpid(pid, &status, 0);
    std::string told = slurp(log);
    EXPECT_NE(told.find(fe_firstFrame), std::string::npos) << told;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << told;
    std::vector<uint8_t> saved;
    EXPECT_TRUE(fe_readFile(folder + "/tdb.srm", &saved) && saved == played) << "the play saved\n" << told;
  }
}

TEST_F(Process, ConsoleKeepsAnOpenOutputAndNeedsATerminalOtherwise) {
  std::string given = dir_ + "/given.txt";
  inChild(
      [&] {
        int fd = open(given.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        close(fd);
      },
      [] {
        mp_console();
        std::printf("kept\n");
      });
  EXPECT_EQ(slurp(given), "kept\n");
  // Without a terminal to attach to nothing happens.
  int status = inChild(
      [] {
        setsid();
        close(1);
      },
      [] {
        mp_console();
        _exit(fcntl(1, F_GETFD) == -1 ? 0 : 3);
      });
  EXPECT_EQ(status, 0);
}

// A relaunched copy starts with the output the first copy started with, and decides for itself:
// the socket again, or with its outputs closed as the first one's were (then it logs itself, with
// its own session line and the log's bound), never with the first one's log or the null device.
TEST_F(Process, ARelaunchedCopyStartsWithTheOriginalOutput) {
  std::string log = dir_ + "/tdb.log", seen = dir_ + "/seen";
  struct Case {
    const char* what;
    bool socket;       // standard output a socket, else standard output and error closed
    std::string told;  // what the new copy finds on 1 and 2 (the start of it)
  } cases[] = {
      {"a socket", true, "socket:["},
      {"closed", false, "closed\nclosed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(log.c_str());
    unlink(seen.c_str());
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    inChild(
        [&] {
          close(sv[0]);
          if (c.socket) {
            dup2(sv[1], 1);
          } else {
            close(1);
            close(2);
          }
        },
        [&] {
          mp_standard_on_null();
          mp_logfile(log.c_str());
          std::printf("first copy\n");
          mp_relaunch_program = "/bin/sh";
          // Each looked at before anything is opened or redirected (which would take a closed number).
          std::string look = "o=closed; e=closed; [ -e /proc/$$/fd/1 ] && o=$(readlink /proc/$$/fd/1); "
                             "[ -e /proc/$$/fd/2 ] && e=$(readlink /proc/$$/fd/2); printf '%s\\n%s\\n' \"$o\" "
                             "\"$e\" > '" + seen + "'";
          const char* args[] = {"-c", look.c_str(), nullptr};
          mp_relaunch(args);
        });
    close(sv[1]);
    close(sv[0]);
    EXPECT_TRUE(waitFor(seen));
    std::string told = slurp(seen);
    for (int i = 0; i < 200 && std::count(told.begin(), told.end(), '\n') < 2; i++) {
      usleep(10000);
      told = slurp(seen);
    }
    EXPECT_EQ(told.rfind(c.told, 0), 0u) << told;
    EXPECT_EQ(withoutSessionLines(slurp(log)), "first copy\n");
  }
}

// What the game starts (the copy of Host, Join or Leave, or a program a library starts, from a thread
// of its own or with posix_spawn, which runs no fork handler) starts with SIGTERM, SIGINT and SIGHUP
// as the game started with them: unblocked (the game blocks them in every thread but the one that
// takes them), an ignored one still ignored.
TEST_F(Process, WhatTheGameStartsHasTheEndsSignalsAsTheGameStartedWithThem) {
  std::string seen = dir_ + "/seen";
  // (read by the shell itself, before it starts anything: it blocks signals as it waits for a child)
  std::string look = "while read -r k v; do case $k in SigBlk:|SigIgn:) echo \"$k $v\";; esac; done "
                     "< /proc/$$/status > '" + seen + ".new'; mv '" + seen + ".new' '" + seen + "'";
  auto relaunch = [&] {
    mp_relaunch_program = "/bin/sh";
    const char* args[] = {"-c", look.c_str(), nullptr};
    return mp_relaunch(args) != 0;
  };
  auto spawn = [&](bool withAttr) {
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(look.c_str()), nullptr};
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t dfl;
    sigemptyset(&dfl);
    sigaddset(&dfl, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &dfl);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, "sh", nullptr, withAttr ? &attr : nullptr, argv, environ);
    posix_spawnattr_destroy(&attr);
    return !failed && waitpid(pid, nullptr, 0) == pid;
  };
  struct Case {
    const char* what;
    bool sigintIgnored;  // as the game started
    bool fromAThread;    // started from a thread made after the catch
    std::function<bool()> start;
  } cases[] = {
      {"at their defaults", false, false, relaunch},
      {"SIGINT ignored (in the background of a script)", true, false, relaunch},
      {"from a thread of its own", false, true, relaunch},
      {"with posix_spawn", false, false, [&] { return spawn(false); }},
      {"with posix_spawn, signals named to be reset, from a thread", true, true, [&] { return spawn(true); }},
#ifdef TDB_HAVE_GTK
      {"by GLib, which starts it with posix_spawn where it leaves descriptors open", false, true,
       [&] {
         char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(look.c_str()),
                         nullptr};
         return g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_LEAVE_DESCRIPTORS_OPEN, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr) != 0;
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(seen.c_str());
    int status = inChild(
        [&] {
          sigset_t ends;
          sigemptyset(&ends);
          for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            signal(sig, sig == SIGINT && c.sigintIgnored ? SIG_IGN : SIG_DFL);
            sigaddset(&ends, sig);
          }
          sigprocmask(SIG_UNBLOCK, &ends, nullptr);
        },
        [&] {
          platform_catchQuit(true);
          bool started = false;
          if (c.fromAThread) std::thread([&] { started = c.start(); }).join();
          else started = c.start();
          if (!started) _exit(3);
        });
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(waitFor(seen));
    std::istringstream told(slurp(seen));
    unsigned long long blocked = ~0ull, ignored = ~0ull;
    for (std::string line; std::getline(told, line);) {
      if (line.rfind("SigBlk:", 0) == 0) blocked = std::stoull(line.substr(7), nullptr, 16);
      if (line.rfind("SigIgn:", 0) == 0) ignored = std::stoull(line.substr(7), nullptr, 16);
    }
    auto bit = [](int sig) { return 1ull << (sig - 1); };
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(sig);
      EXPECT_EQ(blocked & bit(sig), 0u) << "blocked in the copy";
      EXPECT_EQ((ignored & bit(sig)) != 0, sig == SIGINT && c.sigintIgnored) << "ignored in the copy";
    }
  }
}

// The log goes on from session to session (a desync or a refusal told before Host, Join or Leave
// is still there after it), each opened by a line; one grown past the limit is kept beside, in
// place of an older one, and a new log begins.
TEST_F(Process, TheLogKeepsTheEarlierSessionsWithinItsBound) {
  std::string log = dir_ + "/tdb.log", old = log + ".old";
  const std::string earlier = "online: DESYNC at frame 812 (game RAM differs between the two PCs)\n";
  const std::string full = std::string(size_t(mp_log_limit) - 1, 'x') + "\n", below = full.substr(1);
  struct Case {
    const char* what;
    std::string before, oldBefore;  // "-" for no file
    std::string after, oldAfter;    // without the session lines
  } cases[] = {
      {"no log yet", "-", "-", "this session\n", "-"},
      {"the session before", earlier, "-", earlier + "this session\n", "-"},
      {"just below the limit", below, "-", below + "this session\n", "-"},
      {"at the limit", full, "-", "this session\n", full},
      {"at the limit with an older one kept", full, "older\n", "this session\n", full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(log.c_str());
    unlink(old.c_str());
    if (c.before != "-") std::ofstream(log) << c.before;
    if (c.oldBefore != "-") std::ofstream(old) << c.oldBefore;
    inChild([] { close(1); }, [&] {
      mp_standard_on_null();
      mp_logfile(log.c_str());
      std::printf("this session\n");
    });
    std::string text = slurp(log);
    EXPECT_TRUE(withoutSessionLines(text) == c.after)
        << text.size() << " bytes, ending " << text.substr(text.size() - std::min(text.size(), size_t(200)));
    size_t opened = text.find("---- a new session, ");
    EXPECT_EQ(text.rfind("---- a new session, "), opened) << "one session line";
    EXPECT_EQ(text.find(" ----\nthis session\n", opened), text.size() - 19) << "it opens this session";
    EXPECT_EQ(exists(old), c.oldAfter != "-");
    if (c.oldAfter != "-") {
      EXPECT_TRUE(slurp(old) == c.oldAfter);
    }
  }
}

// The output's reader ends before the program does (`--host | tee log` in a terminal that is then
// closed: tee goes, and the hang-up comes): the lines the quit writes to the broken pipe fail
// quietly, and the battery is saved as at any quit.
TEST(Output, AHangUpWithTheOutputsReaderGoneStillSavesTheBattery) {
  fe_resetAll();
  std::vector<uint8_t> image = fe_buildImage();
  fe_acceptImage(image);
  ASSERT_TRUE(fe_coreRuns());
  FeTempDir dir;
  fe_writeFile(dir / ROM_STANDARD_NAME, image);
  int port = 0;
  close(net_peer_listen(&port));
  FeChild c = fe_spawn({"--host", std::to_string(port), "--loopback"}, dir.path, [] {
    lan_port = net_test_lan_port();
    fe_afterFrame = fe_tellFirstFrame;
  });
  ASSERT_TRUE(fe_readUntil(&c, "online: hosting on port", 15000)) << c.text;
  ASSERT_TRUE(fe_readUntil(&c, fe_firstFrame, 180000)) << c.text;  // the game runs
  close(c.out);  // the reader has gone
  c.out = -1;
  kill(c.pid, SIGHUP);
  fe_finish(&c);
  EXPECT_EQ(c.status, 0) << "ended by the broken pipe";
  EXPECT_TRUE(fe_exists(dir / "tdb.srm"));
  fe_resetAll();
}

// In the child: after the first frame the player chooses g_command (a dialog's OK, with an address
// typed for Join); the new copy is one that cannot start (g_program); every box is printed.
int g_command = 0;
const char* g_program = nullptr;

void choosesWhatCannotStart() {
  mp_windows_seen = [] { return true; };
  mp_message_box = [](SDL_Window*, Uint32, const char* title, const char* text, int) {
    std::printf("box: %s | %s\n", title, text);
    return 1;
  };
  mp_dialog_tick = [](mp_dlg* d) {
    if (g_command == MP_ID_JOIN) mp_dlg_type(d, MP_IDC_ADDRESS, "127.0.0.1");
    d->proc(d, MP_WM_COMMAND, MP_IDOK, MP_BN_CLICKED);
  };
  mp_relaunch_program = g_program;
  fe_afterFrame = [](int shown) {
    if (shown == 1) mp_post_command(g_command, false);
  };
}

// Host, Join or Leave whose new copy cannot start: the player is told why, the battery is saved
// as before, and the game ends with a failure (nothing starts, and whoever started it learns so).
TEST(Relaunch, ACopyThatCannotStartIsToldAndTheGameEndsWithAFailure) {
  fe_resetAll();
  std::vector<uint8_t> image = fe_buildImageThatPlays();
  fe_acceptImage(image);
  ASSERT_TRUE(fe_coreRuns());
  FeTempDir dir;
  std::string unrunnable = dir / "not a program", missing = dir / "no program";
  fe_writeText(unrunnable, "#!/bin/sh\n");
  chmod(unrunnable.c_str(), 0644);
  struct Case {
    int command;
    const char* program;
    const char* what;  // what the copy was to do
    const char* why;
  } cases[] = {
      {MP_ID_LEAVE, missing.c_str(), "play offline", "No such file or directory"},
      {MP_ID_HOST, unrunnable.c_str(), "host a game", "Permission denied"},
      {MP_ID_JOIN, unrunnable.c_str(), "join the game at 127.0.0.1:7845", "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = dir / std::to_string(c.command) + "/";
    std::filesystem::create_directory(folder);
    fe_writeFile(folder + ROM_STANDARD_NAME, image);
    g_command = c.command;
    g_program = c.program;
    FeChild play = fe_spawn({}, folder, choosesWhatCannotStart);
    fe_finish(&play);
    EXPECT_EQ(play.status, 1) << play.text;
    std::string what = c.what, why = c.why;
    EXPECT_NE(play.text.find("\nrelaunch: cannot start the game again to " + what + ": " + why + "\n"),
              std::string::npos)
        << play.text;
    EXPECT_NE(play.text.find("\nbox: Tidebreaker | The game could not start again to " + what + " (" + why +
                             ").\nStart it yourself to play on.\n"),
              std::string::npos)
        << play.text;
    std::vector<uint8_t> saved;
    EXPECT_TRUE(fe_readFile(folder + "tdb.srm", &saved) && !saved.empty() && saved[0] == 0xFF)
        << "the play saved before\n" << play.text;
  }
  fe_resetAll();
}

}  // namespace
