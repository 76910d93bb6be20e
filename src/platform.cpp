#include "src/platform.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

void platform_basePath(char* out, int n) {
  if (n <= 0) return;
  out[0] = 0;
  char* base = SDL_GetBasePath();
  if (!base) return;
  std::snprintf(out, size_t(n), "%s", base);
  SDL_free(base);
}

double platform_seconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

static const char kTempSuffix[] = ".XXXXXX";

// A new temporary file beside `path`, locked, and still the file of its name: a second copy's
// clean-up at start may take a temporary in the moment before it is locked, and then a fresh
// one is made. -1 (errno set) when none can be made.
static int lockedTemp(const char* path, std::vector<char>* tmp) {
  tmp->resize(std::strlen(path) + sizeof(kTempSuffix));
  for (int attempt = 0; attempt < 100; attempt++) {
    std::snprintf(tmp->data(), tmp->size(), "%s%s", path, kTempSuffix);
    int fd = mkstemp(tmp->data());
    if (fd < 0) return -1;
    int r;
    while ((r = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
      int err = errno;
      unlink(tmp->data());
      close(fd);
      errno = err;
      return -1;
    }
    struct stat mine, named;
    if (fstat(fd, &mine) == 0 && mine.st_nlink > 0 && lstat(tmp->data(), &named) == 0 &&
        named.st_ino == mine.st_ino && named.st_dev == mine.st_dev)
      return fd;
    close(fd);  // removed meanwhile: the name is no longer ours
  }
  errno = EAGAIN;
  return -1;
}

bool platform_writeFileAtomic(const char* path, const void* data, size_t size) {
  std::vector<char> tmp;
  int fd = lockedTemp(path, &tmp);
  if (fd < 0) return false;
  mode_t mask = umask(0);
  umask(mask);
  int err = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  while (!err && left > 0) {
    ssize_t w = write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) err = errno;
    else if (w == 0) err = ENOSPC;
    else {
      p += w;
      left -= size_t(w);
    }
  }
  if (!err && fsync(fd) != 0) err = errno;
  // Renamed while still locked: closing first would free the lock, and a clean-up at a second
  // copy's start could remove the finished temporary before it took the file's place.
  if (!err && std::rename(tmp.data(), path) != 0) err = errno;
  if (err) std::remove(tmp.data());
  close(fd);  // after fsync and rename nothing is left to fail
  if (err) errno = err;
  return !err;
}

// name + "." + six letters or digits, as mkstemp makes them.
static bool isTempOf(const char* entry, const char* name) {
  size_t n = std::strlen(name), tail = sizeof(kTempSuffix) - 2;
  if (std::strncmp(entry, name, n) != 0 || entry[n] != '.' || std::strlen(entry + n + 1) != tail) return false;
  for (const char* c = entry + n + 1; *c; c++)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) return false;
  return true;
}

int platform_removeStaleTemps(const char* folder, const char* name) {
  const char* dirPath = folder && folder[0] ? folder : ".";
  DIR* dir = opendir(dirPath);
  if (!dir) return 0;
  int dfd = dirfd(dir);
  int removed = 0;
  while (dirent* e = readdir(dir)) {
    if (!isTempOf(e->d_name, name)) continue;
    int fd = openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                 flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Still the file that was checked (not replaced since): then it goes.
    struct stat now;
    if (stale && fstatat(dfd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == st.st_ino &&
        now.st_dev == st.st_dev && unlinkat(dfd, e->d_name, 0) == 0)
      removed++;
    close(fd);
  }
  closedir(dir);
  return removed;
}

bool platform_makeFolders(const char* base, const char* relative) {
  std::string path = base ? base : "";
  for (const char* p = relative; *p; p++) {
    if (*p == '/' && p != relative) {
      struct stat st;
      if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
      if (stat(path.c_str(), &st) != 0) return false;
      if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
      }
    }
    path += *p;
  }
  return true;
}
