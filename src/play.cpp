#include "src/play.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "snes/snes.h"
#include "src/audio.h"
#include "src/cmdline.h"
#include "src/controls.h"
#include "src/files.h"
#include "src/image.h"
#include "src/mpmenu.h"
#include "src/netplay.h"
#include "src/platform.h"
#include "src/rc_rt.h"
#include "src/settings.h"

const double PACE_PERIOD = 0.016639267339780495;
const double PACE_THRESHOLD = 0.014639267339780495;
const double PACE_CAP = 0.1;

void pace_start(Pacer* p, double now) {
  p->acc = 0;
  p->last = now;
}

int pace_turn(Pacer* p, double now, const PaceIo* io) {
  p->acc = std::min(PACE_CAP, p->acc + (now - p->last));
  int ran = 0;
  while (ran < PACE_MAX_FRAMES) {
    int queued = io->queued(io->ctx);
    if (p->audioPaced) {
      if (queued >= p->target) break;
    } else {
      if (p->acc < PACE_THRESHOLD) break;
      p->acc -= PACE_PERIOD;
    }
    int advanced = io->frame(io->ctx, queued);
    if (advanced < 0) {
      if (!p->audioPaced) p->acc += PACE_PERIOD;  // a held-back frame costs no time
      break;
    }
    ran++;
    if (!p->audioPaced && advanced > 1) p->acc -= (advanced - 1) / 60.0988;
  }
  p->last = now;
  return ran;
}

void sramPath(char* out, int n) { std::snprintf(out, size_t(n), "%s%s", g_base, files_battery); }

PlayRect play_pictureRect(int w, int h, int top) {
  int areaH = h - top;
  if (w <= 0 || areaH <= 0) return {0, top, 0, 0};
  // The larger of the two sides that fit decides; the other keeps the 512:448 shape.
  int pw = w, ph = int(int64_t(w) * 448 / 512);
  if (ph > areaH) {
    ph = areaH;
    pw = int(int64_t(areaH) * 512 / 448);
  }
  return {(w - pw) / 2, top + (areaH - ph) / 2, pw, ph};
}

PlayWindow play_windowFit(PlayRect usable, PlayFrame frame, int bar) {
  int aw = usable.w - frame.left - frame.right;
  int ah = usable.h - frame.top - frame.bottom - bar;
  int pw = 1024, ph = 896;
  bool full = aw >= pw && ah >= ph;
  if (!full) {
    int k = std::min(aw / 256, ah / 224);
    if (k >= 1) {
      pw = 256 * k;
      ph = 224 * k;
    } else {
      pw = std::max(8, std::min(aw, int(int64_t(ah) * 512 / 448)));
      ph = std::max(7, int(int64_t(pw) * 448 / 512));
    }
  }
  int outerW = pw + frame.left + frame.right, outerH = ph + bar + frame.top + frame.bottom;
  // Never above or left of the usable area: the title bar stays where it can be grabbed.
  int x = usable.x + std::max(0, (usable.w - outerW) / 2) + frame.left;
  int y = usable.y + std::max(0, (usable.h - outerH) / 2) + frame.top;
  return {x, y, pw, ph + bar, full};
}

const char* const play_keptWindowVar = "TBR_RELAUNCH_WINDOW";
double (*play_placeClock)() = platform_seconds;
static const char kMaximized[] = "maximized";  // after the place, where the window manager had it so

bool play_noDisplay(const char* driver, const char* asked) {
  if (!driver || !mp_video_unseen(driver)) return false;
  for (const char* p = asked; p && *p;) {
    const char* end = std::strchr(p, ',');
    size_t n = end ? size_t(end - p) : std::strlen(p);
    if (n == std::strlen(driver) && SDL_strncasecmp(p, driver, n) == 0) return false;
    p = end ? end + 1 : p + n;
  }
  return true;
}

namespace {

// A whole number of at most six digits, optionally negative, ending at `end`.
const char* number(const char* p, char end, int* out) {
  bool negative = *p == '-';
  if (negative) p++;
  int v = 0, digits = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    if (++digits <= 6) v = v * 10 + (*p - '0');
  if (digits == 0 || digits > 6 || *p != end) return nullptr;
  *out = negative ? -v : v;
  return p + (end ? 1 : 0);
}

// Whether `text` is of the form of a place handed over at all (it may yet be refused): its numbers
// in `out`, and whether it says maximized.
bool keptWindowForm(const char* text, PlayRect* out, bool* maximized) {
  PlayRect r{};
  const char* p = text;
  if (!p || !(p = number(p, ',', &r.x)) || !(p = number(p, ',', &r.y)) || !(p = number(p, ',', &r.w)))
    return false;
  const char* mark = number(p, ',', &r.h);
  bool max = mark && std::strcmp(mark, kMaximized) == 0;
  if (!max && !number(p, 0, &r.h)) return false;
  *out = r;
  *maximized = max;
  return true;
}

}  // namespace

bool play_keptWindow(const char* text, const PlayRect* displays, int n, PlayRect* out, int* display,
                     bool* maximized) {
  PlayRect r{};
  bool max = false;
  if (!keptWindowForm(text, &r, &max)) return false;
  if (r.w < 16 || r.h < 16 || r.w > 16384 || r.h > 16384) return false;
  // The menu bar must be within reach: the window's top row on a display, enough of it across.
  for (int i = 0; i < n; i++) {
    const PlayRect& d = displays[i];
    int across = std::min(r.x + r.w, d.x + d.w) - std::max(r.x, d.x);
    if (r.y >= d.y && r.y < d.y + d.h && across >= std::min(r.w, 64)) {
      *out = r;
      if (display) *display = i;
      if (maximized) *maximized = max;
      return true;
    }
  }
  return false;
}

bool play_keptFits(PlayRect kept, PlayRect usable, PlayFrame frame) {
  return kept.w + frame.left + frame.right <= usable.w && kept.h + frame.top + frame.bottom <= usable.h;
}

namespace {

// What this run knows of the battery file.
struct Battery {
  PlatformFile seen;      // what stands under its name as this run last read, moved or wrote it
  bool refused = false;   // a file refused at start is still under the name (not kept aside yet)
  bool held = false;      // left as it is: this run saves no battery (a link into a missing folder)
  char heldWhy[APP_FILE_SIZE + 200] = "";
  int mark = -1;          // this copy's mark in the program folder
  PlatformFolder gone = PLATFORM_FOLDER_SAME;  // what became of the folder the last save was refused for
  std::vector<uint8_t> start;  // the battery memory as the start left it: loaded, or the cartridge's own
                               // (empty until loadSram)
};
Battery g_battery;

// Nothing under the battery's name: where a save creates the file.
void nothingThere(const char* path) {
  g_battery.seen = PlatformFile();
  g_battery.seen.known = true;
  g_battery.seen.target = path;
}

}  // namespace

void sramForget() {
  platform_leaveFolder(g_battery.mark);
  g_battery = Battery();
}

