#include "browser/viewer.h"

#include "platform/text_page.h"
#include "screen/display_helpers.h"

void ClearTextPage() {
  WaitRetrace();
  for (uint8_t& b : TextPage) b = 0;
}

void ViewArt() {}
