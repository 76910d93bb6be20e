// What a player keeps under the names of the program's files beside it, and what the program
// makes of each: a FIFO or a device is refused at once, a read-only file is not replaced, a file
// that changed while the game ran is left as it is, links to files not made yet are where the
// files go, a link into a folder that is not there is left alone, whatever has the installed
// image's name is kept aside before an install, and a folder gone from under its name (its drive
// pulled out, renamed away, deleted) gets nothing until it is back (plugged or renamed back).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "snes/snes.h"
#include "src/app.h"
#include "src/cmdline.h"
#include "src/controls.h"
#include "src/files.h"
#include "src/image.h"
#include "src/lan.h"
#include "src/mp_ui.h"
#include "src/mpmenu.h"
#include "src/netplay.h"
#include "src/platform.h"
#include "src/play.h"
#include "src/settings.h"
#include "tests/support/frontend_fixture.h"
#include "tests/support/net_peer.h"

namespace {

namespace fs = std::filesystem;

class Beside : public testing::Test {
 protected:
  void SetUp() override {
    fe_resetAll();
    ASSERT_TRUE(fe_coreRuns());
    image = fe_buildImage();
    fe_acceptImage(image);
  }
  void TearDown() override { fe_resetAll(); }
  // A folder of its own for one case, the program's folder from now on.
  std::string folder(const char* name) {
    std::string f = dir / name + "/";
    fs::create_directories(f + "elsewhere");
    std::snprintf(g_base, sizeof(g_base), "%s", f.c_str());
    files_holdFolder();  // as the start holds it
    return f;
  }
  FeTempDir dir;
  std::vector<uint8_t> image;
};

// What stands under a name, as a player may have put it there, or what happens to it while the
// game runs (the player deletes it, a tool writes the same bytes back, a folder or a circle of
// links takes its place, the names beside it are taken, the program's folder is renamed away or
// deleted and another made under its name, so is the folder a link leads into).
enum Thing {
  FIFO, DEVICE, READ_ONLY, MODE_640, CHANGED, CHANGED_IN_PLACE, LINK_MADE, LINK_NOT_YET, LINK_NO_FOLDER, DELETED,
  SAME_BYTES, FOLDER_PUT, LOOP_PUT, CONFLICT_FOLDER, ALL_TAKEN, PROGRAM_FOLDER_MOVED, PROGRAM_FOLDER_DELETED,
  LINK_FOLDER_MOVED
};

// Where PROGRAM_FOLDER_MOVED moves the program's folder `folder`.
std::string awayOf(const std::string& folder) { return folder.substr(0, folder.size() - 1) + " away/"; }

const std::vector<uint8_t> kOld(8192, 0x11), kOther(8192, 0x22), kPlay(8192, 0x33);

// Before the run: the thing itself, with `content` where it is a file. Where a link leads
// (its target), "" for the others.
std::string make(Thing t, const std::string& path, const std::string& folder, const std::vector<uint8_t>& content) {
  switch (t) {
    case FIFO:
      EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
      return "";
    case DEVICE:
      fs::create_symlink("/dev/zero", path);
      return "/dev/zero";
    case LINK_NOT_YET:
      fs::create_symlink(folder + "elsewhere/later", path);
      return folder + "elsewhere/later";
    case LINK_NO_FOLDER:
      fs::create_symlink(folder + "gone/later", path);
      return folder + "gone/later";
    case PROGRAM_FOLDER_MOVED:
      fe_writeFile(path, content);
      return awayOf(folder);
    case LINK_FOLDER_MOVED:
      fe_writeFile(folder + "elsewhere/kept", content);
      fs::create_symlink(folder + "elsewhere/kept", path);
      return folder + "elsewhere/kept";
    default:
      fe_writeFile(path, content);
      if (t == READ_ONLY) chmod(path.c_str(), 0444);
      if (t == MODE_640) {
        chmod(path.c_str(), 0640);
        if (geteuid() == 0) {
          EXPECT_EQ(chown(path.c_str(), FE_OTHER_UID, FE_OTHER_UID), 0);
        }
      }
      return "";
  }
}

// While the game runs: another copy saves, the player writes the file over, puts a link or a
// folder there or deletes it, a tool writes the same bytes back as a new file.
void meanwhile(Thing t, const std::string& path, const std::string& folder) {
  if (t == CHANGED || t == CONFLICT_FOLDER || t == ALL_TAKEN) {
    ASSERT_TRUE(platform_writeFileAtomic(path.c_str(), kOther.data(), kOther.size()));
  } else if (t == CHANGED_IN_PLACE) {
    fe_writeFile(path, kOther);
  } else if (t == LINK_MADE) {
    fe_writeFile(folder + "elsewhere/other", kOther);
    fs::remove(path);
    fs::create_symlink(folder + "elsewhere/other", path);
  } else if (t == DELETED) {
    fs::remove(path);
  } else if (t == SAME_BYTES) {
    fe_writeFile(folder + "elsewhere/copy", kOld);
    fs::rename(folder + "elsewhere/copy", path);
  } else if (t == FOLDER_PUT) {
    fs::remove(path);
    fs::create_directory(path);
    fe_writeText(path + "/inside", "x");
  } else if (t == LOOP_PUT) {
    fs::remove(path);
    fs::create_symlink("tdb.srm", path);
  } else if (t == LINK_FOLDER_MOVED) {
    fs::rename(folder + "elsewhere", folder + "elsewhere away");
    fs::create_directory(folder + "elsewhere");
  } else if (t == PROGRAM_FOLDER_MOVED || t == PROGRAM_FOLDER_DELETED) {
    if (t == PROGRAM_FOLDER_MOVED) fs::rename(folder.substr(0, folder.size() - 1), awayOf(folder));
    else fs::remove_all(folder);
    fs::create_directory(folder);
  }
  if (t == CONFLICT_FOLDER) fs::create_directory(path + ".conflict");
  for (int n = 1; t == ALL_TAKEN && n <= 999; n++)
    fe_writeText(path + ".conflict" + (n == 1 ? "" : "." + std::to_string(n)), "taken");
}

// `text` with '#' standing for the file's path, '$' for its folder and '@' for where its link leads.
std::string fill(std::string text, const std::string& path, const std::string& target) {
  for (size_t at; (at = text.find('#')) != std::string::npos;) text.replace(at, 1, path);
  for (size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, path.substr(0, path.rfind('/') + 1));
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, target);
  return text;
}

fs::file_type typeOf(const std::string& path) { return fs::symlink_status(path).type(); }

std::vector<uint8_t> contentOf(const std::string& path) {
  std::vector<uint8_t> d;
  EXPECT_TRUE(fe_readFile(path, &d)) << path;
  return d;
}

// A write of `path` refused where another folder took the name of the one it went into at the start:
// nothing in that folder, and the file as it `was` in the one renamed away (`target`, as make tells).
void leftInItsFolder(Thing t, const std::string& path, const std::string& target, const std::vector<uint8_t>& was) {
  std::string f = path.substr(0, path.rfind('/') + 1);
  if (t == LINK_FOLDER_MOVED) {
    EXPECT_EQ(fs::read_symlink(path).string(), target) << "the link stays";
    EXPECT_EQ(fe_listDir(f + "elsewhere"), std::vector<std::string>{}) << "nothing in the folder of its name now";
    EXPECT_EQ(contentOf(f + "elsewhere away/kept"), was) << "nor in the one it led into";
    return;
  }
  EXPECT_EQ(fe_listDir(f), std::vector<std::string>{}) << "nothing in the folder that has its name now";
  if (t == PROGRAM_FOLDER_MOVED) {
    EXPECT_EQ(contentOf(target + path.substr(f.size())), was) << "nor in the game's own";
  }
}

// What a save says that finds the battery file changed (`why`) and saves beside it as `as`: the
// line, and the box's words.
std::string conflictLine(const std::string& why, const std::string& as) {
  return "battery: # changed while the game ran (" + why +
         "), so it is left as it is; this play's battery memory is saved as #" + as;
}
std::string conflictBox(const std::string& why, const std::string& as) {
  return "The battery file # changed while the game ran: " + why +
         ".\nIt is left as it is, and this play's battery memory is saved beside it as\n#" + as +
         "\nTo play on from it, rename it to tdb.srm once the game has ended (move what has that name now elsewhere "
         "first if you want to keep that too).";
}
const std::string kOtherContents = "it holds other contents, saved by another copy of the game or another program";