namespace {

// Reads the battery file into the console (loadSram without what it records of the start).
bool readSram(Snes* snes, char* why, size_t whySize) {
  char path[APP_FILE_SIZE];
  sramPath(path, sizeof(path));
  std::vector<uint8_t> data(131072);
  size_t got = 0;
  uint64_t size = 0;
  int err = 0;
  PlatformRead r = platform_readFile(path, data.data(), data.size(), &got, &size, &g_battery.seen, &err);
  // Only a name that is not there (or a link to a file not made yet) means empty battery memory.
  if (r == PLATFORM_READ_ABSENT) return true;
  if (r == PLATFORM_READ_OK) {
    g_battery.seen.content.assign(data.begin(), data.begin() + long(got));
    if (snes_loadBattery(snes, data.data(), int(got))) return true;
  }
  int want = snes_saveBattery(snes, nullptr);
  if (want <= 0) return true;  // no battery RAM: the file is never written either
  g_battery.refused = true;
  if (r != PLATFORM_READ_OK) {
    char refusal[APP_FILE_SIZE + 200];
    files_refusal(path, r, err, refusal, sizeof(refusal));
    std::printf("battery: %s was not loaded: %s\n", path, refusal);
    if (why && whySize) std::snprintf(why, whySize, "%s", refusal);
    // A link into a folder that is not there (a drive not plugged in): neither moved nor written.
    if (r == PLATFORM_READ_NO_FOLDER) {
      g_battery.held = true;
      std::snprintf(g_battery.heldWhy, sizeof(g_battery.heldWhy), "%s", refusal);
    }
    return false;
  }
  std::printf("battery: %s has %llu bytes, the cartridge keeps %d: not loaded\n", path, (unsigned long long)size, want);
  if (why && whySize)
    std::snprintf(why, whySize, "it has %llu bytes, and this game's battery memory is %d bytes",
                  (unsigned long long)size, want);
  return false;
}

}  // namespace

bool loadSram(Snes* snes, char* why, size_t whySize) {
  int mark = g_battery.mark;
  g_battery = Battery();
  g_battery.mark = mark;
  bool loaded = readSram(snes, why, whySize);
  // A run that ends with this is one that played nothing.
  g_battery.start.assign(size_t(std::max(0, snes_saveBattery(snes, nullptr))), 0);
  if (!g_battery.start.empty()) snes_saveBattery(snes, g_battery.start.data());
  return loaded;
}

namespace {

// Renames the refused battery file to "tdb.srm.bad", or the next free name; `kept` is the name
// used (or the last one tried), errno tells why when that fails.
bool keepAside(const char* path, char* kept, size_t keptSize) {
  if (files_setAside(path, ".bad", kept, keptSize)) {
    std::printf("battery: the old %s is kept as %s\n", path, kept);
    g_battery.refused = false;
    nothingThere(path);
    return true;
  }
  return false;
}

}  // namespace

bool sramSetAside(const char* refusal, char* text, size_t textSize) {
  char path[APP_FILE_SIZE], kept[APP_FILE_SIZE + 16];
  sramPath(path, sizeof(path));
  if (g_battery.held) {
    std::printf("battery: %s is left as it is, and this run does not save the battery\n", path);
    std::snprintf(text, textSize,
                  "The battery file %s was not loaded: %s.\nIt is left as it is, and the game starts with empty "
                  "battery memory, which it does not save in this run.",
                  path, refusal);
    return false;
  }
  if (keepAside(path, kept, sizeof(kept))) {
    std::snprintf(text, textSize,
                  "The battery file %s was not loaded: %s.\nIt is kept as %s, and the game starts with empty "
                  "battery memory.",
                  path, refusal, kept);
    return true;
  }
  const char* reason = std::strerror(errno);
  std::printf("battery: cannot keep %s aside as %s: %s; it is left as it was, and the game will not save over it\n",
              path, kept, reason);
  std::snprintf(text, textSize,
                "The battery file %s was not loaded: %s.\nIt cannot be kept aside as %s (%s), so it is left as it "
                "was and the game will not save over it. The game starts with empty battery memory.",
                path, refusal, kept, reason);
  return false;
}

bool sramHeld() { return g_battery.held; }

namespace {

// Why a save left what it found under the battery's name as it is, as the player is told it.
std::string changeReason(const PlatformWrite& w) {
  switch (w.change) {
    case PLATFORM_CHANGE_FOLDER:
      return "a folder has its name now";
    case PLATFORM_CHANGE_LINK:
      return "a symbolic link was put in its place";
    case PLATFORM_CHANGE_OTHER:
      return "something that is no regular file was put in its place";
    default:
      return w.expect && w.expect->present ? "it holds other contents, saved by another copy of the game or another "
                                             "program"
                                           : "another file was put there";
  }
}

// As a run that played nothing ends: true when nothing is to be written (the line says why), as
// it adds no later play to anything under the battery's name or beside it; false when the file is
// still to be made: the first save in a folder, or one deleted meanwhile (then made anew as it
// was, its time too, so that what was later beside it stays later).
bool nothingToSave(const std::vector<uint8_t>& data, const char* path, bool refusedThere, bool ours,
                   const char* reason, PlatformWrite* w) {
  if (!ours) {
    std::printf("battery: nothing to save: this run played nothing, and %s\n", reason);
    return true;
  }
  if (!refusedThere) {
    std::vector<uint8_t> now;
    PlatformRead r = files_readUpTo(path, data.size() + 1, &now);
    if (r == PLATFORM_READ_OK && now == data) return true;  // it holds those bytes already
    if (r != PLATFORM_READ_ABSENT) {
      std::printf("battery: nothing to save: this run played nothing, and %s is left as it is (it changed while the "
                  "game ran)\n",
                  path);
      return true;
    }
    if (g_battery.seen.present) {
      w->timeOf = &g_battery.seen;
      return false;
    }
  }
  char latest[APP_FILE_SIZE + 16];
  if (files_newerBeside(path, ".conflict", latest, sizeof(latest)) == 0) return false;
  std::printf("battery: nothing to save: this run played nothing, and %s holds a later play than %s\n", latest, path);
  return true;
}

}  // namespace

bool saveSram(Snes* snes, bool keepRefused, char* why, size_t whySize) {
  int size = snes_saveBattery(snes, nullptr);
  if (size <= 0) return true;
  std::vector<uint8_t> data(size_t(size), 0);
  snes_saveBattery(snes, data.data());
  char path[APP_FILE_SIZE], kept[APP_FILE_SIZE + 16];
  sramPath(path, sizeof(path));
  auto fail = [&](const std::string& line) {
    std::printf("%s\n", line.c_str());
    if (why && whySize) std::snprintf(why, whySize, "%s", line.c_str());
    return false;
  };
  if (g_battery.held)
    return fail("battery: not saved: " + std::string(path) + " was not loaded: " + g_battery.heldWhy +
                ", and it is left as it is");
  char reason[3 * APP_FILE_SIZE];
  bool ours = files_landsAsAtStart(path, true, reason, sizeof(reason), &g_battery.gone);
  PlatformWrite w;
  bool playedNothing = data == g_battery.start;  // (never before loadSram: a battery is not empty)
  if (playedNothing && nothingToSave(data, path, keepRefused && g_battery.refused, ours, reason, &w)) return true;
  if (!ours) return fail("can't write " + std::string(path) + ": " + reason);
  // The refused file goes aside first, when it is still the one refused; whatever took its place
  // since is another's, and is not replaced.
  if (keepRefused && g_battery.refused) {
    if (!g_battery.seen.known || platform_asSeen(path, g_battery.seen)) {
      if (!keepAside(path, kept, sizeof(kept)))
        return fail("battery: not saved: " + std::string(path) + " was not loaded, and it cannot be kept aside as " +
                    kept + " (" + std::strerror(errno) + ")");
    } else {
      nothingThere(path);
    }
  }
  PlatformFile wrote;
  w.expect = &g_battery.seen;
  w.wrote = &wrote;
  if (files_save(path, data.data(), data.size(), why, whySize, &w)) {
    g_battery.seen = wrote;
    if (w.madeAnew) std::printf("battery: %s had been deleted while the game ran; it is saved anew\n", path);
    return true;
  }
  if (w.fail != PLATFORM_WRITE_CHANGED) return false;
  if (playedNothing) {  // something came under the name just now: it is another's later save
    std::printf("battery: nothing to save: this run played nothing, and %s is left as it is\n", path);
    return true;
  }
  // What stands there now is not what this run knew (or cannot be told): both stay.
  if (!files_saveBeside(path, ".conflict", data.data(), data.size(), kept, sizeof(kept), why, whySize)) return false;
  bool unreadable = w.change == PLATFORM_CHANGE_UNREADABLE;
  std::string cannot = std::string("cannot be read now (") + std::strerror(w.err) + ")";
  std::string line = unreadable ? cannot : "changed while the game ran (" + changeReason(w) + ")";
  std::string box = unreadable ? cannot + ", so the game cannot tell whether it changed while it ran"
                               : "changed while the game ran: " + changeReason(w);
  std::printf("battery: %s %s, so it is left as it is; this play's battery memory is saved as %s\n", path,
              line.c_str(), kept);
  if (why && whySize)
    std::snprintf(why, whySize,
                  "The battery file %s %s.\nIt is left as it is, and this play's battery memory is saved beside it "
                  "as\n%s\nTo play on from it, rename it to %s once the game has ended (move what has that name "
                  "now elsewhere first if you want to keep that too).",
                  path, box.c_str(), kept, files_battery);
  return true;
}

