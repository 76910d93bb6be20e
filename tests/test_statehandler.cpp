/*
 * Saves values through a StateHandler made with true, then reads them back through one made with
 * false, using the same handler calls for both directions. The stream holds no checked tags, so
 * loading must repeat the saving order and sizes.
 */
#include <gtest/gtest.h>

#include "snes/statehandler.h"

TEST(StateHandler, RoundTripsEveryKindLittleEndian) {
  bool b1 = true, b2 = false;
  uint8_t u8 = 0xAB;
  uint16_t u16 = 0x1234;
  uint32_t u32 = 0xDEADBEEF;
  uint64_t u64 = 0x0123456789ABCDEFull;
  double d = -1.5;
  uint8_t arr[3] = {1, 2, 3};
  StateHandler* sh = sh_init(true, nullptr, 0);
  sh_handleBools(sh, &b1, &b2, nullptr);
  sh_handleBytes(sh, &u8, nullptr);
  sh_handleWords(sh, &u16, nullptr);
  sh_handleInts(sh, &u32, nullptr);
  sh_handleLongLongs(sh, &u64, nullptr);
  sh_handleDoubles(sh, &d, nullptr);
  sh_handleByteArray(sh, arr, 3);
  // Bools take one byte each, so the word starts at offset 3, low byte first: 0x1234 gives 0x34,
  // then 0x12.
  ASSERT_EQ(sh->offset, 2 + 1 + 2 + 4 + 8 + 8 + 3);
  EXPECT_EQ(sh->data[3], 0x34);
  EXPECT_EQ(sh->data[4], 0x12);

  StateHandler* ld = sh_init(false, sh->data, sh->offset);
  // Starting values differ from the saved ones, so a handler that writes nothing fails the checks
  // below.
  bool c1 = false, c2 = true;
  uint8_t v8 = 0;
  uint16_t v16 = 0;
  uint32_t v32 = 0;
  uint64_t v64 = 0;
  double dd = 0;
  uint8_t arr2[3] = {};
  sh_handleBools(ld, &c1, &c2, nullptr);
  sh_handleBytes(ld, &v8, nullptr);
  sh_handleWords(ld, &v16, nullptr);
  sh_handleInts(ld, &v32, nullptr);
  sh_handleLongLongs(ld, &v64, nullptr);
  sh_handleDoubles(ld, &dd, nullptr);
  sh_handleByteArray(ld, arr2, 3);
  EXPECT_TRUE(c1);
  EXPECT_FALSE(c2);
  EXPECT_EQ(v8, u8);
  EXPECT_EQ(v16, u16);
  EXPECT_EQ(v32, u32);
  EXPECT_EQ(v64, u64);
  EXPECT_EQ(dd, d);
  EXPECT_EQ(arr2[2], 3);
  sh_free(ld);
  sh_free(sh);
}

TEST(StateHandler, ReadsPastTheEndAsZeroOrPartialValue) {
  const uint8_t one[1] = {0x77};
  StateHandler* ld = sh_init(false, one, 1);
  // Starting from 0xFFFF shows that the missing high byte is cleared: 0x0077, not 0xFF77.
  uint16_t w = 0xFFFF, w2 = 0xFFFF;
  sh_handleWords(ld, &w, &w2, nullptr);
  EXPECT_EQ(w, 0x77);  // second byte beyond the end: the first byte alone
  EXPECT_EQ(w2, 0);
  // The offset stops at the data's end, though two words ask for four bytes.
  EXPECT_EQ(ld->offset, 1);
  sh_free(ld);
}

TEST(StateHandler, PlaceIntExtendsWithZeros) {
  StateHandler* sh = sh_init(true, nullptr, 0);
  // Four bytes placed at 8 fill 8 to 11, so the offset becomes 12.
  sh_placeInt(sh, 8, 0x01020304);
  ASSERT_EQ(sh->offset, 12);
  EXPECT_EQ(sh->data[0], 0);
  EXPECT_EQ(sh->data[8], 4);
  EXPECT_EQ(sh->data[11], 1);
  sh_free(sh);
}
