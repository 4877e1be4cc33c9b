#include "browser/file_list.h"

#include <unordered_map>

#include "browser/browser_state.h"
#include "platform/cp437.h"
#include "platform/dos/dos.h"
#include "platform/process.h"
#include "platform/short_string.h"
#include "settings/extensions.h"

std::array<FileEntry, kFileListSlots> FileList;
uint8_t EntryCount = 0;

namespace {

// The masks of the art files, in the order they are taken while the list has room.
constexpr const char* kArtMasks[] = {"*.Vek", "*.ANS", "*.ASC", "*.NFO", "*.DIZ"};
constexpr size_t kNameChars = 12;

// Names are compared character code by character code; a prefix comes first.
bool Greater(const std::string& a, const std::string& b) {
  return a.compare(b) > 0;
}

void Insert(FileEntry entry, uint8_t* count) {
  size_t p = 0;
  if (*count > 0) {
    if (entry.Kind != KindDirectory) {
      while (p < *count && FileList[p].Kind == KindDirectory) ++p;
    }
    while (p < *count && Greater(entry.Name, FileList[p].Name)) ++p;
  }
  OpenSlot(static_cast<uint8_t>(p));
  FileList[p] = std::move(entry);
  ++*count;
}

// A search ends when it reports no more entries or fails, or when the list is full. The
// list needs the names and which of them are directories, nothing more of the entries.
// Returns how the search began: kDosOk, or why it found nothing.
int Search(const std::string& mask, uint8_t attr, bool directories, uint8_t* count) {
  DosSearchRec rec;
  const int first = DosFindFirst(mask, attr, rec, kDosFindKinds);
  int result = first;
  while (result == kDosOk && *count < kMaxListedFiles) {
    const bool take = !directories || ((rec.Attr & kAttrDirectory) != 0 && rec.Name != ".");
    if (take) {
      FileEntry entry;
      entry.Name = CutTo(rec.Name, kNameChars);
      entry.HostName = rec.HostName;
      entry.Kind = directories ? KindDirectory : KindArtFile;
      entry.SauceChecked = 0;
      Insert(std::move(entry), count);
    }
    result = DosFindNext(rec);
  }
  return first;
}

}  // namespace

void OpenSlot(uint8_t index) {
  for (size_t i = kFileListSlots - 1; i > index; --i) FileList[i] = std::move(FileList[i - 1]);
}

void BuildFileList(bool last_change_failed) {
  for (FileEntry& slot : FileList) slot.Kind = KindFree;
  uint8_t count = 0;

  std::string mask = "*.*";
  if (last_change_failed) {
    DosChangeDir(Browser.StartDir);  // when this fails too, the current directory is listed
    mask = Browser.FileMask;
  }
  // A directory that cannot be listed shows the drives alone, as it always did; the user
  // hears why once the run is over.
  const int listed = Search(mask, kAttrDirectory, true, &count);
  if (listed != kDosOk && listed != kDosNoMoreFiles && listed != kDosFileNotFound)
    ProcessNoteAtEnd("cannot list the directory " + DosPathForMessages(DosCurrentDir()) + " (" +
                     DosErrorText(listed) + "): the picker showed only the drives there");
  for (const char* art_mask : kArtMasks) Search(art_mask, kAttrReadOnly, false, &count);

  for (char letter = 'A'; letter <= Browser.LastDrive; ++letter) {
    FileEntry& drive = FileList[count];
    drive = FileEntry{};
    drive.Name = std::string(1, letter) + ":";
    drive.Kind = KindDrive;
    drive.SauceChecked = 0;
    ++count;
  }
  EntryCount = count;
  AssignShownNames();
}

void AssignShownNames() {
  const bool long_names = ExtensionOn(Extension::kLongNames);
  std::unordered_map<std::string, int> uses;
  for (int i = 0; i < EntryCount; ++i) {
    FileEntry& entry = FileList[static_cast<size_t>(i)];
    entry.Shown = entry.Name;
    if (!long_names || entry.HostName.empty() || entry.HostName == entry.Name ||
        entry.Kind == KindDrive)
      continue;
    std::string shown = Utf8ToCp437(entry.HostName);
    if (shown.size() > kShownNameChars) {
      shown.resize(kShownNameChars - 1);
      shown += kCutMark;
    }
    entry.Shown = shown;
    ++uses[shown];
  }
  // Two long names that come out alike keep their 8.3 aliases, which no two entries share.
  for (int i = 0; i < EntryCount; ++i) {
    FileEntry& entry = FileList[static_cast<size_t>(i)];
    if (entry.Shown != entry.Name && uses[entry.Shown] > 1) entry.Shown = entry.Name;
  }
}

bool DrivePresent(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return false;
  return DosDiskSize(letter - 'A' + 1) > 0;
}
