#include "platform/text_page.h"

uint8_t TextPage[kTextPageBytes] = {};
