// 8.3 names in code page 437: upper-casing with the country rules, the conversion of host
// (UTF-8) names, the 11-character directory-entry form and wildcard matching, and the
// NAME~N.EXT aliases for host names DOS cannot hold.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace {

// Unicode code points of the code page 437 characters 80h to FFh.
constexpr char32_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8h
};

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
  if (cp < 0xA0) return -1;
  for (int i = 0; i < 128; ++i) {
    if (kCp437High[i] == cp) return 0x80 + i;
  }
  return -1;
}

// Decodes one UTF-8 sequence at text[*pos]; advances *pos. Returns the code point, or -1
// for a byte that does not begin a valid sequence (then *pos moves by one byte).
int32_t DecodeUtf8(std::string_view text, size_t* pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(*pos);
  size_t length = 0;
  char32_t cp = 0;
  char32_t min_cp = 0;
  if (lead < 0x80) {
    ++*pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1Fu, min_cp = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0Fu, min_cp = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07u, min_cp = 0x10000;
  } else {
    ++*pos;
    return -1;
  }
  if (*pos + length > text.size()) {
    ++*pos;
    return -1;
  }
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = byte(*pos + i);
    if ((next & 0xC0) != 0x80) {
      ++*pos;
      return -1;
    }
    cp = (cp << 6) | (next & 0x3Fu);
  }
  if (cp < min_cp || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++*pos;
    return -1;
  }
  *pos += length;
  return static_cast<int32_t>(cp);
}

// Characters DOS allows in a name besides letters, digits and 80h to FFh.
bool DosNameChar(uint8_t ch) {
  if (ch >= 0x80) return true;
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
  return ch != 0 && std::strchr("!#$%&'()-@^_`{}~", ch) != nullptr;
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

std::string Digits(uint32_t n) {
  return std::to_string(n);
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
  for (char ch : host_name) {
    if (ch == ' ') return {};
    if ((static_cast<uint8_t>(ch) & 0xC0) != 0x80 && ++characters > 12) return {};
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

const DosDirEntry* DosDirTable::Find(std::string_view dos_name) const {
  const auto it = by_dos_name.find(std::string(dos_name));
  return it == by_dos_name.end() ? nullptr : &entries[it->second];
}

const DosDirEntry* DosDirTable::FindHost(std::string_view host_name) const {
  const auto it = std::lower_bound(
      entries.begin(), entries.end(), host_name,
      [](const DosDirEntry& entry, std::string_view name) { return entry.host_name < name; });
  return it != entries.end() && it->host_name == host_name ? &*it : nullptr;
}

void DosAssignNames(std::vector<std::string> host_names, DosDirTable* table) {
  std::sort(host_names.begin(), host_names.end());
  table->entries.clear();
  table->by_dos_name.clear();
  table->entries.resize(host_names.size());
  table->by_dos_name.reserve(host_names.size());
  // Valid names first, so an alias never takes a name that a file carries itself.
  for (size_t i = 0; i < host_names.size(); ++i) {
    DosDirEntry& entry = table->entries[i];
    entry.host_name = std::move(host_names[i]);
    std::string exact = DosExactName(entry.host_name);
    if (!exact.empty() && table->by_dos_name.emplace(exact, static_cast<uint32_t>(i)).second) {
      entry.dos_name = std::move(exact);
    }
  }
  // The next number to try for each basis: numbers below it are taken already, so
  // handing out the smallest free one stays linear in the size of the directory.
  std::unordered_map<std::string, uint32_t> next_number;
  for (size_t i = 0; i < table->entries.size(); ++i) {
    DosDirEntry& entry = table->entries[i];
    if (entry.dos_name.empty()) {
      std::string base, ext;
      DosAliasBasis(entry.host_name, &base, &ext);
      uint32_t& number = next_number.try_emplace(base + '.' + ext, 1).first->second;
      for (;; ++number) {
        const std::string digits = Digits(number);
        if (digits.size() > 7) break;  // 10 million names on one basis: left unnamed
        std::string alias = base.substr(0, std::min(base.size(), 7 - digits.size()));
        alias += '~';
        alias += digits;
        if (!ext.empty()) alias += '.' + ext;
        if (table->by_dos_name.emplace(alias, static_cast<uint32_t>(i)).second) {
          entry.dos_name = std::move(alias);
          ++number;
          break;
        }
      }
    }
    entry.fcb = DosFcbFromName(entry.dos_name);
  }
}
