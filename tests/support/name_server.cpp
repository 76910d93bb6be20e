/*
 * Gives the calling process a network of its own whose resolver points at loopback, and plays the
 * name server there over UDP. dns_own_network comes first, since it brings up loopback and lays
 * the resolver's files over the system's. dns_listen then opens the socket, dns_next_query parses
 * one question into a DnsQuery, and the answer functions build on the bytes and sender kept in it.
 */
#include "tests/support/name_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/test_process.h"

namespace {

bool writeText(const std::string& path, const std::string& text) {
  // The text goes out in a single write, which the kernel requires for uid_map and gid_map; a
  // short write counts as failure.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  return close(fd) == 0 && ok;
}

// Reads errno, so it has to run before another call can change it.
std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Lays a file of ours over a system file, in this process's view only.
bool cover(const std::string& dir, const char* system, const char* name, const std::string& text, std::string* why) {
  std::string mine = dir + name;
  if (!writeText(mine, text)) {
    *why = failed(("writing " + mine).c_str());
    return false;
  }
  // A bind mount needs an existing target, and dir has to end in a slash for the path above.
  bool ok = mount(mine.c_str(), system, nullptr, MS_BIND, nullptr) == 0;
  // The reason is taken before unlink can replace errno.
  if (!ok) *why = failed((std::string("laying a file over ") + system).c_str());
  unlink(mine.c_str());  // the view keeps it
  return ok;
}

}  // namespace

bool dns_own_network(std::string* why, int waitS) {
  // Read before unshare, because inside a new user namespace the ids show as the overflow id until
  // they are mapped.
  uid_t uid = getuid();
  gid_t gid = getgid();
  // Root may have namespaces as they are; anyone else through a user namespace of its own.
  if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) {
    // The kernel refuses a new user namespace to a process with several threads, so this path
    // needs a single-threaded caller.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) {
      *why = failed("no user, mount and network namespaces of its own for a process");
      return false;
    }
    char map[64];
    std::snprintf(map, sizeof(map), "%u %u 1\n", unsigned(uid), unsigned(uid));
    // Without privilege the kernel accepts gid_map only after setgroups is denied. Each map holds
    // one id mapped to itself, such as "1000 1000 1", so the process keeps its numbers.
    bool mapped = writeText("/proc/self/setgroups", "deny") && writeText("/proc/self/uid_map", map);
    std::snprintf(map, sizeof(map), "%u %u 1\n", unsigned(gid), unsigned(gid));
    if (!mapped || !writeText("/proc/self/gid_map", map)) {
      *why = failed("mapping the user into its namespace");
      return false;
    }
  }
  // Nothing laid over here may reach the system's own view.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    *why = failed("making the file view private");
    return false;
  }
  // The socket serves only as a handle for the ioctls; a new network namespace starts with its
  // loopback down.
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq lo = {};
  std::snprintf(lo.ifr_name, sizeof(lo.ifr_name), "lo");
  bool up = s >= 0 && ioctl(s, SIOCGIFFLAGS, &lo) == 0;
  lo.ifr_flags = short(lo.ifr_flags | IFF_UP);
  up = up && ioctl(s, SIOCSIFFLAGS, &lo) == 0;
  if (s >= 0) close(s);
  if (!up) {
    *why = failed("bringing up the loopback of its own network");
    return false;
  }
  char dir[] = "/tmp/tdb-dns-XXXXXX";
  if (!mkdtemp(dir)) {
    *why = failed("making a folder for the resolver's files");
    return false;
  }
  test_processMade(dir);
  std::string d = std::string(dir) + "/";
  // One attempt of waitS seconds, so that a test which leaves a question unanswered does not wait
  // through repeats.
  std::string conf = "nameserver 127.0.0.1\noptions timeout:" + std::to_string(waitS) + " attempts:1\n";
  bool ok = cover(d, "/etc/resolv.conf", "resolv.conf", conf, why);
  struct stat st;
  // Covered only where it exists, since the mount needs a target. The replacement limits host
  // lookups to the hosts file and then DNS.
  if (ok && stat("/etc/nsswitch.conf", &st) == 0)
    ok = cover(d, "/etc/nsswitch.conf", "nsswitch.conf", "hosts: files dns\n", why);
  // cover has unlinked its files by now, so the folder should be empty; if it cannot be removed,
  // it stays reported as made.
  if (rmdir(dir) == 0) test_processRemoved(dir);
  return ok;
}

