// 8.3 names in code page 437: upper-casing with the country rules, the conversion of host
// (UTF-8) names, the 11-character directory-entry form and wildcard matching, and the
// NAME~N.EXT aliases for host names DOS cannot hold.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

namespace {

// Upper case of the code page 437 characters 80h to A7h by the country table: the letters
// with an upper-case form of their own get it, the other accented ones the plain capital.
constexpr uint8_t kUpperHigh[40] = {
    0x80, 0x9A, 0x90, 'A',  0x8E, 'A',  0x8F, 0x80,  // 80h: Ç ü é â ä à å ç
    'E',  'E',  'E',  'I',  'I',  'I',  0x8E, 0x8F,  // 88h: ê ë è ï î ì Ä Å
    0x90, 0x92, 0x92, 'O',  0x99, 'O',  'U',  'U',   // 90h: É æ Æ ô ö ò û ù
    'Y',  0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,  // 98h: ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    'A',  'I',  'O',  'U',  0xA5, 0xA5, 0xA6, 0xA7,  // A0h: á í ó ú ñ Ñ ª º
};

// Code page 437 form of a code point; -1 when it has none. Control characters have none:
// they never stand in a name.
int Cp437FromCodePoint(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  uint8_t ch = 0;
  if (cp < 0xA0 || !UnicodeToCp437(cp, &ch) || ch < 0x80) return -1;
  return ch;
}

// The characters DOS allows in a name: letters, digits, 80h to FFh and the marks below.
// Asked for every character of every name of a directory, so taken from a table.
constexpr std::array<bool, 256> kDosNameChars = [] {
  std::array<bool, 256> allowed{};
  for (int ch = 0x80; ch < 0x100; ++ch) allowed[static_cast<size_t>(ch)] = true;
  for (int ch = 'A'; ch <= 'Z'; ++ch) allowed[static_cast<size_t>(ch)] = true;
  for (int ch = '0'; ch <= '9'; ++ch) allowed[static_cast<size_t>(ch)] = true;
  for (const char* ch = "!#$%&'()-@^_`{}~"; *ch != '\0'; ++ch)
    allowed[static_cast<uint8_t>(*ch)] = true;
  return allowed;
}();

bool DosNameChar(uint8_t ch) {
  return kDosNameChars[ch];
}

// The host name in code page 437, upper-cased: each character that converts exactly is
// kept, every other one (and every byte of a broken UTF-8 sequence) becomes "_".
// *exact tells whether every character converted.
std::string ToUpperCp437(std::string_view host_name, bool* exact) {
  std::string out;
  out.reserve(host_name.size());
  *exact = true;
  size_t pos = 0;
  while (pos < host_name.size()) {
    const auto byte = static_cast<uint8_t>(host_name[pos]);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(static_cast<char>(DosUpperChar(byte)));
      ++pos;
      continue;
    }
    const int32_t cp = DecodeUtf8(host_name, &pos);
    const int ch = cp < 0 ? -1 : Cp437FromCodePoint(static_cast<char32_t>(cp));
    if (ch < 0) {
      *exact = false;
      out.push_back('_');
    } else {
      out.push_back(static_cast<char>(DosUpperChar(static_cast<uint8_t>(ch))));
    }
  }
  return out;
}

// Up to width characters of a piece of a host name for an alias: blanks and dots are
// dropped, the rest upper-cased in code page 437, and what DOS does not allow becomes "_".
// Only as much of the name is converted as the alias needs.
std::string AliasField(std::string_view text, size_t width) {
  std::string field;
  size_t pos = 0;
  while (pos < text.size() && field.size() < width) {
    const auto byte = static_cast<uint8_t>(text[pos]);
    int ch = byte;
    if (byte < 0x80) {
      ++pos;
    } else {
      const int32_t cp = DecodeUtf8(text, &pos);
      ch = cp < 0 ? -1 : Cp437FromCodePoint(static_cast<char32_t>(cp));
    }
    if (ch == ' ' || ch == '.') continue;
    const uint8_t upper = ch < 0x20 ? uint8_t{'_'} : DosUpperChar(static_cast<uint8_t>(ch));
    field.push_back(static_cast<char>(DosNameChar(upper) ? upper : '_'));
  }
  return field;
}

