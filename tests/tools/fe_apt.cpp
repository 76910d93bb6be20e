// A stand-in for Debian's package tools, for the tests of tools/install-deps.sh. Called by the name
// of the tool it stands for (the tests link apt-get, apt-config and dpkg-query to it, and date and
// sleep where a case runs on the test's clock), it answers from the folder FE_APT_STATE:
//   status   lines "PACKAGE WANT FLAG STATE", each package's status as dpkg tells it; the line of
//            "*" is that of every package not named (without one, those are unknown to dpkg)
//   lists/   the package lists' folder, as apt-config names it (Dir::State::Lists)
//   log      a line for each run of apt-get: its command and packages, and how it ended
//   clock    the test's clock, in seconds (0 until it is written): `date +%s` tells it, `sleep N`
//            moves it on by N and returns at once (refusing to take it past an hour, where a
//            script would wait for good), and apt-get's waits for dpkg's lock move it on
// `apt-get update` takes the lists' lock as apt does (a record lock, not waited for) and holds it
// half a second; finding it held, it says so as apt 2.6 does and fails with status 100, once the
// lock is free again: another update holds it only a moment, so the lock is free when it is looked
// at after the failure. `apt-get install` takes the download folder's lock (archives/lock) so too,
// and marks the packages installed. With FE_APT_OTHER=update (or install), another package
// manager takes that lock just before the first such run of apt-get does; with FE_APT_HOLDER=
// unnamed it takes it as no process's own (an open file's lock), whose holder apt cannot name.
// Before that, `apt-get install` takes dpkg's lock (dpkg/lock-frontend), waiting for it up to
// DPkg::Lock::Timeout seconds (-o) on the test's clock as apt does: another holds it in the spans
// of the test's clock FE_APT_DPKG_HELD names ("FROM-TO,FROM-", the last one for good).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string g_state;

std::string statusOf(const std::string& package) {
  std::ifstream in(g_state + "/status");
  std::string line, any;
  while (std::getline(in, line)) {
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string name = line.substr(0, space);
    if (name == package) return line.substr(space + 1);
    if (name == "*") any = line.substr(space + 1);
  }
  return any;
}

void logLine(const std::string& line) {
  std::ofstream(g_state + "/log", std::ios::app) << line << "\n";
}

long long clockNow() {
  long long now = 0;
  std::ifstream(g_state + "/clock") >> now;
  return now;
}

void clockSet(long long now) { std::ofstream(g_state + "/clock", std::ios::trunc) << now << "\n"; }

int date(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0] != "+%s") {
    std::fprintf(stderr, "fe_apt: date tells only +%%s\n");
    return 1;
  }
  std::printf("%lld\n", clockNow());
  return 0;
}

int sleepFor(const std::vector<std::string>& args) {
  long long now = clockNow() + (args.size() == 1 ? std::atoll(args[0].c_str()) : 0);
  if (args.size() != 1 || now > 3600) {
    std::fprintf(stderr, "fe_apt: sleep refused (the test's clock would pass an hour)\n");
    return 1;
  }
  clockSet(now);
  return 0;
}

// Until when (on the test's clock) another holds dpkg's lock from `now` on: `now` where it is free
// then, -1 for good.
long long dpkgHeldUntil(long long now) {
  const char* spans = std::getenv("FE_APT_DPKG_HELD");
  std::stringstream in(spans ? spans : "");
  for (std::string span; std::getline(in, span, ',');) {
    size_t dash = span.find('-');
    if (dash == std::string::npos) continue;
    long long from = std::atoll(span.substr(0, dash).c_str());
    long long to = dash + 1 < span.size() ? std::atoll(span.substr(dash + 1).c_str()) : -1;
    if (now >= from && (to < 0 || now < to)) return to;
  }
  return now;
}

int dpkgQuery(const std::vector<std::string>& args) {
  std::string format = "${Package}\t${Version}\n";
  std::vector<std::string> packages;
  for (size_t i = 0; i < args.size(); i++) {
    if (args[i] == "-W" || args[i] == "--show") continue;
    if (args[i].rfind("-f", 0) == 0 && args[i].size() > 2) format = args[i].substr(args[i][2] == '=' ? 3 : 2);
    else if (args[i].rfind("--showformat=", 0) == 0) format = args[i].substr(13);
    else if ((args[i] == "-f" || args[i] == "--showformat") && i + 1 < args.size()) format = args[++i];
    else packages.push_back(args[i]);
  }
  int status = 0;
  for (const std::string& p : packages) {
    std::string s = statusOf(p);
    if (s.empty()) {
      std::fprintf(stderr, "dpkg-query: no packages found matching %s\n", p.c_str());
      status = 1;
      continue;
    }
    std::string out;
    for (size_t i = 0; i < format.size(); i++) {
      if (format.compare(i, 9, "${Status}") == 0) {
        out += s;
        i += 8;
      } else if (format.compare(i, 10, "${Package}") == 0) {
        out += p;
        i += 9;
      } else if (format.compare(i, 2, "\\n") == 0) {
        out += "\n";
        i++;
      } else {
        out += format[i];
      }
    }
    std::fputs(out.c_str(), stdout);
  }
  return status;
}