bool sramLaterBeside(char* text, size_t textSize) {
  char path[APP_FILE_SIZE], latest[APP_FILE_SIZE + 16];
  sramPath(path, sizeof(path));
  int n = files_newerBeside(path, ".conflict", latest, sizeof(latest));
  if (n == 0) return false;
  const std::string b = files_battery;
  bool there = platform_nameExists(path);
  std::string more = n > 1 ? std::to_string(n - 1) + " more such file" + (n > 2 ? "s" : "") : "";
  std::printf("battery: %s holds a later play than %s%s%s; to play on from it, rename it to %s\n", latest, path,
              there ? "" : " (which is not there)", more.empty() ? "" : (" (and " + more + ")").c_str(), b.c_str());
  std::string box = (there ? "The battery file " + b + " holds an earlier play than\n"
                           : "There is no battery file " + b + " now, but a play is kept as\n") +
                    latest + "\n" + (more.empty() ? "" : "(and " + more + " beside it)\n") +
                    "A game saved it there when it found " + b + " changed as it ended. To play on from it, quit now "
                    "and rename it to " + b + " (move " + b + " elsewhere first to keep it too). Playing on with " + b +
                    " instead saves a later play there, and the starts after that tell this no more.";
  std::snprintf(text, textSize, "%s", box.c_str());
  return true;
}

bool sramEnterFolder(char* text, size_t textSize) {
  platform_leaveFolder(g_battery.mark);
  bool others = false;
  g_battery.mark = platform_enterFolder(g_base, &others);
  if (!others) return false;
  char path[APP_FILE_SIZE];
  sramPath(path, sizeof(path));
  const char* folder = g_base[0] ? g_base : "the working folder";
  std::printf("battery: another copy of the game runs in %s: each that played saves %s as it ends, and one that finds "
              "it changed by the other saves beside it; one that played nothing leaves it as it is\n",
              folder, path);
  std::snprintf(text, textSize,
                "Another copy of the game is running in\n%s\nBoth keep their battery memory in %s. Each that played "
                "saves it as it ends: one that finds the other's save there leaves it and saves its own beside it. "
                "One that played nothing leaves the file as it is.",
                folder, files_battery);
  return true;
}

void sramLeaveFolder() {
  platform_leaveFolder(g_battery.mark);
  g_battery.mark = -1;
}

std::vector<std::string> relaunchArguments(const char* args, const char* romArg) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = args;; p++) {
    if (*p == ' ' || !*p) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (!*p) break;
    } else {
      word += *p;
    }
  }
  if (romArg) {
    words.push_back("--rom");
    words.push_back(romArg);
  }
  return words;
}

namespace {

struct Play {
  bool interp, bot;
  SDL_Window* win;
  SDL_Renderer* ren;
  SDL_Texture* tex;
  SDL_AudioDeviceID audio;
  int rate;
  Snes* snes;
  Net net;
  Resampler rs;
  AudioStats stats;
  mp_handle hwnd;
  CpuExecHook hook;
  uint32_t frame;
  uint32_t underruns, drops;
  bool fullscreen;
  bool coversScreen;  // in full screen by covering the screen itself
  bool windowedMaximized;  // maximized by the window manager before full screen
  PlayRect normal;         // the client area as the window last was while neither maximized nor in full screen
  PlayRect asked;          // the place the program last asked for the window as it placed it
  bool seen;               // a place the window took since, as a plain window
  PlayRect seenPlace;      // that place (the latest such)
  double seenAt;           // and when it was taken
  bool kept;            // the window goes where it was before Host, Join or Leave
  PlayRect keptPlace;   // its client area then, the menu bar included
  bool keptMaximized;   // maximized then
  char title[200];      // the online title last shown
};

uint8_t g_frameBuffer[512 * 480 * 4];
Play g_play;

int playQueued(void* ctx) {
  Play* p = static_cast<Play*>(ctx);
  return p->audio ? int(SDL_GetQueuedAudioSize(p->audio) / 4) : 0;
}

// Every title goes through here: without sound the title is the only place that says so.
void showTitle(Play* p, const char* title) {
  char text[240];
  std::snprintf(text, sizeof(text), "%s%s", title, p->audio ? "" : " - no sound");
  SDL_SetWindowTitle(p->win, text);
}

double recompiledShare() {
  double total = double(rc_icount) + double(g_missRom) + double(g_missRam);
  return total > 0 ? 100.0 * double(rc_icount) / total : 0.0;
}

// The online state in the title, set only when it changed: while no frame runs the loop asks
// on every turn, so a held game still tells what it waits for.
void showOnlineTitle(Play* p) {
  char online[160], title[200];
  net_title(&p->net, online, sizeof(online));
  std::snprintf(title, sizeof(title), "Tidebreaker - native - %s", online);
  if (std::strcmp(title, p->title) == 0) return;
  std::snprintf(p->title, sizeof(p->title), "%s", title);
  showTitle(p, title);
}

int playFrame(void* ctx, int queued) {
  Play* p = static_cast<Play*>(ctx);
  uint16_t local = p->bot ? botButtons(p->frame)
                          : p->net.state == NET_PLAYING ? controls_everything() : controls_player(0);
  uint16_t mask1 = local, mask2 = controls_player(1);
  if (p->net.is_host && p->net.state == NET_HOST_WAITING) net_host_poll(&p->net, p->snes);
  if (net_host_joining(&p->net)) return -1;  // both sides start from the state on its way
  if (p->net.state == NET_PLAYING && !net_next_frame(&p->net, local, &mask1, &mask2)) return -1;
  if (p->audio && p->frame > 120 && queued == 0) {
    p->underruns++;
    std::printf("audio underrun at frame %u (video frame %u)\n", p->frame, p->snes->frames);
  }
  controls_setButtons(p->snes, mask1, mask2);
  uint32_t before = p->snes->frames;
  runFrame(p->snes, p->hook);
  net_after_frame(&p->net, p->snes);
  int advanced = int(p->snes->frames - before);
  p->frame++;
  if (p->audio) {
    if (g_audioOld) audioOutOld(p->audio, p->snes, queued, &p->drops);
    else audioOutNew(p->audio, &p->rs, p->snes, &p->stats, queued, p->frame, p->rate * 0.05, p->rate);
  }
  void* pixels;
  int pitch;
  if (SDL_LockTexture(p->tex, nullptr, &pixels, &pitch) == 0) {
    if (pitch == 2048) snes_setPixels(p->snes, static_cast<uint8_t*>(pixels));
    else {
      snes_setPixels(p->snes, g_frameBuffer);
      for (int y = 0; y < 480; y++)
        std::memcpy(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch), g_frameBuffer + y * 2048,
                    size_t(std::min(pitch, 2048)));
    }
    SDL_UnlockTexture(p->tex);
  }
  if (!p->interp) {
    char title[200];
    if (p->frame % 30 == 0 && p->net.state != NET_OFF) {
      showOnlineTitle(p);
    } else if (p->frame % 300 == 0 && p->net.state == NET_OFF) {
      std::snprintf(title, sizeof(title), "Tidebreaker - native (%.2f%% recompiled)", recompiledShare());
      showTitle(p, title);
    }
  }
  return advanced;
}

