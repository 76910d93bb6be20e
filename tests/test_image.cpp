#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "src/cmdline.h"
#include "src/image.h"
#include "src/platform.h"
#include "tests/support/frontend_fixture.h"

namespace {

const std::string kName = "Tidebreaker (USA) (Rev 1).sfc";

TEST(Crc32, KnownValues) {
  struct Case {
    const char* text;
    uint32_t crc;
  } cases[] = {{"", 0x00000000u}, {"a", 0xE8B7BE43u}, {"123456789", 0xCBF43926u},
               {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
  for (const Case& c : cases)
    EXPECT_EQ(crc32(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text)), c.crc) << c.text;
}

class Image : public testing::Test {
 protected:
  void SetUp() override {
    fe_resetAll();
    image = fe_buildImage();
    fe_acceptImage(image);
    std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
  }
  void TearDown() override { fe_resetAll(); }
  std::vector<uint8_t> withHeader() const {
    std::vector<uint8_t> d(512, 0xEE);
    d.insert(d.end(), image.begin(), image.end());
    return d;
  }
  bool load(const std::string& path, std::string* said) {
    FeCapture cap;
    bool ok = loadRom(path.c_str());
    *said = cap.finish();
    return ok;
  }
  FeTempDir dir;
  std::vector<uint8_t> image;
};

TEST_F(Image, AcceptsOnlyTheImageBySizeAndDigest) {
  std::vector<uint8_t> changed = image;
  changed[0x1234] ^= 1;
  std::vector<uint8_t> plusOne = image;
  plusOne.push_back(0);
  std::vector<uint8_t> headeredPlusOne = withHeader();
  headeredPlusOne.push_back(0);
  std::vector<uint8_t> twice = image;
  twice.insert(twice.end(), image.begin(), image.end());
  std::vector<uint8_t> short1(image.begin(), image.end() - 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    bool ok;
  } cases[] = {
      {"plain", image, true},
      {"copier header", withHeader(), true},
      {"one byte more", plusOne, false},
      {"header and one byte more", headeredPlusOne, false},
      {"much larger", twice, false},
      {"one byte short", short1, false},
      {"empty", {}, false},
      {"other content", changed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / "img.sfc";
    fe_writeFile(path, c.data);
    std::string said;
    EXPECT_EQ(load(path, &said), c.ok);
    if (c.ok) {
      EXPECT_EQ(said, "");
      EXPECT_EQ(std::memcmp(g_rom, image.data(), image.size()), 0);
    } else {
      EXPECT_EQ(said, path + " is not the Tidebreaker (USA) version 1.1 ROM\n");
    }
  }
}

TEST_F(Image, MissingFileAndUnsetDigest) {
  std::string said;
  EXPECT_FALSE(load(dir / "none.sfc", &said));
  EXPECT_EQ(said, "can't open ROM: " + dir / "none.sfc" + "\n");
  fe_writeFile(dir / "img.sfc", image);
  g_romCrcSet = false;  // a build configured without a digest accepts nothing
  EXPECT_FALSE(load(dir / "img.sfc", &said));
}

TEST_F(Image, ImportInstallsWithoutHeaderAndRewritesIdentically) {
  fe_writeFile(dir / "picked.smc", withHeader());
  FeCapture cap;
  EXPECT_TRUE(importRom((dir / "picked.smc").c_str()));
  EXPECT_EQ(cap.finish(), "ROM copied to " + dir / kName + "\n");
  std::vector<uint8_t> installed;
  ASSERT_TRUE(fe_readFile(dir / kName, &installed));
  EXPECT_EQ(installed, image);
  // Picking the installed file itself.
  EXPECT_TRUE(importRom((dir / kName).c_str()));
  ASSERT_TRUE(fe_readFile(dir / kName, &installed));
  EXPECT_EQ(installed, image);
  EXPECT_EQ(fe_listDir(dir.path), (std::vector<std::string>{kName, "picked.smc"}));
}

TEST_F(Image, FailedImportLeavesNothingDamaged) {
  fe_writeFile(dir / "picked.sfc", image);
  // The standard name is taken by a folder: the copy cannot be renamed into place.
  std::filesystem::create_directory(dir / kName);
  FeCapture cap;
  EXPECT_FALSE(importRom((dir / "picked.sfc").c_str()));
  EXPECT_EQ(cap.finish(), "can't write " + dir / kName + "\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir / kName));
  EXPECT_EQ(fe_listDir(dir.path), (std::vector<std::string>{kName, "picked.sfc"}));
  // A rejected image never reaches the standard name.
  std::filesystem::remove(dir / kName);
  fe_writeFile(dir / "bad.sfc", std::vector<uint8_t>(100, 1));
  FeCapture cap2;
  EXPECT_FALSE(importRom((dir / "bad.sfc").c_str()));
  cap2.finish();
  EXPECT_FALSE(fe_exists(dir / kName));
}

TEST_F(Image, SearchTriesTheProgramFolderThenItsParent) {
  std::filesystem::create_directory(dir / "prog");
  std::snprintf(g_base, sizeof(g_base), "%s", (dir / "prog/").c_str());
  FeCapture cap;
  EXPECT_FALSE(findRom(nullptr));
  fe_writeFile(dir / kName, image);  // the parent folder
  EXPECT_TRUE(findRom(nullptr));
  // With --rom no standard place is tried.
  EXPECT_FALSE(findRom((dir / "other.sfc").c_str()));
  fe_writeFile(dir / ("prog/" + kName), std::vector<uint8_t>(10));
  EXPECT_TRUE(findRom(nullptr));  // the damaged one in the program folder, then the parent's
  std::string said = cap.finish();
  EXPECT_NE(said.find("can't open ROM: " + dir / "other.sfc"), std::string::npos);
  EXPECT_EQ(said.find("prog/../" + kName + " is not"), std::string::npos);
}

struct Picker {
  static std::vector<std::string> answers;
  static int asked, told;
  static int ask(char* out, int n) {
    size_t i = size_t(asked++);
    if (i >= answers.size()) return 0;
    std::snprintf(out, size_t(n), "%s", answers[i].c_str());
    return 1;
  }
  static void tell(const char* text) {
    told++;
    EXPECT_STREQ(text, "That file is not Tidebreaker (USA), version 1.1.\nPick another file.");
  }
};
std::vector<std::string> Picker::answers;
int Picker::asked, Picker::told;

TEST_F(Image, PickerAsksAgainUntilAValidImageIsInstalled) {
  fe_writeFile(dir / "wrong.sfc", std::vector<uint8_t>(1000, 3));
  fe_writeFile(dir / "right.smc", withHeader());
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    bool hidden;
    bool ok;
    int asked, told;
  } cases[] = {
      {"right at once", {dir / "right.smc"}, false, true, 1, 0},
      {"wrong, missing, then right", {dir / "wrong.sfc", dir / "gone.sfc", dir / "right.smc"}, false, true, 3, 2},
      {"wrong, then cancelled", {dir / "wrong.sfc"}, false, false, 2, 1},
      {"cancelled", {}, false, false, 1, 0},
      {"hidden self-test never asks", {dir / "right.smc"}, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / kName);
    Picker::answers = c.answers;
    Picker::asked = Picker::told = 0;
    FeCapture cap;
    EXPECT_EQ(pickRom(Picker::ask, Picker::tell, c.hidden), c.ok);
    cap.finish();
    EXPECT_EQ(Picker::asked, c.asked);
    EXPECT_EQ(Picker::told, c.told);
    EXPECT_EQ(fe_exists(dir / kName), c.ok);
  }
}

TEST(Platform, WholeFileWritesReplaceOrLeaveAlone) {
  FeTempDir dir;
  std::string path = dir / "f.bin";
  fe_writeText(path, std::string(10000, 'a'));
  EXPECT_TRUE(platform_writeFileAtomic(path.c_str(), "xyz", 3));
  EXPECT_EQ(fe_readText(path), "xyz");
  EXPECT_TRUE(platform_writeFileAtomic(path.c_str(), "", 0));
  EXPECT_EQ(fe_readText(path), "");
  EXPECT_EQ(fe_listDir(dir.path), std::vector<std::string>{"f.bin"});
  EXPECT_FALSE(platform_writeFileAtomic((dir / "missing/f.bin").c_str(), "x", 1));
  std::filesystem::create_directory(dir / "d");
  fe_writeText(dir / "d/keep", "k");
  EXPECT_FALSE(platform_writeFileAtomic((dir / "d").c_str(), "x", 1));
  EXPECT_EQ(fe_readText(dir / "d/keep"), "k");
  EXPECT_EQ(fe_listDir(dir.path), (std::vector<std::string>{"d", "f.bin"}));
}

TEST(Platform, BasePathEndsWithASeparator) {
  char base[1024];
  platform_basePath(base, sizeof(base));
  ASSERT_NE(base[0], 0);
  EXPECT_EQ(base[std::strlen(base) - 1], '/');
}

}  // namespace
