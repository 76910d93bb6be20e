// The program's own files against a second copy of it (a copy starting in the same folder never
// takes a save in progress), and saved through the links a player keeps them behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "snes/snes.h"
#include "src/cmdline.h"
#include "src/files.h"
#include "src/image.h"
#include "src/play.h"
#include "src/settings.h"
#include "src/lan.h"
#include "tests/support/frontend_fixture.h"
#include "tests/support/net_peer.h"

namespace {

// One process saves the battery file over and over while a second copy of the program starts
// up in the same folder again and again (each start clears what interrupted saves left).
TEST(Files, ASaveInProgressSurvivesASecondCopyStartingUp) {
  FeTempDir dir;
  fe_resetAll();
  int stop[2], count[2];
  ASSERT_EQ(pipe(stop), 0);
  ASSERT_EQ(pipe(count), 0);
  std::fflush(stdout);
  pid_t starter = fork();
  if (starter == 0) {
    close(stop[1]);
    close(count[0]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    lan_port = net_test_lan_port() + 1;
    uint32_t starts = 0;
    for (pollfd p = {stop[0], POLLIN, 0}; poll(&p, 1, 0) == 0; starts++) fe_run({"--find-hosts", "0"}, dir.path);
    ssize_t w = write(count[1], &starts, sizeof(starts));
    _exit(w == sizeof(starts) ? 0 : 1);
  }
  close(stop[0]);
  close(count[1]);
  std::string path = dir / files_battery;
  std::vector<uint8_t> data(8192);
  int failed = 0, saves = 0;
  std::string why;
  for (uint32_t end = SDL_GetTicks() + 1500; SDL_GetTicks() < end; saves++) {
    for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i + saves);
    char line[1400] = "";
    FeCapture quiet;
    bool ok = files_save(path.c_str(), data.data(), data.size(), line, sizeof(line));
    quiet.finish();
    if (!ok) {
      failed++;
      why = line;
    }
  }
  close(stop[1]);
  uint32_t starts = 0;
  EXPECT_EQ(read(count[0], &starts, sizeof(starts)), ssize_t(sizeof(starts)));
  close(count[0]);
  int status = -1;
  waitpid(starter, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(failed, 0) << "of " << saves << " saves, against " << starts << " starts: " << why;
  EXPECT_GT(starts, 20u);
  std::vector<uint8_t> last;
  ASSERT_TRUE(fe_readFile(path, &last));
  EXPECT_EQ(last, data);
  EXPECT_EQ(fe_listDir(dir.path), std::vector<std::string>{files_battery}) << "no temporary file is left";
}

// A battery or settings file kept elsewhere through a symbolic link: a save writes the file the
// link leads to (its temporary beside it) and the link stays.
TEST(Files, ASaveThroughALinkWritesWhereItLeadsAndTheLinkStays) {
  FeTempDir dir;
  fe_resetAll();
  ASSERT_TRUE(fe_coreRuns());
  std::vector<uint8_t> image = fe_buildImage();
  fe_acceptImage(image);
  std::string prog = dir / "prog/", saves = dir / "saves/";
  std::filesystem::create_directories(prog);
  std::filesystem::create_directories(saves);
  std::snprintf(g_base, sizeof(g_base), "%s", prog.c_str());
  fe_writeFile(prog + ROM_STANDARD_NAME, image);
  FeCapture quiet;
  ASSERT_TRUE(loadRom((prog + ROM_STANDARD_NAME).c_str()));
  Snes* snes = newSnes();
  quiet.finish();
  std::vector<uint8_t> battery(8192);
  for (size_t i = 0; i < battery.size(); i++) battery[i] = uint8_t(i * 5 + 1);
  ASSERT_TRUE(snes_loadBattery(snes, battery.data(), int(battery.size())));
  g_cfgPort = 3456;

  struct Case {
    const char* name;
    const char* file;    // "tdb.srm" or "settings.ini"
    std::string link;    // what the link in the program folder says
    std::string hop;     // a second link on the way, saying `link`'s target, or ""
    std::string lands;   // where the content goes, or "" when the save fails
    std::string line;    // what a failed save says
  } cases[] = {
      {"battery, a link to a file", "tdb.srm", saves + "game.srm", "", saves + "game.srm", ""},
      {"battery, a relative link", "tdb.srm", "../saves/rel.srm", "", saves + "rel.srm", ""},
      {"battery, through a second link", "tdb.srm", saves + "hop.srm", "final.srm", saves + "final.srm", ""},
      {"settings, a link to a file", "settings.ini", saves + "settings.ini", "", saves + "settings.ini", ""},
      {"battery, its target's folder is gone", "tdb.srm", dir / "gone/game.srm", "", "",
       "can't write " + prog + "tdb.srm (a link to " + dir / "gone/game.srm" + "): No such file or directory"},
      {"settings, its target's folder is gone", "settings.ini", dir / "gone/settings.ini", "", "",
       "can't write " + prog + "settings.ini (a link to " + dir / "gone/settings.ini" + "): No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = prog + c.file;
    std::filesystem::remove(path);
    std::filesystem::create_symlink(c.link, path);
    if (!c.hop.empty()) std::filesystem::create_symlink(c.hop, saves + "hop.srm");
    if (!c.lands.empty()) fe_writeText(c.lands, "the old content");
    std::vector<std::string> before = fe_listDir(saves);
    char why[2000] = "";
    sramForget();  // each case a run of its own, which has read nothing
    FeCapture cap;
    bool isBattery = std::string(c.file) == "tdb.srm";
    bool ok = isBattery ? saveSram(snes, false, why, sizeof(why)) : cfgSave(why, sizeof(why));
    std::string said = cap.finish();
    EXPECT_EQ(ok, !c.lands.empty()) << said;
    EXPECT_EQ(std::filesystem::read_symlink(path).string(), c.link) << "the link stays as it was";
    if (c.lands.empty()) {
      EXPECT_EQ(said, c.line + "\n");
      EXPECT_EQ(why, c.line);
      EXPECT_FALSE(fe_exists(dir / "gone"));
    } else {
      EXPECT_EQ(said, "");
      if (isBattery) {
        std::vector<uint8_t> written;
        EXPECT_TRUE(fe_readFile(c.lands, &written));
        EXPECT_EQ(written, battery);
      } else {
        EXPECT_NE(fe_readText(c.lands).find("net_port = 3456"), std::string::npos);
      }
    }
    // No temporary is left on either side.
    EXPECT_EQ(fe_listDir(saves), before);
    for (const std::string& name : fe_listDir(prog)) EXPECT_EQ(name.find("tdb-tmp"), std::string::npos) << name;
    if (!c.hop.empty()) std::filesystem::remove(saves + "hop.srm");
  }
  snes_free(snes);
}

// What an interrupted save through a link leaves is beside the file the link leads to: the
// clean-up at start looks there too, and takes only the writer's own leftovers.
TEST(Files, TemporariesBesideALinksTargetAreCleanedUpAtStart) {
  FeTempDir dir;
  fe_resetAll();
  std::string prog = dir / "prog/", saves = dir / "saves/";
  std::filesystem::create_directories(prog);
  std::filesystem::create_directories(saves);
  std::filesystem::create_symlink(saves + "game.srm", prog + "tdb.srm");
  for (const char* name : {"game.srm", ".game.srm.Ab3xY9.tdb-tmp", "game.srm.backup", ".tdb.srm.Ab3xY9.tdb-tmp"})
    fe_writeText(saves + name, "x");
  FeCapture cap;
  int status = fe_run({"--find-hosts", "0"}, prog);
  std::string out = cap.finish();
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(fe_listDir(saves), (std::vector<std::string>{".tdb.srm.Ab3xY9.tdb-tmp", "game.srm", "game.srm.backup"}));
  EXPECT_EQ(out.rfind("removed 1 temporary file(s) of " + prog + "tdb.srm left by an interrupted save\n", 0), 0u) << out;
}

}  // namespace