void FillField(std::string_view text, char* field, size_t width, bool wildcards) {
  for (size_t i = 0; i < width; ++i) field[i] = ' ';
  for (size_t i = 0; i < width && i < text.size(); ++i) {
    if (wildcards && text[i] == '*') {
      for (size_t j = i; j < width; ++j) field[j] = '?';
      return;
    }
    field[i] = text[i];
  }
}

DosFcbName FcbFrom(std::string_view name, bool wildcards) {
  DosFcbName fcb{};
  if (name == "." || name == "..") {
    FillField(name, fcb.data(), 8, false);
    FillField({}, fcb.data() + 8, 3, false);
    return fcb;
  }
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  FillField(base, fcb.data(), 8, wildcards);
  FillField(ext, fcb.data() + 8, 3, wildcards);
  return fcb;
}

}  // namespace

uint8_t DosUpperChar(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 'a' + 'A');
  if (ch >= 0x80 && ch < 0x80 + sizeof kUpperHigh) return kUpperHigh[ch - 0x80];
  return ch;
}

std::string DosUpperCase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(DosUpperChar(static_cast<uint8_t>(ch)));
  return out;
}

DosFcbName DosFcbFromName(std::string_view dos_name) {
  return FcbFrom(dos_name, false);
}
DosFcbName DosFcbFromMask(std::string_view mask) {
  return FcbFrom(mask, true);
}

bool DosFcbMatch(const DosFcbName& mask, const DosFcbName& name) {
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] != '?' && mask[i] != name[i]) return false;
  }
  return true;
}

bool DosValidName(std::string_view dos_name) {
  const size_t dot = dos_name.find('.');
  const std::string_view base = dos_name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos) {
    const std::string_view ext = dos_name.substr(dot + 1);
    if (ext.empty() || ext.size() > 3) return false;
    for (char ch : ext) {
      if (!DosNameChar(static_cast<uint8_t>(ch))) return false;
    }
  }
  for (char ch : base) {
    if (!DosNameChar(static_cast<uint8_t>(ch))) return false;
  }
  return true;
}

std::string DosExactName(std::string_view host_name) {
  // Most long names fail on their length or a blank; tell them before converting.
  size_t characters = 0;
  bool ascii = true;
  for (char ch : host_name) {
    const auto byte = static_cast<uint8_t>(ch);
    if (byte == ' ') return {};
    ascii = ascii && byte < 0x80;
    if ((byte & 0xC0) != 0x80 && ++characters > 12) return {};
  }
  if (ascii) {  // most host names: each byte its own character
    std::string name(host_name);
    for (char& ch : name) {
      const auto byte = static_cast<uint8_t>(ch);
      if (byte < 0x20 || byte == 0x7F) return {};  // control characters have no form
      ch = static_cast<char>(DosUpperChar(byte));
    }
    return DosValidName(name) ? name : std::string{};
  }
  bool exact = false;
  std::string name = ToUpperCp437(host_name, &exact);
  if (!exact || !DosValidName(name)) return {};
  return name;
}

void DosAliasBasis(std::string_view host_name, std::string* base, std::string* ext) {
  size_t begin = 0;
  while (begin < host_name.size() && (host_name[begin] == '.' || host_name[begin] == ' ')) {
    ++begin;
  }
  const std::string_view rest = host_name.substr(begin);
  const size_t dot = rest.rfind('.');
  *base = AliasField(rest.substr(0, dot), 6);
  *ext = dot == std::string_view::npos ? std::string{} : AliasField(rest.substr(dot + 1), 3);
  if (base->empty()) base->assign(1, '_');
}

