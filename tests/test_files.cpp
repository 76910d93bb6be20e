// The program's own files against a second copy of it: a copy starting in the same folder
// never takes a save in progress.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "src/files.h"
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

}  // namespace
