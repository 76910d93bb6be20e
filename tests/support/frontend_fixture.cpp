#include "tests/support/frontend_fixture.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <grp.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "snes/snes.h"
#include "tests/support/console_image.h"
#include "tests/support/test_process.h"
#include "src/app.h"
#include "src/cmdline.h"
#include "src/controls.h"
#include "src/image.h"
#include "src/mpmenu.h"
#include "src/platform.h"
#include "src/play.h"
#include "src/rc_rt.h"
#include "src/settings.h"

// Tests start SDL many times in one process, and SDL's udev device watcher leaks each time;
// they use virtual controllers only, which need no device discovery.
static const bool kNoUdev = setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 0) == 0;
// Run by hand as ctest runs them: on SDL's dummy drivers, never the machine's display or sound
// (where SDL would find no display the program would end at once, as it does for a player).
static const bool kDummyDrivers =
    setenv("SDL_VIDEODRIVER", "dummy", 0) == 0 && setenv("SDL_AUDIODRIVER", "dummy", 0) == 0;

// `plays`: the reset code first inverts the battery's first byte.
static std::vector<uint8_t> buildImage(uint16_t backdrop, uint16_t pressed, bool plays) {
  ConsoleImage layout;
  layout.size = ROM_SIZE;
  layout.chips = 2;        // ROM with battery RAM
  layout.ramSizeCode = 3;  // 8 KiB
  layout.title = "TIDEBREAKER TEST";
  std::vector<uint8_t> rom = console_buildImage(layout);
  // The reset code's loop branches on to the program; the interrupt vectors keep their RTI.
  console_put(rom, layout, 0x008001, {0x80, 0x0D});  // $8001 BRA $8010
  console_put(rom, layout, 0x008010,
              {
                  0x18,              // $8010 CLC
                  0xFB,              //       XCE
                  0xA9, 0x0F,        //       LDA #$0F
                  0x8D, 0x00, 0x21,  //       STA $2100   screen on
                  0xA9, 0x81,        //       LDA #$81
                  0x8D, 0x00, 0x42,  //       STA $4200   NMI and automatic joypad read
                  0xCB,              // $801C WAI
                  0x80, 0xFD,        //       BRA $801C
              });
  if (backdrop) {
    console_put(rom, layout, 0x008001, {0x80, 0x2D});  // $8001 BRA $8030
    console_put(rom, layout, 0x008030,
                {
                    0x9C, 0x21, 0x21,                   // $8030 STZ $2121  colour 0
                    0xA9, uint8_t(backdrop),            //       LDA #low
                    0x8D, 0x22, 0x21,                   //       STA $2122
                    0xA9, uint8_t(backdrop >> 8),       //       LDA #high
                    0x8D, 0x22, 0x21,                   //       STA $2122
                    0x4C, 0x10, 0x80,                   //       JMP $8010
                });
  }
  if (pressed) {
    console_put(rom, layout, 0x00801C, {0x4C, 0x50, 0x80});  // $801C JMP $8050
    console_put(rom, layout, 0x008050,
                {
                    0xCB,                           // $8050 WAI
                    0x9C, 0x21, 0x21,               //       STZ $2121  colour 0
                    0xAD, 0x18, 0x42,               //       LDA $4218  A X L R
                    0x0D, 0x19, 0x42,               //       ORA $4219  B Y Select Start and the pad
                    0xF0, 0x0D,                     //       BEQ $8069
                    0xA9, uint8_t(pressed),         //       LDA #low
                    0x8D, 0x22, 0x21,               //       STA $2122
                    0xA9, uint8_t(pressed >> 8),    //       LDA #high
                    0x8D, 0x22, 0x21,               //       STA $2122
                    0x4C, 0x50, 0x80,               //       JMP $8050
                    0xA9, uint8_t(backdrop),        // $8069 LDA #low
                    0x8D, 0x22, 0x21,               //       STA $2122
                    0xA9, uint8_t(backdrop >> 8),   //       LDA #high
                    0x8D, 0x22, 0x21,               //       STA $2122
                    0x4C, 0x50, 0x80,               //       JMP $8050
                });
  }
  if (plays) {
    uint16_t goOn = uint16_t(0x8003 + int8_t(rom[0x0002]));  // where the reset code's branch went on to
    console_put(rom, layout, 0x008001, {0x80, 0x3D});  // $8001 BRA $8040
    console_put(rom, layout, 0x008040,
                {
                    0xAF, 0x00, 0x00, 0x70,                       // $8040 LDA $700000
                    0x49, 0xFF,                                   //       EOR #$FF
                    0x8F, 0x00, 0x00, 0x70,                       //       STA $700000
                    0x4C, uint8_t(goOn), uint8_t(goOn >> 8),      //       JMP on
                });
  }
  // The checksum again, over the bytes as they are now and the 4 MiB mirror's repeated last MiB.
  uint8_t* h = rom.data() + 0x7FC0;
  h[0x1C] = h[0x1D] = 0xFF;
  h[0x1E] = h[0x1F] = 0x00;
  uint16_t sum = 0;
  for (uint8_t b : rom) sum = uint16_t(sum + b);
  for (size_t i = 0x200000; i < 0x300000; i++) sum = uint16_t(sum + rom[i]);
  h[0x1C] = uint8_t(~sum);
  h[0x1D] = uint8_t(~sum >> 8);
  h[0x1E] = uint8_t(sum);
  h[0x1F] = uint8_t(sum >> 8);
  return rom;
}

