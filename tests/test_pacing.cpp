#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "src/play.h"

namespace {

// The loop's surroundings as numbers: a clock, an audio device draining the queue at its
// rate, frames that each queue one video frame of sound, and a partner that may hold frames.
struct Sim {
  double now = 0;
  double queue = 0;          // stereo frames queued
  double perFrame = 48000.0 / 60.0988;
  int rate = 48000;
  bool device = true;
  int held = 0;              // frames the partner still holds back
  int advance = 1;           // console frames per emulated frame call
  long frames = 0;
  static int queued(void* ctx) { return int(static_cast<Sim*>(ctx)->queue); }
  static int frame(void* ctx, int) {
    Sim* s = static_cast<Sim*>(ctx);
    if (s->held > 0) {
      s->held--;
      return -1;
    }
    s->frames++;
    if (s->device) s->queue += s->perFrame;
    return s->advance;
  }
  // Time passes between turns (vsync); the device plays what was queued.
  void wait(double seconds) {
    now += seconds;
    if (device) queue = std::max(0.0, queue - seconds * rate);
  }
};

Pacer pacer(bool audio, double now) {
  Pacer p{};
  p.audioPaced = audio;
  p.target = int(48000 * 0.05);
  pace_start(&p, now);
  return p;
}

TEST(Pacing, FullQueueRunsNoFrame) {
  Sim s;
  s.queue = 2400;
  Pacer p = pacer(true, 0);
  PaceIo io{&s, Sim::queued, Sim::frame};
  s.wait(0.001);
  s.queue = 2400;
  EXPECT_EQ(pace_turn(&p, s.now, &io), 0);
  s.queue = 2399;
  EXPECT_EQ(pace_turn(&p, s.now, &io), 1);  // one frame of sound fills it past the target
  s.queue = 1000;
  EXPECT_EQ(pace_turn(&p, s.now, &io), 2);
  s.queue = -1e9;  // never full: four frames at most
  EXPECT_EQ(pace_turn(&p, s.now, &io), PACE_MAX_FRAMES);
}

TEST(Pacing, QueueKeepsTheFrameRateWithoutGrowingLatency) {
  for (double refresh : {60.0, 59.94, 75.0, 144.0, 50.0}) {
    SCOPED_TRACE(refresh);
    Sim s;
    Pacer p = pacer(true, 0);
    PaceIo io{&s, Sim::queued, Sim::frame};
    double highest = 0;
    long framesAt5 = 0;
    for (int turn = 0; s.now < 200.0; turn++) {
      s.wait(1.0 / refresh);
      pace_turn(&p, s.now, &io);
      if (s.now > 1.0) highest = std::max(highest, s.queue);
      if (framesAt5 == 0 && s.now >= 5.0) framesAt5 = s.frames;
    }
    double fps = (s.frames - framesAt5) / (s.now - 5.0);
    EXPECT_NEAR(fps, 60.0988, 0.05);
    // Never more than the target plus the frame that crossed it.
    EXPECT_LT(highest, p.target + s.perFrame + 1);
  }
}

TEST(Pacing, AccumulatorRunsAboutOneFramePerRefresh) {
  Sim s;
  s.device = false;
  Pacer p = pacer(false, 0);
  PaceIo io{&s, Sim::queued, Sim::frame};
  int most = 0, none = 0;
  for (int turn = 0; turn < 6000; turn++) {
    s.wait(1.0 / 60);
    int ran = pace_turn(&p, s.now, &io);
    most = std::max(most, ran);
    none += ran == 0;
  }
  EXPECT_NEAR(double(s.frames), 100.0 * 60.0988, 2.0);
  EXPECT_LE(most, 2);
  EXPECT_LT(none, 20);
}

TEST(Pacing, StallIsForgottenBeyondATenthOfASecond) {
  Sim s;
  s.device = false;
  Pacer p = pacer(false, 0);
  PaceIo io{&s, Sim::queued, Sim::frame};
  for (int turn = 0; turn < 120; turn++) {
    s.wait(1.0 / 60);
    pace_turn(&p, s.now, &io);
  }
  long before = s.frames;
  double stallStart = s.now;
  s.wait(1.0);
  int most = 0;
  for (int turn = 0; turn < 60; turn++) {
    int ran = pace_turn(&p, s.now, &io);
    most = std::max(most, ran);
    s.wait(1.0 / 60);
  }
  long scheduled = std::lround((s.now - stallStart - 1.0) * 60.0988);
  long extra = (s.frames - before) - scheduled;
  EXPECT_EQ(most, PACE_MAX_FRAMES);
  EXPECT_GE(extra, 4);
  EXPECT_LE(extra, 7);  // 0.1 s is six frames, plus the 2 ms early start
}

TEST(Pacing, FrameMayStartTwoMillisecondsEarly) {
  struct Case {
    double elapsed;
    int ran;
  } cases[] = {{0.0146, 0}, {0.01464, 1}, {0.0166, 1}, {0.0312, 1}, {0.0313, 2}, {0.2, 4}};
  for (const Case& c : cases) {
    Sim s;
    s.device = false;
    Pacer p = pacer(false, 0);
    PaceIo io{&s, Sim::queued, Sim::frame};
    EXPECT_EQ(pace_turn(&p, c.elapsed, &io), c.ran) << c.elapsed;
  }
}

TEST(Pacing, HeldBackFrameCostsNoTime) {
  Sim s;
  s.device = false;
  s.held = 1;
  Pacer p = pacer(false, 0);
  PaceIo io{&s, Sim::queued, Sim::frame};
  EXPECT_EQ(pace_turn(&p, 0.05, &io), 0);
  EXPECT_DOUBLE_EQ(p.acc, 0.05);
  EXPECT_EQ(pace_turn(&p, 0.05, &io), 3);  // the partner's input came: the time is still owed
  // With the queue pacing, a held frame simply ends the turn.
  Sim q;
  q.held = 2;
  Pacer pq = pacer(true, 0);
  PaceIo iq{&q, Sim::queued, Sim::frame};
  EXPECT_EQ(pace_turn(&pq, 0.01, &iq), 0);
  EXPECT_EQ(q.held, 1);
}

TEST(Pacing, ConsoleFramesBeyondTheFirstAreTakenToo) {
  Sim s;
  s.device = false;
  s.advance = 3;  // one call that advanced the console's frame counter by three
  Pacer p = pacer(false, 0);
  PaceIo io{&s, Sim::queued, Sim::frame};
  EXPECT_EQ(pace_turn(&p, 0.1, &io), 2);
  EXPECT_NEAR(p.acc, 0.1 - 2 * PACE_PERIOD - 4 / 60.0988, 1e-12);
}

// The picture below the menu bar: as large as fits, its 512:448 shape kept, centred.
TEST(PictureRect, FillsWhatTheBarLeavesWithItsShapeKept) {
  struct Case {
    int w, h, top;
    PlayRect want;
  };
  const Case cases[] = {
      {1024, 915, 19, {0, 19, 1024, 896}},   // the window as the play loop sizes it
      {1024, 896, 0, {0, 0, 1024, 896}},     // no bar
      {1024, 896, 19, {11, 19, 1002, 877}},  // the bar's room taken from the picture
      {1920, 1080, 0, {343, 0, 1234, 1080}}, // full screen: pillars left and right
      {512, 1000, 20, {0, 286, 512, 448}},   // tall window: bands above and below
      {1024, 10, 19, {0, 19, 0, 0}},         // nothing left below the bar
  };
  for (const Case& c : cases) {
    PlayRect r = play_pictureRect(c.w, c.h, c.top);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h << " top " << c.top;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h << " top " << c.top;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h << " top " << c.top;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h << " top " << c.top;
    EXPECT_GE(r.y, c.top);
    EXPECT_LE(r.y + r.h, std::max(c.h, c.top));
  }
}

// The window on the screen: 1024x896 below the bar where it fits with the window manager's
// frame in the usable area; else the largest whole multiple of 256x224 (or, on a tiny screen,
// the largest size of that shape), centred with its frame inside the usable area.
TEST(WindowFit, TheWindowAndItsFrameFitTheUsableArea) {
  struct Case {
    const char* what;
    PlayRect usable;
    PlayFrame frame;  // top, left, bottom, right
    int bar;
    PlayWindow want;
  };
  const Case cases[] = {
      {"1280x1024, no window manager", {0, 0, 1280, 1024}, {0, 0, 0, 0}, 21, {128, 53, 1024, 917, true}},
      {"1280x1024 below a panel", {0, 32, 1280, 992}, {20, 1, 5, 1}, 21, {128, 77, 1024, 917, true}},
      {"exactly room for 1024x896", {0, 0, 1026, 942}, {20, 1, 5, 1}, 21, {1, 20, 1024, 917, true}},
      {"one row short of 1024x896", {0, 0, 1026, 941}, {20, 1, 5, 1}, 21, {129, 131, 768, 693, false}},
      {"1366x768, no window manager", {0, 0, 1366, 768}, {0, 0, 0, 0}, 21, {299, 37, 768, 693, false}},
      {"1366x768 below a panel", {0, 32, 1366, 736}, {20, 1, 5, 1}, 21, {299, 61, 768, 693, false}},
      {"a second screen at 1920,0", {1920, 0, 1366, 728}, {20, 1, 5, 1}, 21, {2219, 25, 768, 693, false}},
      {"640x480", {0, 0, 640, 480}, {20, 1, 5, 1}, 21, {192, 125, 256, 245, false}},
      {"wide and low: the height decides", {0, 0, 1920, 500}, {0, 0, 0, 0}, 20, {704, 16, 512, 468, false}},
      {"narrow and tall: the width decides", {0, 0, 600, 1200}, {0, 0, 0, 0}, 20, {44, 366, 512, 468, false}},
      {"smaller than 256x224: the picture's shape", {0, 0, 240, 240}, {0, 0, 0, 0}, 20, {0, 5, 240, 230, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayWindow w = play_windowFit(c.usable, c.frame, c.bar);
    EXPECT_EQ(w.x, c.want.x);
    EXPECT_EQ(w.y, c.want.y);
    EXPECT_EQ(w.w, c.want.w);
    EXPECT_EQ(w.h, c.want.h);
    EXPECT_EQ(w.full, c.want.full);
    // Title bar, menu bar and frame on screen; the picture keeps its 512:448 shape.
    EXPECT_GE(w.x - c.frame.left, c.usable.x);
    EXPECT_GE(w.y - c.frame.top, c.usable.y);
    EXPECT_LE(w.x + w.w + c.frame.right, c.usable.x + c.usable.w);
    EXPECT_LE(w.y + w.h + c.frame.bottom, c.usable.y + c.usable.h);
    EXPECT_LE(std::abs((w.h - c.bar) * 512 - w.w * 448), 512);
  }
}

}  // namespace