// Keys and clicks that came while a join waits act neither now nor after it; Escape ends the
// program, as in play, the way closing the window does. True while the join may go on.
bool joinInputTaken() {
  SDL_PumpEvents();
  SDL_Event taken[64];
  bool escape = false;
  for (int n; (n = SDL_PeepEvents(taken, 64, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL)) > 0;)
    for (int i = 0; i < n; i++)
      escape = escape || (taken[i].type == SDL_KEYDOWN && !taken[i].key.repeat &&
                          taken[i].key.keysym.scancode == SDL_SCANCODE_ESCAPE);
  if (escape && !SDL_HasEvent(SDL_QUIT)) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return !SDL_HasEvent(SDL_QUIT) && !platform_quitRequested();
}

// While a join waits for the host, from the connect wait on: the title tells how far it has
// come and the window stays alive; closing it, or Escape, ends the join.
bool joinTick(void* ctx, const Net*) {
  Play* p = static_cast<Play*>(ctx);
  showOnlineTitle(p);
  return joinInputTaken();
}

// "Could not join the game at A.\nThe host refuses ... of play.\nTry again in 2 minutes.\n
// Playing offline.": the join's own reason, then what the player can do, each a sentence.
void joinFailedText(const Net* net, char* out, int n) {
  char reason[sizeof(net->status)], advice[sizeof(net->advice)];
  std::snprintf(reason, sizeof(reason), "%s", net->status);
  std::snprintf(advice, sizeof(advice), "%s", net->advice);
  reason[0] = char(std::toupper(static_cast<unsigned char>(reason[0])));
  advice[0] = char(std::toupper(static_cast<unsigned char>(advice[0])));
  std::snprintf(out, size_t(n), "Could not join the game at %s.\n%s.\n%s%sPlaying offline.", g_netJoin, reason,
                advice, advice[0] ? ".\n" : "");
}

void startOnline(Play* p, char* fail, int n) {
  if (!net_startup()) {
    std::snprintf(fail, size_t(n), "Windows networking failed to start.\nPlaying offline.");
  } else if (g_netHost) {
    int port = g_cfgPort;
    if (g_netHost[0] && !parsePort(g_netHost, &port)) {
      std::snprintf(fail, size_t(n), "Could not host: \"%s\" is not a port number from 1 to 65535.\nPlaying offline.",
                    g_netHost);
    } else if (!net_host_listen(&p->net, port, g_netDelay)) {
      std::snprintf(fail, size_t(n),
                    "Could not host: port %d is already in use (is another copy hosting?).\nPlaying offline.", port);
    }
  } else {
    // (an IPv6 address has no port after its last colon: the join refuses it with its own reason)
    if (!net_address_ipv6(g_netJoin) && !addressPortOk(g_netJoin)) {
      std::snprintf(fail, size_t(n),
                    "Could not join the game at %s.\nThe port after the colon must be a number from 1 to 65535.\n"
                    "Playing offline.",
                    g_netJoin);
      return;
    }
    char offline[240];
    std::snprintf(offline, sizeof(offline), "%s", SDL_GetWindowTitle(p->win));
    showTitle(p, "Tidebreaker - native - connecting ...");
    net_join_watch = {joinTick, p};
    bool joined = net_join(&p->net, g_netJoin, p->snes, 10000);
    net_join_watch = {};
    // What came after the last look at the queue, during the join's last moment, goes too.
    joinInputTaken();
    if (!joined) {
      SDL_SetWindowTitle(p->win, offline);  // it plays offline from now on: the title says no more
      if (SDL_HasEvent(SDL_QUIT) || platform_quitRequested()) return;  // closed meanwhile: nothing to tell
      joinFailedText(&p->net, fail, n);
    } else if (!g_hiddenTest) {
      std::snprintf(g_lastHost, sizeof(g_lastHost), "%s", g_netJoin);
      if (char* colon = std::strrchr(g_lastHost, ':')) *colon = 0;
      cfgSave();
    }
  }
}

// Where the display is to be found, told as the player gave it (as plain text: it is theirs to
// type, but a terminal is no place for control characters).
void tellNoDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  char why[600];
  if ((x && *x) || (wayland && *wayland)) {
    char xs[200] = "", ws[200] = "";
    if (x && *x) mp_plain_text(x, xs, sizeof(xs));
    if (wayland && *wayland) mp_plain_text(wayland, ws, sizeof(ws));
    std::snprintf(why, sizeof(why), "%s%s%s%s%s cannot be opened", xs[0] ? "the display DISPLAY=" : "", xs,
                  xs[0] && ws[0] ? " and " : "", ws[0] ? "the display WAYLAND_DISPLAY=" : "", ws);
  } else {
    std::snprintf(why, sizeof(why), "neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  std::printf("window: no display found (%s), so nobody would see the game. Start it in a desktop session, or "
              "give it the display to show its window on: DISPLAY=:0 (X11; ssh -X brings yours along) or "
              "WAYLAND_DISPLAY=wayland-0 (Wayland) before the command. SDL_VIDEODRIVER=dummy runs it without a "
              "window on purpose.\n",
              why);
}

void keptTooLarge(PlayRect usable) {
  std::printf("window: the place handed over by the copy before is larger than the screen's usable %dx%d; "
              "fitted to the screen instead\n",
              usable.w, usable.h);
}

// The usable area of the display the window is on (the first display before there is a
// window); false when the system cannot tell.
bool usableArea(SDL_Window* win, PlayRect* out) {
  int d = win ? SDL_GetWindowDisplayIndex(win) : 0;
  SDL_Rect r;
  if (d < 0 || (SDL_GetDisplayUsableBounds(d, &r) != 0 && SDL_GetDisplayBounds(d, &r) != 0)) return false;
  *out = {r.x, r.y, r.w, r.h};
  return true;
}

// The window manager's frame around the shown window.
PlayFrame windowFrame(Play* p) {
  PlayFrame frame{};
  platform_windowFrame(p->win, &frame.top, &frame.left, &frame.bottom, &frame.right);
  return frame;
}

// Where SDL puts a window of w x h that it is asked to centre: in the middle of its display.
PlayRect centred(SDL_Window* win, int w, int h) {
  SDL_Rect d{0, 0, w, h};
  SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(win)), &d);
  return {d.x + (d.w - w) / 2, d.y + (d.h - h) / 2, w, h};
}