TEST_F(Beside, WhatStandsUnderTheBatterysName) {
  struct Case {
    const char* name;
    Thing thing;
    std::string refusal;  // why it is not loaded, "" when it is; '@' stands for where a link leads
    const char* keptAs;   // where it is kept aside at start, null when it stays
    std::string line;     // what the save prints ("" nothing); '#' stands for the battery's path
    std::string box;      // what it leaves for the box
    bool saved;
    bool playsNothing = false;  // the run ends with the battery memory it loaded
  } cases[] = {
      {"a FIFO", FIFO, "it is not a regular file", "tdb.srm.bad", "", "", true},
      {"a device", DEVICE, "it is a link to @, which is not a regular file", "tdb.srm.bad", "", "", true},
      {"read-only", READ_ONLY, "", nullptr, "can't write #: it is read-only", "can't write #: it is read-only", false},
      {"another owner's, mode 640", MODE_640, "", nullptr, "", "", true},
      {"changed since it was loaded", CHANGED, "", nullptr, conflictLine(kOtherContents, ".conflict"),
       conflictBox(kOtherContents, ".conflict"), true},
      {"written over in place", CHANGED_IN_PLACE, "", nullptr, conflictLine(kOtherContents, ".conflict"),
       conflictBox(kOtherContents, ".conflict"), true},
      {"a link made while the game ran", LINK_MADE, "", nullptr,
       conflictLine("a symbolic link was put in its place", ".conflict"),
       conflictBox("a symbolic link was put in its place", ".conflict"), true},
      {"a link to a file not made yet", LINK_NOT_YET, "", nullptr, "", "", true},
      {"a link into a folder that is not there", LINK_NO_FOLDER, "it is a link to @, in a folder that does not exist",
       nullptr,
       "battery: not saved: # was not loaded: it is a link to @, in a folder that does not exist, and it is left as "
       "it is",
       "battery: not saved: # was not loaded: it is a link to @, in a folder that does not exist, and it is left as "
       "it is",
       false},
      {"deleted while the game ran", DELETED, "", nullptr,
       "battery: # had been deleted while the game ran; it is saved anew", "", true},
      {"the same bytes written back as a new file", SAME_BYTES, "", nullptr, "", "", true},
      {"a folder put in its place", FOLDER_PUT, "", nullptr, conflictLine("a folder has its name now", ".conflict"),
       conflictBox("a folder has its name now", ".conflict"), true},
      {"a circle of links put in its place", LOOP_PUT, "", nullptr,
       conflictLine("a symbolic link was put in its place", ".conflict"),
       conflictBox("a symbolic link was put in its place", ".conflict"), true},
      {"changed, and a folder under the first name beside it", CONFLICT_FOLDER, "", nullptr,
       conflictLine(kOtherContents, ".conflict.2"), conflictBox(kOtherContents, ".conflict.2"), true},
      {"changed, and every name beside it taken", ALL_TAKEN, "", nullptr,
       "can't write #.conflict: it and every next name up to #.conflict.999 are taken",
       "can't write #.conflict: it and every next name up to #.conflict.999 are taken", false},
      {"the program's folder renamed away, another made under its name", PROGRAM_FOLDER_MOVED, "", nullptr,
       "can't write #: $ is not the game's folder now: the folder the game started in was moved to @",
       "can't write #: $ is not the game's folder now: the folder the game started in was moved to @", false},
      {"the program's folder deleted, another made under its name", PROGRAM_FOLDER_DELETED, "", nullptr,
       "can't write #: $ is not the game's folder now: the folder the game started in was deleted",
       "can't write #: $ is not the game's folder now: the folder the game started in was deleted", false},
      {"a run that played nothing, the program's folder renamed away", PROGRAM_FOLDER_MOVED, "", nullptr,
       "battery: nothing to save: this run played nothing, and $ is not the game's folder now: the folder the game "
       "started in was moved to @",
       "", true, true},
      {"a link, the folder it leads into renamed away and another made under its name", LINK_FOLDER_MOVED, "",
       nullptr,
       "can't write #: # is a link to @, but $elsewhere/ is not the folder it led into at the start: that folder was "
       "moved to $elsewhere away/",
       "can't write #: # is a link to @, but $elsewhere/ is not the folder it led into at the start: that folder was "
       "moved to $elsewhere away/",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = folder(c.name), path = f + "tdb.srm";
    fe_writeFile(f + ROM_STANDARD_NAME, image);
    std::string target = make(c.thing, path, f, kOld);
    files_holdFolder();  // as the start holds it, with what is there
    FeCapture quiet;
    ASSERT_TRUE(loadRom((f + ROM_STANDARD_NAME).c_str()));
    Snes* snes = newSnes();
    sramForget();
    char why[8000] = "", text[8000] = "";
    bool loaded = loadSram(snes, why, sizeof(why));
    bool keptAside = !loaded && sramSetAside(why, text, sizeof(text));
    std::string atStart = quiet.finish();
    EXPECT_EQ(loaded, c.refusal.empty()) << atStart;
    EXPECT_EQ(why, fill(c.refusal, path, target));
    EXPECT_EQ(keptAside, c.keptAs != nullptr) << text;
    if (loaded && c.thing != LINK_NOT_YET) {
      std::vector<uint8_t> battery(8192);
      snes_saveBattery(snes, battery.data());
      EXPECT_EQ(battery, kOld) << "the file's battery memory is the game's";
    }
    meanwhile(c.thing, path, f);
    // The play changes the battery memory.
    if (!c.playsNothing) {
      ASSERT_TRUE(snes_loadBattery(snes, kPlay.data(), int(kPlay.size())));
    }
    char said[8000] = "";
    FeCapture cap;
    bool saved = saveSram(snes, !loaded && !keptAside, said, sizeof(said));
    std::string out = cap.finish();
    EXPECT_EQ(saved, c.saved) << out;
    std::string line = fill(c.line, path, target);
    EXPECT_EQ(said, fill(c.box, path, target));
    EXPECT_EQ(out, line.empty() ? "" : line + "\n");
    snes_free(snes);

    // Nothing of either is lost.
    if (c.keptAs) {
      EXPECT_EQ(typeOf(f + c.keptAs), c.thing == FIFO ? fs::file_type::fifo : fs::file_type::symlink);
      if (c.thing == DEVICE) {
        EXPECT_EQ(fs::read_symlink(f + c.keptAs).string(), target);
      }
    }
    switch (c.thing) {
      case READ_ONLY: {
        EXPECT_EQ(contentOf(path), kOld);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u);
        break;
      }
      case MODE_640: {
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << "the mode it had";
        if (geteuid() == 0) {
          EXPECT_EQ(st.st_uid, uid_t(FE_OTHER_UID)) << "and, for root, its owner";
          EXPECT_EQ(st.st_gid, gid_t(FE_OTHER_UID));
        }
        EXPECT_EQ(contentOf(path), kPlay);
        break;
      }
      case CHANGED:
      case CHANGED_IN_PLACE:
      case CONFLICT_FOLDER:
        EXPECT_EQ(typeOf(path), fs::file_type::regular);
        EXPECT_EQ(contentOf(path), kOther) << "the other save stays";
        EXPECT_EQ(contentOf(path + (c.thing == CONFLICT_FOLDER ? ".conflict.2" : ".conflict")), kPlay)
            << "and this one is beside it";
        break;
      case ALL_TAKEN:
        EXPECT_EQ(contentOf(path), kOther);
        EXPECT_EQ(fe_readText(path + ".conflict.999"), "taken");
        break;
      case LINK_MADE:
        EXPECT_EQ(fs::read_symlink(path).string(), f + "elsewhere/other");
        EXPECT_EQ(contentOf(f + "elsewhere/other"), kOther);
        EXPECT_EQ(contentOf(path + ".conflict"), kPlay);
        break;
      case FOLDER_PUT:
        EXPECT_EQ(fe_readText(path + "/inside"), "x");
        EXPECT_EQ(contentOf(path + ".conflict"), kPlay);
        break;
      case LOOP_PUT:
        EXPECT_EQ(fs::read_symlink(path).string(), "tdb.srm");
        EXPECT_EQ(contentOf(path + ".conflict"), kPlay);
        break;
      case LINK_NOT_YET:
        EXPECT_EQ(fs::read_symlink(path).string(), target) << "the link stays";
        EXPECT_EQ(contentOf(target), kPlay) << "the save made the file it leads to";
        break;
      case LINK_NO_FOLDER:
        EXPECT_EQ(fs::read_symlink(path).string(), target) << "the link is left as it is";
        EXPECT_FALSE(fe_exists(f + "gone"));
        break;
      case PROGRAM_FOLDER_MOVED:
      case PROGRAM_FOLDER_DELETED:
      case LINK_FOLDER_MOVED:
        leftInItsFolder(c.thing, path, target, kOld);
        break;
      default:
        EXPECT_EQ(typeOf(path), fs::file_type::regular);
        EXPECT_EQ(contentOf(path), kPlay);
    }
    if (c.thing != ALL_TAKEN && c.thing != CONFLICT_FOLDER && c.line.find("conflict") == std::string::npos) {
      EXPECT_FALSE(fe_exists(path + ".conflict")) << "nothing beside it";
    }
    for (const std::string& name : fe_listDir(f)) EXPECT_EQ(name.find("tdb-tmp"), std::string::npos) << name;
  }
}

