#include "src/platform.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef TDB_HAVE_GTK
#include <gtk/gtk.h>
#endif

int (*platform_pickHook)(char* out, int n) = nullptr;

void platform_basePath(char* out, int n) {
  if (n <= 0) return;
  out[0] = 0;
  char* base = SDL_GetBasePath();
  if (!base) return;
  std::snprintf(out, size_t(n), "%s", base);
  SDL_free(base);
}

int platform_relaunch(const char* const* args) {
  char exe[4096];
  ssize_t len = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (len <= 0) {
    std::printf("window: cannot find the program to start again (%s)\n", std::strerror(errno));
    return 0;
  }
  exe[len] = 0;
  std::vector<char*> argv;
  argv.push_back(exe);
  for (const char* const* a = args; a && *a; a++) argv.push_back(const_cast<char*>(*a));
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  execv(exe, argv.data());
  std::printf("window: cannot start %s again (%s)\n", exe, std::strerror(errno));
  return 0;
}

bool platform_stdoutOpen() { return fcntl(STDOUT_FILENO, F_GETFD) != -1; }

void platform_attachConsole() {}

void platform_computerName(char* out, int n) {
  if (n <= 0) return;
  char name[256];
  if (gethostname(name, sizeof(name)) != 0 || !name[0]) {
    std::snprintf(out, size_t(n), "PC");
    return;
  }
  name[sizeof(name) - 1] = 0;
  std::snprintf(out, size_t(n), "%s", name);
}

uint32_t platform_ticks() { return SDL_GetTicks(); }
void platform_sleep(uint32_t ms) { SDL_Delay(ms); }

int platform_pickFile(const char* title, const char* filterName, const char* const* patterns,
                      char* out, int n) {
  if (n <= 0) return 0;
  out[0] = 0;
  if (platform_pickHook) return platform_pickHook(out, n);
#ifdef TDB_HAVE_GTK
  if (!gtk_init_check(nullptr, nullptr)) {
    std::printf("window: no desktop to show the file chooser on\n");
    return 0;
  }
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, filterName);
  for (const char* const* p = patterns; p && *p; p++) {
    gtk_file_filter_add_pattern(filter, *p);
    // Image names often come in capitals from other systems.
    char upper[64];
    std::snprintf(upper, sizeof(upper), "%s", *p);
    for (char* c = upper; *c; c++)
      if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
    gtk_file_filter_add_pattern(filter, upper);
  }
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
  int picked = 0;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (name) {
      std::snprintf(out, size_t(n), "%s", name);
      picked = std::strlen(name) < size_t(n);  // a cut path would name another file
      g_free(name);
    }
  }
  g_object_unref(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
  return picked;
#else
  std::printf("window: this build has no file chooser; start with --rom <file>\n");
  return 0;
#endif
}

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
