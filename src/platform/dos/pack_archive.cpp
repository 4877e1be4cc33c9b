// Packs of every format but ZIP, through libarchive: LHA/LZH, RAR, 7-Zip, tar (plain and
// compressed), and the other archives it reads from their own bytes alone. A member is
// reached by reading the archive's headers up to it; a solid archive (a compressed tar, a
// 7-Zip or RAR file) only by reading through the members before it, so listing one keeps
// the members' bytes it read on the way, within a bound.
#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <locale.h>

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/pack.h"
#include "platform/short_string.h"

namespace {

// libarchive converts names through the thread's locale, and the program's C locale holds
// no name beyond ASCII (its LHA reader then gives up on the whole header): the calls into
// libarchive run in the C.UTF-8 locale, on this thread only, and names come out in UTF-8.
class Utf8Names {
 public:
  Utf8Names() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 != static_cast<locale_t>(0)) previous_ = uselocale(utf8);
  }
  ~Utf8Names() {
    if (previous_ != static_cast<locale_t>(0)) uselocale(previous_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(0);
};

// What listing a solid pack keeps of its members' bytes.
constexpr size_t kMostCapturedBytes = 32u * 1024u * 1024u;
constexpr size_t kReadChunkBytes = 64 * 1024;
constexpr size_t kBlockBytes = 64 * 1024;

// The formats that read nothing but the archive's own bytes: not mtree, whose entries name
// files on the host, and not ZIP, which the ZIP reader reads. The filters are those of the
// libraries libarchive is built with, none that runs an outside program.
constexpr const char* kSupportCalls[] = {
    "archive_read_support_format_tar",     "archive_read_support_format_lha",
    "archive_read_support_format_rar",     "archive_read_support_format_rar5",
    "archive_read_support_format_7zip",    "archive_read_support_format_cab",
    "archive_read_support_format_cpio",    "archive_read_support_format_iso9660",
    "archive_read_support_format_ar",      "archive_read_support_format_xar",
    "archive_read_support_filter_gzip",    "archive_read_support_filter_bzip2",
    "archive_read_support_filter_xz",      "archive_read_support_filter_lzma",
    "archive_read_support_filter_lzip",    "archive_read_support_filter_zstd",
    "archive_read_support_filter_compress",
};

// The calls the reader makes into libarchive.
#define VEK_ARCHIVE_CALLS(X)                                                               \
  X(archive_read_new) X(archive_read_free) X(archive_read_set_options)                     \
  X(archive_read_open_filename) X(archive_read_open_memory) X(archive_read_next_header)    \
  X(archive_read_data) X(archive_error_string) X(archive_format) X(archive_format_name)    \
  X(archive_filter_count) X(archive_filter_name) X(archive_entry_pathname)                 \
  X(archive_entry_pathname_utf8) X(archive_entry_filetype) X(archive_entry_size)           \
  X(archive_entry_size_is_set) X(archive_entry_mtime) X(archive_entry_mtime_is_set)        \
  X(archive_entry_is_encrypted) X(archive_entry_hardlink) X(archive_entry_symlink)

// libarchive is loaded the first time a pack needs it, not at every start: with the
// libraries it brings (ICU, libxml2, the compressors) it would add milliseconds to every
// run, the runs that never open a pack too.
struct ArchiveLibrary {
#define VEK_DECLARE_CALL(name) decltype(&::name) name = nullptr;
  VEK_ARCHIVE_CALLS(VEK_DECLARE_CALL)
#undef VEK_DECLARE_CALL
  std::vector<int (*)(archive*)> support;
  bool loaded = false;
  std::string error;  // why it cannot be used
};

constexpr const char* kArchiveLibrary = "libarchive.so.13";

// The library, loaded on the first call; null (and why in *error) when it cannot be.
const ArchiveLibrary* Library(std::string* error) {
  static ArchiveLibrary lib;
  if (!lib.loaded && lib.error.empty()) {
    void* handle = dlopen(kArchiveLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      lib.error = std::string("needs libarchive, which cannot be loaded (") + dlerror() +
                  "; apt install libarchive13)";
    } else {
      bool complete = true;
#define VEK_FIND_CALL(name)                                               \
  lib.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  complete = complete && lib.name != nullptr;
      VEK_ARCHIVE_CALLS(VEK_FIND_CALL)
#undef VEK_FIND_CALL
      for (const char* name : kSupportCalls) {
        auto call = reinterpret_cast<int (*)(archive*)>(dlsym(handle, name));
        if (call != nullptr) lib.support.push_back(call);  // a reader libarchive lacks: left out
      }
      if (complete) {
        lib.loaded = true;
      } else {
        lib.error = std::string("needs a newer libarchive than ") + kArchiveLibrary;
        dlclose(handle);
      }
    }
  }
  if (!lib.loaded) {
    *error = lib.error;
    return nullptr;
  }
  return &lib;
}

// Set by the entry points before anything below runs.
const ArchiveLibrary* Lib = nullptr;

archive* NewReader() {
  archive* a = Lib->archive_read_new();
  for (int (*support)(archive*) : Lib->support) support(a);
  // LHA and RAR files of the PC store names in its code page.
  Lib->archive_read_set_options(a, "lha:hdrcharset=CP437,rar:hdrcharset=CP437");
  return a;
}

int Open(archive* a, const DosPackSource& source, const std::string& host_path) {
  if (!host_path.empty()) return Lib->archive_read_open_filename(a, host_path.c_str(), kBlockBytes);
  return Lib->archive_read_open_memory(a, source.bytes, static_cast<size_t>(source.size));
}

std::string FormatName(archive* a) {
  std::string name;
  switch (Lib->archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_TAR:
      name = "tar";
      break;
    case ARCHIVE_FORMAT_LHA:
      name = "LHA";
      break;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5:
      name = "RAR";
      break;
    case ARCHIVE_FORMAT_7ZIP:
      name = "7-Zip";
      break;
    case ARCHIVE_FORMAT_CAB:
      name = "CAB";
      break;
    case ARCHIVE_FORMAT_CPIO:
      name = "cpio";
      break;
    case ARCHIVE_FORMAT_ISO9660:
      name = "ISO 9660";
      break;
    case ARCHIVE_FORMAT_AR:
      name = "ar";
      break;
    case ARCHIVE_FORMAT_XAR:
      name = "xar";
      break;
    default:
      name = Lib->archive_format_name(a) != nullptr ? Lib->archive_format_name(a) : "archive";
  }
  // Filter 0 is the outermost; the last one is the file itself ("none").
  if (Lib->archive_filter_count(a) > 1 && Lib->archive_filter_name(a, 0) != nullptr)
    name += std::string(" (") + Lib->archive_filter_name(a, 0) + ")";
  return name;
}

// Whether reaching a member means reading every member before it.
bool Solid(archive* a) {
  const int base = Lib->archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
  return Lib->archive_filter_count(a) > 1 || base == ARCHIVE_FORMAT_7ZIP ||
         base == ARCHIVE_FORMAT_RAR || base == ARCHIVE_FORMAT_RAR_V5;
}

std::string NameOf(archive_entry* entry) {
  const char* utf8 = Lib->archive_entry_pathname_utf8(entry);
  if (utf8 != nullptr && DosValidUtf8(utf8)) return utf8;
  const char* raw = Lib->archive_entry_pathname(entry);
  if (raw == nullptr) return {};
  return DosValidUtf8(raw) ? std::string(raw) : DosCp437ToUtf8(raw);
}

std::string ErrorOf(archive* a) {
  const char* text = Lib->archive_error_string(a);
  return text != nullptr ? PrintableText(text) : std::string("unknown error");
}


// The current member's data, at most kPackReadLimit_bytes of it.
DosMemberBytes ReadData(archive* a, const DosPackMember& member) {
  DosMemberBytes out;
  if (member.encrypted) {
    DosFailMember(&out, kDosAccessDenied, kDosEncryptedProblem);
    return out;
  }
  if (member.size <= kPackReadLimit_bytes) out.bytes.reserve(static_cast<size_t>(member.size));
  std::vector<uint8_t> chunk(kReadChunkBytes);
  for (;;) {
    const la_ssize_t got = Lib->archive_read_data(a, chunk.data(), chunk.size());
    if (got == 0) break;
    if (got < 0) {
      DosFailMember(&out, kDosInvalidData, "is damaged (" + ErrorOf(a) + ")");
      return out;
    }
    const size_t room = kPackReadLimit_bytes - out.bytes.size();
    if (static_cast<size_t>(got) > room) {
      out.bytes.insert(out.bytes.end(), chunk.begin(), chunk.begin() + static_cast<long>(room));
      out.cut_short = true;
      break;
    }
    out.bytes.insert(out.bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  return out;
}

}  // namespace

void DosReadArchiveIndex(const DosPackSource& source, const std::string& host_path,
                         DosPackIndex* index) {
  std::string error;
  Lib = Library(&error);
  if (Lib == nullptr) {
    index->error = kDosNotSupported;
    index->problem = error;
    return;
  }
  const Utf8Names names;
  archive* a = NewReader();
  if (Open(a, source, host_path) != ARCHIVE_OK) {
    index->error = kDosInvalidFormat;
    index->problem = "is no archive this program reads";
    Lib->archive_read_free(a);
    return;
  }
  size_t captured_bytes = 0;
  uint32_t order = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = Lib->archive_read_next_header(a, &entry);
    if (status == ARCHIVE_EOF) break;
    if (status == ARCHIVE_FATAL || status == ARCHIVE_RETRY) {
      if (order == 0) {
        index->error = kDosInvalidFormat;
        index->problem = "is no archive this program reads (" + ErrorOf(a) + ")";
      } else {
        index->problem = "is damaged after its first " + std::to_string(order) +
                         " members: the rest is not shown (" + ErrorOf(a) + ")";
      }
      break;
    }
    if (order == 0) {
      index->format = FormatName(a);
      index->solid = Solid(a);
    }
    if (order >= kPackMostMembers) {
      index->error = kDosNotSupported;
      index->problem = "holds more than " + std::to_string(kPackMostMembers) +
                       " members: it is not read";
      break;
    }
    DosPackMember member;
    member.order = order++;
    const char* raw = Lib->archive_entry_pathname(entry);
    member.stored_name = raw != nullptr ? raw : "";
    const std::string name = NameOf(entry);
    const mode_t type = Lib->archive_entry_filetype(entry);
    member.directory = type == AE_IFDIR;
    member.size = Lib->archive_entry_size_is_set(entry) && Lib->archive_entry_size(entry) > 0
                      ? static_cast<uint64_t>(Lib->archive_entry_size(entry))
                      : 0;
    member.time = Lib->archive_entry_mtime_is_set(entry) ? DosPackedTime(Lib->archive_entry_mtime(entry)) : 0;
    member.encrypted = Lib->archive_entry_is_encrypted(entry) != 0;
    // Links would lead to other members or out of the pack, devices to the host: none is
    // listed.
    const bool link =
        Lib->archive_entry_hardlink(entry) != nullptr || Lib->archive_entry_symlink(entry) != nullptr;
    if (link || (type != AE_IFREG && type != AE_IFDIR)) {
      if (index->left_out++ == 0) index->left_out_example = PrintableText(name);
      continue;
    }
    if (index->solid && type == AE_IFREG && !member.encrypted &&
        captured_bytes + member.size <= kMostCapturedBytes) {
      DosMemberBytes read = ReadData(a, member);
      if (read.error == kDosOk && !read.cut_short &&
          captured_bytes + read.bytes.size() <= kMostCapturedBytes) {
        if (index->captured.size() <= member.order) index->captured.resize(member.order + 1);
        captured_bytes += read.bytes.size();
        index->captured[member.order] =
            std::make_shared<const std::vector<uint8_t>>(std::move(read.bytes));
      }
    }
    DosAddPackMember(index, std::move(member), name);
  }
  Lib->archive_read_free(a);
}

DosMemberBytes DosReadArchiveMember(const DosPackSource& source, const std::string& host_path,
                                    const DosPackMember& member) {
  DosMemberBytes out;
  std::string error;
  Lib = Library(&error);
  if (Lib == nullptr) {
    DosFailMember(&out, kDosNotSupported, "could not be read: its pack " + error);
    return out;
  }
  const Utf8Names names;
  archive* a = NewReader();
  if (Open(a, source, host_path) != ARCHIVE_OK) {
    DosFailMember(&out, kDosReadFault, "could not be read: its pack cannot be opened");
    Lib->archive_read_free(a);
    return out;
  }
  for (uint32_t order = 0;; ++order) {
    archive_entry* entry = nullptr;
    const int status = Lib->archive_read_next_header(a, &entry);
    if (status == ARCHIVE_EOF || status == ARCHIVE_FATAL || status == ARCHIVE_RETRY) {
      DosFailMember(&out, kDosInvalidData, "could not be found again: its pack is damaged");
      break;
    }
    if (order == member.order) {
      out = ReadData(a, member);
      break;
    }
  }
  Lib->archive_read_free(a);
  return out;
}