// Once the bar's height and the window manager's frame are known: 1024x896 below the bar,
// centred, where that fits; else the size that fits, with the title and the bar on screen.
// A window handed over by the copy before goes back where the player had it (a maximized one
// where it goes back to when restored: it is maximized from there once placed).
void placeWindow(Play* p) {
  PlayRect usable;
  if (!usableArea(p->win, &usable)) usable = {0, 0, 1 << 20, 1 << 20};
  if (p->kept) {
    PlayFrame frame = windowFrame(p);  // the frame must fit on the screen too
    if (play_keptFits(p->keptPlace, usable, frame)) {
      p->asked = p->keptPlace;
      platform_sizeWindow(p->win, p->keptPlace.w, p->keptPlace.h);
      platform_placeWindow(p->win, p->keptPlace.x, p->keptPlace.y);
      return;
    }
    keptTooLarge(usable);
    p->kept = false;
  }
  int bar = mp_bar_height(p->hwnd);
  // On a roomy screen any frame fits.
  bool roomy = play_windowFit(usable, {64, 16, 16, 16}, bar).full;
  PlayFrame frame = roomy ? PlayFrame{} : windowFrame(p);
  PlayWindow w = play_windowFit(usable, frame, bar);
  if (w.full) {
    if (!p->hwnd) return;  // as it was made
    p->asked = centred(p->win, 1024, 896 + bar);
    platform_sizeWindow(p->win, 1024, 896 + bar);
    SDL_SetWindowPosition(p->win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return;
  }
  p->asked = {w.x, w.y, w.w, w.h};
  platform_sizeWindow(p->win, w.w, w.h);
  SDL_SetWindowPosition(p->win, w.x, w.y);
  std::printf("window: %dx%d picture to fit the screen's usable %dx%d\n", w.w, w.h - bar, usable.w, usable.h);
}

// A window manager that keeps the window at a size of its own (a tiling one) answers the size
// asked for with that one: the next frame is laid out for it.
void takeKeptSize(Play* p) {
  if (!platform_followWindowSize(p->win, 500)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(p->win, &w, &h);
  std::printf("window: the window manager keeps the window at %dx%d\n", w, h);
}

// The client area where it is now.
PlayRect currentPlace(Play* p) {
  PlayRect r{};
  platform_windowPosition(p->win, &r.x, &r.y);
  SDL_GetWindowSize(p->win, &r.w, &r.h);
  return r;
}

// A window manager may size the window for maximizing it before it says that it has maximized it
// (fluxbox does so a few ms before, more on a busy PC; the other way round as well): a place the
// window takes as a plain window is its normal one only once it has kept it for this long.
const double kPlaceSettles = 0.5;

// The window where it is, if it is a plain one now (neither maximized nor in full screen): where a
// maximized one is to go back to, and where the next copy makes it before it maximizes it, once it
// has stayed so (settlePlace). Seen maximized, what it took just before was the way to that.
void notePlace(Play* p) {
  if (p->fullscreen) return;
  p->seen = !platform_windowMaximized(p->win);
  if (!p->seen) return;
  p->seenPlace = currentPlace(p);
  p->seenAt = play_placeClock();
}

// The place last seen as a plain window taken as the normal one, where the window has kept it so
// long, as a plain one still.
void settlePlace(Play* p) {
  if (!p->seen || play_placeClock() - p->seenAt < kPlaceSettles) return;
  p->seen = false;
  if (!p->fullscreen && !platform_windowMaximized(p->win)) p->normal = p->seenPlace;
}

// The window as placed, before the game's first frame: a graphics driver may take up a size the
// window got after the renderer was made only at a present (Mesa's software one does so). A
// window handed over maximized is maximized now, so that the window manager has the place given
// to go back to.
void settleWindow(Play* p) {
  takeKeptSize(p);
  // The place asked for is the normal one until the window has kept one as a plain window: a rule
  // of the player's may have the window manager maximize it from its first showing, and restore it
  // where a new window of that size asked there goes (as openbox and fluxbox do).
  p->normal = p->asked;
  notePlace(p);
  if (p->kept && p->keptMaximized) {
    platform_maximizeWindow(p->win);
    takeKeptSize(p);
  }
  SDL_RenderClear(p->ren);
  SDL_RenderPresent(p->ren);
}

void toggleFullscreen(Play* p) {
  p->fullscreen = !p->fullscreen;
  if (p->fullscreen) {
    // (taken from the window manager: SDL may not have heard yet that it maximized the window again)
    p->windowedMaximized = platform_windowMaximized(p->win);
    if (!p->windowedMaximized) p->normal = currentPlace(p);
    p->seen = false;
    // Where nothing would take the window to full screen (no window manager), SDL would lay the
    // picture out for the whole screen while the window kept its size: it covers the screen itself.
    SDL_Rect screen;
    p->coversScreen = !platform_fullscreenByDesktop(p->win) &&
                      SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(p->win)), &screen) == 0;
    if (p->coversScreen) {
      platform_placeWindow(p->win, screen.x, screen.y);
      platform_sizeWindow(p->win, screen.w, screen.h);
    } else {
      SDL_SetWindowFullscreen(p->win, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    mp_show_menu(p->hwnd, 0);
  } else {
    mp_show_menu(p->hwnd, 1);
    if (!p->coversScreen) SDL_SetWindowFullscreen(p->win, 0);
    if (p->windowedMaximized) {
      // Maximized again, as the window manager had it (some take that away for full screen): a
      // size or a place asked for would make it a window of that size instead.
      platform_maximizeWindow(p->win);
    } else {
      // Without a window manager nothing restores the window: SDL would keep the desktop's size
      // for a window that never changed, and the picture would be drawn past its edges.
      platform_sizeWindow(p->win, p->normal.w, p->normal.h);
      platform_placeWindow(p->win, p->normal.x, p->normal.y);
    }
  }
  takeKeptSize(p);
}

// Keys that a menu or a box took stay kept from the game until they are released; with `hold`
// every key down now is taken too, with `askSystem` also those SDL knows nothing of (pressed for
// a box in a window of its own, or before the window had the keyboard: their repeats would
// reach the game as presses). The system is asked besides only while a kept key is down only as
// it tells.
void holdKeys(Play* p, bool hold, bool askSystem) {
  const uint8_t* keys = SDL_GetKeyboardState(nullptr);
  uint8_t system[SDL_NUM_SCANCODES];
  bool told = (askSystem || controls_keptUnseen(keys)) && controls_systemKeys(p->win, system);
  controls_holdKeys(keys, hold, told ? system : nullptr);
}

// How far the end of a game that ran has come. The display's end may come in the middle of it (a
// box up, the window closing): what is left is then done from there, without the display.
enum EndStep {
  END_NOT_BEGUN,  // the game plays (or a dialog of its menus is up)
  END_BATTERY,    // the battery is saved, a box may ask or tell of it
  END_SETTINGS,   // the settings, a box may tell that they are not saved
  END_WINDOW,     // the last lines are written, the window closes
  END_RELAUNCH,   // the next copy starts, a box may tell that it cannot
};
struct GameEnd {
  EndStep step;
  bool guest;         // this PC joined a game: the battery is the host's
  bool refused;       // the battery file refused at start is still under its name
  bool relaunch;      // Host, Join or Leave: the game starts anew
  char relaunchArgs[200];
  bool settingsTold;  // a box said that the settings were not saved
  bool lost;          // the battery memory was not saved (so far)
  bool asking;        // a save failed, and a box asks what to do
};
GameEnd g_end;

// What asked for the end, as the lines of the end tell it.
const char* endAskedBy() {
  switch (platform_endCause()) {
    case PLATFORM_END_SIGNAL:
      break;
    case PLATFORM_END_DISPLAY:
      return "the display ended";
    case PLATFORM_END_REFUSED:
      return "the display refused a request";
  }
  return "the game was asked to end by a signal";
}

// The end asked for while the box asked whether to try a failed save again: the cause may have
// been put right meanwhile (the drive plugged back, the file made writable), so the save is tried
// once more, without waiting for anything. False when the battery memory is not saved.
bool lastTry(Play* p, bool keepRefused) {
  g_end.asking = false;
  if (saveSram(p->snes, keepRefused)) {
    std::printf("battery: saved on a last try as %s\n", endAskedBy());
    return true;
  }
  std::printf("battery: not saved: %s\n", endAskedBy());
  return false;
}

// A save that failed while the window closes: the player would otherwise believe it done.
// `hadFile`: something is there that stays as it was.
void tellSaveFailed(Play* p, const char* line, bool hadFile) {
  char text[3 * APP_FILE_SIZE];
  std::snprintf(text, sizeof(text), "%s%s", line, hadFile ? "\nThe file on disk is left as it was." : "");
  mp_message_box(p->win, SDL_MESSAGEBOX_WARNING, "Tidebreaker", text, 0);
}

// The battery saved as the game ends. A save that fails at a quit the player asked for asks
// whether to try again (the player may free space meanwhile); after a signal, or where no box
// can be seen, nothing waits: the line says that the battery was not saved, and why. At Host,
// Join or Leave (`goesOn`) the game does not quit: the other answer goes on without saving.
// False when the battery memory was not saved.
bool saveAtQuit(Play* p, bool keepRefused, bool goesOn) {
  char path[APP_FILE_SIZE];
  sramPath(path, sizeof(path));
  const char* without = goesOn ? "go on without saving" : "quit without saving";
  for (;;) {
    char why[3 * APP_FILE_SIZE] = "";
    bool saved = saveSram(p->snes, keepRefused, why, sizeof(why));
    g_end.lost = !saved;
    g_end.asking = false;
    if (saved || sramHeld()) {
      // Saved beside a file that changed, or not saved by what was told at start: said once more.
      if (why[0] && !platform_quitRequested()) mp_message_box(p->win, SDL_MESSAGEBOX_WARNING, "Tidebreaker", why, 0);
      return saved;
    }
    if (platform_quitRequested()) {
      std::printf("battery: not saved: %s, so %s did not wait to try again\n", endAskedBy(),
                  platform_endCause() == PLATFORM_END_SIGNAL ? "it" : "the game");
      return false;
    }
    char text[4 * APP_FILE_SIZE];
    if (g_battery.gone == PLATFORM_FOLDER_DELETED) {  // no try brings it back
      std::snprintf(text, sizeof(text),
                    "%s\n\nA folder that was deleted does not come back, so this play's battery memory cannot be "
                    "saved there: the game %s without saving it.",
                    why, goesOn ? "goes on" : "quits");
      g_end.asking = true;
      mp_message_box(p->win, SDL_MESSAGEBOX_WARNING, "Tidebreaker", text, 0);
      std::printf("battery: not saved: %s\n", without);
      return false;
    }
    const char* once = g_battery.gone == PLATFORM_FOLDER_OUT_OF_REACH
                           ? "once the drive is back (plugged in and mounted where it was)"
                       : g_battery.gone == PLATFORM_FOLDER_MOVED
                           ? "once the folder is renamed back (what has its name now moved elsewhere first)"
                           : "once that is put right (space freed on the disk, say, or the file made writable)";
    std::snprintf(text, sizeof(text), "%s%s\n\nTry again %s, or %s this play's battery memory.", why,
                  files_fileThere(path) ? "\nThe file on disk is left as it was." : "", once, without);
    const char* no = goesOn ? "Go on without saving" : "Quit without saving";
    g_end.asking = true;
    if (mp_question_box(p->win, SDL_MESSAGEBOX_WARNING, "Tidebreaker", text, "Try again", no) != 1) {
      if (!platform_quitRequested()) {
        std::printf("battery: not saved: %s\n", without);
        return false;
      }
      return lastTry(p, keepRefused);
    }
    std::printf("battery: trying again\n");
  }
}

// The window's client area as the player has it where it is a plain window, else (maximized, or
// in full screen) the one it goes back to; and whether the window manager has it maximized.
PlayRect windowPlace(Play* p, bool* maximized) {
  *maximized = p->fullscreen ? p->windowedMaximized : platform_windowMaximized(p->win);
  if (*maximized || p->fullscreen) return p->normal;
  return currentPlace(p);
}

// The place goes to the new copy in its environment, not on its command line, which stays
// as Host, Join and Leave form it. A copy that cannot start is told (the player would otherwise
// be left with no game and no word): false then.
bool relaunchWith(const char* args, PlayRect place, bool maximized) {
  std::vector<std::string> words = relaunchArguments(args, g_romArg);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  char text[64];
  std::snprintf(text, sizeof(text), "%d,%d,%d,%d%s%s", place.x, place.y, place.w, place.h, maximized ? "," : "",
                maximized ? kMaximized : "");
  setenv(play_keptWindowVar, text, 1);
  bool started = mp_relaunch(argv.data()) == 1;
  int err = errno;
  unsetenv(play_keptWindowVar);
  if (started) return true;
  // What the new copy was to do, as the arguments Host, Join and Leave form say it.
  std::string what = "play offline";
  if (std::strncmp(args, "--host ", 7) == 0) what = "host a game";
  else if (std::strncmp(args, "--join ", 7) == 0) what = "join the game at " + std::string(args + 7);
  std::printf("relaunch: cannot start the game again to %s: %s\n", what.c_str(), std::strerror(err));
  char box[600];
  std::snprintf(box, sizeof(box), "The game could not start again to %s (%s).\nStart it yourself to play on.",
                what.c_str(), std::strerror(err));
  mp_message_box(nullptr, SDL_MESSAGEBOX_ERROR, "Tidebreaker", box, 0);
  return false;
}

// The place handed over by the copy before, taken once: no later start of anything finds it.
// One larger than the usable area of its display (the screen changed since) is not taken: the
// window is then fitted to the screen as at the first start.
bool takeKeptWindow(PlayRect* out, bool* maximized) {
  const char* text = std::getenv(play_keptWindowVar);
  if (!text) return false;
  char copy[64];
  std::snprintf(copy, sizeof(copy), "%s", text);
  unsetenv(play_keptWindowVar);
  std::vector<PlayRect> displays;
  std::vector<int> indices;
  for (int d = 0; d < SDL_GetNumVideoDisplays(); d++) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(d, &r) != 0) continue;
    displays.push_back({r.x, r.y, r.w, r.h});
    indices.push_back(d);
  }
  int on = 0;
  PlayRect formed;
  bool mark;
  if (!keptWindowForm(copy, &formed, &mark)) {
    char plain[sizeof(copy)];
    mp_plain_text(copy, plain, sizeof(plain));
    std::printf("window: the place handed over by the copy before in %s, \"%s\", is not of the form x,y,w,h or "
                "x,y,w,h,maximized; not used\n",
                play_keptWindowVar, plain);
    return false;
  }
  if (!play_keptWindow(copy, displays.data(), int(displays.size()), out, &on, maximized)) {
    std::printf("window: the place handed over by the copy before is not one on this screen; not used\n");
    return false;
  }
  SDL_Rect r;
  PlayRect usable = displays[size_t(on)];
  if (SDL_GetDisplayUsableBounds(indices[size_t(on)], &r) == 0) usable = {r.x, r.y, r.w, r.h};
  if (play_keptFits(*out, usable, {})) return true;
  keptTooLarge(usable);
  return false;
}

}  // namespace

