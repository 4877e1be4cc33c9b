#include <gtest/gtest.h>

#include "platform/text_page.h"

TEST(TextPage, CellStoresWrapAtTheEndOfTheSegment) {
  PokeCell(0xFFFF, 'A', 0x1F);
  EXPECT_EQ(TextPage[0xFFFF], 'A');
  EXPECT_EQ(TextPage[0x0000], 0x1F);
}
