/*
 * Checks how settings travel between settings.ini and the globals that hold them while the game
 * runs. Most tests point g_base at a scratch folder, put a file there, call cfgLoad, change
 * something through a menu, a dialog or a global, save, then reset and load again to see what the
 * next start would read. Table-driven tests do this per row and set g_base again after each
 * fe_resetAll, since all rows share the same globals. Later tests cover saves that fail or are
 * refused: the message, its reason, the memory value that stays, and the files left untouched on
 * disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "src/cmdline.h"
#include "src/controls.h"
#include "src/files.h"
#include "src/settings.h"
#include "tests/support/frontend_fixture.h"

namespace {

// The fields are filled by position in the tables below. Pads count from 0 while the file counts
// controllers from 1, so "controller 3" is expected as SRC_PAD with pad 2; for the other kinds the
// expected pad is 0.
struct Expect {
  int port, delay;
  const char* lastHost;
  InputKind k1;
  int pad1;
  InputKind k2;
  int pad2;
};

// text is a std::string rather than a C string because one row holds NUL bytes, which a plain
// pointer would cut short.
struct FileCase {
  const char* name;
  std::string text;
  Expect want;
};

// Uses EXPECT and not ASSERT, so one wrong setting doesn't hide the others. A failure is reported
// at a line in here, which is why the table tests add a SCOPED_TRACE with the row's name.
void checkSettings(const Expect& w) {
  EXPECT_EQ(g_cfgPort, w.port);
  EXPECT_EQ(g_cfgDelay, w.delay);
  EXPECT_STREQ(g_lastHost, w.lastHost);
  EXPECT_EQ(g_playerInput[0].kind, w.k1);
  EXPECT_EQ(g_playerInput[0].pad, w.pad1);
  EXPECT_EQ(g_playerInput[1].kind, w.k2);
  EXPECT_EQ(g_playerInput[1].pad, w.pad2);
}

// What a load must give when the file is absent or when none of its lines is accepted; rows that
// expect a refusal compare against it.
const Expect kDefaults{7845, 3, "", SRC_AUTO, 0, SRC_AUTO, 0};

// Gives each test its own scratch folder as the program folder. dir is a member, so it outlives
// TearDown and the last reset still runs with the folder in place.
class Settings : public testing::Test {
 protected:
  void SetUp() override {
    fe_resetAll();
    // Set after the reset, not before, so the folder stands whatever the reset does to the
    // globals. dir.path ends in a slash, as g_base must: the file name is appended to it directly.
    std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
  }
  // The settings are process-wide globals; without this reset the last values of one test would be
  // there for the next suite in the same run.
  void TearDown() override { fe_resetAll(); }
  FeTempDir dir;
};

// The scratch folder is new and empty, so this is a first start: the load must cope with no file
// and leave all seven compared values at their defaults.
TEST_F(Settings, MissingFileKeepsTheDefaults) {
  cfgLoad();
  checkSettings(kDefaults);
}

TEST_F(Settings, FilesReadAsTheyShould) {
  // Each row is a whole file and what it must load as. A refused value leaves what was there: 1000
  // then 99999 gives 1000, and a last host of 64 characters is dropped whole, not cut to 63. Two
  // players can't share a keyboard or pad: the later line takes it and the earlier player falls
  // back to auto. The garbage row gives explicit lengths, 6 and 10 bytes, because the second
  // string starts with NULs and would otherwise be empty.
  const FileCase cases[] = {
      {"port 0 is refused", "net_port = 0\n", kDefaults},
      {"port 65536 is refused", "net_port = 65536\n", kDefaults},
      {"port 65535 is taken", "net_port = 65535\n", {65535, 3, "", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"delay 31 is refused", "net_delay = 31\n", kDefaults},
      {"delay 0 is refused", "net_delay = 0\n", kDefaults},
      {"no blanks around =", "net_delay=5\n", {7845, 5, "", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"tabs and leading blanks", "\t  net_port\t=\t9000 ; comment\n", {9000, 3, "", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"capital key ignored", "NET_PORT = 9000\nNet_delay = 9\n", kDefaults},
      {"third player ignored", "player3 = keyboard\n", kDefaults},
      {"player0 ignored", "player0 = keyboard\n", kDefaults},
      {"last host empty", "last_host =\n", kDefaults},
      {"last host empty before a comment", "last_host = ; nobody\n", kDefaults},
      {"last host with port", "last_host = 10.0.0.7:7000\n", {7845, 3, "10.0.0.7:7000", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"last host stops at a blank", "last_host = host.lan extra\n", {7845, 3, "host.lan", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"last host of 64 characters is damaged", "last_host = " + std::string(64, 'h') + "\n", kDefaults},
      {"last host of 63 characters", "last_host = " + std::string(63, 'h') + "\n",
       {7845, 3, "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"player2 controller 3", "player2 = controller 3\n", {7845, 3, "", SRC_AUTO, 0, SRC_PAD, 2}},
      {"player2 takes player1's pad", "player1 = controller 3\nplayer2 = controller 3\n",
       {7845, 3, "", SRC_AUTO, 0, SRC_PAD, 2}},
      {"controller 9 ignored", "player1 = controller 9\n", kDefaults},
      {"controller 0 ignored", "player1 = controller 0\n", kDefaults},
      {"controller 2 is slot 1", "player1 = controller 2\n", {7845, 3, "", SRC_PAD, 1, SRC_AUTO, 0}},
      {"both keyboard: the second wins", "player1 = keyboard\nplayer2 = keyboard\n",
       {7845, 3, "", SRC_AUTO, 0, SRC_KEYBOARD, 0}},
      {"trailing blanks and comment", "player1 = keyboard      ; auto, keyboard\n",
       {7845, 3, "", SRC_KEYBOARD, 0, SRC_AUTO, 0}},
      {"unknown words ignored", "player1 = joystick\nplayer2 = auto\n", kDefaults},
      {"later line wins", "net_port = 1000\nnet_port = 2000\n", {2000, 3, "", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"bad value keeps the earlier one", "net_port = 1000\nnet_port = 99999\n", {1000, 3, "", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"huge number is only out of range", "net_port = 99999999999999999999\n", kDefaults},
      {"unknown key and blank lines", "\n\ncolour = 5\n;net_port = 5\nnet_port = 5\n",
       {5, 3, "", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"truncated last line", "net_delay = 7\nnet_po", {7845, 7, "", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"truncated value", "net_delay = 7\nnet_port = ", {7845, 7, "", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"binary garbage around good lines",
       std::string("\x01\xff\xfe=\x80\n", 6) + "net_port = 4000\n" + std::string("\0\0\0player1", 10) +
           "\nplayer2 = keyboard\r\n",
       {4000, 3, "", SRC_AUTO, 0, SRC_KEYBOARD, 0}},
      {"CRLF line ends", "net_port = 4100\r\nlast_host = a.b\r\n", {4100, 3, "a.b", SRC_AUTO, 0, SRC_AUTO, 0}},
      // A line of more than 199 characters is read in pieces; the piece that holds the key
      // still counts.
      {"overlong line in pieces", std::string(199, ' ') + "net_delay = 9\n", {7845, 9, "", SRC_AUTO, 0, SRC_AUTO, 0}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows share the globals, so without this a refused value would show the previous row's
    // setting instead of the default.
    fe_resetAll();
    std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
    fe_writeText(dir / "settings.ini", c.text);
    cfgLoad();
    checkSettings(c.want);
  }
}

// Compares the saved text byte for byte, comments and spacing included, so a change to the layout
// of the file has to be made here as well.
TEST_F(Settings, SavedFileHasTheSixLinesAndReadsBack) {
  g_cfgPort = 12345;
  g_cfgDelay = 4;
  std::snprintf(g_lastHost, sizeof(g_lastHost), "192.168.1.20");
  // Pad 2 must come out as "controller 3" in the text and go back to pad 2 on load; this crosses
  // the shift by one in both directions.
  controls_choose(0, SRC_PAD, 2);
  controls_choose(1, SRC_KEYBOARD, 0);
  cfgSave();
  EXPECT_EQ(fe_readText(dir / "settings.ini"),
            "; Tidebreaker - native: settings (Multiplayer and Controllers menus)\n"
            "net_port = 12345    ; TCP port a hosted game listens on\n"
            "net_delay = 4      ; frames of input delay (2 = same city, 3-4 = far away)\n"
            "last_host = 192.168.1.20\n"
            "player1 = controller 3      ; auto (keyboard + first free controller), keyboard, controller N\n"
            "player2 = keyboard      ; auto (next free controller), keyboard, controller N\n");
  // Wipes the values still in memory, so that the comparison after the load can only pass on what
  // came from the file.
  fe_resetAll();
  std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
  cfgLoad();
  checkSettings({12345, 4, "192.168.1.20", SRC_PAD, 2, SRC_KEYBOARD, 0});
}

// An empty host has to survive a save and load as empty, although its line then has nothing after
// the equals sign.
TEST_F(Settings, EmptyLastHostReadsBackEmpty) {
  std::snprintf(g_lastHost, sizeof(g_lastHost), "old");
  cfgLoad();
  // Cleared after the load, so the empty string is the state at the time of the save, whatever the
  // load did with "old".
  g_lastHost[0] = 0;
  cfgSave();
  // Makes memory differ from the file before the reset, so the empty result at the end isn't
  // simply the string cleared above.
  std::snprintf(g_lastHost, sizeof(g_lastHost), "stale");
  fe_resetAll();
  std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
  cfgLoad();
  EXPECT_STREQ(g_lastHost, "");
}

// The old content is far longer than a settings file, so a save that wrote over the start of it
// without cutting the rest would leave some Q behind.
TEST_F(Settings, RewriteReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  fe_writeText(dir / "settings.ini", std::string(5000, 'Q') + "\nnet_port = 1\n");
  cfgSave();
  std::string text = fe_readText(dir / "settings.ini");
  EXPECT_EQ(text.find('Q'), std::string::npos);
  // rfind with position 0 can only match at the very start, so this is a "begins with" test: the
  // header must be the first thing in the file.
  EXPECT_EQ(text.rfind("; Tidebreaker", 0), 0u);
  // The listing must hold exactly one name; a helper file used during the save and not removed or
  // renamed would show up here.
  EXPECT_EQ(fe_listDir(dir.path), std::vector<std::string>{"settings.ini"});
}

// A save that fails says so in one line naming the file and why; the change stays for the run.
TEST_F(Settings, UnwritableFolderKeepsTheChangeInMemoryOnlyAndSaysSo) {
  // A plain file used as if it were a folder: the path "a-file/settings.ini" fails with another
  // system error than a folder that isn't there, so both reasons get tested.
  fe_writeText(dir / "a-file", "x");
  struct Case {
    const char* base;  // below the scratch folder
    const char* reason;
  } cases[] = {{"missing/", "No such file or directory"}, {"a-file/", "Not a directory"}};
  for (const Case& c : cases) {
    std::snprintf(g_base, sizeof(g_base), "%s%s", dir.path.c_str(), c.base);
    // One text serves two checks: the printed output is this line plus a newline, while the
    // caller's buffer gets it without the newline.
    std::string line = "can't write " + dir.path + c.base + "settings.ini: " + c.reason;
    g_cfgPort = 2222;
    char why[200] = "";
    // Capturing starts when the object is made and ends at finish(), so it has to stand before the
    // save whose output is wanted.
    FeCapture cap;
    EXPECT_FALSE(cfgSave(why, sizeof(why)));
    EXPECT_EQ(cap.finish(), line + "\n");
    EXPECT_EQ(why, line);
    // A failed save must not roll the setting back: the player keeps the port for this run.
    EXPECT_EQ(g_cfgPort, 2222);
    // A confirmed dialog still gives its relaunch arguments; it tells that the save failed.
    mp_choice host{MP_HOST, 9100, 4, ""};
    char args[200];
    // Takes up the message of the second failed save so it stays out of the test log; its text was
    // already checked above.
    FeCapture quiet;
    // The return value speaks of the save, not of the arguments: false here, while args is still
    // filled in full.
    EXPECT_FALSE(choiceArgs(&host, args, sizeof(args)));
    quiet.finish();
    EXPECT_STREQ(args, "--host 9100 --delay 4");
    // Neither the "missing" folder nor any part of a file may have been made on the way to the
    // failure.
    EXPECT_EQ(fe_listDir(dir.path), std::vector<std::string>{"a-file"});
  }
}

// A settings file that exists but cannot be read is never written over: the run keeps the
// defaults, its changes are not saved, and one line says so (with the system's reason).
TEST_F(Settings, AFileThatCannotBeReadIsNeverWrittenOver) {
  const std::string written = "net_port = 4321\n";
  // Four rows where reading must be refused and two, 'm' and 'f', where the same steps must load
  // and save normally, so a save that refuses everything would fail too.
  struct Case {
    const char* name;
    char kind;  // as fe_makeUnreadable makes it, or 'm' missing, 'f' readable
    std::string refusal;  // "" when it is read and saved; '@' stands for where a link leads
  } cases[] = {
      {"unreadable", 'p', "it cannot be opened (Permission denied)"},
      {"a folder", 'd', "it cannot be read (Is a directory)"},
      {"a link into a folder that does not exist", 'l', "it is a link to @, in a folder that does not exist"},
      {"a link to an unreadable file", 'u', "it is a link to @, which cannot be opened (Permission denied)"},
      {"missing", 'm', ""},
      {"readable", 'f', ""},
  };
  fe_givePlayer(dir.path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The / binds tighter than the +, so this is the row's own folder with a slash added. path
    // uses folder, which works because declarators are initialised from left to right.
    std::string folder = dir / c.name + "/", path = folder + "settings.ini";
    // Makes the row's folder as well, as the parent of "elsewhere", which is where the target of a
    // link to an unreadable file goes.
    std::filesystem::create_directories(folder + "elsewhere");
    std::string target;
    if (c.kind == 'f') fe_writeText(path, written);
    else if (c.kind != 'm')
      target = fe_makeUnreadable(c.kind, folder, "settings.ini", {written.begin(), written.end()}, folder + "elsewhere/");
    std::string refusal = c.refusal;
    // target is known only after the file is made, so the '@' in the table is filled in here.
    if (size_t at = refusal.find('@'); at != std::string::npos) refusal.replace(at, 1, target);
    // These two folders are created after dir.path was handed over, so each has to be handed over
    // on its own, or the player's saves could fail for the wrong reason.
    fe_givePlayer(folder);
    fe_givePlayer(folder + "elsewhere");
    // symlink_status looks at the link itself, not at what it points to. A save that replaced a
    // link by a plain file would therefore change this type.
    auto before = std::filesystem::symlink_status(path).type();
    int status = -1;
    // The block prints what it finds instead of checking it, and the checks are made on the
    // returned text. Permission bits don't hold back root, so the reading has to happen as an
    // ordinary user.
    std::string out = fe_runAsPlayer(
        [&] {
          std::snprintf(g_base, sizeof(g_base), "%s", folder.c_str());
          cfgLoad();
          std::printf("port %d\n", g_cfgPort);
          g_cfgPort = 2222;
          // The second round shows that the refusal lasts: a first failed save must not open the
          // way for the next one to write.
          for (int i = 0; i < 2; i++) {  // a change from the menus, then one from a dialog
            char why[2000] = "";
            bool ok = cfgSave(why, sizeof(why));
            std::printf("saved %d | %s\n", ok, why);
          }
        },
        &status);
    // Without a normal end the output proves nothing, so this stops the test instead of reporting
    // a string of follow-up errors.
    ASSERT_EQ(status, 0) << out;
    // The file has to be readable again before its content can be compared below. For 'u' the
    // locked file is the link's target, not the link.
    if (c.kind == 'p' || c.kind == 'u') fe_unlock(c.kind == 'p' ? path : target);
    if (refusal.empty()) {
      // The port shows what was loaded: 4321 from the file, or 7845 when there was none. An empty
      // text after each "saved 1 |" means that why stays untouched on success.
      EXPECT_EQ(out, std::string(c.kind == 'f' ? "port 4321\n" : "port 7845\n") + "saved 1 | \nsaved 1 | \n");
      EXPECT_NE(fe_readText(path).find("net_port = 2222"), std::string::npos);
      continue;
    }
    std::string told = "settings: not saved: " + path + " was not read at start: " + refusal;
    // Order matters here: the load prints its one line first, then the port still at its default,
    // then two saves that fail with the same reason. The saves print nothing themselves; the
    // reason comes back only through why.
    EXPECT_EQ(out, "settings: " + path + " was not read: " + refusal +
                       "; it is not written over, so settings changed in this run are not saved\nport 7845\nsaved 0 "
                       "| " +
                       told + "\nsaved 0 | " + told + "\n");
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), before) << "the same kind of file as before";
    if (c.kind == 'p') {
      EXPECT_EQ(fe_readText(path), written);
    }
    if (c.kind == 'u') {
      EXPECT_EQ(fe_readText(folder + "elsewhere/settings.ini"), written);
    }
    // A folder in the place of the file must keep its content, so the file inside it is read back.
    if (c.kind == 'd') {
      EXPECT_EQ(fe_readText(path + "/inside"), "x");
    }
    if (c.kind == 'l') {
      EXPECT_FALSE(fe_exists(folder + "gone")) << "nothing made where the link leads";
    }
    EXPECT_EQ(fe_listDir(folder), (std::vector<std::string>{"elsewhere", "settings.ini"})) << "no temporary file";
  }
}

TEST_F(Settings, DialogChoicesBecomeSettingsAndArguments) {
  struct Case {
    const char* name;
    mp_choice choice;
    const char* args;
    int port, delay;
    const char* lastHost;
  } cases[] = {
      {"host", {MP_HOST, 9100, 5, ""}, "--host 9100 --delay 5", 9100, 5, ""},
      {"join without port", {MP_JOIN, 7845, 3, "10.1.2.3"}, "--join 10.1.2.3:7845", 7845, 3, "10.1.2.3"},
      {"join with port", {MP_JOIN, 7845, 3, "pc.lan:9000"}, "--join pc.lan:9000", 7845, 3, "pc.lan:9000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fe_resetAll();
    std::filesystem::remove(dir / "settings.ini");  // each a first start
    std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
    char args[200];
    choiceArgs(&c.choice, args, sizeof(args));
    EXPECT_STREQ(args, c.args);
    EXPECT_EQ(g_cfgPort, c.port);
    EXPECT_EQ(g_cfgDelay, c.delay);
    EXPECT_STREQ(g_lastHost, c.lastHost);
    // saved at once
    fe_resetAll();
    std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
    cfgLoad();
    EXPECT_EQ(g_cfgPort, c.port);
    EXPECT_STREQ(g_lastHost, c.lastHost);
  }
}

// The player edits settings.ini while the game runs (or a tool writes it); a later change from
// the menus or a dialog writes only what it changed over what the file then holds, so the edit
// is still there at the next start.
TEST_F(Settings, EditsMadeWhileTheGameRunsAreKeptByTheNextChange) {
  const std::string path = dir / "settings.ini";
  // Each row is one run: the file at start, the edit made behind the game's back, the change made
  // in it, and what the next start must read. A device taken from the other player counts as a
  // change to both: if only player1 were written, the old "player2 = controller 1" further down
  // the file would take the pad back on load.
  struct Case {
    const char* name;
    std::string atStart;  // "-": no file
    std::string edit;     // "-": deleted, "=": the same bytes written back as a new file
    std::function<void()> change;
    Expect next;          // what the next start reads
  } cases[] = {
      {"other keys edited, a controller chosen", "net_port = 4000\n",
       "net_port = 4000\nnet_delay = 9\nlast_host = edited.lan\nplayer2 = keyboard\n",
       [] { controls_choose(0, SRC_PAD, 1); }, {4000, 9, "edited.lan", SRC_PAD, 1, SRC_KEYBOARD, 0}},
      {"the key chosen was edited too: the choice wins", "-", "player1 = controller 2\nnet_delay = 5\n",
       [] { controls_choose(0, SRC_KEYBOARD, 0); }, {7845, 5, "", SRC_KEYBOARD, 0, SRC_AUTO, 0}},
      {"the edit gave the other player the device chosen", "-", "player2 = controller 1\nnet_port = 5000\n",
       [] { controls_choose(0, SRC_PAD, 0); }, {5000, 3, "", SRC_PAD, 0, SRC_AUTO, 0}},
      {"the choice took the device from the other player", "player2 = controller 1\n",
       "player2 = controller 1\nnet_delay = 4\n", [] { controls_choose(0, SRC_PAD, 0); },
       {7845, 4, "", SRC_PAD, 0, SRC_AUTO, 0}},
      {"the same bytes written back", "net_port = 4000\nplayer1 = keyboard\n", "=",
       [] { controls_choose(1, SRC_PAD, 3); }, {4000, 3, "", SRC_KEYBOARD, 0, SRC_PAD, 3}},
      {"deleted: the next start begins from the defaults and the choice", "net_port = 4000\nnet_delay = 7\n", "-",
       [] { controls_choose(1, SRC_KEYBOARD, 0); }, {7845, 3, "", SRC_AUTO, 0, SRC_KEYBOARD, 0}},
      {"the Host dialog confirms the port shown over an edited one", "net_port = 4000\n",
       "net_port = 6000\nlast_host = kept.lan\n",
       [] {
         // 4000 is the port already loaded, so comparing values would find no change. Confirming
         // the dialog still counts as a choice and replaces the edited 6000, while last_host,
         // which a host game doesn't set, is kept.
         mp_choice host{MP_HOST, 4000, 3, ""};
         char args[200];
         EXPECT_TRUE(choiceArgs(&host, args, sizeof(args)));
       },
       {4000, 3, "kept.lan", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"a join keeps its host over an edited one", "-", "last_host = other.lan\nnet_delay = 8\n",
       [] {
         // Only the host belongs to a join. The delay of 3 passed here must not replace the 8 that
         // the edit put in the file.
         mp_choice join{MP_JOIN, 7845, 3, "pc.lan"};
         char args[200];
         EXPECT_TRUE(choiceArgs(&join, args, sizeof(args)));
       },
       {7845, 8, "pc.lan", SRC_AUTO, 0, SRC_AUTO, 0}},
      {"two changes after one edit", "-", "net_delay = 9\n",
       [] {
         controls_choose(0, SRC_KEYBOARD, 0);
         // Saves in between, so the second change meets a file the game itself has just written;
         // the edited delay of 9 must pass through both saves.
         EXPECT_TRUE(cfgSave());
         controls_choose(1, SRC_PAD, 1);
       },
       {7845, 9, "", SRC_KEYBOARD, 0, SRC_PAD, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fe_resetAll();
    std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
    std::filesystem::remove(path);
    if (c.atStart != "-") fe_writeText(path, c.atStart);
    cfgLoad();
    if (c.edit == "-") {
      std::filesystem::remove(path);
    } else {
      // For "=" the text must be read before the file is removed. Removing first gives a newly
      // created file with equal bytes, not the old one rewritten in place.
      std::string text = c.edit == "=" ? fe_readText(path) : c.edit;
      std::filesystem::remove(path);
      fe_writeText(path, text);
    }
    c.change();
    char why[2000] = "";
    FeCapture quiet;
    EXPECT_TRUE(cfgSave(why, sizeof(why))) << why;
    // Picking up the player's edit is normal work, so a save that succeeds has nothing to print.
    EXPECT_EQ(quiet.finish(), "");
    char told[3000];
    // False means no change is left unsaved after the save.
    EXPECT_FALSE(cfgTellUnsaved(told, sizeof(told)));
    fe_resetAll();
    std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
    cfgLoad();
    checkSettings(c.next);
  }
}

// Settings changed in a run and not saved are told once more as the game ends, with why: a file
// not read at start (a link into a folder that is not there), one that cannot be read now, a
// write that failed. Nothing is told where nothing changed, or once a later save worked, or the
// save tried again as the game ends (once the folder is there) worked; a file not read at start is
// not written then either.
TEST_F(Settings, ChangesNotSavedAreToldAtTheEnd) {
  // Drops the final slash before adding the suffix, so the folder is moved to a place beside
  // itself. Keeping the slash would name an entry inside the folder being moved.
  const std::string path = dir / "settings.ini", moved = dir.path.substr(0, dir.path.size() - 1) + ".moved";
  struct Case {
    const char* name;
    std::function<void()> before;  // the file at start
    std::function<void()> during;  // the file while the game runs
    bool change;
    bool laterSaveWorks;           // the cause goes, and a second change is saved
    std::string told;              // "" for nothing; '@' stands for the program folder
    // As the game ends, the save is tried again: the cause gone (PUT_RIGHT), still there (SAME: what
    // was told is not told again), or another one in its place (OTHER: a read-only file, told).
    enum { NOT_TRIED, PUT_RIGHT, SAME, OTHER } atEnd = NOT_TRIED;
  } cases[] = {
      {"a link into a folder that does not exist", [&] { std::filesystem::create_symlink(dir / "gone/settings.ini", path); },
       [] {}, true, false,
       "@settings.ini was not read at start: it is a link to @gone/settings.ini, in a folder that does not exist"},
      {"the same, nothing changed", [&] { std::filesystem::create_symlink(dir / "gone/settings.ini", path); }, [] {},
       false, false, ""},
      {"a folder put in its place during the run", [] {},
       [&] {
         // A real folder with a file in it: nothing can be written under that name, and the file
         // inside shows later whether the folder was left alone.
         std::filesystem::create_directory(path);
         fe_writeText(path + "/inside", "x");
       },
       true, false, "@settings.ini cannot be read now: it cannot be read (Is a directory); it is not written over"},
      {"a write that fails", [] {}, [&] { std::filesystem::create_symlink(dir / "gone/settings.ini", path); }, true,
       false, "can't write @settings.ini (a link to @gone/settings.ini): No such file or directory"},
      {"a write that fails, then one that works", [] {},
       [&] { std::filesystem::create_symlink(dir / "gone/settings.ini", path); }, true, true, ""},
      {"a write that fails, tried again as the game ends once the folder is there", [] {},
       [&] { std::filesystem::create_symlink(dir / "gone/settings.ini", path); }, true, false, "", Case::PUT_RIGHT},
      {"a write that fails, failing again as the game ends", [] {},
       [&] { std::filesystem::create_symlink(dir / "gone/settings.ini", path); }, true, false,
       "can't write @settings.ini (a link to @gone/settings.ini): No such file or directory", Case::SAME},
      {"a write that fails, failing otherwise as the game ends", [] {},
       [&] { std::filesystem::create_symlink(dir / "gone/settings.ini", path); }, true, false,
       "can't write @settings.ini: it is read-only", Case::OTHER},
      {"a folder put in its place during the run, still there as the game ends", [] {},
       [&] {
         std::filesystem::create_directory(path);
         fe_writeText(path + "/inside", "x");
       },
       true, false, "@settings.ini cannot be read now: it cannot be read (Is a directory); it is not written over",
       Case::SAME},
      {"the game's folder moved away during the run, still away as the game ends", [] {},
       [&] { std::filesystem::rename(dir.path, moved); }, true, false,
       "can't write @settings.ini: the game's folder @ was moved to " + moved + "/",
       Case::SAME},
      {"a link into a folder that does not exist, the folder there as the game ends",
       [&] { std::filesystem::create_symlink(dir / "gone/settings.ini", path); }, [] {}, true, false,
       "@settings.ini was not read at start: it is a link to @gone/settings.ini, in a folder that does not exist",
       Case::PUT_RIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fe_resetAll();
    std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
    // remove_all and not remove, because a row may have left a folder with content here; for a
    // link it removes the link alone.
    std::filesystem::remove_all(path);
    std::filesystem::remove_all(dir / "gone");
    // The order models a run: the state at start, holding the folder, loading, and only then what
    // happens during the run. Swapping before and during would turn "not read at start" cases into
    // "cannot be read now" cases.
    c.before();
    files_holdFolder();  // as the start holds it
    FeCapture quiet;
    cfgLoad();
    c.during();
    if (c.change) {
      controls_choose(0, SRC_KEYBOARD, 0);
      EXPECT_FALSE(cfgSave());
    }
    if (c.laterSaveWorks) {
      // Gives the link's target folder, the cause of the failure, so the next save goes through.
      // One good save writes all settings, which is why the earlier failed change needs no telling
      // either.
      std::filesystem::create_directory(dir / "gone");
      controls_choose(1, SRC_PAD, 0);
      EXPECT_TRUE(cfgSave());
    }
    quiet.finish();
    std::string told = c.told;
    // Searches from the front again after each replacement and a row may hold more than one '@',
    // so the scratch path itself must not contain that character.
    for (size_t at; (at = told.find('@')) != std::string::npos;) told.replace(at, 1, dir.path);
    if (c.atEnd == Case::PUT_RIGHT) std::filesystem::create_directory(dir / "gone");
    // Swaps the dangling link for a plain file without write permission. The save now fails for a
    // new reason, and a new reason has to be told, unlike one already reported.
    if (c.atEnd == Case::OTHER) {
      std::filesystem::remove(path);
      fe_writeText(path, "; kept as it is\n");
      chmod(path.c_str(), 0444);
    }
    if (c.atEnd != Case::NOT_TRIED) {
      FeCapture again;
      // True means nothing is left unsaved. The last row stays false even though its folder now
      // exists, because a file not read at start is not written at the end either.
      EXPECT_EQ(cfgSaveUnsaved(), told.empty());
      // Three outcomes: a late success is announced, a new reason is printed, and the reason
      // already told during the run is kept quiet so the player doesn't see it twice.
      EXPECT_EQ(again.finish(), told.empty()                ? "settings: the settings changed in this run are saved in " +
                                                                   path + " now\n"
                                : c.atEnd == Case::OTHER ? told + "\n"
                                                           : "");
      if (c.atEnd != Case::OTHER) {
        EXPECT_EQ(fe_exists(dir / "gone/settings.ini"), told.empty()) << "saved where the link leads, or nothing written";
      }
    }
    char text[3000] = "";
    FeCapture cap;
    EXPECT_EQ(cfgTellUnsaved(text, sizeof(text)), !told.empty());
    std::string said = cap.finish();
    if (told.empty()) {
      EXPECT_EQ(said, "");
    } else {
      // The printed form is a single line with a prefix, while the text handed back puts the same
      // reason on a second line and ends it with a full stop.
      EXPECT_EQ(said, "settings: the settings changed in this run are not saved: " + told + "\n");
      EXPECT_EQ(text, "The settings changed in this run are not saved:\n" + told + ".");
    }
    if (std::filesystem::is_directory(path)) {
      EXPECT_EQ(fe_readText(path + "/inside"), "x") << "not written over";
    }
    if (std::filesystem::exists(moved)) {
      EXPECT_FALSE(std::filesystem::exists(path)) << "nothing made where the folder was";
      // Moves the folder back, because the rows after this one and the clean-up of dir work on the
      // original path.
      std::filesystem::rename(moved, dir.path);
    }
  }
  fe_resetAll();
}

}  // namespace
