#include "browser/file_list.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "browser/browser_state.h"
#include "formats/art_loader.h"
#include "platform/cp437.h"
#include "platform/dos/dos.h"
#include "platform/process.h"
#include "platform/short_string.h"
#include "settings/extensions.h"

std::vector<FileEntry> FileList(kFileListSlots);
int32_t EntryCount = 0;

namespace {

// The masks of the art files, in the order they are taken while the list has room.
constexpr const char* kArtMasks[] = {"*.Vek", "*.ANS", "*.ASC", "*.NFO", "*.DIZ"};
constexpr size_t kNameChars = 12;

// Names are compared character code by character code; a prefix comes first.
bool Before(const FileEntry& a, const FileEntry& b) {
  return a.Name.compare(b.Name) < 0;
}

// A search ends when it reports no more entries or fails, or when the list is full. The
// list needs the names and which of them are directories, nothing more of the entries.
// Returns how the search began: kDosOk, or why it found nothing.
int Search(const std::string& mask, uint8_t attr, bool directories, int64_t limit, int64_t* count,
           std::vector<FileEntry>* found) {
  DosSearchRec rec;
  const int first = DosFindFirst(mask, attr, rec, kDosFindKinds);
  int result = first;
  while (result == kDosOk && *count < limit) {
    const bool take = !directories || ((rec.Attr & kAttrDirectory) != 0 && rec.Name != ".");
    if (take) {
      FileEntry entry;
      entry.Name = CutTo(rec.Name, kNameChars);
      entry.HostName = rec.HostName;
      entry.Kind = directories ? KindDirectory : KindArtFile;
      entry.Pack = rec.Pack;
      entry.SauceChecked = 0;
      found->push_back(std::move(entry));
      ++*count;
    }
    result = DosFindNext(rec);
  }
  return first;
}

}  // namespace

void OpenSlot(size_t index) {
  for (size_t i = FileList.size() - 1; i > index; --i) FileList[i] = std::move(FileList[i - 1]);
}

void BuildFileList(bool last_change_failed) {
  std::string mask = "*.*";
  if (last_change_failed) {
    DosChangeDir(Browser.StartDir);  // when this fails too, the current directory is listed
    mask = Browser.FileMask;
  }
  const int64_t limit =
      ExtensionOn(Extension::kWholeDirectories) ? INT32_MAX - 26 : kMaxListedFiles;
  int64_t count = 0;
  std::vector<FileEntry> directories;
  std::vector<FileEntry> files;
  // A directory that cannot be listed shows the drives alone, as it always did; the user
  // hears why once the run is over.
  const int listed = Search(mask, kAttrDirectory, true, limit, &count, &directories);
  if (listed != kDosOk && listed != kDosNoMoreFiles && listed != kDosFileNotFound)
    ProcessNoteAtEnd("cannot list the directory " + DosPathForMessages(DosCurrentDir()) + " (" +
                     DosErrorText(listed) + "): the picker showed only the drives there");
  for (const char* art_mask : kArtMasks)
    Search(art_mask, kAttrReadOnly, false, limit, &count, &files);
  // The other formats of the scene, by their extensions.
  if (ExtensionOn(Extension::kMoreFormats))
    for (const ArtFormat& format : ArtFormats())
      Search(std::string("*.") + format.extension, kAttrReadOnly, false, limit, &count, &files);
  // Directories in name order, then the art files of every mask in one run of name order:
  // what inserting each in its place gives, at the cost of one sort.
  std::sort(directories.begin(), directories.end(), Before);
  std::sort(files.begin(), files.end(), Before);
  const size_t drives =
      Browser.LastDrive >= 'A' ? static_cast<size_t>(Browser.LastDrive - 'A' + 1) : 0;
  const size_t entries = directories.size() + files.size() + drives;
  FileList.clear();
  FileList.resize(std::max(kFileListSlots, entries + 1));
  size_t at = 0;
  for (FileEntry& entry : directories) FileList[at++] = std::move(entry);
  for (FileEntry& entry : files) FileList[at++] = std::move(entry);
  for (char letter = 'A'; letter <= Browser.LastDrive; ++letter) {
    FileEntry& drive = FileList[at++];
    drive.Name = std::string(1, letter) + ":";
    drive.Kind = KindDrive;
    drive.SauceChecked = 0;
  }
  EntryCount = static_cast<int32_t>(at);
  AssignShownNames();
}

void AssignShownNames() {
  const bool long_names = ExtensionOn(Extension::kLongNames);
  std::unordered_map<std::string, int> uses;
  for (int32_t i = 0; i < EntryCount; ++i) {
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
  for (int32_t i = 0; i < EntryCount; ++i) {
    FileEntry& entry = FileList[static_cast<size_t>(i)];
    if (entry.Shown != entry.Name && uses[entry.Shown] > 1) entry.Shown = entry.Name;
  }
}

bool DrivePresent(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return false;
  return DosDiskSize(letter - 'A' + 1) > 0;
}
