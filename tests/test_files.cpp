// The program's own files against a second copy of it and a full disk: a copy starting in the
// same folder never takes a save in progress, and a file-size limit fails the battery save the
// way any failed save fails, instead of ending the program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "src/cmdline.h"
#include "src/files.h"
#include "src/image.h"
#include "src/lan.h"
#include "src/mpmenu.h"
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
  for (uint32_t end = SDL_GetTicks() + 3000; SDL_GetTicks() < end; saves++) {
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

// The disk fills as the window closes (the file size limit stands in): the program itself lets
// the write fail, so the failure is told and the old file stays.
void onlyASizeLimit() {
  rlimit r;
  getrlimit(RLIMIT_FSIZE, &r);
  r.rlim_cur = 4096;  // the battery is 8 KiB
  setrlimit(RLIMIT_FSIZE, &r);
  mp_message_box = [](SDL_Window*, Uint32, const char* title, const char* text, int) {
    std::printf("box: %s | %s\n", title, text);
    return 1;
  };
}

TEST(Files, AFileSizeLimitFailsTheBatterySaveAsAFullDiskDoes) {
  FeTempDir dir;
  fe_resetAll();
  std::vector<uint8_t> image = fe_buildImage();
  fe_acceptImage(image);
  if (!fe_coreRuns()) GTEST_SKIP() << "the console core cannot run an image yet";
  fe_writeFile(dir / ROM_STANDARD_NAME, image);
  fe_writeFile(dir / "tdb.srm", std::vector<uint8_t>(8192, 0x5A));
  FeChild play = fe_spawn({}, dir.path, onlyASizeLimit);
  ASSERT_TRUE(fe_readUntil(&play, "joystick device(s) at start", 15000)) << play.text;
  SDL_Delay(200);
  kill(play.pid, SIGTERM);  // as the window is closed: the loop ends and the battery is saved
  fe_finish(&play);
  EXPECT_EQ(play.status, 0) << "ended by a signal, or failed\n" << play.text;
  std::string line = "can't write " + dir / "tdb.srm" + ": File too large";
  EXPECT_NE(play.text.find("\n" + line + "\n"), std::string::npos) << play.text;
  EXPECT_NE(play.text.find("box: Tidebreaker | " + line + "\nThe file on disk is left as it was.\n"), std::string::npos)
      << play.text;
  EXPECT_EQ(fe_readText(dir / "tdb.srm"), std::string(8192, 0x5A));
  for (const std::string& name : fe_listDir(dir.path)) EXPECT_EQ(name.rfind("tdb.srm.", 0), std::string::npos) << name;
}

}  // namespace