namespace {

uint32_t NameHash(std::string_view name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (char ch : name) hash = (hash ^ static_cast<uint8_t>(ch)) * 16777619u;
  return hash;
}

// A slot of the name table: the entry's index + 1 in the low half (0 for a free slot), the
// name's hash in the high half, so a probe compares names only when their hashes agree.
uint64_t Slot(uint32_t hash, uint32_t index) {
  return static_cast<uint64_t>(hash) << 32 | (index + 1);
}
uint32_t HolderOf(uint64_t slot) {
  return static_cast<uint32_t>(slot);
}

// Gives entry index the DOS name unless another entry has it already.
bool ClaimName(DosDirTable* table, std::string name, uint32_t index) {
  const size_t mask = table->name_slots.size() - 1;
  const uint32_t hash = NameHash(name);
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t held = table->name_slots[slot];
    if (held == 0) {
      table->name_slots[slot] = Slot(hash, index);
      table->entries[index].dos_name = std::move(name);
      return true;
    }
    if (held >> 32 == hash && table->entries[HolderOf(held) - 1].dos_name == name) return false;
  }
}

struct HostName {
  std::string_view name;
  DosHostKind kind = kHostUnknown;
};

struct KeyedName {
  uint64_t key;    // eight bytes of the name from the place the sort has reached
  uint32_t index;  // of the name in the list being sorted
};

// The length of the beginning that all names of a range share, given that they share
// the first `offset` bytes.
size_t SharedLength(const std::vector<HostName>& names, const KeyedName* begin,
                    const KeyedName* end, size_t offset) {
  const std::string_view first = names[begin->index].name;
  size_t shared = first.size();
  for (const KeyedName* item = begin + 1; item != end && shared > offset; ++item) {
    const std::string_view name = names[item->index].name;
    size_t i = offset;
    while (i < shared && i < name.size() && name[i] == first[i]) ++i;
    shared = i;
  }
  return std::max(shared, offset);
}

// Sorts names that share their first `offset` bytes: past the beginning they all share,
// by the eight bytes that follow, then each run of names that agree on those by the next
// eight, and so on. Names in one directory often share long beginnings (a collection's
// common prefix, a numbered series), and so are told apart a few bytes at a time instead
// of by comparing them from their start.
void SortFrom(const std::vector<HostName>& names, KeyedName* begin, KeyedName* end,
              size_t offset) {
  offset = SharedLength(names, begin, end, offset);
  for (KeyedName* item = begin; item != end; ++item) {
    const std::string_view name = names[item->index].name;
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) {
      const size_t at = offset + i;
      key = key << 8 | (at < name.size() ? static_cast<uint8_t>(name[at]) : 0u);
    }
    item->key = key;
  }
  std::sort(begin, end, [](const KeyedName& a, const KeyedName& b) { return a.key < b.key; });
  // Names hold no NUL, so two names with the same key either both go on past it or are
  // the same name.
  for (KeyedName* run = begin; run != end;) {
    KeyedName* run_end = run + 1;
    while (run_end != end && run_end->key == run->key) ++run_end;
    if (run_end - run > 1) SortFrom(names, run, run_end, offset + 8);
    run = run_end;
  }
}

// Byte order of the names.
void SortNames(std::vector<HostName>* names) {
  if (names->size() < 2) return;
  std::vector<KeyedName> keyed(names->size());
  for (size_t i = 0; i < keyed.size(); ++i) keyed[i].index = static_cast<uint32_t>(i);
  SortFrom(*names, keyed.data(), keyed.data() + keyed.size(), 0);
  std::vector<HostName> sorted;
  sorted.reserve(names->size());
  for (const KeyedName& item : keyed) sorted.push_back((*names)[item.index]);
  *names = std::move(sorted);
}

}  // namespace

const DosDirEntry* DosDirTable::Find(std::string_view dos_name) const {
  if (name_slots.empty()) return nullptr;
  const size_t mask = name_slots.size() - 1;
  const uint32_t hash = NameHash(dos_name);
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t held = name_slots[slot];
    if (held == 0) return nullptr;
    const DosDirEntry& entry = entries[HolderOf(held) - 1];
    if (held >> 32 == hash && entry.dos_name == dos_name) return &entry;
  }
}

const DosDirEntry* DosDirTable::FindHost(std::string_view host_name) const {
  const auto it = std::lower_bound(
      entries.begin(), entries.end(), host_name,
      [](const DosDirEntry& entry, std::string_view name) { return entry.host_name < name; });
  return it != entries.end() && it->host_name == host_name ? &*it : nullptr;
}

