#pragma once
// Shared pieces of the front-end tests: a synthetic cartridge image, a scratch program folder,
// running the program's entry with a command line (here or in a child process), and capturing
// what it prints.
#include <gtest/gtest.h>
#include <SDL.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A 3 MiB LoROM image with a valid internal header, battery RAM of 8 KiB and a program that
// turns the screen on, enables the NMI and the automatic joypad read, then waits for
// interrupts forever: $8000 SEI, $8001 BRA $8010 (the NMI's RTI at $8003), $8010 CLC, XCE,
// LDA/STA $2100, LDA/STA $4200, $801C WAI, BRA $801C. With a backdrop colour (BGR555, not 0)
// the reset code first sets colour 0 to it at $8030, so the picture can be seen. With a
// `pressed` colour the loop at $8050 shows that colour while any button of joypad 1 is held
// and the backdrop otherwise, so a picture tells whether the game gets a key.
std::vector<uint8_t> fe_buildImage(uint16_t backdrop = 0, uint16_t pressed = 0);
// The same image whose reset code first inverts the battery's first byte ($70:0000), as a play
// changes the battery memory: a run that has run a frame of it has played. (The image of
// fe_buildImage never writes the battery: its runs play nothing.)
std::vector<uint8_t> fe_buildImageThatPlays(uint16_t backdrop = 0, uint16_t pressed = 0);
// `battery` as a play of that image leaves it.
std::vector<uint8_t> fe_played(std::vector<uint8_t> battery);

// In a child: what the player does once the game has shown `shown` frames (the play loop copies
// each frame it runs to the window's texture, the one texture the program unlocks), so the player
// acts on frames, never on a clock, which a loaded machine outruns before the game is up.
extern void (*fe_afterFrame)(int shown);
// In a child: what the player does once a picture has gone to the screen (of the game, or of a box);
// what comes then reaches the program as the player's keys do, between two turns of its loop.
extern void (*fe_afterPresent)();
// The line fe_tellFirstFrame prints once the game has shown its first frame.
extern const char fe_firstFrame[];  // "test: the first frame is shown\n"
void fe_tellFirstFrame(int shown);
// Makes the program accept `image` (its CRC-32 becomes the build's digest for this process).
void fe_acceptImage(const std::vector<uint8_t>& image);
// Whether the console core loads the image of fe_buildImage and runs it into its wait loop, and
// where it stopped when not. Every front-end test plays that image: they assert this, so that a
// core that stopped running fails them instead of turning them into skips.
testing::AssertionResult fe_coreRuns();

// A fresh folder under the system's temporary folder, removed again at the end of the test (a
// folder in it that its owner may not read or enter given back its modes first); a removal that
// fails fails the test. Where the test program is ended half way, its guard removes it.
struct FeTempDir {
  std::string path;  // ends with '/'
  FeTempDir();
  ~FeTempDir();
  std::string operator/(const std::string& name) const { return path + name; }
};

void fe_writeFile(const std::string& path, const std::vector<uint8_t>& data);
void fe_writeText(const std::string& path, const std::string& text);
bool fe_readFile(const std::string& path, std::vector<uint8_t>* out);
std::string fe_readText(const std::string& path);
bool fe_exists(const std::string& path);
std::vector<std::string> fe_listDir(const std::string& path);

// Puts every front-end global, the settings, the controller choices, the bot and the run
// statistics back to their start values.
void fe_resetAll();
// appRun with the given arguments (the program name is added) and program folder.
int fe_run(const std::vector<std::string>& args, const std::string& base);

// One copy of the program run in a child process with `args` and program folder `base`,
// `prepare` called in the child first; its standard output comes through a pipe. The child starts
// with SIGTERM, SIGINT and SIGHUP at their defaults and unblocked, as from a terminal, whatever the
// test run inherited (nohup, a script's background job): `prepare` sets what a case needs.
struct FeChild {
  pid_t pid = -1;
  int out = -1;
  std::string text;  // what it has printed so far
  int status = -1;   // its exit status once finished, -1 when a signal ended it
  int signal = 0;    // the signal that ended it, 0 for none (fe_finish then adds a line naming it to `text`)
};
FeChild fe_spawn(const std::vector<std::string>& args, const std::string& base, void (*prepare)() = nullptr);
// The program file `program` (a copy of this test program, say) run as a child in the same way, with
// `env` ("NAME=value" each) added to its environment.
FeChild fe_spawnProgram(const std::string& program, const std::vector<std::string>& env);
// Reads the child's output until `text` appears (true) or `ms` milliseconds have passed.
bool fe_readUntil(FeChild* c, const char* text, int ms);
// Reads the rest of its output and waits for it to end.
void fe_finish(FeChild* c);
// In a process that catches the end's signals: `sig` sent to the process (whose thread that takes
// them never sees what raise() sends the caller), back once that thread has taken it; where it
// ends the program, never back. False where it was not taken within 10 s.
bool fe_raise(int sig);

// Permissions as a player meets them. Root reads and writes everything, so where the tests run
// as root a child process that must be refused becomes the unprivileged user FE_OTHER_UID; run
// as anyone else, it stays who it is (and is refused by the modes the test sets).
enum { FE_OTHER_UID = 65534 };
// In the child: from here on file permissions apply. False when the user cannot be changed.
bool fe_becomePlayer();
// Makes `folder` the player's own (given to FE_OTHER_UID when root), so the player writes in it.
void fe_givePlayer(const std::string& folder);
// Makes `folder` one the player can read but not write in (root's own with mode 755 when root,
// else mode 555); fe_givePlayer or a mode of 755 gives it back.
void fe_readOnlyForPlayer(const std::string& folder);

// A file `name` in `folder` that exists but that the player cannot read, of the kind: 'p'
// `content` with mode 600, another owner's (root's) where the test runs as root, else mode 0;
// 'd' a folder, with a file "inside"; 'l' a link to `folder`/gone/`name`, which does not exist;
// 'u' a link to `elsewhere`/`name`, `content` made unreadable as for 'p'. Returns where a link
// leads ("" for the others).
std::string fe_makeUnreadable(char kind, const std::string& folder, const std::string& name,
                              const std::vector<uint8_t>& content, const std::string& elsewhere);
// Makes a file fe_makeUnreadable locked readable again, for the test to look at it.
void fe_unlock(const std::string& path);

// Runs `body` in a child process with the player's permissions (fe_becomePlayer); returns what
// it printed, and its exit status in `status` (0 when `body` returned, 3 when the user could not
// be changed, -1 when a signal ended it).
std::string fe_runAsPlayer(const std::function<void()>& body, int* status);

// Runs `body` in a child process with a view of the file systems of its own, in which it mounts
// and unmounts as it likes (as root, or in a user namespace of its own) and which its children share;
// its failures are printed there and fail the test here. False, with the reason in `why`, where the
// system gives no process such a view, or where `body` finds what it needs missing there
// (fe_skipTheView): the test is then to be skipped.
bool fe_inAFileViewOfItsOwn(const std::function<void()>& body, std::string* why);
// In the body of fe_inAFileViewOfItsOwn: ends it there, the test to be skipped for `why`.
[[noreturn]] void fe_skipTheView(const std::string& why);

// A key pressed (`down`) or released as the window system tells SDL of it, put in SDL's queue (a
// repeat of a held key with `repeat`).
void fe_pushKey(SDL_Scancode sc, bool down, bool repeat = false);

// Standard output of a piece of code.
struct FeCapture {
  FeCapture();
  std::string finish();
  bool active;
};
