// The kit's loaders. Each reads the whole module into memory and hands it to libxmp, once
// the loader the file name picks has found the bytes to be a complete module of its format.
#include <cstring>
#include <vector>

#include "music/kit.h"
#include "music/kit_internal.h"

namespace {

// A module file larger than this is not read at all.
constexpr int64_t kMaxModuleBytes = 64 * 1024 * 1024;
// libxmp refuses a module file shorter than this when it loads one from its path, before
// any format's loader looks at it. From memory it lets the loaders probe such a stub, and
// some read memory that nothing wrote (an IT header cut at 56 to 106 bytes), so the kit
// refuses it alike. The kit loads from memory all the same: loading from a path, libxmp
// also unpacks archives with outside programs (unrar, unmo3) and temporary files.
constexpr size_t kXmpSmallestModuleBytes = 256;

using Bytes = std::vector<uint8_t>;

KitModule* LoadFromMemory(const Bytes& data, bool load_samples) {
  if (data.size() < kXmpSmallestModuleBytes) return nullptr;
  KitReportProgress(0);
  xmp_context context = xmp_create_context();
  if (context == nullptr) return nullptr;
  // Must be set before loading; skipping the samples leaves the patterns only.
  if (!load_samples) xmp_set_player(context, XMP_PLAYER_SMPCTL, XMP_SMPCTL_SKIP);
  if (xmp_load_module_from_memory(context, data.data(), static_cast<long>(data.size())) != 0) {
    xmp_free_context(context);
    return nullptr;
  }
  KitReportProgress(100);
  return new KitModule{context};
}

// Reads up to size bytes at the file's position; false on a read error.
bool ReadAll(DosFile& file, uint8_t* into, size_t size, size_t* got) {
  *got = 0;
  while (*got < size) {
    size_t n = 0;
    if (DosRead(file, into + *got, size - *got, &n) != kDosOk) return false;
    if (n == 0) break;
    *got += n;
  }
  return true;
}

}  // namespace

KitModule* LoadModFromFile(DosFile& file, bool load_samples) {
  Bytes data(kKitModHeaderBytes);
  size_t got = 0;
  if (!ReadAll(file, data.data(), data.size(), &got) || got < data.size()) return nullptr;
  size_t size = KitModBytes(data.data());
  if (size == 0) return nullptr;
  data.resize(size);
  // The module is complete or it is not loaded: a short one would play garbage.
  if (!ReadAll(file, data.data() + kKitModHeaderBytes, size - kKitModHeaderBytes, &got) ||
      got < size - kKitModHeaderBytes)
    return nullptr;
  return LoadFromMemory(data, load_samples);
}

KitModule* LoadModuleFile(const std::string& path, bool load_samples) {
  KitFormatCheck accepts = KitLoaderFor(DosUpperCase(path));
  if (accepts == nullptr) return nullptr;
  DosFile file;
  if (DosOpenRead(path, file) != kDosOk) return nullptr;
  int64_t size = DosFileSize(file);
  Bytes data;
  size_t got = 0;
  bool read = size > 0 && size <= kMaxModuleBytes;
  if (read) {
    data.resize(static_cast<size_t>(size));
    read = ReadAll(file, data.data(), data.size(), &got) && got == data.size();
  }
  DosClose(file);
  if (!read || !accepts(data)) return nullptr;
  return LoadFromMemory(data, load_samples);
}

void FreeModule(KitModule*& module) {
  if (module == nullptr) return;
  KitForgetModule(module);
  xmp_release_module(module->context);
  xmp_free_context(module->context);
  delete module;
  module = nullptr;
}

std::string KitModuleTitle(const KitModule* module) {
  if (module == nullptr) return std::string();
  xmp_module_info info;
  xmp_get_module_info(module->context, &info);
  return info.mod != nullptr ? std::string(info.mod->name) : std::string();
}
