#pragma once
// The menus and dialogs as data with their procedures, apart from how they are drawn: the
// drawing (mp_gui) and the self-test drive the same procedures with the same messages.
#include <SDL.h>

#include "src/controls.h"
#include "src/lan.h"
#include "src/mpmenu.h"

// ---- Menus -----------------------------------------------------------------------------

constexpr int MP_MENU_ITEMS = 24;

struct mp_item {
  int id;            // command identifier, 0 for none
  char text[200];    // with '&' before the mnemonic letter
  bool checked;
  bool grey;
  bool separator;
  int sub;           // index of the submenu, -1 for none
};

struct mp_menu {
  mp_item items[MP_MENU_ITEMS];
  int count;
};

// The menus by index; the bar and the Controllers popup once attached (else null).
const mp_menu* mp_menu_at(int index);
const mp_menu* mp_menubar();
const mp_menu* mp_ctlmenu();
// Builds the bar and its popups without a window (mp_attach does this and more).
void mp_build_menus(int online);
void dump_menu(const mp_menu* menu, int depth);
// Puts a menu command into the event queue as the window system would; control = the
// command came from a control of a window, not from a menu.
void mp_post_command(int id, bool control);
// A window system's own message (SDL_SYSWMEVENT), not a command posted so.
bool mp_system_event(const SDL_Event* e);
bool mp_menu_shown();

// ---- Dialogs -----------------------------------------------------------------------------

enum {
  MP_IDOK = 1,
  MP_IDCANCEL = 2,
  MP_IDC_ADDRESS = 1003,
  MP_IDC_PORT = 1004,
  MP_IDC_DELAY = 1005,
  MP_IDC_NOTE = 1006,
  MP_IDC_COPY = 1007,
  MP_IDC_LIST = 1008,
  MP_IDC_HEADING = 1009,
  MP_DLG_HOST = 100,
  MP_DLG_JOIN = 101,
};

// Messages a dialog procedure takes.
enum { MP_WM_INITDIALOG = 1, MP_WM_COMMAND = 2, MP_WM_TIMER = 3 };
// Notification codes of MP_WM_COMMAND.
enum { MP_BN_CLICKED = 0, MP_LBN_SELCHANGE = 1, MP_LBN_DBLCLK = 2, MP_EN_CHANGE = 0x300 };

constexpr int MP_LIST_LINES = 16;

struct mp_dlg;
typedef void (*mp_dlgproc)(mp_dlg* d, int msg, int id, int code);

struct mp_dlg {
  int resource;               // MP_DLG_HOST or MP_DLG_JOIN
  mp_dlgproc proc;
  char address[64];           // 1003
  char port[16];              // 1004, digits only
  char delay[16];             // 1005, digits only
  char note[240];             // 1006
  char heading[120];          // 1009
  char lines[MP_LIST_LINES][160];  // 1008
  unsigned games[MP_LIST_LINES];   // the game each line shows, by a number of its own for the dialog's life
  int nlines;
  int sel;                    // selected line, -1 for none
  int focus;                  // control with the keyboard focus
  int refocus;                // edit field to give the keyboard to (at the start, after an input-error box)
  int selectAll;              // edit field whose text is all selected as it takes the keyboard: typing replaces it
  int button;                 // the button the keyboard's frame is on (Return presses it), 0 for none
  int at;                     // the control the keyboard is on as last drawn (where Tab goes on from)
  int tabTo;                  // the control Tab sends the keyboard to in the coming frame, 0 for none
  unsigned framed;            // the game whose line the keyboard's frame is on, 0 for none
  bool reframe;               // the frame is in the list on no line: it goes to the picked one
  bool clickedAway;           // a click took the keyboard from the fields: it goes back to the one that had it
  int restoring;              // the edit field it is on its way back to, 0 for none
  int keepCaret;              // edit field that takes the keyboard back with its caret and selection as they were
  int caretOf;                // the edit field whose caret and selection (start, end, cursor) are kept here
  int caret[3];
  char drawn[3][64];          // 1003-1005 as last drawn: what the procedure wrote since is taken up
  int timer_ms;               // period of timer 1, 0 when stopped
  int result;                 // -1 while open, else the value it ended with
  int posted;                 // a command posted to the dialog, 0 for none
  bool box_open;              // an input-error box is shown
  char box_title[32];
  char box_text[160];
};

void host_proc(mp_dlg* d, int msg, int id, int code);
void join_proc(mp_dlg* d, int msg, int id, int code);