TEST_F(Beside, WhatStandsUnderTheSettingsName) {
  const std::string written = "net_port = 4321\n";
  const std::vector<uint8_t> content(written.begin(), written.end());
  struct Case {
    const char* name;
    Thing thing;
    std::string refusal;  // why it is not read, "" when it is; '@' stands for where a link leads
    int port;             // as read
    std::string told;     // what each save says, "" when it saves; '#' stands for the file's path
  } cases[] = {
      {"a FIFO", FIFO, "it is not a regular file", 7845,
       "settings: not saved: # was not read at start: it is not a regular file"},
      {"a device", DEVICE, "it is a link to @, which is not a regular file", 7845,
       "settings: not saved: # was not read at start: it is a link to @, which is not a regular file"},
      {"read-only", READ_ONLY, "", 4321, "can't write #: it is read-only"},
      {"another owner's, mode 640", MODE_640, "", 4321, ""},
      {"a link to a file not made yet", LINK_NOT_YET, "", 7845, ""},
      {"a link into a folder that is not there", LINK_NO_FOLDER, "it is a link to @, in a folder that does not exist",
       7845, "settings: not saved: # was not read at start: it is a link to @, in a folder that does not exist"},
      {"the program's folder renamed away, another made under its name", PROGRAM_FOLDER_MOVED, "", 4321,
       "can't write #: $ is not the game's folder now: the folder the game started in was moved to @"},
      {"the program's folder deleted, another made under its name", PROGRAM_FOLDER_DELETED, "", 4321,
       "can't write #: $ is not the game's folder now: the folder the game started in was deleted"},
      {"a link, the folder it leads into renamed away and another made under its name", LINK_FOLDER_MOVED, "", 4321,
       "can't write #: # is a link to @, but $elsewhere/ is not the folder it led into at the start: that folder was "
       "moved to $elsewhere away/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fe_resetAll();
    std::string f = folder(c.name), path = f + "settings.ini";
    std::string target = make(c.thing, path, f, content);
    files_holdFolder();  // as the start holds it, with what is there
    FeCapture cap;
    cfgLoad();
    std::string atStart = cap.finish();
    std::string refusal = fill(c.refusal, path, target);
    EXPECT_EQ(atStart, refusal.empty() ? "" : "settings: " + path + " was not read: " + refusal +
                                                  "; it is not written over, so settings changed in this run are "
                                                  "not saved\n");
    char box[8000] = "";
    EXPECT_EQ(cfgUnread(box, sizeof(box)), !refusal.empty());
    if (!refusal.empty()) {
      EXPECT_EQ(box, "The settings file " + path + " was not read: " + refusal +
                         ".\nIt is left as it is, and settings changed in this run are not saved.");
    }
    EXPECT_EQ(g_cfgPort, c.port);
    g_cfgPort = 2222;
    meanwhile(c.thing, path, f);
    char why[8000] = "";
    FeCapture quiet;
    bool saved = cfgSave(why, sizeof(why));
    std::string out = quiet.finish();
    std::string told = fill(c.told, path, target);
    EXPECT_EQ(saved, told.empty()) << out;
    EXPECT_EQ(why, told);
    switch (c.thing) {
      case PROGRAM_FOLDER_MOVED:
      case PROGRAM_FOLDER_DELETED:
      case LINK_FOLDER_MOVED:
        leftInItsFolder(c.thing, path, target, content);
        break;
      case FIFO:
        EXPECT_EQ(typeOf(path), fs::file_type::fifo);
        break;
      case DEVICE:
      case LINK_NO_FOLDER:
        EXPECT_EQ(fs::read_symlink(path).string(), target);
        EXPECT_FALSE(fe_exists(f + "gone"));
        break;
      case READ_ONLY:
        EXPECT_EQ(fe_readText(path), written);
        break;
      case MODE_640: {
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        if (geteuid() == 0) {
          EXPECT_EQ(st.st_uid, uid_t(FE_OTHER_UID));
        }
        EXPECT_NE(fe_readText(path).find("net_port = 2222"), std::string::npos);
        break;
      }
      case LINK_NOT_YET:
        EXPECT_EQ(fs::read_symlink(path).string(), target);
        EXPECT_NE(fe_readText(target).find("net_port = 2222"), std::string::npos) << "saved where the link leads";
        break;
      default:
        break;
    }
  }
  // The next run reads what the link led the save to.
  fe_resetAll();
  folder("a link to a file not made yet");
  cfgLoad();
  EXPECT_EQ(g_cfgPort, 2222);
}

TEST_F(Beside, WhatStandsUnderTheInstalledImagesName) {
  std::vector<uint8_t> other = image;
  other[100] ^= 1;  // another revision: the image's size, another CRC-32
  std::vector<uint8_t> headered = image;
  headered.insert(headered.begin(), 512, 0xEE);
  struct Case {
    const char* name;
    // "fifo", "link" (to `elsewhere/<file>`), "not yet" (a link to a file not made yet), "folder", "other" (another
    // revision, read-only), "installed" (the accepted image)
    const char* kind;
    const std::vector<uint8_t>* leadsTo;  // what the link's file holds
    bool found;                           // the search at start takes it
    RomFailure why;                       // else why not
    bool keptAside;
  } cases[] = {
      {"a FIFO", "fifo", nullptr, false, ROM_FAIL_NOT_REGULAR, true},
      {"a link to another revision", "link", &other, false, ROM_FAIL_OTHER_CRC, true},
      {"a link to the player's headered copy", "link", &headered, true, ROM_FAIL_NONE, true},
      {"a link to a file not made yet", "not yet", nullptr, false, ROM_FAIL_OPEN, true},
      {"a folder", "folder", nullptr, false, ROM_FAIL_OPEN, true},
      {"another revision, read-only", "other", nullptr, false, ROM_FAIL_OTHER_CRC, true},
      {"the image itself", "installed", nullptr, true, ROM_FAIL_NONE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = folder(c.name), path = f + ROM_STANDARD_NAME, kept = path + ".bad";
    std::string kind = c.kind, linked = f + "elsewhere/theirs.sfc";
    if (kind == "fifo") {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
    if (kind == "link") {
      fe_writeFile(linked, *c.leadsTo);
      fs::create_symlink(linked, path);
    }
    if (kind == "not yet") fs::create_symlink(linked, path);
    if (kind == "folder") {
      fs::create_directory(path);
      fe_writeText(path + "/inside", "x");
    }
    if (kind == "other") {
      fe_writeFile(path, other);
      chmod(path.c_str(), 0444);
    }
    if (kind == "installed") fe_writeFile(path, image);
    struct stat before = {};
    lstat(path.c_str(), &before);
    fe_writeFile(f + "picked.sfc", image);
    RomFailure why = ROM_FAIL_NONE;
    FeCapture cap;
    // Also nothing under the parent's name is taken: each case's folder has its own parent.
    bool found = findRom(nullptr, &why);
    if (!found) {
      EXPECT_EQ(why, c.why);
    }
    bool installed = importRom((f + "picked.sfc").c_str());
    std::string out = cap.finish();
    EXPECT_EQ(found, c.found) << out;
    EXPECT_TRUE(installed) << out;
    EXPECT_EQ(g_romKeptAside, c.keptAside ? kept : "");
    EXPECT_EQ(typeOf(path), fs::file_type::regular) << "a copy of its own";
    EXPECT_EQ(contentOf(path), image);
    if (c.keptAside) {
      EXPECT_NE(out.find("ROM: the old " + path + " is kept as " + kept + "\n"), std::string::npos) << out;
      struct stat now;
      ASSERT_EQ(lstat(kept.c_str(), &now), 0);
      EXPECT_EQ(now.st_ino, before.st_ino) << "kept as it was";
    } else {
      struct stat now;
      ASSERT_EQ(lstat(path.c_str(), &now), 0);
      EXPECT_EQ(now.st_ino, before.st_ino) << "left as it is";
    }
    if (kind == "link") {
      EXPECT_EQ(contentOf(linked), *c.leadsTo) << "the file the link led to is left byte for byte";
      EXPECT_EQ(fs::read_symlink(kept).string(), linked);
    }
    if (kind == "not yet") {
      EXPECT_FALSE(fe_exists(linked)) << "nothing written through the link";
    }
    if (kind == "folder") {
      EXPECT_EQ(fe_readText(kept + "/inside"), "x");
    }
    if (kind == "other") {
      EXPECT_EQ(contentOf(kept), other);
    }
  }
}

// ---- Real runs of the game ------------------------------------------------------------------

// In the child: every box printed (and answered OK), and the window closed as soon as the file
// g_quitWhen appears (as set before the child is started).
std::string g_quitWhen;

Uint32 quitWhenAsked(Uint32 interval, void*) {
  static bool pushed = false;
  if (!pushed && access(g_quitWhen.c_str(), F_OK) == 0) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    pushed = SDL_PushEvent(&quit) == 1;
  }
  return interval;
}

void boxesPrinted() {
  mp_message_box = [](SDL_Window*, Uint32, const char* title, const char* text, int) {
    std::printf("box: %s | %s\n", title, text);
    return 1;
  };
}

// The game in `folder`, its boxes printed, closed by the player when "quit-now" appears there.
FeChild play(const std::string& folder) {
  g_quitWhen = folder + "quit-now";
  return fe_spawn({}, folder, [] {
    boxesPrinted();
    SDL_AddTimer(20, quitWhenAsked, nullptr);
    fe_afterFrame = fe_tellFirstFrame;
  });
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// A FIFO under any of the three names: the start goes on at once, and the player is told.
TEST_F(Beside, AFifoUnderAnyNameNeverHoldsTheStart) {
  std::string f = folder("fifos");
  fe_writeFile(f + ROM_STANDARD_NAME, image);
  ASSERT_EQ(mkfifo((f + "tdb.srm").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((f + "settings.ini").c_str(), 0644), 0);
  FeChild game = play(f);
  ASSERT_TRUE(fe_readUntil(&game, "joystick device(s) at start", 15000)) << game.text;
  fe_writeText(f + "quit-now", "");
  fe_finish(&game);
  EXPECT_EQ(game.status, 0) << game.text;
  EXPECT_NE(game.text.find("box: Tidebreaker - online play | The settings file " + f +
                           "settings.ini was not read: it is not a regular file.\nIt is left as it is, and settings "
                           "changed in this run are not saved.\n"),
            std::string::npos)
      << game.text;
  EXPECT_NE(game.text.find("box: Tidebreaker - online play | The battery file " + f +
                           "tdb.srm was not loaded: it is not a regular file.\nIt is kept as " + f +
                           "tdb.srm.bad, and the game starts with empty battery memory.\n"),
            std::string::npos)
      << game.text;
  EXPECT_EQ(typeOf(f + "settings.ini"), fs::file_type::fifo);
  EXPECT_EQ(typeOf(f + "tdb.srm.bad"), fs::file_type::fifo);
  EXPECT_EQ(typeOf(f + "tdb.srm"), fs::file_type::regular) << "the battery saved as a file of its own";

  // Under the image's name: the picker says so, and the picked image takes its place.
  std::string g = folder("fifo image");
  ASSERT_EQ(mkfifo((g + ROM_STANDARD_NAME).c_str(), 0644), 0);
  fe_writeFile(g + "elsewhere/mine.sfc", image);
  static std::string picked;
  picked = g + "elsewhere/mine.sfc";
  g_quitWhen = g + "quit-now";
  FeChild pick = fe_spawn({}, g, [] {
    boxesPrinted();
    mp_file_picker = [](char* out, int n) {
      std::snprintf(out, size_t(n), "%s", picked.c_str());
      return 1;
    };
    SDL_AddTimer(20, quitWhenAsked, nullptr);
  });
  ASSERT_TRUE(fe_readUntil(&pick, "joystick device(s) at start", 15000)) << pick.text;
  fe_writeText(g + "quit-now", "");
  fe_finish(&pick);
  EXPECT_EQ(pick.status, 0) << pick.text;
  std::string path = g + ROM_STANDARD_NAME;
  EXPECT_NE(pick.text.find("box: Tidebreaker | The installed image is not a regular file:\n" + path + "\n\nPick "),
            std::string::npos)
      << pick.text;
  EXPECT_NE(pick.text.find("box: Tidebreaker - online play | Your image is installed as\n" + path +
                           "\nWhat had that name before is kept as\n" + path + ".bad\n"),
            std::string::npos)
      << pick.text;
  EXPECT_EQ(typeOf(path + ".bad"), fs::file_type::fifo);
  EXPECT_EQ(contentOf(path), image);
}

// Two copies of the game in one folder: the second is told at start; a file put under the
// battery's name while both play is left as it is, and each saves its play beside it and says
// where. Nothing of any of them is lost.
TEST_F(Beside, TwoCopiesInOneFolderLoseNoSave) {
  std::string f = folder("two copies"), path = f + "tdb.srm";
  std::vector<uint8_t> playing = fe_buildImageThatPlays(), played = fe_played(kOld);
  fe_acceptImage(playing);
  fe_writeFile(f + ROM_STANDARD_NAME, playing);
  fe_writeFile(path, kOld);
  // Each has loaded the battery and played once it has shown a frame.
  FeChild first = play(f);
  ASSERT_TRUE(fe_readUntil(&first, fe_firstFrame, 180000)) << first.text;
  FeChild second = play(f);
  ASSERT_TRUE(fe_readUntil(&second, fe_firstFrame, 180000)) << second.text;
  ASSERT_TRUE(platform_writeFileAtomic(path.c_str(), kOther.data(), kOther.size()));  // a third one's save
  fe_writeText(f + "quit-now", "");
  fe_finish(&first);
  fe_finish(&second);
  EXPECT_EQ(first.status, 0) << first.text;
  EXPECT_EQ(second.status, 0) << second.text;
  const std::string another = "Another copy of the game is running in\n" + f +
                              "\nBoth keep their battery memory in tdb.srm. Each that played saves it as it ends: one "
                              "that finds the other's save there leaves it and saves its own beside it. One that played "
                              "nothing leaves the file as it is.";
  EXPECT_EQ(count(first.text, another), 0u) << first.text;
  EXPECT_NE(second.text.find("\nbattery: another copy of the game runs in " + f), std::string::npos) << second.text;
  EXPECT_NE(second.text.find("box: Tidebreaker - online play | " + another + "\n"), std::string::npos) << second.text;
  std::vector<std::string> beside;
  for (FeChild* c : {&first, &second}) {
    size_t at = c->text.find("box: Tidebreaker | The battery file " + path + " changed while the game ran");
    ASSERT_NE(at, std::string::npos) << c->text;
    size_t as = c->text.find("saved beside it as\n", at);
    ASSERT_NE(as, std::string::npos);
    as += 19;
    beside.push_back(c->text.substr(as, c->text.find('\n', as) - as));
    EXPECT_NE(c->text.find("\nbattery: " + path + " changed while the game ran"), std::string::npos) << c->text;
  }
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{path + ".conflict", path + ".conflict.2"}));
  EXPECT_EQ(contentOf(path), kOther);
  EXPECT_EQ(contentOf(path + ".conflict"), played);
  EXPECT_EQ(contentOf(path + ".conflict.2"), played);
}

// A play saved beside the battery file that is not older than the file itself is told at each
// start, with which file holds it and how to play on from it, until the player renames it over the
// battery file or removes it, or a run that played saves the battery file. A run that played
// nothing ends the telling in no way, and leaves nothing beside that a start would tell.
TEST_F(Beside, ALaterPlayBesideIsToldAtEachStartUntilResolved) {
  auto at = [](const std::string& path, time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  const std::vector<uint8_t> kAnother(8192, 0x44);
  // While the first run, which plays nothing, is up.
  enum Meanwhile { NOTHING, RENAMED_OVER, ANOTHER_SAVES, DELETED };
  struct Case {
    const char* name;
    int batteryAt;         // seconds after the first file beside, -1 for no tdb.srm
    Meanwhile meanwhile;
    const char* more;      // what the first start says of the other files it tells
    bool toldAgain;        // the start after the first run's quit tells again
    const char* copyAt;    // a file beside with tdb.srm's very bytes, later than it: never told
    bool lastByte = false;       // the copy's last byte differs: it holds another play
    const char* latest = ".conflict.2";  // the file told
  } cases[] = {
      {"an older tdb.srm, a quit at once", 0, NOTHING, "1 more such file", true, nullptr},
      {"no tdb.srm, a quit at once", -1, NOTHING, "2 more such files", true, nullptr},
      {"tdb.srm of the very time of the latest (FAT's two seconds)", 30, NOTHING, "", true, nullptr},
      {"the player renames the play beside over tdb.srm meanwhile", 0, RENAMED_OVER, "1 more such file", false,
       nullptr},
      {"another copy saves its play meanwhile", 0, ANOTHER_SAVES, "1 more such file", false, nullptr},
      {"a later copy of tdb.srm beside it", 0, NOTHING, "1 more such file", true, ".conflict.5"},
      {"a later file beside that differs from tdb.srm in its last byte", 0, NOTHING, "2 more such files", true,
       ".conflict.5", true, ".conflict.5"},
      {"the player deletes tdb.srm meanwhile: made anew as it was", 0, DELETED, "1 more such file", true, nullptr},
  };
  time_t past = time(nullptr) - 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool batteryThere = c.batteryAt >= 0;
    std::string f = folder(c.name), path = f + "tdb.srm";
    fe_writeFile(f + ROM_STANDARD_NAME, image);
    fe_writeFile(path + ".conflict", kOther);
    at(path + ".conflict", past + 10);
    fe_writeFile(path + ".conflict.2", kPlay);
    at(path + ".conflict.2", past + 30);
    fe_writeFile(path + ".conflict.3", kPlay);
    at(path + ".conflict.3", past - 10);  // older than the battery file: resolved
    fs::create_directory(path + ".conflict.4");  // no play
    if (batteryThere) {
      fe_writeFile(path, kOld);
      at(path, past + c.batteryAt);
    }
    if (c.copyAt) {
      std::vector<uint8_t> copy = kOld;
      if (c.lastByte) copy.back() ^= 1;
      fe_writeFile(path + c.copyAt, copy);
      at(path + c.copyAt, past + 40);
    }
    std::vector<std::string> before = fe_listDir(f);
    // Without a battery file every play beside it is a later one.
    std::string more = c.more[0] ? std::string(" (and ") + c.more + ")" : "";
    std::string line = "battery: " + path + c.latest + " holds a later play than " + path +
                       (batteryThere ? "" : " (which is not there)") + more + "; to play on from it, rename it to "
                       "tdb.srm\n";
    std::string box = "box: Tidebreaker - online play | " +
                      std::string(batteryThere ? "The battery file tdb.srm holds an earlier play than\n"
                                               : "There is no battery file tdb.srm now, but a play is kept as\n") +
                      path + c.latest + "\n" + (more.empty() ? "" : std::string("(and ") + c.more + " beside it)\n") +
                      "A game saved it there when it found tdb.srm changed as it ended. To play on from it, quit now "
                      "and rename it to tdb.srm (move tdb.srm elsewhere first to keep it too). Playing on with "
                      "tdb.srm instead saves a later play there, and the starts after that tell this no more.\n";
    // Each run: `plays` runs the image that changes the battery, and quits once it has shown a frame;
    // `during` is done once the start has told what it tells.
    auto run = [&](bool plays, const std::function<void()>& during) {
      std::vector<uint8_t> playing = fe_buildImageThatPlays();
      if (plays) {
        fe_acceptImage(playing);
        fe_writeFile(f + ROM_STANDARD_NAME, playing);
      }
      FeChild game = play(f);
      // The start has told what it tells before the first frame: a box it did not show is seen missing then.
      EXPECT_TRUE(fe_readUntil(&game, fe_firstFrame, 180000)) << game.text;
      if (during) {
        EXPECT_NE(game.text.find("box: Tidebreaker - online play | "), std::string::npos)
            << "no box at the start\n" << game.text;
        during();
      }
      fe_writeText(f + "quit-now", "");
      fe_finish(&game);
      fs::remove(f + "quit-now");
      EXPECT_EQ(game.status, 0) << game.text;
      if (plays) {
        fe_acceptImage(image);
        fe_writeFile(f + ROM_STANDARD_NAME, image);
      }
      return game.text;
    };
    std::string first = run(false, [&] {
      if (c.meanwhile == RENAMED_OVER) fs::rename(path + ".conflict.2", path);
      if (c.meanwhile == ANOTHER_SAVES) {
        ASSERT_TRUE(platform_writeFileAtomic(path.c_str(), kAnother.data(), kAnother.size()));
      }
      if (c.meanwhile == DELETED) fs::remove(path);
    });
    // The line and the box, and without a battery file the quit's line that it made none.
    size_t later = batteryThere ? 2 : 3;
    EXPECT_EQ(count(first, line), 1u) << first;
    EXPECT_EQ(count(first, box), 1u) << first;
    EXPECT_EQ(count(first, "later play"), later) << first;
    EXPECT_EQ(count(first, "box:"), 1u) << first;
    // Nothing of a run that played nothing is left: no battery file made, none beside it.
    std::vector<std::string> after = before, now = fe_listDir(f);
    if (c.meanwhile == RENAMED_OVER) after.erase(std::find(after.begin(), after.end(), "tdb.srm.conflict.2"));
    now.erase(std::remove(now.begin(), now.end(), "coverage"), now.end());  // what ran without recompiled code
    EXPECT_EQ(now, after);
    if (batteryThere) {
      struct stat st;
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_EQ(contentOf(path), c.meanwhile == RENAMED_OVER ? kPlay : c.meanwhile == ANOTHER_SAVES ? kAnother : kOld);
      if (c.meanwhile == NOTHING || c.meanwhile == DELETED) {
        EXPECT_EQ(st.st_mtim.tv_sec, past + c.batteryAt) << "not rewritten, or made anew with its time";
      }
    }
    std::string second = run(false, nullptr);
    EXPECT_EQ(count(second, line), c.toldAgain ? 1u : 0u) << second;
    EXPECT_EQ(count(second, "later play"), c.toldAgain ? later : 0u) << second;
    if (c.toldAgain) {
      // A run that plays saves its play in tdb.srm: the starts after it tell no more.
      std::string played = run(true, nullptr);
      EXPECT_EQ(count(played, line), 1u) << played;
      std::string last = run(false, nullptr);
      EXPECT_EQ(count(last, "later play"), 0u) << last;
      std::vector<uint8_t> saved = fe_played(batteryThere ? kOld : std::vector<uint8_t>(8192, 0));
      EXPECT_EQ(contentOf(path), saved);
      EXPECT_EQ(contentOf(path + ".conflict.2"), kPlay) << "left as it is";
    }
  }
}

// The copy that Leave (as Host and Join) starts is no second copy: the old one has saved and
// left the folder before it starts it. Here the new copy is a script that asks the system.
int leaveOnce(void*, SDL_Event* e) {
  static bool posted = false;
  if (!posted && e->type == SDL_WINDOWEVENT) {
    posted = true;
    mp_post_command(MP_ID_LEAVE, false);
  }
  return 0;
}

TEST_F(Beside, TheCopyThatLeaveStartsIsNoSecondCopy) {
  std::string f = folder("leave");
  fe_writeFile(f + ROM_STANDARD_NAME, image);
  std::string script = f + "elsewhere/next-copy.sh", answer = f + "elsewhere/answer";
  fe_writeText(script, "#!/bin/sh\nif flock -n -x '" + f + "' -c true; then a=alone; else a='not alone'; fi\n"
                       "echo \"$a\" > '" + answer + ".tmp' && mv '" + answer + ".tmp' '" + answer + "'\n");
  chmod(script.c_str(), 0755);
  const char* program = mp_relaunch_program;
  mp_relaunch_program = script.c_str();
  SDL_AddEventWatch(leaveOnce, nullptr);
  FeCapture cap;
  int status = fe_run({}, f);
  std::string out = cap.finish();
  SDL_DelEventWatch(leaveOnce, nullptr);
  mp_relaunch_program = program;
  EXPECT_EQ(status, 0) << out;
  for (int waited = 0; !fe_exists(answer) && waited < 60000; waited += 20) SDL_Delay(20);
  EXPECT_EQ(fe_readText(answer), "alone\n") << out;
  EXPECT_EQ(out.find("another copy"), std::string::npos) << out;
}

// ---- Drives unplugged and plugged back --------------------------------------------------------

// A drive as a player plugs it in: an overlay of what it held at first and of what each earlier
// plug-in wrote, mounted at `point` as a device of its own each time (its folders of other inode
// numbers), its files keeping their times, as a drive's do. Its folders still answer once it is
// unmounted. A drive read through FUSE (the tests' own driver, fe_drive, serving what it holds)
// is a device of its own at each plug-in too, and once pulled out its folders answer no more: its
// driver ends (as exfat-fuse's does), or runs on without its device and finds nothing (as
// fusefat's does). Unmounted lazily with the stick still in, its driver runs on and its old mount
// answers still, where it is open (the running program's own file among it).
enum Reading { OVERLAY, FUSE_ENDS, FUSE_FINDS_NOTHING, FUSE_UNMOUNTED_LAZILY };
struct Drive {
  std::string base, point;
  Reading reading = OVERLAY;
  pid_t driver = -1;  // its FUSE driver, while plugged in
};
pid_t g_keeper = -1;  // the process the FUSE drivers end with, at the latest

int plugsOf(const Drive& d) {
  int n = 0;
  while (fe_exists(d.base + "up" + std::to_string(n + 1))) n++;
  return n;
}

// The FUSE driver of `d` started, no child of this process (nothing here waits for it), its pid in
// `d` once its mount is in place; false with why not otherwise.
bool plugThroughFuse(Drive& d, std::string* why) {
#ifdef FE_DRIVE
  std::string backing = d.base + "first", keeper = std::to_string(g_keeper);
  const char* argv[] = {FE_DRIVE, backing.c_str(), d.point.c_str(), keeper.c_str(), nullptr};
  int said[2];
  if (pipe(said) != 0) {
    *why = std::string("no pipe: ") + std::strerror(errno);
    return false;
  }
  std::fflush(stdout);
  pid_t between = fork();
  if (between == 0) {
    if (fork() == 0) {
      dup2(said[1], 1);
      dup2(said[1], 2);
      close_range(3, ~0U, 0);
      execv(argv[0], const_cast<char**>(argv));
      _exit(127);
    }
    _exit(0);
  }
  close(said[1]);
  if (between > 0) waitpid(between, nullptr, 0);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(said[0], buf, sizeof(buf))) > 0;) text.append(buf, size_t(n));
  close(said[0]);
  // Its last line is its pid once it is mounted; anything else says why it could not be.
  text.erase(text.find_last_not_of('\n') + 1);
  std::string last = text.substr(text.rfind('\n') + 1);
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string::npos) {
    d.driver = pid_t(std::atoi(last.c_str()));
    return true;
  }
  *why = text.empty() ? "its driver said nothing" : text;
