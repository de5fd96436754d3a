// Derives the Windows sort and case data of platform/ from Windows itself (run under Wine by
// remake.sh). Usage: winsort_dump sort | case | keys
//   sort  prints platform/win_sort_table.inc: the weights of each Windows-1252 byte, read from the
//         sort key of the byte alone, after checking that the keys of every pair of bytes and of
//         random longer texts are the ones these weights give.
//   case  prints platform/win_case_table.inc: RtlUpcaseUnicodeChar as ranges with deltas, after
//         checking the ranges against it for every code unit.
//   keys  prints the sort key of every byte and of every pair of bytes, for study.
// Exits with 1 when Windows answers in a way the tables cannot express.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The default sort as an English (United States) user has it, whatever locale Wine takes from
// the environment (LC_ALL, LANG).
constexpr LCID kEnglishUs = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
constexpr DWORD kSortFlags = LCMAP_SORTKEY | NORM_IGNORECASE;
constexpr uint8_t kSeparator = 0x01;
constexpr uint8_t kPlainWeight = 0x02;  // diacritic or case weight of an unmarked letter

// LCMapStringA's key with its closing NUL, as the system gives it.
std::string SystemKey(const std::string& text) {
  const char* source = text.empty() ? "" : text.data();
  const int length = text.empty() ? -1 : static_cast<int>(text.size());
  const int size = LCMapStringA(kEnglishUs, kSortFlags, source, length, nullptr, 0);
  std::string key(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  const int written = LCMapStringA(kEnglishUs, kSortFlags, source, length, key.data(), size);
  key.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return key;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char cell[4];
  for (unsigned char c : bytes) {
    std::snprintf(cell, sizeof cell, "%02X ", c);
    out += cell;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

struct ByteWeights {
  int units = 0;  // primary weights: 0, 1 or 2 (an expansion)
  uint16_t primary[2] = {0, 0};
  uint8_t diacritic[2] = {kPlainWeight, kPlainWeight};
  uint8_t caseWeight[2] = {kPlainWeight, kPlainWeight};
  uint16_t special = 0;  // the weight of a byte without primary weight; 0: it weighs nothing
};

// The parts of a key: primary, diacritic, case and extra weights (each closed by 0x01), then the
// special weights (position and weight, two bytes each) up to the closing NUL.
struct KeyParts {
  std::string levels[4];
  std::string special;
};

std::optional<KeyParts> Split(const std::string& key) {
  KeyParts parts;
  size_t at = 0;
  for (int level = 0; level < 4; ++level) {
    const size_t end = key.find(static_cast<char>(kSeparator), at);
    if (end == std::string::npos) return std::nullopt;
    parts.levels[level] = key.substr(at, end - at);
    at = end + 1;
  }
  if (at >= key.size() || key.back() != '\0' || (key.size() - 1 - at) % 4 != 0) return std::nullopt;
  parts.special = key.substr(at, key.size() - 1 - at);
  return parts;
}

std::optional<ByteWeights> ReadByte(uint8_t byte, std::string& why) {
  const std::string key = SystemKey(std::string(1, static_cast<char>(byte)));
  const std::optional<KeyParts> parts = Split(key);
  if (!parts) return why = "key without its five parts", std::nullopt;
  const std::string& primary = parts->levels[0];
  ByteWeights weights;
  weights.units = static_cast<int>(primary.size() / 2);
  if (primary.size() % 2 != 0 || weights.units > 2) return why = "primary part", std::nullopt;
  for (int i = 0; i < weights.units; ++i) {
    const auto high = static_cast<uint8_t>(primary[2 * i]);
    // The direct comparison needs every primary weight above the part separator.
    if (high <= kSeparator) return why = "primary weight below 0x0200", std::nullopt;
    weights.primary[i] =
        static_cast<uint16_t>(high << 8 | static_cast<uint8_t>(primary[2 * i + 1]));
  }
  for (int level = 1; level <= 2; ++level) {
    const std::string& marks = parts->levels[level];
    if (marks.size() > static_cast<size_t>(weights.units)) return why = "marks", std::nullopt;
    uint8_t* target = level == 1 ? weights.diacritic : weights.caseWeight;
    for (size_t i = 0; i < marks.size(); ++i) {
      target[i] = static_cast<uint8_t>(marks[i]);
      if (target[i] < kPlainWeight) return why = "mark below 0x02", std::nullopt;
    }
  }
  if (!parts->levels[3].empty()) return why = "extra weights", std::nullopt;
  if (!parts->special.empty()) {
    const std::string& special = parts->special;
    if (weights.units != 0 || special.size() != 4 || special.compare(0, 2, "\xFF\xFF") != 0) {
      return why = "special part", std::nullopt;
    }
    weights.special = static_cast<uint16_t>(static_cast<uint8_t>(special[2]) << 8 |
                                            static_cast<uint8_t>(special[3]));
    if (weights.special == 0) return why = "special weight 0", std::nullopt;
  }
  return weights;
}

// The key that the table gives, by the rules of the key builder in platform/win_sort.cpp.
std::string Assemble(const std::vector<ByteWeights>& table, const std::string& text) {
  std::string key;
  for (unsigned char byte : text) {
    const ByteWeights& w = table[byte];
    for (int i = 0; i < w.units; ++i) {
      key += static_cast<char>(w.primary[i] >> 8);
      key += static_cast<char>(w.primary[i] & 0xFF);
    }
  }
  for (int level = 1; level <= 2; ++level) {
    key += static_cast<char>(kSeparator);
    const size_t start = key.size();
    for (unsigned char byte : text) {
      const ByteWeights& w = table[byte];
      for (int i = 0; i < w.units; ++i) {
        key += static_cast<char>(level == 1 ? w.diacritic[i] : w.caseWeight[i]);
      }
    }
    while (key.size() > start && static_cast<uint8_t>(key.back()) == kPlainWeight) key.pop_back();
  }
  key += static_cast<char>(kSeparator);
  key += static_cast<char>(kSeparator);
  unsigned weightsBefore = 0;
  for (unsigned char byte : text) {
    const ByteWeights& w = table[byte];
    weightsBefore += static_cast<unsigned>(w.units);
    if (w.units != 0 || w.special == 0) continue;
    const auto position = static_cast<uint16_t>(0xFFFF - weightsBefore);
    key += static_cast<char>(position >> 8);
    key += static_cast<char>(position & 0xFF);
    key += static_cast<char>(w.special >> 8);
    key += static_cast<char>(w.special & 0xFF);
  }
  key += '\0';
  return key;
}

std::string HostName() {
  using VersionFunction = const char* (*)();
  const FARPROC proc = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version");
  if (proc) {
    const auto wineVersion = reinterpret_cast<VersionFunction>(reinterpret_cast<void*>(proc));
    return std::string("Wine ") + wineVersion();
  }
  return "Windows";
}

bool Check(const std::vector<ByteWeights>& table, const std::string& text) {
  const std::string expected = SystemKey(text);
  const std::string assembled = Assemble(table, text);
  if (expected == assembled) return true;
  std::fprintf(stderr, "key of [%s]\n  system  %s\n  table   %s\n", Hex(text).c_str(),
               Hex(expected).c_str(), Hex(assembled).c_str());
  return false;
}

int DumpSortTable() {
  std::vector<ByteWeights> table(256);
  for (int byte = 0; byte < 256; ++byte) {
    std::string why;
    const std::optional<ByteWeights> weights = ReadByte(static_cast<uint8_t>(byte), why);
    if (!weights) {
      std::fprintf(stderr, "byte %02X: %s\n", byte, why.c_str());
      return 1;
    }
    table[static_cast<size_t>(byte)] = *weights;
  }
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      if (!Check(table, {static_cast<char>(first), static_cast<char>(second)})) return 1;
    }
  }
  // Longer texts, for positions of special weights after several primary weights.
  std::mt19937 random(20240611);
  const std::string telling = "-'\x96\x97\x01\x7F\xAD a\xE9\xDF\xE6\xAA\xB2";
  for (int round = 0; round < 200000; ++round) {
    std::string text(random() % 24, '\0');
    for (char& c : text) {
      c = random() % 2 ? telling[random() % telling.size()] : static_cast<char>(random() % 256);
    }
    if (!Check(table, text)) return 1;
  }
  const std::string longText = std::string(300, 'a') + "-";  // a position above one byte
  if (!Check(table, longText)) return 1;

  std::printf(
      "// Generated by tools/winsort/remake.sh (winsort_dump sort under %s): do not edit.\n"
      "// The weights of each Windows-1252 byte in CompareStringA(NORM_IGNORECASE)'s order for\n"
      "// an en-US user, read from LCMapStringA(LCMAP_SORTKEY | NORM_IGNORECASE) of the byte\n"
      "// alone; the keys of all byte pairs and of 200,000 random texts were checked against\n"
      "// them. Per byte: primary weight count, primary weights, diacritic weights, case\n"
      "// weights (0x02 unmarked), special weight (of a byte without primary weight; 0: it\n"
      "// weighs nothing).\n"
      "// clang-format off\n",
      HostName().c_str());
  for (int byte = 0; byte < 256; ++byte) {
    const ByteWeights& w = table[static_cast<size_t>(byte)];
    std::printf("{%d, {0x%04X, 0x%04X}, {0x%02X, 0x%02X}, {0x%02X, 0x%02X}, 0x%04X},  // 0x%02X\n",
                w.units, w.primary[0], w.primary[1], w.diacritic[0], w.diacritic[1],
                w.caseWeight[0], w.caseWeight[1], w.special, byte);
  }
  std::printf("// clang-format on\n");
  return 0;
}

using UpcaseFunction = WCHAR(WINAPI*)(WCHAR);

UpcaseFunction SystemUpcase() {
  const FARPROC proc = GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlUpcaseUnicodeChar");
  return reinterpret_cast<UpcaseFunction>(reinterpret_cast<void*>(proc));
}

// Every stride-th unit from first to last upcases to unit + delta; the units between are unchanged.
struct CaseRange {
  uint32_t first;
  uint32_t last;
  uint32_t stride;
  int32_t delta;
};

int32_t Delta(const std::vector<uint16_t>& upper, uint32_t unit) {
  return static_cast<int32_t>(upper[unit]) - static_cast<int32_t>(unit);
}

std::vector<CaseRange> MakeRanges(const std::vector<uint16_t>& upper) {
  std::vector<CaseRange> ranges;
  uint32_t unit = 0;
  while (unit < 0x10000) {
    const int32_t delta = Delta(upper, unit);
    if (delta == 0) {
      ++unit;
      continue;
    }
    auto continues = [&](uint32_t next, uint32_t stride) {
      if (next >= 0x10000 || Delta(upper, next) != delta) return false;
      for (uint32_t between = next - stride + 1; between < next; ++between) {
        if (Delta(upper, between) != 0) return false;
      }
      return true;
    };
    uint32_t stride = continues(unit + 1, 1) ? 1 : (continues(unit + 2, 2) ? 2 : 1);
    uint32_t last = unit;
    while (continues(last + stride, stride)) last += stride;
    ranges.push_back({unit, last, stride, delta});
    unit = last + 1;
  }
  return ranges;
}

uint16_t Apply(const std::vector<CaseRange>& ranges, uint32_t unit) {
  for (const CaseRange& r : ranges) {
    if (unit >= r.first && unit <= r.last && (unit - r.first) % r.stride == 0) {
      return static_cast<uint16_t>(static_cast<int32_t>(unit) + r.delta);
    }
  }
  return static_cast<uint16_t>(unit);
}

int DumpCaseTable() {
  const UpcaseFunction upcase = SystemUpcase();
  if (!upcase) {
    std::fprintf(stderr, "no RtlUpcaseUnicodeChar\n");
    return 1;
  }
  std::vector<uint16_t> upper(0x10000);
  for (uint32_t unit = 0; unit < 0x10000; ++unit) upper[unit] = upcase(static_cast<WCHAR>(unit));
  const std::vector<CaseRange> ranges = MakeRanges(upper);
  for (uint32_t unit = 0; unit < 0x10000; ++unit) {
    if (Apply(ranges, unit) != upper[unit]) {
      std::fprintf(stderr, "range table wrong at %04X\n", unit);
      return 1;
    }
  }
  std::printf(
      "// Generated by tools/winsort/remake.sh (winsort_dump case under %s): do not edit.\n"
      "// RtlUpcaseUnicodeChar for every UTF-16 code unit, checked against it for all 65,536.\n"
      "// {first, last, stride, delta}: every stride-th unit from first to last upcases to\n"
      "// unit + delta; every other unit stays as it is.\n"
      "// clang-format off\n",
      HostName().c_str());
  for (const CaseRange& r : ranges) {
    std::printf("{0x%04X, 0x%04X, %u, %d},\n", static_cast<unsigned>(r.first),
                static_cast<unsigned>(r.last), static_cast<unsigned>(r.stride),
                static_cast<int>(r.delta));
  }
  std::printf("// clang-format on\n");
  return 0;
}

int DumpKeys() {
  for (int first = 0; first < 256; ++first) {
    const std::string one(1, static_cast<char>(first));
    std::printf("%02X: %s\n", first, Hex(SystemKey(one)).c_str());
  }
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const std::string two = {static_cast<char>(first), static_cast<char>(second)};
      std::printf("%02X %02X: %s\n", first, second, Hex(SystemKey(two)).c_str());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // LF line ends in the generated files
  const std::string mode = argc == 2 ? argv[1] : "";
  if (mode == "sort") return DumpSortTable();
  if (mode == "case") return DumpCaseTable();
  if (mode == "keys") return DumpKeys();
  std::fprintf(stderr, "usage: winsort_dump sort | case | keys\n");
  return 2;
}