bool DosPlainName(std::string_view name) {
  for (char ch : name) {
    if (static_cast<uint8_t>(ch) >= 0x80) return false;
  }
  return DosValidName(name);
}

void DosAssignNames(const std::vector<std::string>& host_names, DosDirTable* table) {
  std::string packed;
  for (const std::string& name : host_names) packed.append(name).push_back('\0');
  DosAssignNames(std::move(packed), {}, table);
}

void DosAssignNames(std::string packed_names, const std::vector<DosHostKind>& kinds,
                    DosDirTable* table, const DosDirTable* previous) {
  table->host_names = std::move(packed_names);
  std::vector<HostName> host_names;
  for (size_t start = 0; start < table->host_names.size();) {
    const size_t end = table->host_names.find('\0', start);
    const DosHostKind kind = host_names.size() < kinds.size() ? kinds[host_names.size()]
                                                               : kHostUnknown;
    host_names.push_back({{table->host_names.data() + start, end - start}, kind});
    start = end + 1;
  }
  SortNames(&host_names);
  table->entries.clear();
  table->entries.resize(host_names.size());
  size_t slots = 16;
  while (slots < host_names.size() * 2) slots *= 2;
  table->name_slots.assign(slots, 0);
  // Valid names first, so an alias never takes a name that a file carries itself.
  for (size_t i = 0; i < host_names.size(); ++i) {
    DosDirEntry& entry = table->entries[i];
    entry.host_name = host_names[i].name;
    entry.kind = host_names[i].kind;
    std::string exact = DosExactName(entry.host_name);
    if (!exact.empty()) ClaimName(table, std::move(exact), static_cast<uint32_t>(i));
  }
  // The aliases of the table before, kept by the names still here.
  if (previous != nullptr) {
    for (const DosDirEntry& before : previous->entries) {
      if (before.dos_name.empty() || DosExactName(before.host_name) == before.dos_name) continue;
      const DosDirEntry* now = table->FindHost(before.host_name);
      if (now != nullptr && now->dos_name.empty())
        ClaimName(table, before.dos_name, static_cast<uint32_t>(now - table->entries.data()));
    }
  }
  // The next number to try for each basis: numbers below it are taken already, so
  // handing out the smallest free one stays linear in the size of the directory. Names
  // in host-name order mostly share the basis of the one before, which is tried first.
  std::unordered_map<std::string, uint32_t> next_number;
  std::string last_base, last_ext;
  uint32_t* last_number = nullptr;
  std::string base, ext;
  for (size_t i = 0; i < table->entries.size(); ++i) {
    DosDirEntry& entry = table->entries[i];
    if (entry.dos_name.empty()) {
      DosAliasBasis(entry.host_name, &base, &ext);
      if (last_number == nullptr || base != last_base || ext != last_ext) {
        last_number = &next_number.try_emplace(base + '.' + ext, 1).first->second;
        last_base = base;
        last_ext = ext;
      }
      uint32_t& number = *last_number;
      for (;; ++number) {
        char digits[12];
        int digit_count = 0;
        for (uint32_t rest = number; rest > 0 || digit_count == 0; rest /= 10)
          digits[digit_count++] = static_cast<char>('0' + rest % 10);
        std::reverse(digits, digits + digit_count);
        if (digit_count > 7) break;  // 10 million names on one basis: left unnamed
        // BASE~N.EXT, the base cut so that the name part stays within 8 characters.
        char alias[16];
        size_t length = std::min(base.size(), 7 - static_cast<size_t>(digit_count));
        std::memcpy(alias, base.data(), length);
        alias[length++] = '~';
        std::memcpy(alias + length, digits, static_cast<size_t>(digit_count));
        length += static_cast<size_t>(digit_count);
        if (!ext.empty()) {
          alias[length++] = '.';
          std::memcpy(alias + length, ext.data(), ext.size());
          length += ext.size();
        }
        if (ClaimName(table, std::string(alias, length), static_cast<uint32_t>(i))) {
          ++number;
          break;
        }
      }
    }
    entry.fcb = DosFcbFromName(entry.dos_name);
  }
}
