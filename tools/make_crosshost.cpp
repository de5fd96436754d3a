// Writes a scenery tree made to break the sameness of the Windows and the POSIX reports: texture
// names on which a general collator and Windows disagree (punctuation, hyphens and apostrophes,
// the expansions ß æ œ þ, control bytes), names with accents and the euro sign in BGL files and
// on disk, folders with such names, texture files whose names differ from the BGL's spelling in
// letter case, trailing dots and spaces, a GUID shared across files. Every name on disk is one
// that Windows-1252 can spell, so that both builds scan every file. Usage: make_crosshost FOLDER.
// Names on disk are written in UTF-8, as Wine and every POSIX tool store them; the bytes are the
// same on every run. Prints the number of names it wrote (files and folders).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bgl_builder.h"

namespace {

namespace fs = std::filesystem;
using tarnwick::fixture::GuidFromText;
using tarnwick::fixture::LibraryFile;
using tarnwick::fixture::ModelLayout;

// A Windows-1252 name (of the ASCII, Latin-1 and euro-sign part that the tree uses) in UTF-8.
std::string Utf8(std::string_view cp1252) {
  std::string utf8;
  for (const char c : cp1252) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else if (byte == 0x80) {
      utf8 += "\xE2\x82\xAC";
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

class TreeWriter {
 public:
  explicit TreeWriter(fs::path root) : root_(std::move(root)) {}

  // relative: Windows-1252 parts joined by "/".
  void Library(const std::string& relative, const std::vector<ModelLayout>& models) {
    Put(relative, LibraryFile(models));
  }
  void Texture(const std::string& relative) { Put(relative, {'t', 'e', 'x'}); }

  bool Ok() const { return ok_; }
  // Files and folders written below the root.
  size_t Names() const { return names_.size(); }

 private:
  void Put(const std::string& relative, const std::vector<uint8_t>& bytes) {
    fs::path path = root_;
    for (size_t start = 0; start <= relative.size();) {
      const size_t slash = std::min(relative.find('/', start), relative.size());
      path /= Utf8(relative.substr(start, slash - start));
      names_.insert(path.string());
      start = slash + 1;
    }
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error || !tarnwick::fixture::WriteFileBytes(path.string(), bytes)) {
      std::fprintf(stderr, "make_crosshost: cannot write %s\n", path.string().c_str());
      ok_ = false;
    }
  }

  fs::path root_;
  bool ok_ = true;
  std::set<std::string> names_;
};

ModelLayout Model(const char* guid, int version, std::string name,
                  std::vector<std::string> textures) {
  return {GuidFromText(guid), version, std::move(name), std::move(textures), {}};
}

// Texture names (Windows-1252, as models hold them) that real scenery is full of and on which
// orders and mergings part: "." against "_", hyphens and apostrophes, the expansions, control
// bytes, accents in either case, the euro sign, digits, trailing dots and spaces.
const std::vector<std::string> kCollationNames = {
    "BRA_ABRI.BMP",
    "BRA_ABRI_LM.BMP",
    "MONOLITO.BMP",
    "MONOLITO_0.BMP",
    "ab.dds",
    "a-b.dds",
    "coop.dds",
    "co'op.dds",
    "co-op.dds",
    "stra\xDF"
    "e.dds",
    "strasse.dds",
    "\xE6on.dds",
    "aeon.dds",
    "\x9C"
    "uf.dds",
    "oeuf.dds",
    "\xFEorn.dds",
    "thorn.dds",
    "a\x01"
    "b.dds",
    "a\tb.dds",
    "a b.dds",
    "\xE9t\xE9.dds",
    "\xC9T\xC9.DDS",
    "\x80uro.dds",
    "tile10.dds",
    "tile9.dds",
    "t.dds.",
    "t.dds ",
    "-lead.dds",
    "lead-.dds",
    "\xAD"
    "soft.dds",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_crosshost FOLDER\n");
    return 2;
  }
  TreeWriter tree{fs::path(argv[1])};
  const char* shared = "{5A1E0B2C-3D4F-4A5B-8C6D-7E8F90A1B2C3}";

  // Textures on disk, spelt otherwise than in the models: global ones and an area's own.
  for (const char* name :
       {"bra_abri.bmp", "MONOLITO_0.bmp", "\xC9t\xE9.dds", "\x80URO.DDS", "T.DDS",
        "Stra\xDF"
        "e.dds",
        "AEON.DDS"}) {
    tree.Texture(std::string("texture/") + name);
  }
  for (const char* name :
       {"BRA_ABRI_LM.BMP", "co'op.dds", "\xC6on.dds", "\xDEorn.dds", "tile9.DDS", "ab.dds"}) {
    tree.Texture(std::string("Addon Scenery/Caf\xE9 \xD6lberg/Texture/") + name);
  }

  tree.Library("Addon Scenery/Caf\xE9 \xD6lberg/scenery/caf\xE9.bgl",
               {Model(shared, 10, "caf\xE9 sign", kCollationNames),
                Model("{5A1E0B2C-3D4F-4A5B-8C6D-7E8F90A1B201}", 9, "\xD6lberg hut",
                      {"\xE4rger.bmp", "\xC4RGER.BMP", "\xDF.bmp", "SS.bmp"})});
  // Folders whose names order differently under byte, ASCII and Windows' upper-case orders.
  const char* areas[] = {"\xC4rger", "_under", "zeta", "Zebra", "\xD1\x61nd\xFA",
                         "\x80uro",  "a-b",    "ab",   "a.b"};
  int n = 0;
  for (const char* area : areas) {
    ++n;
    const std::string guid = "{5A1E0B2C-3D4F-4A5B-8C6D-7E8F90A1B3" + std::to_string(10 + n) + "}";
    tree.Library(std::string("Addon Scenery/") + area + "/scenery/" + area + ".BGL",
                 {Model(guid.c_str(), 10, area, {std::string(area) + ".dds"}),
                  Model(shared, 9, "shared", {})});
    tree.Texture(std::string("Addon Scenery/") + area + "/texture/" + area + ".DDS");
  }
  // One folder's files in every order of name: by bytes, by ASCII upper case and by Windows'.
  for (const char* file : {"a.bgl", "B.bgl", "_x.bgl", "\xE4.bgl", "z.bgl",
                           "\xC9"
                           "cole.bgl",
                           "e.bgl", "\x80.bgl"}) {
    tree.Library(std::string("Addon Scenery/order/scenery/") + file,
                 {Model(shared, 10, file, {"\xE9t\xE9.dds"})});
  }
  if (!tree.Ok()) return 1;
  std::printf("%zu\n", tree.Names());
  return 0;
}