#else
  *why = "the tests' FUSE driver is not built (no libfuse3-dev)";
#endif
  return false;
}

bool plug(Drive& d) {
  std::string why;
  if (d.reading != OVERLAY) {
    if (plugThroughFuse(d, &why)) return true;
    std::printf("cannot plug the drive in through FUSE: %s\n", why.c_str());
    return false;
  }
  int n = plugsOf(d) + 1;
  std::string lowers;
  for (int k = n - 1; k >= 1; k--) lowers += d.base + "up" + std::to_string(k) + ":";
  std::string up = d.base + "up" + std::to_string(n), work = d.base + "work" + std::to_string(n);
  fs::create_directories(up);
  fs::create_directories(work);
  std::string options = "lowerdir=" + lowers + d.base + "first,upperdir=" + up + ",workdir=" + work;
  if (mount("overlay", d.point.c_str(), "overlay", 0, options.c_str()) == 0) return true;
  std::printf("cannot plug the drive in: %s\n", std::strerror(errno));
  return false;
}

void unplug(const Drive& d) {
  sync();
  umount2(d.point.c_str(), MNT_DETACH);
}

// The drive pulled out: a FUSE drive's driver ended (seen gone: its folders answer "not connected"
// from then on) or told its device is gone (it takes that before it answers again), then unmounted.
// A driver left running ends with its last mount.
void pull(Drive& d) {
  if (d.driver > 0 && d.reading == FUSE_FINDS_NOTHING) {
    kill(d.driver, SIGUSR1);
  } else if (d.driver > 0 && d.reading == FUSE_ENDS) {
    int ended = int(syscall(SYS_pidfd_open, d.driver, 0));
    if (ended >= 0 && syscall(SYS_pidfd_send_signal, ended, SIGKILL, nullptr, 0) == 0) {
      pollfd p = {ended, POLLIN, 0};
      while (poll(&p, 1, -1) < 0 && errno == EINTR) {
      }
    }
    if (ended >= 0) close(ended);
  }
  d.driver = -1;
  unplug(d);
}