bool lockRecord(int fd, int cmd) {
  struct flock l = {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  return fcntl(fd, cmd, &l) == 0;
}

// Another package manager's hold of dpkg's lock met at the start of `apt-get install`, waited for
// up to `timeout` seconds of the test's clock: false (with what apt says) where it is still held then.
bool dpkgLockTaken(long long timeout) {
  std::string lock = g_state + "/dpkg/lock-frontend";
  long long now = clockNow(), until = dpkgHeldUntil(now);
  if (until == now) return true;
  if (until >= 0 && until <= now + timeout) {
    clockSet(until);
    return true;
  }
  const char* held = "Could not get lock %s. It is held by process 4321 (unattended-upgr)";
  if (timeout > 0) {
    std::printf("Waiting for cache lock: ");
    std::printf(held, lock.c_str());
    std::printf("...\n");
    clockSet(now + timeout);
  } else {
    std::fprintf(stderr, "E: ");
    std::fprintf(stderr, held, lock.c_str());
    std::fprintf(stderr, "\n");
  }
  std::fprintf(stderr, "E: Unable to acquire the dpkg frontend lock (%s), is another process using it?\n", lock.c_str());
  return false;
}

// Another package manager's hold of the lock file `path` for half a second, taken before this
// returns.
void anotherHolds(const std::string& path) {
  int taken[2];
  if (pipe(taken) != 0) return;
  pid_t other = fork();
  if (other == 0) {
    close(taken[0]);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
    const char* holder = std::getenv("FE_APT_HOLDER");
    bool locked = fd >= 0 && lockRecord(fd, holder && std::strcmp(holder, "unnamed") == 0 ? F_OFD_SETLK : F_SETLK);
    if (write(taken[1], locked ? "y" : "n", 1) != 1) _exit(1);
    usleep(500000);
    _exit(0);
  }
  close(taken[1]);
  char told = 0;
  if (read(taken[0], &told, 1) != 1 || told != 'y') std::fprintf(stderr, "fe_apt: the other could not lock %s\n", path.c_str());
  close(taken[0]);
}

int aptGet(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  long long timeout = 0;  // DPkg::Lock::Timeout
  for (size_t i = 0; i < args.size(); i++) {
    if (args[i] == "-o" && i + 1 < args.size()) {  // (options: apt's configuration)
      if (args[++i].rfind("DPkg::Lock::Timeout=", 0) == 0) timeout = std::atoll(args[i].c_str() + 20);
    } else if (args[i][0] != '-') {
      rest.push_back(args[i]);
    }
  }
  if (rest.empty()) return 100;
  std::string command = rest[0], line = command;
  for (size_t i = 1; i < rest.size(); i++) line += " " + rest[i];
  std::string lock = g_state + (command == "update" ? "/lists/lock" : "/archives/lock");
  const char* other = std::getenv("FE_APT_OTHER");
  if (other && command == other && open((g_state + "/other-" + command).c_str(), O_CREAT | O_EXCL | O_CLOEXEC, 0644) >= 0)
    anotherHolds(lock);
  if (command == "install" && !dpkgLockTaken(timeout)) {
    logLine(line + ": failed, dpkg's lock held");
    return 100;
  }
  int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
  if (fd < 0) {
    std::fprintf(stderr, "E: Could not open lock file %s - open (%d: %s)\n", lock.c_str(), errno, std::strerror(errno));
    logLine(line + ": failed, the lock cannot be opened");
    return 100;
  }
  if (!lockRecord(fd, F_SETLK)) {
    // Who holds it, as apt looks: no one it can name where that is no process's own lock, or where
    // the holder let go since.
    int refused = errno;
    struct flock l = {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_pid = -1;
    fcntl(fd, F_GETLK, &l);
    if (l.l_pid == -1)
      std::fprintf(stderr, "E: Could not get lock %s - open (%d: %s)\n", lock.c_str(), refused, std::strerror(refused));
    else
      std::fprintf(stderr, "E: Could not get lock %s. It is held by process %d (apt-get)\n", lock.c_str(), int(l.l_pid));
    std::fprintf(stderr, "E: Unable to lock directory %s\n", lock.substr(0, lock.rfind('/') + 1).c_str());
    lockRecord(fd, F_SETLKW);  // (then let go with the end)
    logLine(line + ": failed, the lock held");
    return 100;
  }
  if (command == "update") {
    usleep(500000);
  } else if (command == "install") {
    std::ofstream status(g_state + "/status", std::ios::app);
    for (size_t i = 1; i < rest.size(); i++) status << rest[i] << " install ok installed\n";
  }
  logLine(line + ": done");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* state = std::getenv("FE_APT_STATE");
  if (!state) {
    std::fprintf(stderr, "fe_apt: FE_APT_STATE names no folder\n");
    return 2;
  }
  g_state = state;
  mkdir((g_state + "/lists").c_str(), 0755);
  mkdir((g_state + "/archives").c_str(), 0755);
  std::string name = argv[0];
  name = name.substr(name.rfind('/') + 1);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (name == "apt-config") {
    // (`apt-config shell VARIABLE KEY/d`: the one folder the script asks for)
    if (args.size() == 3 && args[0] == "shell" && args[2] == "Dir::State::Lists/d")
      std::printf("%s='%s/lists/'\n", args[1].c_str(), state);
    return 0;
  }
  if (name == "dpkg-query") return dpkgQuery(args);
  if (name == "apt-get") return aptGet(args);
  if (name == "date") return date(args);
  if (name == "sleep") return sleepFor(args);
  std::fprintf(stderr, "fe_apt: called as %s, which it does not stand for\n", name.c_str());
  return 2;
}