int dns_listen() {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  // Ports below 1024 normally need a privilege, which the process holds inside its own user
  // namespace.
  a.sin_port = htons(53);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) return s;
  if (s >= 0) close(s);
  return -1;
}

// False means a timeout as well as a malformed question, and a malformed one has already been
// taken off the socket. The name may be partly filled then.
bool dns_next_query(int s, DnsQuery* q, int ms) {
  pollfd p = {s, POLLIN, 0};
  if (poll(&p, 1, ms) != 1) return false;
  uint8_t buf[512];
  sockaddr_in from = {};
  socklen_t fromLen = sizeof(from);
  ssize_t n = recvfrom(s, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
  // A DNS header is 12 bytes long.
  if (n < 12) return false;
  // The question: its name as labels, then its type and class.
  size_t at = 12;
  q->name.clear();
  // Each label is a length byte and its text, ended by a zero. For "a.bc" at moves from 12 to 14
  // to 17, where the zero stands.
  while (at < size_t(n) && buf[at] != 0) {
    size_t len = buf[at];
    if (at + 1 + len > size_t(n)) return false;
    if (!q->name.empty()) q->name += '.';
    q->name.append(reinterpret_cast<const char*>(buf + at + 1), len);
    at += 1 + len;
  }
  // Five bytes remain to be read: the closing zero, the type and the class. This also refuses a
  // name that ran to the end without its zero.
  if (at + 5 > size_t(n)) return false;
  q->type = uint16_t(buf[at + 1] << 8 | buf[at + 2]);
  // Cut after the question, so additional records the client sent are not echoed.
  q->bytes.assign(buf, buf + at + 5);
  std::memcpy(q->from, &from, sizeof(from));
  return true;
}

// The answer's header and question; `rcode` 0 is no error.
static std::vector<uint8_t> answerTo(const DnsQuery& q, uint8_t rcode) {
  // Copying keeps the id and the question, by which the client matches the answer to its query.
  std::vector<uint8_t> a = q.bytes;
  a[2] = 0x81;  // an answer to a recursive question
  a[3] = uint8_t(0x80 | rcode);  // recursion available
  // These are the answer, authority and additional counts. A count left from the query would
  // announce records that the answer does not carry.
  for (int i = 6; i < 12; i++) a[i] = 0;
  return a;
}

static bool sendAnswer(int s, const DnsQuery& q, const std::vector<uint8_t>& a) {
  return sendto(s, a.data(), a.size(), 0, reinterpret_cast<const sockaddr*>(q.from), sizeof(sockaddr_in)) ==
         ssize_t(a.size());
}

bool dns_answer_code(int s, const DnsQuery& q, uint8_t rcode) { return sendAnswer(s, q, answerTo(q, rcode)); }

bool dns_answer(int s, const DnsQuery& q, uint32_t ipv4) {
  std::vector<uint8_t> a = answerTo(q, 0);
  // Type 1 asks for an IPv4 address. Other types, or an ipv4 of 0, get an answer without error and
  // without records. The address is in host order: 0x7F000001 is sent as 127, 0, 0, 1.
  bool address = q.type == 1 && ipv4 != 0;
  a[7] = address ? 1 : 0;
  if (address) {
    // The name by a pointer to the question's, type A, class IN, 60 s, 4 bytes of address.
    const uint8_t record[] = {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4,
                              uint8_t(ipv4 >> 24), uint8_t(ipv4 >> 16), uint8_t(ipv4 >> 8), uint8_t(ipv4)};
    a.insert(a.end(), record, record + sizeof(record));
  }
  return sendAnswer(s, q, a);
}