bool pluggedIn(const std::string& point) {
  struct stat in, above;
  return stat(point.c_str(), &in) == 0 && stat((point + "..").c_str(), &above) == 0 && in.st_dev != above.st_dev;
}

// What the player does while the game runs (after its first frame, and after its second, when the
// quit comes), and at the box that asks to try again.
enum Step {
  UNPLUG,          // the drive pulled out
  PLUG,            // and plugged back in
  PLUG_OTHER,      // another drive there, with a copy of the game's folder that kept the files' times
  DELETE_BATTERY,  // tdb.srm deleted
  CHOOSE,          // player 1's device chosen in the menu: the settings are written
  MOVE_AWAY,       // the game's folder renamed away, another made under its name
  MOVE_BACK,       // and that one removed, the game's folder renamed back
  DELETE_FOLDER,   // the game's folder deleted, another made under its name
  HOST,            // Host chosen in the menu (in place of the quit), its dialog confirmed as it is
  READ_PROGRAM,    // the program's file read by another program (a second copy starting from it, a backup)
};
// Where the game is: at the drive's root, in a folder on it, on the disk with its battery and its
// settings links to files at the drive's root or in a folder on it, on the disk alone.
enum Place { DRIVE_ROOT, DRIVE_FOLDER, LINKED, LINKED_DEEP, DISK };

struct DriveRun {
  Drive drive, other;
  std::string folder, away;
  std::vector<Step> atFirst, atSecond, atQuestion;
  int questions = 0;
  bool programThere = false;  // the program that runs is a file of the drive (in the game's folder)
  std::vector<std::pair<uintptr_t, uintptr_t>> programAtStart;  // where its file was mapped as it started
};
DriveRun g_drives;

bool has(const std::vector<Step>& steps, Step s) { return std::find(steps.begin(), steps.end(), s) != steps.end(); }

// Where the running program's own file is mapped: each mapping's start and end.
std::vector<std::pair<uintptr_t, uintptr_t>> programMappings() {
  std::vector<std::pair<uintptr_t, uintptr_t>> found;
  struct stat running;
  if (stat("/proc/self/exe", &running) != 0) return found;
  std::string maps = fe_readText("/proc/self/maps");
  for (size_t at = 0, end; at < maps.size(); at = end + 1) {
    end = std::min(maps.find('\n', at), maps.size());
    unsigned long from = 0, to = 0, devMajor = 0, devMinor = 0, inode = 0;
    if (std::sscanf(maps.c_str() + at, "%lx-%lx %*s %*s %lx:%lx %lu", &from, &to, &devMajor, &devMinor, &inode) == 5 &&
        inode == running.st_ino && devMajor == major(running.st_dev) && devMinor == minor(running.st_dev))
      found.push_back({from, to});
  }
  return found;
}

// What a machine short of memory does: the pages of the program's own file that it can take back
// dropped (they would be read from the file again when they run).
void dropProgramPages() {
  for (const auto& [from, to] : programMappings())
    madvise(reinterpret_cast<void*>(from), to - from, MADV_PAGEOUT);  // (refused where they are kept)
}

// `path` read whole by another program (cat), as a second copy of the game starting from it does.
void readByAnotherProgram(const std::string& path) {
  std::fflush(stdout);
  pid_t reader = fork();
  if (reader == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execlp("cat", "cat", path.c_str(), nullptr);
    _exit(127);
  }
  int status = -1;
  waitpid(reader, &status, 0);
  EXPECT_EQ(status, 0) << "cat " << path;
  // A driver lets go of what it answered as its file is opened again: what the system held of it
  // that no mapping holds now goes, as on a machine short of memory.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(fd >= 0 ? posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) : errno, 0) << path;
  if (fd >= 0) close(fd);
}

// Every page of what the program's file held as it started, read now: a page that is to be read
// from the file again, its drive gone, ends the program here. (A sanitizer would take the spaces it
// keeps between the program's variables for overruns.)
__attribute__((no_sanitize("address"))) void readWhatTheProgramHeld() {
  long page = sysconf(_SC_PAGESIZE);
  unsigned sum = 0;
  for (const auto& [from, to] : g_drives.programAtStart)
    for (uintptr_t at = from; at < to; at += uintptr_t(page)) sum += *reinterpret_cast<const volatile uint8_t*>(at);
  std::printf("test: the program's %zu mappings read (%u)\n", g_drives.programAtStart.size(), sum & 1);
}

// Copies `from` into `to`, the files keeping their modification times (a copy has another change
// time, as cp -a makes it).
void copyKeepingTimes(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive);
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    struct stat st;
    ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    std::string there = to + e.path().string().substr(from.size());
    ASSERT_EQ(utimensat(AT_FDCWD, there.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << there;
  }
}

void take(const std::vector<Step>& steps) {
  DriveRun& r = g_drives;
  for (Step s : steps) {
    std::string folder = r.folder.substr(0, r.folder.size() - 1);
    if (s == UNPLUG) pull(r.drive);
    if (s == UNPLUG && r.programThere) dropProgramPages();
    if (s == UNPLUG && r.programThere) readWhatTheProgramHeld();
    if (s == PLUG) plug(r.drive);
    // Copied only now: a copy made in the moment the drive's files were written (within the
    // system's clock tick) would have their very change times.
    if (s == PLUG_OTHER) copyKeepingTimes(r.drive.base + "first", r.other.base + "first");
    if (s == PLUG_OTHER) plug(r.other);
    if (s == DELETE_BATTERY) fs::remove(r.folder + "tdb.srm");
    if (s == CHOOSE) mp_post_command(MP_ID_CONTROLLER + 1, false);
    if (s == MOVE_AWAY) fs::rename(folder, r.away);
    if (s == MOVE_BACK) fs::remove_all(folder);
    if (s == MOVE_BACK) fs::rename(r.away, folder);
    if (s == DELETE_FOLDER) fs::remove_all(folder);
    if (s == MOVE_AWAY || s == DELETE_FOLDER) fs::create_directory(folder);
    if (s == HOST) mp_post_command(MP_ID_HOST, false);
    if (s == READ_PROGRAM) readByAnotherProgram(r.folder + "tidebreaker");
  }
}

