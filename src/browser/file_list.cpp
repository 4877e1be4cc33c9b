#include "browser/file_list.h"

#include "platform/dos.h"

// The list itself is not built yet; the picker does not read it.
void BuildFileList(bool) {}

bool DrivePresent(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return false;
  return DosDiskSize(letter - 'A' + 1) > 0;
}
