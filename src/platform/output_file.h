// The files a run writes for the user: the dump, the export, the frame log, the audio
// capture. Every one of them is written through here, so they fail alike and say so alike.
//
// A regular file is never written in place: the new content goes to a temporary file in
// the same directory, which takes the file's name only when it is complete, with the old
// file's mode (and owner). Until then the old file stays as it was, so a run that fails or
// is killed leaves it whole. The temporary has no name while it is written where the
// filesystem allows, so nothing of it is left even by a run that could not end as usual;
// where it must have one (a hidden ".NAME.vekview-N" beside the file), every way out
// through the program's end or exit removes it. A device or a pipe (also one reached
// through a link, such as /dev/stdout) is written in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct OutputFile {
  std::string path;        // the name as given, for messages
  int fd = -1;             // -1: not open
  bool owned = true;       // false for standard output, which stays open
  bool replacing = false;  // a temporary that takes target's name when complete
  std::string target;      // the file it replaces: path, or where a link to a file leads
  std::string temp_path;   // the temporary's name; empty while it has none
  std::vector<char> buffer;
  int failure = 0;  // errno of the first failed write; nothing is written after it
};

// Opens path for writing. False with the reason (which does not repeat the name) when it
// cannot be written: its directory is missing or, for a file that would have to be
// replaced, not writable; it is a directory; the file itself may not be written.
bool OutputOpen(const std::string& path, OutputFile* file, std::string* reason);
// Standard output, written in place and left open at the end.
void OutputUseStdout(OutputFile* file);
bool OutputIsOpen(const OutputFile& file);

// Adds bytes; they go out as the buffer fills, at OutputFlush and at OutputClose. False once
// a write has failed.
bool OutputWrite(OutputFile* file, const void* bytes, size_t size);
// Writes what is buffered (a reader at the other end of a pipe sees it now).
bool OutputFlush(OutputFile* file);
// Whether written bytes may be written again: true for a file, false for a pipe or a
// terminal. Bytes at offset (such as a header) are then replaced by OutputWriteAt.
bool OutputSeekable(const OutputFile& file);
bool OutputWriteAt(OutputFile* file, uint64_t offset, const void* bytes, size_t size);

// The reason of the first failure, such as "No space left on device"; empty when none.
std::string OutputFailure(const OutputFile& file);

// Completes the file: what is buffered is written and a temporary is synced to the disk
// and takes the file's name. False with the reason when any write failed (the old file
// then stays as it was and the temporary is removed).
bool OutputClose(OutputFile* file, std::string* reason);
// Gives the file up: a temporary is removed and the old file stays as it was.
void OutputDiscard(OutputFile* file);