void play_endedBeforePlay() {
  std::printf("%s before %s began: nothing was played, and nothing is saved\n", endAskedBy(),
              platform_endCause() == PLATFORM_END_SIGNAL ? "it" : "the game");
}

namespace {

// What the session opened, closed: the sound, the window and the console.
void closeSession(Play* p) {
  if (p->audio) SDL_CloseAudioDevice(p->audio);
  mp_fullscreen = nullptr;
  platform_watchWindow(nullptr);  // (its end now is the game's own)
  SDL_DestroyTexture(p->tex);
  SDL_DestroyRenderer(p->ren);
  SDL_DestroyWindow(p->win);
  SDL_Quit();
  snes_free(p->snes);
}

// The session asked to end before its game began: nothing is saved (the battery memory is what
// it loaded, or the cartridge's own).
int endBeforePlay(Play* p) {
  net_close(&p->net);
  sramLeaveFolder();
  if (!platform_displayGone()) closeSession(p);  // (nothing of the window is there to close)
  play_endedBeforePlay();
  return 0;
}

// The end of a game that ran, from the step `from` on (END_WINDOW at the latest): the partner told, the battery saved
// (where it fails, a box asks whether to try again, unless the end was asked for otherwise), the
// settings, the last lines, the window closed, and the next copy started after Host, Join or
// Leave. Returns the exit status.
int finishGame(Play* p, EndStep from) {
  GameEnd& e = g_end;
  mp_hold_boxes(true);  // (the key or the click that ended the game may come twice)
  if (from <= END_BATTERY) {
    e.step = END_BATTERY;
    if (p->net.state != NET_OFF)
      std::printf("online: %s, %u lockstep frames, %u desyncs, final RAM hash %08x\n", p->net.status, p->net.frame,
                  p->net.desyncs, net_ram_hash(p->snes));
    net_close(&p->net);
    // A battery that could not be saved ends the program with a failure, for whoever started it.
    e.lost = !e.guest && !g_hiddenTest && !saveAtQuit(p, e.refused, e.relaunch && !platform_quitRequested());
  }
  char text[4 * APP_FILE_SIZE];
  if (from <= END_SETTINGS) {
    e.step = END_SETTINGS;
    // Settings whose save failed, tried again as the battery was (a drive may be back).
    if (!g_hiddenTest) cfgSaveUnsaved();
    // Settings changed in this run that are not saved: said once more as the game ends.
    if (!g_hiddenTest && cfgTellUnsaved(text, sizeof(text)) && !e.settingsTold && !platform_quitRequested())
      mp_message_box(p->win, SDL_MESSAGEBOX_WARNING, "Tidebreaker", text, 0);
  }
  e.step = END_WINDOW;
  int status = e.lost ? 1 : 0;
  // A copy started now (by Host, Join or Leave) is no second copy: this one has saved.
  sramLeaveFolder();
  std::printf("audio (%s): %u underruns, %u dropped blocks in %u frames\n", g_audioOld ? "old" : "new",
              p->underruns, p->drops, p->frame);
  if (!g_hiddenTest) files_writeCoverage("play");
  if (platform_displayGone()) return status;  // (nothing of the window is there to close)
  bool maximized = false;
  PlayRect place = windowPlace(p, &maximized);
  closeSession(p);
  e.step = END_RELAUNCH;
  if (e.relaunch && !platform_quitRequested() && !relaunchWith(e.relaunchArgs, place, maximized)) return 1;
  return status;
}

// The display's end, wherever the game is then: before its game began nothing is saved; else the
// game ends as a signal ends it, from the step under way (whose box the display took with it).
int endWithoutDisplay() {
  Play* p = &g_play;
  switch (g_end.step) {
    case END_NOT_BEGUN:
      if (p->frame == 0 && !g_hiddenTest) return endBeforePlay(p);
      return finishGame(p, END_BATTERY);
    case END_BATTERY:
      if (g_end.asking) g_end.lost = !lastTry(p, g_end.refused);
      return finishGame(p, END_SETTINGS);
    case END_SETTINGS:
      return finishGame(p, END_WINDOW);
    case END_WINDOW:
      return g_end.lost ? 1 : 0;
    case END_RELAUNCH:
      break;
  }
  return 1;  // (the box that told that the next copy could not start)
}

}  // namespace