// Step 1 of running a dialog: clears the result and sets the initial values.
void mp_dialog_prepare(int port, int delay, const char* lastHost);
const mp_choice* mp_dialog_choice();
// Called once per turn of a running modal dialog (tests act as the user through it).
extern void (*mp_dialog_tick)(mp_dlg* d);
// Creates a dialog (its opening handler runs), as a modeless one is created.
void mp_dlg_create(mp_dlg* d, int resource);
// Delivers what the dialog posted to itself.
void mp_dlg_pump(mp_dlg* d);
// The user typing text into an edit field.
void mp_dlg_type(mp_dlg* d, int id, const char* text);
// Text pasted into an edit field that has `room` bytes left for it: true as it is where it fits; an
// address also once the spaces around it are dropped (text then holds it so); else text is
// emptied and an input-error box says it is too long, so the field keeps what it had.
bool mp_dlg_paste(mp_dlg* d, int id, char* text, size_t room);
// An edit field read as an unsigned number: 0 when empty or not a number.
unsigned mp_field_uint(const char* text);

// ---- Drawing -----------------------------------------------------------------------------

struct ImGuiContext;

// A key going down or up, typed text, or a click, as it came from the window.
struct mp_input {
  bool text;        // typed text, else a key
  bool click;       // a mouse button went down or up (the interface has it already): what follows waits for it
  bool down;        // the key went down (else up)
  int scancode;     // the key; for typed text the key whose press or repeat typed it (0 when unknown)
  int sym;          // the key as the keyboard's layout names it (its letter)
  Uint16 mod;       // the modifiers as they were with the key
  bool alt;         // an Alt was held with it (AltGr, which types, is none)
  bool toggle;      // F10, or Alt pressed and released alone: the bar's menus open or close
  char chars[32];   // the typed text (UTF-8)
};

constexpr int MP_MENU_DEPTH = 4;  // the bar and the menus that can be open below it

constexpr int MP_INPUT_QUEUE = 256;

// One user-interface context over an SDL renderer; with a window it also takes that
// window's input, without one (a surface) it draws only.
struct mp_gui {
  ImGuiContext* ctx;
  SDL_Window* win;
  SDL_Renderer* ren;
  bool text;   // typed text is wanted (a dialog is open); the bar alone takes none
  bool modal;  // a dialog or a message box has the keyboard
  // The keyboard of a dialog or a box is still on its way to a control (just opened, a field
  // taking the keyboard): a key pressed meanwhile waits for it, or it would be lost.
  bool landing;
  int keys;   // MP_KEY_* pressed since the last frame
  // Keys and text in the order they came, handed to the interface as fast as it can see them:
  // one change of a key per frame, typed text apart from edit keys, so no press is lost
  // however fast they come.
  mp_input queue[MP_INPUT_QUEUE];
  int head, queued;
  bool closePopups;  // the next frame starts by closing every open menu
  int closeInner;    // Escapes to take: each closes the innermost open menu at the next frame
  unsigned switchTo; // the bar's menu that opens at the next frame in place of the one open
  unsigned switched; // the bar's menu opened so in the frame being drawn
  float barMenuSize[MP_MENU_ITEMS][2];  // each menu of the bar as last shown (0 before)
  int settling;      // frames the menu's keyboard has waited for a move to land
  int textWait;      // frames typed text has waited for the field that takes it
  int typing;        // the key pressed or repeated last: the text that follows is its
  // Keys pressed since this context got the window's input: a key held from before (the one
  // that chose the menu item opening a dialog) types nothing here until it is released.
  bool pressedHere[SDL_NUM_SCANCODES];
  // Keys down when this context got the window's input (as SDL or the system tells): pressed for
  // something else, they press nothing here until released, whatever the window is told of them.
  bool heldBefore[SDL_NUM_SCANCODES];
  // Keys down as the window got the keyboard back that it never saw go down: their presses and
  // text never reach the queue, until the key is released.
  bool heldAway[SDL_NUM_SCANCODES];
  bool keymapDue;  // the window system told the window got the keyboard, not yet which keys were down
  // The window of its box got the keyboard: a key down then that it never saw pressed was pressed
  // for another window (its repeats come here as presses), and presses nothing here until released.
  bool faced;
  // The menus as the last frame drew them: the bar at depth 0, then each open menu; per item
  // its identity in the interface (to choose it from the keyboard) and which one is open.
  const mp_menu* shownMenu[MP_MENU_DEPTH];
  unsigned shownIds[MP_MENU_DEPTH][MP_MENU_ITEMS];
  int shownOpen[MP_MENU_DEPTH];
  int shownDepth;
  bool altAlone;     // an Alt key is down and nothing else has happened since
  // The window system's own word on the key SDL tells next (it comes just before), and the keys
  // SDL names Alt that the layout made another key as they last went down (AltGr).
  ControlsKeyPress keyTold;
  bool altGr[SDL_NUM_SCANCODES];
  // Keys down as the window's events tell them, as they come (from SDL's state when this context got
  // the window's input): an Alt pressed with another key down is not alone.
  bool keyDown[SDL_NUM_SCANCODES];
  // The window has just got the keyboard (until the next frame): a modifier SDL tells as pressed now
  // was down already, pressed for another window (Alt+F4 closing it, say).
  bool focusCame;
  bool clicked;      // the window was clicked: it takes the keyboard if it has not
  // Where the window's own mouse events last put the pointer, while it is in the window (SDL may
  // not count it in there, as on its dummy driver).
  bool pointerIn;
  int pointerX, pointerY;
  int opening;       // frames a menu counts as open already: a key asked for one
  unsigned press;    // an item the keyboard chose, pressed at the next frame
  int highlight;     // frames left for the menu it opens to show its chosen item
  int walkKey;       // Left or Right held in the menus: repeated here, one press at a time
  float walkHeld;    // how long, since its last press
};

