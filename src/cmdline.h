#pragma once
// The command line: the run's settings and reading them from the arguments. Every mode reads
// these; only the start-up writes them.
#include <cstdint>

// Room for a path the system takes (PATH_MAX): the program folder and every path the program
// forms from it. The start refuses a folder whose own files' paths would be longer.
enum { APP_PATH_SIZE = 4096 };
// The longest name the program puts after its folder ("coverage/trace_bot_4294967295.txt",
// ".Tidebreaker (USA) (Rev 1).sfc.Ab3xY9.tdb-tmp", ...), with room to spare, and a path formed so.
enum { APP_NAME_ROOM = 64, APP_FILE_SIZE = APP_PATH_SIZE + APP_NAME_ROOM };

// Process-wide settings of the front end (the settings file's own live in settings.h).
extern char g_base[APP_PATH_SIZE];  // the program folder with its trailing separator, or empty
extern const char* g_romArg;    // "--rom", or null
extern const char* g_netHost;   // port to host on ("" = the configured one), or null
extern const char* g_netJoin;   // address to join, or null
extern int32_t g_netDelay;
extern int32_t g_mpStart;       // 1 = open the Host dialog first, 2 = the Join dialog
extern uint32_t g_hiddenTest;   // frames of the hidden menu self-test, 0 = off
extern int32_t g_virtualPads;
extern bool g_shots;
extern bool g_audioOld;
extern bool g_consoleFilter;
extern const char* g_shotTag;

// What the command line asks for beyond the globals.
struct AppArgs {
  char mode[16];          // "play" unless an option names another mode
  uint32_t frames;        // frame count of the developer modes; seconds for find-hosts
  char romPath[APP_PATH_SIZE];  // "--rom", or empty (g_romArg holds it whole)
  const char* importPath; // "--import", or null
  char skipped[2048];     // a line for each argument skipped (one it does not know, an option
                          // without its value or with a number out of its range), for the output
                          // once it is chosen
};

// Puts every global above (and the online-play switches) back to its start value.
void appResetGlobals();
// Reads the options into the globals and `out`; unknown or incomplete options, and those whose
// number is not one of its range, are skipped, each with a line in `out->skipped` that names it.
void parseArgs(int argc, char** argv, AppArgs* out);
bool isPlayMode(const char* mode);

// A whole number written in decimal digits alone (no blank, no sign), from `lo` to `hi`, into
// `value`. False otherwise.
bool parseNumber(const char* text, int64_t lo, int64_t hi, int64_t* value);
// A TCP port written in decimal, 1..65535, with nothing after it. False otherwise.
bool parsePort(const char* text, int* port);
// An address to join: the text after its last ":", when there is one, must be such a port.
bool addressPortOk(const char* address);