std::vector<uint8_t> fe_buildImage(uint16_t backdrop, uint16_t pressed) { return buildImage(backdrop, pressed, false); }

std::vector<uint8_t> fe_buildImageThatPlays(uint16_t backdrop, uint16_t pressed) { return buildImage(backdrop, pressed, true); }

std::vector<uint8_t> fe_played(std::vector<uint8_t> battery) {
  battery[0] ^= 0xFF;
  return battery;
}

void (*fe_afterFrame)(int shown) = nullptr;
const char fe_firstFrame[] = "test: the first frame is shown\n";

void fe_tellFirstFrame(int shown) {
  if (shown > 1) return;
  std::printf("%s", fe_firstFrame);
  std::fflush(stdout);
}

extern "C" void SDL_UnlockTexture(SDL_Texture* texture) {
  static auto real = reinterpret_cast<void (*)(SDL_Texture*)>(dlsym(RTLD_NEXT, "SDL_UnlockTexture"));
  real(texture);
  static int shown = 0;  // counted only where fe_afterFrame is set: in a child, from its start
  if (fe_afterFrame) fe_afterFrame(++shown);
}

void (*fe_afterPresent)() = nullptr;

void fe_pushKey(SDL_Scancode sc, bool down, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  SDL_PushEvent(&e);
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static auto real = reinterpret_cast<void (*)(SDL_Renderer*)>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  real(renderer);
  if (fe_afterPresent) fe_afterPresent();
}

void fe_acceptImage(const std::vector<uint8_t>& image) {
  g_romCrc = crc32(image.data(), image.size());
  g_romCrcSet = true;
}

testing::AssertionResult fe_coreRuns() {
  static std::string refused = "-";  // "" once it ran
  if (refused == "-") {
    std::vector<uint8_t> image = fe_buildImage();
    Snes* snes = snes_init();
    FeCapture quiet;
    bool loaded = snes_loadRom(snes, image.data(), int(image.size()));
    for (int f = 0; loaded && f < 3; f++) snes_runFrame(snes);
    quiet.finish();
    char where[160];
    std::snprintf(where, sizeof(where),
                  "after 3 frames the processor is at $%02X:%04X, not in the image's wait loop at $00:801C",
                  snes->cpu->k, snes->cpu->pc);
    // The program has run into its wait loop: the processor executes instructions.
    bool waits = loaded && snes->cpu->k == 0 && snes->cpu->pc >= 0x801C && snes->cpu->pc <= 0x801F;
    refused = waits ? "" : loaded ? where : "it does not load the image";
    snes_free(snes);
  }
  if (refused.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the console core does not run the tests' image: " << refused;
}

FeTempDir::FeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tdbfe.XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) ADD_FAILURE() << "cannot make a scratch folder";
  else test_processMade(buf.data());
  path = std::string(buf.data()) + "/";
}