bool play_displayFound() {
  if (!mp_keep_video()) {
    std::printf("window: SDL cannot start its video part: %s\n", SDL_GetError());
    return false;
  }
  if (!play_noDisplay(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"))) return true;
  tellNoDisplay();
  mp_release_kept_video();
  return false;
}

int modePlay(bool interp, bool bot) {
  Play* p = &g_play;
  std::memset(p, 0, sizeof(*p));
  g_end = GameEnd();
  platform_onDisplayEnd(endWithoutDisplay);
  mp_hold_boxes(false);
  // Alt+Return in a dialog or a box over the game window.
  mp_fullscreen = [] { toggleFullscreen(&g_play); };
  p->interp = interp;
  p->bot = bot;
  p->hook = interp ? hookTrace : hookRecomp;

  if (g_hiddenTest && g_virtualPads) onlyVirtualPads();
  // Sound starts on its own below: the game plays on without it.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    std::printf("SDL init failed: %s\n", SDL_GetError());
    return 1;
  }
  mp_release_kept_video();  // the game's own display connection is open now
  // Where SDL found no display it draws off screen (the display went since the start looked): the
  // game would play on unseen, and not end.
  if (play_noDisplay(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"))) {
    tellNoDisplay();
    SDL_Quit();
    return 1;
  }
  // Made hidden, and shown then (unless hidden for a test), once: with what its renderer will need.
  uint32_t winFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  // Fitted to the screen from the start; the bar and the frame are reckoned once known.
  PlayWindow start{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), 1024, 896, true};
  PlayRect usable;
  if (usableArea(nullptr, &usable)) {
    PlayWindow fit = play_windowFit(usable, {}, 0);
    if (!fit.full) start = fit;
  }
  p->kept = takeKeptWindow(&p->keptPlace, &p->keptMaximized);
  if (p->kept) start = {p->keptPlace.x, p->keptPlace.y, p->keptPlace.w, p->keptPlace.h, false};
  p->win = platform_createWindow(interp ? "TDB (interpreter)" : "Tidebreaker - native", start.x, start.y, start.w,
                                 start.h, winFlags);
  if (p->win) p->asked = start.x == int(SDL_WINDOWPOS_CENTERED) ? centred(p->win, start.w, start.h)
                                                                 : PlayRect{start.x, start.y, start.w, start.h};
  if (p->win && !g_hiddenTest) SDL_ShowWindow(p->win);
  if (p->win) p->ren = platform_createRenderer(p->win, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (p->ren) {
    p->tex = SDL_CreateTexture(p->ren, SDL_PIXELFORMAT_RGBX8888, SDL_TEXTUREACCESS_STREAMING, 512, 480);
  }
  if (!p->tex) {
    std::printf("window: cannot create the game window: %s\n", SDL_GetError());
    if (p->ren) SDL_DestroyRenderer(p->ren);
    if (p->win) SDL_DestroyWindow(p->win);
    SDL_Quit();
    return 1;
  }
  platform_watchWindow(p->win);  // (another program may destroy it: the game then ends as when it closes)
  p->audio = audioOpen();
  p->rate = 48000;
  if (!p->audio) showTitle(p, interp ? "TDB (interpreter)" : "Tidebreaker - native");
  for (int i = 0; g_hiddenTest && i < g_virtualPads; i++) attachVirtualPad();
  SDL_version v;
  SDL_GetVersion(&v);
  std::printf("SDL %d.%d.%d, %d joystick device(s) at start\n", v.major, v.minor, v.patch, SDL_NumJoysticks());

  controls_init();
  p->snes = newSnes();
  // Told before play starts, and before online play, whose partner would wait on a box. An end
  // asked for while one is up (a signal, the display's end) ends the session there, as the box's
  // own way out does: no game is played.
  char text[4 * APP_FILE_SIZE];
  if (!g_hiddenTest && sramEnterFolder(text, sizeof(text))) mp_message(nullptr, text);
  if (platform_quitRequested()) return endBeforePlay(p);
  if (!g_hiddenTest && cfgUnread(text, sizeof(text))) mp_message(nullptr, text);
  if (platform_quitRequested()) return endBeforePlay(p);
  char refusal[APP_FILE_SIZE + 200];
  g_end.refused = !loadSram(p->snes, refusal, sizeof(refusal));
  if (g_end.refused && !g_hiddenTest) {
    g_end.refused = !sramSetAside(refusal, text, sizeof(text));
    mp_message(nullptr, text);
  }
  if (platform_quitRequested()) return endBeforePlay(p);
  if (!g_hiddenTest && sramLaterBeside(text, sizeof(text))) mp_message(nullptr, text);
  if (platform_quitRequested()) return endBeforePlay(p);

  char fail[400] = "";
  if (g_netHost || g_netJoin) startOnline(p, fail, sizeof(fail));
  g_end.guest = g_netJoin && !g_netHost && p->net.state == NET_PLAYING;

  p->hwnd = mp_attach(p->win, p->net.state != NET_OFF);
  // The bar takes its room above the picture, as a native menu bar does.
  placeWindow(p);
  settleWindow(p);
  if (fail[0]) {
    std::printf("online: %s\n", fail);
    if (p->hwnd && !g_hiddenTest) mp_message(p->hwnd, fail);
  }

  rs_init(&p->rs, p->snes, p->rate);
  p->rs.console = g_consoleFilter;
  audioStatsInit(&p->stats);
  Pacer pacer{};
  pacer.target = int(p->rate * 0.05);
  pace_start(&pacer, platform_seconds());
  PaceIo io{p, playQueued, playFrame};

  bool testPosted = false, quitPosted = false;
  // A key still down from a box answered before play (its Return) presses nothing until released.
  holdKeys(p, true, true);
  for (bool running = true; running;) {
    int menuCmd = MP_NONE;
    // SIGTERM or SIGINT: as the window closing, for everything that hears of that.
    if (platform_quitRequested() && !quitPosted) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      quitPosted = SDL_PushEvent(&quit) == 1;
      if (!quitPosted) running = false;
    }
    SDL_Event e;
    bool reshaped = false;  // moved or resized by the player or the window manager
    SDL_PumpEvents();
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      int player = 0, choice = 0;
      int cmd = mp_event_command(&e, &player, &choice);
      if (cmd == MP_TESTCMD) {
        std::printf("window: menu command reached the game loop\n");
      } else if (cmd == MP_CONTROLLER) {
        if (choice == 0) controls_choose(player, SRC_AUTO, 0);
        else if (choice == 1) controls_choose(player, SRC_KEYBOARD, 0);
        else controls_choose(player, SRC_PAD, choice - 2);
        mp_refresh_controllers(p->hwnd);
        if (!g_hiddenTest) cfgSave();
      } else if (cmd == MP_HOST || cmd == MP_JOIN || cmd == MP_LEAVE) {
        menuCmd = cmd;
      } else if (e.type == SDL_QUIT) {
        running = false;
      } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
                 e.window.windowID == SDL_GetWindowID(p->win)) {
        // (closed behind a box in a window of its own: not the last window then, so no quit came)
        running = false;
      } else if (e.type == SDL_KEYDOWN) {
        SDL_Scancode sc = e.key.keysym.scancode;
        // A kept key's first repeat may come as a press: SDL never saw it go down.
        if (e.key.repeat || controls_kept(sc)) continue;
        bool menu = mp_menu_open(p->hwnd);
        if (sc == SDL_SCANCODE_ESCAPE) {
          // An open menu of the bar is closed first, the innermost one, as a window system's is.
          if (menu) mp_close_inner_menu(p->hwnd);
          else running = false;
        } else if (mp_fullscreen_key(sc, e.key.keysym.mod)) {
          // Full screen wherever the player is: an open menu closes, as the bar is hidden there.
          if (menu) mp_close_menus(p->hwnd);
          toggleFullscreen(p);
        } else if (menu) {
          // The open menu has the keyboard.
        } else if (sc == SDL_SCANCODE_F1) {
          if (p->net.state != NET_PLAYING && !net_host_joining(&p->net)) snes_reset(p->snes, false);
        } else if (sc == SDL_SCANCODE_F2) {
          p->rs.console = !p->rs.console;
          std::printf("console DAC filter %s\n", p->rs.console ? "on" : "off");
        }
      } else if (e.type == SDL_KEYUP) {
        controls_released(e.key.keysym.scancode);
      } else {
        // The window's keyboard back from elsewhere: what is down now was pressed there.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) holdKeys(p, true, true);
        reshaped |= e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(p->win) &&
                    (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED);
        controls_event(&e);
      }
    }
    if (reshaped) notePlace(p);
    settlePlace(p);
    if (!running) break;  // no frame runs after the end was asked for
    if (controls_takeChanged()) mp_refresh_controllers(p->hwnd);
    // Keys pressed for an open menu never reach the game, not even once it has closed.
    holdKeys(p, mp_menu_open(p->hwnd) != 0, false);

    if (menuCmd == MP_LEAVE) {
      g_end.relaunch = true;
      break;
    }
    if (menuCmd == MP_HOST || menuCmd == MP_JOIN) {
      mp_choice choice{};
      if (mp_dialog(p->hwnd, menuCmd == MP_JOIN, g_cfgPort, g_cfgDelay, g_lastHost, &choice)) {
        char why[2 * APP_FILE_SIZE];
        if (!choiceArgs(&choice, g_end.relaunchArgs, sizeof(g_end.relaunchArgs), why, sizeof(why))) {
          char settings[APP_FILE_SIZE];
          cfgPath(settings, sizeof(settings));
          tellSaveFailed(p, why, files_fileThere(settings));
          g_end.settingsTold = true;
        }
        g_end.relaunch = true;
        break;
      }
      pace_start(&pacer, platform_seconds());  // the time in the dialog is not caught up
      holdKeys(p, true, true);  // nor are the keys it had
    }
    if (g_hiddenTest) {
      if (!testPosted && p->frame > 59 && p->hwnd) {
        mp_post_testcmd(p->hwnd, g_virtualPads ? 1 : -1, 2);
        testPosted = true;
      }
      if (p->frame >= g_hiddenTest) {
        if (p->hwnd && g_virtualPads) mp_post_testcmd(p->hwnd, -1, 0);
        break;
      }
    }

    pacer.audioPaced = p->audio && !g_audioOld;
    int ran = pace_turn(&pacer, platform_seconds(), &io);
    if (ran == 0 && !p->interp && p->net.state != NET_OFF) showOnlineTitle(p);
    if (ran == 0) SDL_Delay(1);

    platform_followWindowSize(p->win, 0);  // a size asked for that the window manager did not give
    SDL_RenderClear(p->ren);
    SDL_Rect src{0, 16, 512, 448};
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(p->win, &ww, &wh);
    SDL_GetRendererOutputSize(p->ren, &ow, &oh);
    int top = wh > 0 ? mp_bar_height(p->hwnd) * oh / wh : 0;
    PlayRect r = play_pictureRect(ow, oh, top);
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(p->ren, p->tex, &src, &dst);
    mp_render(p->hwnd);  // the menu bar above the picture
    SDL_RenderPresent(p->ren);
  }

  // Asked to end before the first frame (a signal during the box of a failed join, say).
  if (p->frame == 0 && platform_quitRequested() && !g_hiddenTest) return endBeforePlay(p);
  return finishGame(p, END_BATTERY);
}
