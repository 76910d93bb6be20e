#include "src/platform.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

bool platform_writeFileAtomic(const char* path, const void* data, size_t size) {
  std::vector<char> tmp(std::strlen(path) + 8);
  std::snprintf(tmp.data(), tmp.size(), "%s.XXXXXX", path);
  int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  while (ok && left > 0) {
    ssize_t w = write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) ok = false;
    else {
      p += w;
      left -= size_t(w);
    }
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && std::rename(tmp.data(), path) != 0) ok = false;
  if (!ok) std::remove(tmp.data());
  return ok;
}