// The second steps and the quit (or Host) once the game has taken the first steps' choice in the
// menu and tried to save it (frames may run before it does).
void stepsOnFrames(int shown) {
  static bool done = false;
  DriveRun& r = g_drives;
  if (shown == 1) take(r.atFirst);
  bool chose = has(r.atFirst, CHOOSE);
  if (shown < 2 || done || (chose && !r.atSecond.empty() && g_playerInput[0].kind != SRC_KEYBOARD)) return;
  done = true;
  take(r.atSecond);
  if (has(r.atSecond, HOST)) return;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// In the child: the boxes printed, the player's steps taken; the first box that asks is answered
// Try again (after its steps), the next Quit (or Go on) without saving. A dialog is confirmed as
// it comes up.
void drivesStepped() {
  boxesPrinted();
  mp_windows_seen = [] { return true; };
  mp_dialog_tick = [](mp_dlg* d) { d->proc(d, MP_WM_COMMAND, MP_IDOK, MP_BN_CLICKED); };
  mp_question_box = [](SDL_Window*, Uint32, const char* title, const char* text, const char* yes, const char* no) {
    std::printf("question: %s | %s | %s / %s\n", title, text, yes, no);
    if (g_drives.questions++ > 0) return 0;
    take(g_drives.atQuestion);
    return 1;
  };
  fe_afterFrame = stepsOnFrames;
}

// A run of the game as one line of text each, for a copy of this test program (steps by their numbers).
std::string runText(const DriveRun& r, bool plays) {
  auto steps = [](const std::vector<Step>& s) {
    std::string t = "-";
    for (Step step : s) t += char('a' + step);
    return t;
  };
  return r.drive.base + "\n" + r.drive.point + "\n" + std::to_string(r.drive.reading) + "\n" +
         std::to_string(r.drive.driver) + "\n" + r.folder + "\n" + r.away + "\n" + std::to_string(g_keeper) + "\n" +
         steps(r.atFirst) + "\n" + steps(r.atSecond) + "\n" + steps(r.atQuestion) + "\n" + (plays ? "1" : "0");
}

DriveRun runOf(const std::string& text, bool* plays) {
  std::vector<std::string> line;
  for (size_t at = 0, end; at <= text.size(); at = end + 1) {
    end = std::min(text.find('\n', at), text.size());
    line.push_back(text.substr(at, end - at));
  }
  line.resize(11);
  auto steps = [](const std::string& t) {
    std::vector<Step> s;
    for (size_t i = 1; i < t.size(); i++) s.push_back(Step(t[i] - 'a'));
    return s;
  };
  DriveRun r;
  r.drive = {line[0], line[1], Reading(std::atoi(line[2].c_str())), pid_t(std::atoi(line[3].c_str()))};
  r.folder = line[4];
  r.away = line[5];
  g_keeper = pid_t(std::atoi(line[6].c_str()));
  r.atFirst = steps(line[7]);
  r.atSecond = steps(line[8]);
  r.atQuestion = steps(line[9]);
  *plays = line[10] == "1";
  return r;
}

// A copy of this test program as the game's own program, its file in the game's folder on a drive,
// acts the part its environment names (FE_BESIDE_ROLE) as its tests would begin, and ends there:
// "game" is the game started as the program starts, the player's steps of the run in FE_BESIDE_RUN
// taken; "again" is the copy that Host, Join or Leave starts, which says which file it runs, its
// first argument and the rest, then starts as the program does and, at its first frame, says the
// folder it plays in and which battery it found there, and ends without saving.
class ProgramOnTheDrive : public testing::Environment {
  void SetUp() override {
    const char* role = std::getenv("FE_BESIDE_ROLE");
    if (!role) return;
    bool plays = false;
    g_drives = runOf(std::getenv("FE_BESIDE_RUN"), &plays);
    fe_acceptImage(plays ? fe_buildImageThatPlays() : fe_buildImage());
    if (std::string(role) == "again") {
      char self[4097];
      ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
      self[n > 0 ? n : 0] = 0;
      std::string words = fe_readText("/proc/self/cmdline");
      std::vector<std::string> args;
      for (size_t at = 0, end; at < words.size(); at = end + 1) {
        end = std::min(words.find('\0', at), words.size());
        args.push_back(words.substr(at, end - at));
      }
      std::string rest;
      for (size_t i = 1; i < args.size(); i++) rest += (i > 1 ? " " : "") + args[i];
      std::printf("test: a copy started from %s as %s with %s\n", self, args.empty() ? "" : args[0].c_str(),
                  rest.c_str());
      // Its working folder, by the path that leads to it (none does into a mount detached since).
      char work[4097];
      ssize_t w = readlink("/proc/self/cwd", work, sizeof(work) - 1);
      work[w > 0 ? w : 0] = 0;
      struct stat here, named;
      bool reached = stat(".", &here) == 0 && stat(work, &named) == 0 && here.st_dev == named.st_dev &&
                     here.st_ino == named.st_ino;
      std::printf("test: the copy works in %s%s%s\n", reached ? "" : "a folder no path leads to (", work,
                  reached ? "/" : ")");
      boxesPrinted();
      // Its game hosted on this machine alone, and told off the real discovery port.
      net_loopback_only = true;
      lan_port = net_test_lan_port();
      fe_afterFrame = [](int shown) {
        if (shown > 1) return;
        char path[APP_FILE_SIZE];
        sramPath(path, sizeof(path));
        std::vector<uint8_t> battery, played = fe_played(kOld);
        const char* found = !fe_readFile(path, &battery) ? "no battery"
                            : battery == played          ? "the battery the play before saved"
                            : battery == kOld            ? "the battery of the start"
                                                         : "another battery";
        std::printf("test: the copy plays in %s, with %s\n", g_base, found);
        std::fflush(stdout);
        _exit(0);
      };
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      int status = appMain(int(args.size()), argv.data());
      std::fflush(stdout);
      _exit(status);
    }
    g_drives.programThere = true;
    g_drives.programAtStart = programMappings();
    // Started from the game's folder, as a player does (cd /media/stick/games/tdb; ./tidebreaker).
    if (chdir(g_drives.folder.c_str()) != 0) std::printf("test: cannot work in %s\n", g_drives.folder.c_str());
    setenv("FE_BESIDE_ROLE", "again", 1);
    drivesStepped();
    char name[] = "tidebreaker";
    char* argv[] = {name, nullptr};
    int status = appMain(1, argv);
    std::fflush(stdout);
    _exit(status);
  }
};
testing::Environment* const kProgramOnTheDrive = testing::AddGlobalTestEnvironment(new ProgramOnTheDrive);

// What the drive cases' saves say, with the marks of runDrives.
const std::string kReach = "is out of reach (its drive unplugged or unmounted)";
const std::string kAtStart = "$ is not the game's folder now: the folder the game started in ";
const std::string kLinkedGone = "# is a link to @, but % is not the folder it led into at the start: that folder " + kReach;
const std::string kDriveBack = "once the drive is back (plugged in and mounted where it was)";
const std::string kRenamedBack = "once the folder is renamed back (what has its name now moved elsewhere first)";

struct DriveCase {
  const char* name;
  Place place;
  bool plays;
  std::vector<Step> atFirst, atSecond, atQuestion;
  std::string line;    // what the quit's first save says ("" nothing); '#' tdb.srm, '$' the game's folder,
                       // '@' where the link leads, '%' the folder it leads into, '&' where the folder was moved
  std::string advice;  // what the box that asks says puts it right ("" no such box)
  bool back;           // a folder is told back in reach
  int status;
  bool saved;          // the play is where the battery was at the start
  Reading reading = OVERLAY;  // how the drive is read
  bool programThere = false;  // the program's own file is in the game's folder on the drive (a copy of this one)
  std::vector<std::string> more = {};  // lines the run prints too, with the same marks
  const char* settings = nullptr;      // what the settings file where the game's folder was holds in the end
};

// Each case in a folder of its own under `dir`, the game run in a child, in a view of the file
// systems of the test's own (its drives' mounts are its own, and all it writes is in a file system
// in memory there, gone with the view however the test ends). False, with why, where no such view
// can be had, or where cases read through FUSE and no drive can be read so here.
bool runDrives(const FeTempDir& dir, const std::vector<uint8_t>& image, const std::vector<DriveCase>& cases,
               std::string* why) {
  std::vector<uint8_t> playing = fe_buildImageThatPlays();
  return fe_inAFileViewOfItsOwn([&] {
    g_keeper = getpid();
    ASSERT_EQ(mount("tdbfe", dir.path.c_str(), "tmpfs", 0, "mode=0700"), 0) << std::strerror(errno);
    bool fuse = std::any_of(cases.begin(), cases.end(), [](const DriveCase& c) { return c.reading != OVERLAY; });
    if (fuse) {
      Drive probe = {dir / "probe/", dir / "probe/stick/", FUSE_ENDS};
      fs::create_directories(probe.point);
      fs::create_directories(probe.base + "first");
      std::string said;
      if (!plugThroughFuse(probe, &said)) fe_skipTheView("no drive can be read through FUSE here: " + said);
      pull(probe);
    }
    for (size_t i = 0; i < cases.size(); i++) {
      const DriveCase& c = cases[i];
      SCOPED_TRACE(c.name);
      std::string root = dir / std::to_string(i) + "/";
      DriveRun& r = g_drives;
      r = DriveRun();
      r.drive = {root + "drive/", root + "media/stick/", c.reading};
      r.other = {root + "other/", r.drive.point, c.reading};
      fs::create_directories(r.drive.base + "first");
      fs::create_directories(r.drive.point);
      std::string onDrive = c.place == DRIVE_FOLDER ? "games/tdb/" : "";
      std::string first = r.drive.base + "first/" + onDrive;
      bool links = c.place == LINKED || c.place == LINKED_DEEP;
      std::string linkInto = r.drive.point + (c.place == LINKED_DEEP ? "saves/" : "");
      r.folder = links || c.place == DISK ? root + "game/" : r.drive.point + onDrive;
      r.away = root + "game away";
      const std::vector<uint8_t>& theImage = c.plays ? playing : image;
      fe_acceptImage(theImage);
      std::vector<std::string> args;
      bool bare = c.atFirst[0] == CHOOSE;  // no image nor battery there: the image is given from elsewhere
      fs::create_directories(first);
      if (links || c.place == DISK) fs::create_directories(r.folder);
      if (links) fs::create_directories(r.drive.base + "first/" + linkInto.substr(r.drive.point.size()));
      std::string imageAt = bare ? root + "elsewhere.sfc" : c.place == DRIVE_ROOT || c.place == DRIVE_FOLDER
                                                               ? first + ROM_STANDARD_NAME
                                                               : r.folder + ROM_STANDARD_NAME;
      fe_writeFile(imageAt, theImage);
      if (bare) args = {"--rom", imageAt};
      std::string battery = r.folder + "tdb.srm", kept = links ? linkInto + "save.srm" : battery;
      std::string firstOfLinks = r.drive.base + "first/" + linkInto.substr(r.drive.point.size());
      std::string keptFirst = links ? firstOfLinks + "save.srm" : first + "tdb.srm";
      if (c.place == DISK) keptFirst = battery;
      if (!bare) fe_writeFile(keptFirst, kOld);
      if (links) {
        fe_writeText(firstOfLinks + "settings.ini", "net_port = 4321\n");
        fs::create_symlink(linkInto + "save.srm", battery);
        fs::create_symlink(linkInto + "settings.ini", r.folder + "settings.ini");
      }
      if (c.programThere) {
        fs::copy_file("/proc/self/exe", first + "tidebreaker");
        fs::permissions(first + "tidebreaker", fs::perms::owner_all);
      }
      fs::create_directories(r.other.base);
      if (c.place != DISK) {
        ASSERT_TRUE(plug(r.drive));
      }
      r.atFirst = c.atFirst;
      r.atSecond = c.atSecond;
      r.atQuestion = c.atQuestion;
      FeChild game = c.programThere ? fe_spawnProgram(r.folder + "tidebreaker", {"FE_BESIDE_ROLE=game",
                                                                                "FE_BESIDE_RUN=" + runText(r, c.plays)})
                                    : fe_spawn(args, r.folder, drivesStepped);
      fe_finish(&game);
      std::string out;  // without the lines of code that ran without recompiled code
      for (size_t at = 0, end; at < game.text.size(); at = end + 1) {
        end = std::min(game.text.find('\n', at), game.text.size());
        if (game.text.compare(at, 4, "rc: ") != 0) out += game.text.substr(at, end + 1 - at);
      }
      auto filled = [&](std::string text) {
        const std::pair<char, std::string> marks[] = {
            {'#', battery}, {'$', r.folder}, {'@', linkInto + "save.srm"}, {'%', linkInto}, {'&', r.away + "/"}};
        for (const auto& [mark, what] : marks)
          for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 1, what);
        return text;
      };
      EXPECT_EQ(game.status, c.status) << out;
      if (c.line.empty()) {
        EXPECT_EQ(out.find("can't write"), std::string::npos) << out;
      } else {
        EXPECT_NE(out.find("\n" + filled(c.line) + "\n"), std::string::npos) << out;
      }
      EXPECT_EQ(out.find("question: ") != std::string::npos, !c.advice.empty()) << out;
      if (!c.advice.empty()) {
        bool goesOn = has(c.atSecond, HOST);
        EXPECT_NE(out.find("\n\nTry again " + c.advice + ", or " + (goesOn ? "go on" : "quit") +
                           " without saving this play's battery memory. | Try again / " + (goesOn ? "Go on" : "Quit") +
                           " without saving\n"),
                  std::string::npos)
            << out;
      }
      EXPECT_EQ(out.find("is back in reach (its drive plugged back in)\n") != std::string::npos, c.back) << out;
      for (const std::string& line : c.more) EXPECT_NE(out.find("\n" + filled(line) + "\n"), std::string::npos) << out;
      EXPECT_EQ(out.find("can't open ROM"), std::string::npos) << "every copy finds the image\n" << out;
      if (links && has(c.atFirst, CHOOSE)) {
        EXPECT_NE(out.find("\ncan't write " + r.folder + "settings.ini: " + r.folder + "settings.ini is a link to " +
                           r.drive.point + "settings.ini, but " + r.drive.point +
                           " is not the folder it led into at the start: that folder " + kReach + "\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("box: Tidebreaker | The settings changed in this run are not saved:\n"), std::string::npos)
            << out;
      }
      if (has(c.atFirst, DELETE_FOLDER)) {
        EXPECT_NE(out.find("\nA folder that was deleted does not come back, so this play's battery memory cannot be "
                           "saved there: the game quits without saving it.\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("\nbattery: not saved: quit without saving\n"), std::string::npos) << out;
      }
      // Nothing in the mount point's folder, nor on another drive, nor in a folder made under the name.
      if (c.place != DISK && !pluggedIn(r.drive.point)) {
        EXPECT_EQ(fe_listDir(r.drive.point), std::vector<std::string>{}) << out;
      }
      if (has(c.atFirst, PLUG_OTHER)) {
        EXPECT_EQ(contentOf(r.drive.point + "tdb.srm"), kOld);
        EXPECT_FALSE(fe_exists(r.drive.point + "tdb.srm.conflict"));
        unplug(r.other);
      }
      if (c.place == DISK && !c.saved) {
        EXPECT_EQ(fe_listDir(r.folder), std::vector<std::string>{}) << out;
      }
      // Where the battery was at the start: the play, or what was there.
      if (c.place != DISK && !pluggedIn(r.drive.point)) {
        ASSERT_TRUE(plug(r.drive));
      }
      std::string at = c.place == DISK && !c.saved ? r.away + "/tdb.srm" : kept;
      if (c.place == DISK && !c.saved) at = "";  // deleted with its folder
      std::vector<uint8_t> played = fe_played(bare ? std::vector<uint8_t>(8192, 0) : kOld);
      if (!at.empty()) {
        EXPECT_EQ(contentOf(at), c.saved ? played : kOld) << out;
      }
      if (c.settings) {
        EXPECT_NE(fe_readText(r.folder + "settings.ini").find(c.settings), std::string::npos) << out;
      }
      for (int k = 0; k < 8 && umount2(r.drive.point.c_str(), MNT_DETACH) == 0; k++) {
      }
      fs::remove_all(root);
    }
  }, why);
}

// From here on no memory of the process's own may be made to run (as a system with a strict policy
// refuses it): mprotect asking for PROT_EXEC fails with EACCES.
bool refuseMemoryThatRuns() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_mprotect, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, PROT_EXEC, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A copy of this test program started with FE_BESIDE_PLAY_AT_ONCE, the folder to play in, runs a
// play session there that ends at once (this build accepts no image, or none is there), tells how
// many mappings of its file it had before and after, how large those left are, what it may lock
// and has locked, and what keeping its code in memory says when asked again (as a second play
// session in one process asks), and ends there.
class PlayAtOnce : public testing::Environment {
  void SetUp() override {
    const char* folder = std::getenv("FE_BESIDE_PLAY_AT_ONCE");
    if (!folder) return;
    size_t before = programMappings().size();
    char program[] = "tidebreaker";
    char* argv[] = {program, nullptr};
    appRun(1, argv, folder, false);
    size_t size = 0, left = 0;
    for (const auto& [from, to] : programMappings()) size += to - from, left++;
    struct rlimit limit;
    getrlimit(RLIMIT_MEMLOCK, &limit);
    std::string status = fe_readText("/proc/self/status");
    size_t at = status.find("VmLck:");
    std::printf("mapped %zu of %zu, %zu KiB, %llu KiB may be locked, %ld KiB are\n", left, before, size / 1024,
                (unsigned long long)limit.rlim_cur / 1024, at == std::string::npos ? -1L : std::atol(status.c_str() + at + 6));
    std::string why;
    bool again = platform_keepProgramInMemory(&why);
    std::printf("asked again: %s\n", again ? "kept" : why.c_str());
    std::fflush(stdout);
    _exit(0);
  }
};
testing::Environment* const kPlayAtOnce = testing::AddGlobalTestEnvironment(new PlayAtOnce);

// A play session copies its own code and data into memory of its own as it starts: nothing of the
// program's file stays mapped, whatever the system lets it lock. Where the system refuses such a
// copy, what is left of the file is locked in memory instead, where it lets it lock that much;
// where it does not, nothing is kept and the start says why, once. (Root may lock any amount: the
// player is no root.)
TEST_F(Beside, TheProgramKeepsItsOwnCodeInMemoryWhereTheSystemLetsIt) {
  struct Case {
    const char* name;
    rlim_t limit;     // of locked memory, in bytes (at most what the system allows)
    bool noCopyRuns;  // the system lets no memory of the program's own run
  } cases[] = {
      {"copied, with nothing to be locked", 0, false},
      {"copied, up to 64 KiB to be locked", rlim_t(64) << 10, false},
      {"no copy may run: locked, up to 64 MiB", rlim_t(64) << 20, true},
      {"no copy may run, up to 64 KiB to be locked: nothing is kept", rlim_t(64) << 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    std::string out = fe_runAsPlayer([&] {
      struct rlimit limit;
      getrlimit(RLIMIT_MEMLOCK, &limit);
      limit.rlim_cur = limit.rlim_max = std::min(limit.rlim_max, c.limit);
      if (setrlimit(RLIMIT_MEMLOCK, &limit) != 0) {
        std::printf("no limit of %llu bytes: %s\n", (unsigned long long)c.limit, std::strerror(errno));
        return;
      }
      if (c.noCopyRuns && !refuseMemoryThatRuns()) {
        std::printf("no policy of its own: %s\n", std::strerror(errno));
        return;
      }
      // A program of its own, as the player's is: the code of this one may be in memory already, a
      // play session having run in it before.
      setenv("FE_BESIDE_PLAY_AT_ONCE", dir.path.c_str(), 1);
      execl("/proc/self/exe", "test_beside", nullptr);
      std::printf("no copy of this test program: %s\n", std::strerror(errno));
    }, &status);
    EXPECT_EQ(status, 0) << out;
    size_t left = 0, before = 0, mapped = 0, allowed = 0, locked = 0, at = out.find("\nmapped ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "\nmapped %zu of %zu, %zu KiB, %zu KiB may be locked, %zu KiB are", &left,
                          &before, &mapped, &allowed, &locked),
              5)
        << out;
    EXPECT_GT(before, 0u);
    bool kept = !c.noCopyRuns || allowed >= mapped;
    if (!c.noCopyRuns) {
      EXPECT_EQ(left, 0u) << "nothing of its file stays mapped\n" << out;
      EXPECT_NE(out.find("\nasked again: kept\n"), std::string::npos) << "nothing is left to keep\n" << out;
    } else {
      EXPECT_GT(left, 0u) << out;
      EXPECT_EQ(locked, kept ? mapped : 0) << "what is left of its file is locked\n" << out;
    }
    std::string line = "program: its code cannot be kept in memory (its " + std::to_string(mapped) +
                       " KiB are more than the " + std::to_string(allowed) +
                       " KiB the system lets it lock): a drive that holds the program, pulled out while the game "
                       "runs, may end it at once without saving\n";
    EXPECT_EQ(count(out, "program: "), kept ? 0u : 1u) << out;
    if (!kept) {
      EXPECT_NE(out.find(line), std::string::npos) << out;
    }
  }
}

// The game's folder is the folder the player knows: the drive it is on, pulled out during play and
// plugged back in (as another device, its folders with other inode numbers), is the game's again,
// and the quit or its Try again saves there, the settings whose save failed meanwhile too. The
// empty mount point's folder, or another drive with a copy of it, gets nothing, with the true
// reason; so does what a link leads into on such a drive. The program's own start holds the folders.
TEST_F(Beside, ADrivePluggedBackIsTheGamesAgainAndNoOtherFolderIs) {
  const std::vector<DriveCase> cases = {
      {"at the drive's root, pulled out: Try again refuses again", DRIVE_ROOT, true, {UNPLUG}, {}, {},
       "can't write #: " + kAtStart + kReach, kDriveBack, false, 1, false},
      {"at the drive's root, plugged back before the quit", DRIVE_ROOT, true, {UNPLUG, PLUG}, {}, {}, "", "", true, 0,
       true},
      {"at the drive's root, plugged back at the box", DRIVE_ROOT, true, {UNPLUG}, {}, {PLUG},
       "can't write #: " + kAtStart + kReach, kDriveBack, true, 0, true},
      {"in a folder on the drive, plugged back", DRIVE_FOLDER, true, {UNPLUG, PLUG}, {}, {}, "", "", true, 0, true},
      {"in a folder on the drive, pulled out", DRIVE_FOLDER, true, {UNPLUG}, {}, {},
       "can't write #: the game's folder $ " + kReach, kDriveBack, false, 1, false},
      {"another drive there, with a copy that kept the files' times", DRIVE_ROOT, true, {UNPLUG, PLUG_OTHER}, {}, {},
       "can't write #: " + kAtStart + kReach, kDriveBack, false, 1, false},
      {"a run that played nothing, the drive pulled out", DRIVE_ROOT, false, {UNPLUG}, {}, {},
       "battery: nothing to save: this run played nothing, and " + kAtStart + kReach, "", false, 0, false},
      {"tdb.srm deleted, then the drive pulled out and plugged back", DRIVE_ROOT, true,
       {DELETE_BATTERY, UNPLUG, PLUG}, {}, {}, "battery: # had been deleted while the game ran; it is saved anew", "",
       true, 0, true},
      {"nothing of the game's there at the start, the settings written in play", DRIVE_ROOT, true, {CHOOSE},
       {UNPLUG, PLUG}, {}, "", "", true, 0, true},
      {"the settings chosen with the drive pulled out, plugged back before the quit", DRIVE_ROOT, true,
       {UNPLUG, CHOOSE}, {PLUG}, {}, "can't write $settings.ini: " + kAtStart + kReach, "", true, 0, true, OVERLAY,
       false, {"settings: the settings changed in this run are saved in $settings.ini now"}, "player1 = keyboard"},
      {"links to the drive's root, the drive pulled out", LINKED, true, {UNPLUG, CHOOSE}, {}, {},
       "can't write #: " + kLinkedGone, kDriveBack, false, 1, false},
      {"links to the drive's root, a run that played nothing", LINKED, false, {UNPLUG}, {}, {},
       "battery: nothing to save: this run played nothing, and " + kLinkedGone, "", false, 0, false},
      {"links to the drive's root, plugged back at the box", LINKED, true, {UNPLUG}, {}, {PLUG},
       "can't write #: " + kLinkedGone, kDriveBack, true, 0, true},
      {"links into a folder on the drive, the drive pulled out", LINKED_DEEP, true, {UNPLUG}, {}, {},
       "can't write #: # is a link to @, whose folder % " + kReach, kDriveBack, false, 1, false},
      {"the game's folder renamed away, renamed back at the box", DISK, true, {MOVE_AWAY}, {}, {MOVE_BACK},
       "can't write #: " + kAtStart + "was moved to &", kRenamedBack, false, 0, true},
      {"the game's folder deleted, another made under its name", DISK, true, {DELETE_FOLDER}, {}, {},
       "can't write #: " + kAtStart + "was deleted", "", false, 1, false},
  };
  std::string why;
  if (!runDrives(dir, image, cases, &why)) GTEST_SKIP() << why;
}

// The same through FUSE, as a stick read by exfat-fuse or fusefat is: once pulled out its folders
// answer no more, whether its driver ended or runs on without its device.
TEST_F(Beside, ADriveReadThroughFuseIsTheGamesAgainOncePluggedBack) {
  const std::vector<DriveCase> cases = {
      {"at the drive's root, its driver ended, plugged back before the quit", DRIVE_ROOT, true, {UNPLUG, PLUG}, {}, {},
       "", "", true, 0, true, FUSE_ENDS},
      {"at the drive's root, its driver ended, plugged back at the box", DRIVE_ROOT, true, {UNPLUG}, {}, {PLUG},
       "can't write #: " + kAtStart + kReach, kDriveBack, true, 0, true, FUSE_ENDS},
      {"at the drive's root, its driver ended: Try again refuses again", DRIVE_ROOT, true, {UNPLUG}, {}, {},
       "can't write #: " + kAtStart + kReach, kDriveBack, false, 1, false, FUSE_ENDS},
      {"in a folder on the drive, its driver ended, plugged back", DRIVE_FOLDER, true, {UNPLUG, PLUG}, {}, {}, "", "",
       true, 0, true, FUSE_ENDS},
      {"in a folder on the drive, its driver ended", DRIVE_FOLDER, true, {UNPLUG}, {}, {},
       "can't write #: the game's folder $ " + kReach, kDriveBack, false, 1, false, FUSE_ENDS},
      {"its driver ended, another drive there with a copy that kept the files' times", DRIVE_ROOT, true,
       {UNPLUG, PLUG_OTHER}, {}, {}, "can't write #: " + kAtStart + kReach, kDriveBack, false, 1, false, FUSE_ENDS},
      {"links to the drive's root, its driver ended, plugged back at the box", LINKED, true, {UNPLUG}, {}, {PLUG},
       "can't write #: " + kLinkedGone, kDriveBack, true, 0, true, FUSE_ENDS},
      {"at the drive's root, its driver without its device, plugged back before the quit", DRIVE_ROOT, true,
       {UNPLUG, PLUG}, {}, {}, "", "", true, 0, true, FUSE_FINDS_NOTHING},
      {"at the drive's root, its driver without its device: Try again refuses again", DRIVE_ROOT, true, {UNPLUG}, {},
       {}, "can't write #: " + kAtStart + kReach, kDriveBack, false, 1, false, FUSE_FINDS_NOTHING},
      {"the settings chosen with the drive pulled out, its driver ended, plugged back before the quit", DRIVE_ROOT,
       true, {UNPLUG, CHOOSE}, {PLUG}, {}, "can't write $settings.ini: " + kAtStart + kReach, "", true, 0, true,
       FUSE_ENDS, false, {"settings: the settings changed in this run are saved in $settings.ini now"},
       "player1 = keyboard"},
  };
  std::string why;
  if (!runDrives(dir, image, cases, &why)) GTEST_SKIP() << why;
}

// Why this test program cannot keep its own code in memory here, as a copy of it on a drive is
// to keep it ("" where it can): the system lets who is no root lock only so much.
std::string notKeptHere() {
  size_t size = 0;
  for (const auto& [from, to] : programMappings()) size += to - from;
  struct rlimit limit;
  if (geteuid() == 0 || getrlimit(RLIMIT_MEMLOCK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= size)
    return "";
  return "its " + std::to_string(size / 1024) + " KiB are more than the " + std::to_string(limit.rlim_cur / 1024) +
         " KiB the system lets it lock";
}

// A drive read through FUSE that holds the program itself, pulled out while the game runs, ends
// nothing, also where the system has dropped what of the program it could take back (its code
// would be read from the drive again as it runs). Host then starts the next copy from the
// program's path, once the drive is back there, and the settings its dialog confirmed are saved
// where the battery is. A drive unmounted lazily (through FUSE, its driver running on, or read by
// the system itself) still answers for the program that runs from it: the next copy runs from the
// drive mounted there again, never from that old mount, and finds the game's files there.
TEST_F(Beside, ADriveThatHoldsTheProgramPulledOutWhileItRunsEndsNothing) {
  std::string notKept = notKeptHere();
  if (!notKept.empty()) GTEST_SKIP() << "this test program's own code cannot be kept in memory here: " << notKept;
  const std::string started = "test: a copy started from $tidebreaker as $tidebreaker with --host 7845 --delay 3\n"
                              "test: the copy works in $",
                    plays = "test: the copy plays in $, with the battery the play before saved";
  const std::string cannot = "relaunch: cannot start the game again to host a game: No such file or directory";
  const std::vector<DriveCase> cases = {
      {"its driver ended, Host: Try again refuses again", DRIVE_ROOT, true, {UNPLUG}, {HOST}, {},
       "can't write #: " + kAtStart + kReach, kDriveBack, false, 1, false, FUSE_ENDS, true, {cannot}},
      {"in a folder, its driver ended, plugged back before Host", DRIVE_FOLDER, true, {UNPLUG, PLUG}, {HOST}, {}, "",
       "", true, 0, true, FUSE_ENDS, true, {started, plays}, "net_port = 7845"},
      {"its driver without its device, plugged back before Host", DRIVE_ROOT, true, {UNPLUG, PLUG}, {HOST}, {}, "",
       "", true, 0, true, FUSE_FINDS_NOTHING, true, {started, plays}},
      {"the program's file read by another program, its driver ended, Host", DRIVE_ROOT, true, {READ_PROGRAM, UNPLUG},
       {HOST}, {}, "can't write #: " + kAtStart + kReach, kDriveBack, false, 1, false, FUSE_ENDS, true, {cannot}},
      {"its driver ended, Host, plugged back at the box", DRIVE_ROOT, true, {UNPLUG}, {HOST}, {PLUG},
       "can't write $settings.ini: " + kAtStart + kReach, kDriveBack, true, 0, true, FUSE_ENDS, true,
       {"can't write #: " + kAtStart + kReach, "settings: the settings changed in this run are saved in $settings.ini now",
        started, plays},
       "net_port = 7845"},
      {"its driver running on, unmounted lazily and mounted again before Host", DRIVE_FOLDER, true, {UNPLUG, PLUG},
       {HOST}, {}, "", "", true, 0, true, FUSE_UNMOUNTED_LAZILY, true, {started, plays}, "net_port = 7845"},
      {"its driver running on, unmounted lazily, Host", DRIVE_ROOT, true, {UNPLUG}, {HOST}, {},
       "can't write #: " + kAtStart + kReach, kDriveBack, false, 1, false, FUSE_UNMOUNTED_LAZILY, true, {cannot}},
      {"a drive the system reads itself, unmounted lazily and mounted again before Host", DRIVE_ROOT, true,
       {UNPLUG, PLUG}, {HOST}, {}, "", "", true, 0, true, OVERLAY, true, {started, plays}},
  };
  std::string why;
  if (!runDrives(dir, image, cases, &why)) GTEST_SKIP() << why;
}

// A read at start that the system holds up (here: another program holds a lease on the file, as
// a file server may) does not keep a signal from ending the program at once.
volatile sig_atomic_t g_leaseBroken = 0;
void onLeaseBreak(int) { g_leaseBroken = 1; }

TEST_F(Beside, ASignalDuringAReadAtStartEndsTheProgramAtOnce) {
  int breakTime = std::atoi(fe_readText("/proc/sys/fs/lease-break-time").c_str());
  if (breakTime < 20) GTEST_SKIP() << "the system breaks leases after " << breakTime << " s";
  struct sigaction was = {}, now = {};
  now.sa_handler = onLeaseBreak;
  sigemptyset(&now.sa_mask);
  sigaction(SIGIO, &now, &was);
  for (const char* name : {"settings.ini", ROM_STANDARD_NAME, "tdb.srm"}) {
    SCOPED_TRACE(name);
    std::string f = folder(name), path = f + name;
    fe_writeFile(f + ROM_STANDARD_NAME, image);
    if (std::string(name) != ROM_STANDARD_NAME) fe_writeText(path, "net_port = 4321\n");
    int held = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    if (fcntl(held, F_SETLEASE, F_WRLCK) != 0) {
      close(held);
      GTEST_SKIP() << "no leases here: " << std::strerror(errno);
    }
    g_leaseBroken = 0;
    FeChild game = fe_spawn({}, f, boxesPrinted);
    // The program waits for the file: the system has asked the holder to let go of it.
    for (int waited = 0; !g_leaseBroken && waited < 60000; waited += 10) {
      fe_readUntil(&game, "\x01never", 0);
      SDL_Delay(10);
    }
    ASSERT_TRUE(g_leaseBroken) << game.text;
    kill(game.pid, SIGTERM);
    // While the lease is held the read cannot go on: only the signal can have ended it.
    bool ended = false;
    for (int waited = 0; !ended && waited < (breakTime - 5) * 1000; waited += 10) {
      int status = 0;
      ended = waitpid(game.pid, &status, WNOHANG) == game.pid;
      if (ended) game.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      else SDL_Delay(10);
    }
    fcntl(held, F_SETLEASE, F_UNLCK);
    close(held);
    if (!ended) fe_finish(&game);
    else game.pid = -1;
    fe_finish(&game);
    EXPECT_TRUE(ended) << "still reading after the signal\n" << game.text;
    EXPECT_EQ(game.status, -1) << "ended by the signal\n" << game.text;
  }
  sigaction(SIGIO, &was, nullptr);
}

// The program's folder of a path longer than the 1023 characters older builds kept: every file
// is its own, none is its ancestor's at the 1023rd character (here one that holds a game too).
std::string deepFolder(const std::string& from, size_t cutAt, size_t length) {
  std::string path = from;
  while (path.size() < length) {
    size_t want = path.size() < cutAt ? cutAt - path.size() : length - path.size();
    size_t n = std::min<size_t>(want, 200) - 1;  // a part and its "/"
    if (want > 200 && want - 200 < 2) n = 150;  // the last part of the way is never empty
    path += std::string(std::max<size_t>(n, 1), 'd') + "/";
  }
  fs::create_directories(path);
  return path;
}

TEST_F(Beside, AFolderOfALongPathIsUsedWhole) {
  std::string cut = deepFolder(dir.path, 1023, 1023);
  ASSERT_EQ(cut.size(), 1023u);
  std::string deep = deepFolder(cut, 0, 1500);
  std::vector<uint8_t> playing = fe_buildImageThatPlays(), played = fe_played(kOld);
  fe_acceptImage(playing);
  for (const std::string& f : {cut, deep}) fe_writeFile(f + ROM_STANDARD_NAME, playing);
  fe_writeFile(cut + "tdb.srm", kOther);
  fe_writeFile(deep + "tdb.srm", kOld);
  struct stat cutBefore, deepBefore;
  ASSERT_EQ(stat((cut + "tdb.srm").c_str(), &cutBefore), 0);
  ASSERT_EQ(stat((deep + "tdb.srm").c_str(), &deepBefore), 0);
  FeChild game = play(deep);
  ASSERT_TRUE(fe_readUntil(&game, fe_firstFrame, 180000)) << game.text;
  fe_writeText(deep + "quit-now", "");
  fe_finish(&game);
  EXPECT_EQ(game.status, 0) << game.text;
  struct stat cutAfter, deepAfter;
  ASSERT_EQ(stat((cut + "tdb.srm").c_str(), &cutAfter), 0);
  ASSERT_EQ(stat((deep + "tdb.srm").c_str(), &deepAfter), 0);
  EXPECT_EQ(cutAfter.st_ino, cutBefore.st_ino) << "the ancestor's battery is not touched";
  EXPECT_NE(deepAfter.st_ino, deepBefore.st_ino) << "the program folder's is saved";
  EXPECT_EQ(contentOf(deep + "tdb.srm"), played) << "as the play left it";
  std::string wayDown = deep.substr(cut.size(), deep.find('/', cut.size()) - cut.size());
  EXPECT_EQ(fe_listDir(cut), (std::vector<std::string>{ROM_STANDARD_NAME, wayDown, "tdb.srm"})) << "nothing added";
}

// Where the files beside the program cannot all be named, it says so and stops before it reads
// or writes anything.
TEST_F(Beside, AFolderOfAPathTooLongForItsFilesStopsTheStart) {
  std::string cut = deepFolder(dir.path, 1023, 1023);
  fe_writeFile(cut + ROM_STANDARD_NAME, image);
  fe_writeFile(cut + "tdb.srm", kOther);
  std::string deep = deepFolder(cut, 0, APP_PATH_SIZE - 40);
  std::vector<std::string> boxes;
  static std::vector<std::string>* told;
  told = &boxes;
  auto box = mp_message_box;
  mp_message_box = [](SDL_Window*, Uint32, const char*, const char* text, int) {
    told->push_back(text);
    return 1;
  };
  std::string line = "The program's folder has a path of " + std::to_string(deep.size()) +
                     " characters, too long for the files beside it (the system takes paths of up to 4095 "
                     "characters):\n" +
                     deep + "\nMove the program to a folder with a shorter path.";
  const std::vector<std::vector<std::string>> runs = {{}, {"--import", cut + ROM_STANDARD_NAME}};
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args.empty() ? "play" : "import");
    boxes.clear();
    fe_resetAll();
    fe_acceptImage(image);
    FeCapture cap;
    int status = fe_run(args, deep);
    std::string out = cap.finish();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, line + "\n");
    EXPECT_EQ(boxes, args.empty() ? std::vector<std::string>{line} : std::vector<std::string>{}) << "a box in play";
    EXPECT_TRUE(fe_listDir(deep).empty());
  }
  // Where the system cannot even tell the program's path.
  fe_resetAll();
  fe_acceptImage(image);
  char name[] = "tidebreaker";
  char* argv[] = {name, nullptr};
  FeCapture cap;
  EXPECT_EQ(appRun(1, argv, "", true), 1);
  EXPECT_EQ(cap.finish(),
            "The program's folder has a path longer than the system takes (4095 characters), so the files beside it "
            "cannot be named.\nMove the program to a folder with a shorter path.\n");
  mp_message_box = box;
  EXPECT_EQ(contentOf(cut + "tdb.srm"), kOther);
  EXPECT_EQ(fe_listDir(cut).size(), 3u) << "its image, its battery and the way down";
}

}  // namespace