FeTempDir::~FeTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (!ec) {
    test_processRemoved(path.c_str());
    return;
  }
  // As an overlay's work folder is left, of mode 000 (root alone can empty such a folder).
  namespace fs = std::filesystem;
  chmod(path.c_str(), 0700);
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
  }
  ec.clear();
  std::filesystem::remove_all(path, ec);
  if (ec) ADD_FAILURE() << "the test's folder " << path << " cannot be removed: " << ec.message();
  else test_processRemoved(path.c_str());
}

void fe_writeFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

void fe_writeText(const std::string& path, const std::string& text) {
  fe_writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool fe_readFile(const std::string& path, std::vector<uint8_t>* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

std::string fe_readText(const std::string& path) {
  std::vector<uint8_t> d;
  fe_readFile(path, &d);
  return std::string(d.begin(), d.end());
}

bool fe_exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> fe_listDir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void fe_resetAll() {
  appResetGlobals();
  cfgDefaults();
  controls_reset();
  controls_virtualOnly = false;
  botReset();
  rc_allocCoverage();
  rc_clearStats();
  platform_catchQuit(false);
  sramForget();
  mp_release_kept_video();
}

int fe_run(const std::vector<std::string>& args, const std::string& base) {
  static std::vector<std::string> keep;  // the globals point into the arguments after the run
  keep = args;
  keep.insert(keep.begin(), "tidebreaker");
  static std::vector<char*> argv;
  argv.clear();
  for (std::string& a : keep) argv.push_back(a.data());
  argv.push_back(nullptr);
  return appRun(int(keep.size()), argv.data(), base.c_str());
}

// A child whose standard output comes through a pipe, its ending signals as from a terminal: true
// in the child.
static bool startChild(FeChild* c) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::fflush(stdout);
  c->pid = fork();
  if (c->pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    close(fds[1]);
    sigset_t ends;
    sigemptyset(&ends);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      signal(sig, SIG_DFL);
      sigaddset(&ends, sig);
    }
    sigprocmask(SIG_UNBLOCK, &ends, nullptr);
    return true;
  }
  close(fds[1]);
  c->out = fds[0];
  return false;
}

FeChild fe_spawn(const std::vector<std::string>& args, const std::string& base, void (*prepare)()) {
  FeChild c;
  if (startChild(&c)) {
    if (prepare) prepare();
    int status = fe_run(args, base);
    std::fflush(stdout);
    _exit(status);
  }
  return c;
}

FeChild fe_spawnProgram(const std::string& program, const std::vector<std::string>& env) {
  FeChild c;
  if (startChild(&c)) {
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    execl(program.c_str(), program.c_str(), nullptr);
    std::printf("test: %s cannot be started: %s\n", program.c_str(), std::strerror(errno));
    std::fflush(stdout);
    _exit(127);
  }
  return c;
}

bool fe_readUntil(FeChild* c, const char* text, int ms) {
  for (int waited = 0; c->text.find(text) == std::string::npos; waited += 20) {
    if (waited > ms || c->out < 0) return false;
    pollfd p = {c->out, POLLIN, 0};
    if (poll(&p, 1, 20) == 1) {
      char buf[4096];
      ssize_t n = read(c->out, buf, sizeof(buf));
      if (n <= 0) {
        close(c->out);
        c->out = -1;
        return c->text.find(text) != std::string::npos;
      }
      c->text.append(buf, static_cast<size_t>(n));
    }
  }
  return true;
}

void fe_finish(FeChild* c) {
  // To the end of its output, however long a loaded machine makes the child take (a child that
  // hangs is ended with the test by ctest's own time limit).
  fe_readUntil(c, "\x01never", 240000);
  if (c->out >= 0) close(c->out);
  c->out = -1;
  int status = 0;
  if (c->pid > 0 && waitpid(c->pid, &status, 0) == c->pid) {
    c->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    c->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  // Told with what it printed, which the failing checks show: a crash is no mere wrong status.
  if (c->signal) {
    const char* name = sigabbrev_np(c->signal);
    c->text += "test: the child was ended by SIG" + std::string(name ? name : "?") + " (" + strsignal(c->signal) + ")\n";
  }
}

bool fe_raise(int sig) {
  uint64_t before = platform_signalsTaken();
  kill(getpid(), sig);
  for (int waited = 0; platform_signalsTaken() == before; waited++) {
    if (waited >= 10000) return false;
    usleep(1000);
  }
  return true;
}

bool fe_becomePlayer() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(FE_OTHER_UID) == 0 && setuid(FE_OTHER_UID) == 0;
}