// Keys a dialog or a box answers however briefly they were down: the default button, the dialog
// manager's Escape, Space (a box's button), Tab and Shift+Tab (from control to control), and
// Alt+Return (full screen, nothing else).
enum {
  MP_KEY_ENTER = 1,
  MP_KEY_ESCAPE = 2,
  MP_KEY_SPACE = 4,
  MP_KEY_TAB = 8,
  MP_KEY_BACKTAB = 16,
  MP_KEY_FULLSCREEN = 32,
};

bool mp_gui_open(mp_gui* g, SDL_Window* win, SDL_Renderer* ren);
void mp_gui_close(mp_gui* g);
// Makes g the context that receives the window's input (null: none); the one that does. Keys
// held at that moment were pressed for another: they press and type nothing in g.
void mp_gui_activate(mp_gui* g);
mp_gui* mp_gui_active();
// The box g draws is shown now: what came before was not for it (see mp_gui_activate).
void mp_gui_shown(mp_gui* g);
void mp_gui_begin(mp_gui* g, int width, int height);  // width/height: drawing area without a window
void mp_gui_end(mp_gui* g);
void mp_gui_draw_menubar(const mp_menu* bar);
// The height of the main menu bar in window pixels.
int mp_gui_menubar_height(mp_gui* g);
// A menu (or other popup) is open in the last frame; closing them all at the next frame.
bool mp_gui_popup_open(mp_gui* g);
// An event of the window for the interface (the active context gets its window's events so
// by itself; tests hand a drawn-only one theirs).
void mp_gui_input(mp_gui* g, const SDL_Event* e);
// Input that came for the interface and is not handed to it yet.
int mp_gui_pending(mp_gui* g);
// Forgets it (the interface is not drawn for a while, as the bar in full screen).
void mp_gui_drop_input(mp_gui* g);
void mp_gui_close_popups(mp_gui* g);
// Closes the innermost open menu at the next frame (with the last, the keyboard leaves the bar).
void mp_gui_close_inner(mp_gui* g);
// Takes the MP_KEY_* presses that arrived since the last call.
int mp_gui_take_keys(mp_gui* g);
void mp_gui_draw_dialog(mp_dlg* d, int keys);

// A message box drawn by the interface: modal over its owner's window, or filling a small window
// of its own.
struct mp_box {
  const char* title;
  const char* text;
  bool okCancel;     // OK and Cancel, else OK alone
  bool ownWindow;    // drawn as the whole of a window of its own (which carries the title)
  int result;        // -1 while open; 1 for OK, 0 for Cancel, Escape or the close box
  bool measuring;    // laid out at its own size (a window of its own then takes that size)
  float width, height;  // the size it took
  const char* yes;   // the words of the OK button, null for "OK"
  const char* no;    // the words of the Cancel button, null for "Cancel"
  bool held;         // on the screen a moment only: it takes no answer yet (its buttons are drawn disabled)
  bool stillClosing; // a click on its close box now is the player still closing the window: no answer
  bool closed;       // its close box was clicked in the frame last drawn
};
void mp_gui_draw_box(mp_box* b, int keys);
// How long a box shown as the game ends holds its answers once it is on the screen, and after the
// last of the quits the player goes on giving (tests set their own).
extern Uint32 mp_box_hold_ms;
// The clock that hold is measured by (SDL's; tests stand in for it).
extern Uint32 (*mp_box_ticks)();
// Called once per turn of a shown box (tests act as the user through it).
extern void (*mp_box_tick)(mp_box* b);

// What an owner handle stands for: the game window and its interface context (both null for
// no owner: a dialog then opens a window of its own).
struct mp_owner_view {
  SDL_Window* window;
  mp_gui* gui;
};
mp_owner_view mp_bar_view(mp_handle owner);
// The same for a window: the bar's view when it is the window the bar is attached to.
mp_owner_view mp_window_view(SDL_Window* window);

// Whether a window shown now can be seen by anybody (not on SDL's dummy or off-screen video
// drivers); where not, a message box is not waited for: its text goes to the output. Tests that
// answer boxes themselves on the dummy driver put their own here.
extern bool (*mp_windows_seen)();

// The desktop's file chooser; 1 with the picked path in out.
int mp_pick_with_desktop(char* out, int n);
