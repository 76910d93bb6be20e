#pragma once
// Menu bar, Host/Join dialogs, the cartridge-image picker, message boxes and relaunch.
#include <SDL.h>

enum { MP_NONE = 0, MP_HOST = 1, MP_JOIN = 2, MP_LEAVE = 3, MP_CONTROLLER = 4, MP_TESTCMD = 5 };

struct mp_choice {
  int mode;        // MP_HOST or MP_JOIN
  int port;
  int delay;
  char addr[64];   // as typed, possibly with a colon and a port
};

// The in-window menu bar; stands for the native window handle of the menu.
typedef void* mp_handle;

void mp_logfile(const char* path);
void mp_console();
int mp_selftest(int port, int delay);
int mp_dialog(mp_handle owner, int join, int port, int delay, const char* lastHost, mp_choice* out);
mp_handle mp_attach(SDL_Window* window, int online);
void mp_show_menu(mp_handle handle, int show);
void mp_refresh_controllers(mp_handle handle);
int mp_event_command(const SDL_Event* event, int* player, int* choice);
void mp_message(mp_handle owner, const char* text);
int mp_ask_rom(char* out, int n);
int mp_relaunch(const char* const* args);
void mp_post_testcmd(mp_handle handle, int player, int choice);