void fe_givePlayer(const std::string& folder) {
  if (geteuid() == 0 && chown(folder.c_str(), FE_OTHER_UID, FE_OTHER_UID) != 0)
    ADD_FAILURE() << "cannot give " << folder << " to the player";
  chmod(folder.c_str(), 0755);
}

void fe_readOnlyForPlayer(const std::string& folder) {
  if (geteuid() == 0) {
    if (chown(folder.c_str(), 0, 0) != 0) ADD_FAILURE() << "cannot take " << folder << " back";
    chmod(folder.c_str(), 0755);
  } else {
    chmod(folder.c_str(), 0555);
  }
}

std::string fe_makeUnreadable(char kind, const std::string& folder, const std::string& name,
                              const std::vector<uint8_t>& content, const std::string& elsewhere) {
  std::string path = folder + name, target;
  mode_t locked = geteuid() == 0 ? 0600 : 0;
  if (kind == 'p') {
    fe_writeFile(path, content);
    chmod(path.c_str(), locked);
  } else if (kind == 'd') {
    std::filesystem::create_directory(path);
    fe_writeText(path + "/inside", "x");
  } else if (kind == 'l') {
    target = folder + "gone/" + name;
    std::filesystem::create_symlink(target, path);
  } else if (kind == 'u') {
    target = elsewhere + name;
    fe_writeFile(target, content);
    chmod(target.c_str(), locked);
    std::filesystem::create_symlink(target, path);
  }
  return target;
}

void fe_unlock(const std::string& path) { chmod(path.c_str(), 0600); }

std::string fe_runAsPlayer(const std::function<void()>& body, int* status) {
  int fds[2];
  *status = -1;
  if (pipe(fds) != 0) return "";
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    close(fds[1]);
    if (!fe_becomePlayer()) _exit(3);
    body();
    std::fflush(stdout);
    _exit(0);
  }
  close(fds[1]);
  FeChild c;
  c.pid = pid;
  c.out = fds[0];
  fe_finish(&c);
  *status = c.status;
  return c.text;
}

FeCapture::FeCapture() : active(true) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
}

std::string FeCapture::finish() {
  if (!active) return "";
  active = false;
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

static bool writeWhole(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  return close(fd) == 0 && ok;
}

enum { kNoView = 77 };
static int viewTold = -1;  // in the view's child: where why it ends so is told

void fe_skipTheView(const std::string& why) {
  std::fflush(stdout);
  ssize_t put = write(viewTold, why.data(), why.size());
  (void)put;
  _exit(kNoView);
}

bool fe_inAFileViewOfItsOwn(const std::function<void()>& body, std::string* why) {
  int told[2];
  if (pipe(told) != 0) {
    *why = std::string("no pipe: ") + std::strerror(errno);
    return false;
  }
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(told[0]);
    uid_t uid = getuid();
    gid_t gid = getgid();
    std::string failed;
    if (unshare(CLONE_NEWNS) != 0) {
      char map[64];
      std::snprintf(map, sizeof(map), "%u %u 1\n", unsigned(uid), unsigned(uid));
      bool own = unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && writeWhole("/proc/self/setgroups", "deny") &&
                 writeWhole("/proc/self/uid_map", map);
      std::snprintf(map, sizeof(map), "%u %u 1\n", unsigned(gid), unsigned(gid));
      if (!own || !writeWhole("/proc/self/gid_map", map))
        failed = std::string("no mount namespace of its own: ") + std::strerror(errno);
    }
    // Nothing mounted here may reach the system's own view.
    if (failed.empty() && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      failed = std::string("the view cannot be made private: ") + std::strerror(errno);
    viewTold = told[1];
    if (!failed.empty()) fe_skipTheView("no view of the file systems of its own for a test here: " + failed);
    fcntl(viewTold, F_SETFD, FD_CLOEXEC);  // (no program the body starts holds it: it ends with the view)
    body();
    std::fflush(stdout);
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  close(told[1]);
  why->clear();
  char buf[256];
  for (ssize_t n; (n = read(told[0], buf, sizeof(buf))) > 0;) why->append(buf, size_t(n));
  close(told[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "the child for a view of its own could not be started or waited for";
    return true;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoView) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's failures are printed above";
  return true;
}
