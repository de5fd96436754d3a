/*
 * Pulls a model's name and LOD file names out of XML text, checks the start of a GLB container and
 * finds the length of its JSON, and hands the image URIs in that JSON to a callback. The XML goes
 * through a small forward scanner that reports each start tag to a lambda, which picks out what is
 * wanted. The JSON goes through the nlohmann parser's events, where a depth count and the last
 * keys seen tell which string is an image's URI. ReadGlbHead's length tells a caller how much JSON
 * to pass to ReadImageUris. Malformed input is reported through return values.
 */
#include "bgl/gltf.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/ascii.h"
#include "platform/utf8.h"

namespace tarnwick::gltf {

namespace {

// ---- XML ------------------------------------------------------------------------------------

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The code point of a character reference's digits ("#65", "#x41"); none when they are not one.
std::optional<uint32_t> CharacterReference(std::string_view digits) {
  const bool hex = digits.size() > 1 && (digits[1] == 'x' || digits[1] == 'X');
  // The text still begins with '#', so "#65" loses one character and "#x41" two; the latter leaves
  // "41", which gives 4 * 16 + 1 = 65, the letter A.
  const std::string_view number = digits.substr(hex ? 2 : 1);
  // Eight digits at most keep the sum below within 32 bits: the largest are FFFFFFFF in hex and
  // 99999999 in decimal.
  if (number.empty() || number.size() > 8) return std::nullopt;
  uint32_t code = 0;
  for (const char c : number) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  // Zero, values past the last Unicode code point and the surrogate halves are not characters, so
  // they have no UTF-8 form to append.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return code;
}

// An attribute value with its references replaced; none when one of them is not XML's.
std::optional<std::string> DecodeValue(std::string_view raw) {
  std::string value;
  size_t at = 0;
  while (at < raw.size()) {
    const size_t amp = raw.find('&', at);
    // With no '&' left, amp is npos and the count runs past the end; substr cuts it to the rest of
    // the text, and the loop then ends.
    value.append(raw.substr(at, amp - at));
    if (amp == std::string_view::npos) break;
    const size_t semicolon = raw.find(';', amp);
    if (semicolon == std::string_view::npos) return std::nullopt;
    const std::string_view name = raw.substr(amp + 1, semicolon - amp - 1);
    if (name == "lt") {
      value += '<';
    } else if (name == "gt") {
      value += '>';
    } else if (name == "amp") {
      value += '&';
    } else if (name == "quot") {
      value += '"';
    } else if (name == "apos") {
      value += '\'';
    } else if (!name.empty() && name[0] == '#') {
      const std::optional<uint32_t> code = CharacterReference(name);
      if (!code) return std::nullopt;
      platform::AppendUtf8(value, *code);
    } else {
      return std::nullopt;
    }
    at = semicolon + 1;
  }
  return value;
}

// Name is a view into the scanned text and lives only as long as that text; Value is a copy, since
// replacing references changes its characters.
struct Attribute {
  std::string_view Name;
  std::string Value;
};

// A scanner of the XML text: elements and their attributes, passing over the declaration,
// processing instructions, comments, CDATA sections and text. Any markup it cannot read is a
// fault, which ends the scan.
class XmlScan {
 public:
  explicit XmlScan(std::string_view text) : text_(text) {}

  // Reads the whole text; start(name, attributes) for each start tag read whole.
  template <class Start>
  bool Run(Start&& start) {
    // The names of the elements still open, innermost last. An end tag must match the last one,
    // without regard to ASCII case.
    std::vector<std::string_view> open;
    for (;;) {
      const size_t lt = text_.find('<', at_);
      // The text may end only when every element is closed. Text with no tag at all therefore
      // counts as read whole.
      if (lt == std::string_view::npos) return open.empty();
      at_ = lt + 1;
      if (Next("?")) {
        if (!SkipPast("?>")) return false;
      } else if (Next("!--")) {
        // Comments and CDATA are tested before the plain "!" below, which would match them too and
        // stop at the first '>' inside them.
        if (!SkipPast("-->")) return false;
      } else if (Next("![CDATA[")) {
        if (!SkipPast("]]>")) return false;
      } else if (Next("!")) {
        if (!SkipPast(">")) return false;
      } else if (Next("/")) {
        const std::string_view name = Name();
        SkipSpace();
        if (name.empty() || !Next(">") || open.empty() ||
            !platform::EqualsIgnoringAsciiCase(open.back(), name)) {
          return false;
        }
        open.pop_back();
      } else {
        const std::string_view name = Name();
        if (name.empty()) return false;
        std::vector<Attribute> attributes;
        bool empty = false;
        if (!Attributes(attributes, empty)) return false;
        // The element is reported before its content and end tag are seen, so a fault further on
        // does not take back what start has already been given.
        start(name, attributes);
        if (!empty) {
          // An element closed by "/>" never goes on the stack, so only open elements count towards
          // the limit.
          if (open.size() >= static_cast<size_t>(kDepthLimit)) return false;
          open.push_back(name);
        }
      }
    }
  }

 private:
  bool Next(std::string_view what) {
    // A mismatch leaves at_ where it was, which lets Run try one prefix after another. No step
    // moves at_ beyond text_.size(), the last position substr accepts without throwing.
    if (text_.substr(at_, what.size()) != what) return false;
    at_ += what.size();
    return true;
  }
  bool SkipPast(std::string_view end) {
    const size_t found = text_.find(end, at_);
    if (found == std::string_view::npos) return false;
    at_ = found + end.size();
    return true;
  }
  void SkipSpace() {
    while (at_ < text_.size() && IsXmlSpace(text_[at_])) ++at_;
  }
  std::string_view Name() {
    // The result is empty when a delimiter or the end of the text comes first; the callers take
    // that as a fault.
    const size_t from = at_;
    while (at_ < text_.size() && !IsXmlSpace(text_[at_]) && text_[at_] != '/' &&
           text_[at_] != '>' && text_[at_] != '=' && text_[at_] != '<' && text_[at_] != '"' &&
           text_[at_] != '\'') {
      ++at_;
    }
    return text_.substr(from, at_ - from);
  }
  // The attributes up to the tag's end; empty when it ends with "/>".
  bool Attributes(std::vector<Attribute>& attributes, bool& empty) {
    for (;;) {
      const size_t before = at_;
      SkipSpace();
      if (Next("/>")) {
        empty = true;
        return true;
      }
      if (Next(">")) return true;
      if (at_ == before && !attributes.empty()) return false;  // no space between attributes
      const std::string_view name = Name();
      SkipSpace();
      if (name.empty() || !Next("=")) return false;
      SkipSpace();
      if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) return false;
      const char quote = text_[at_++];
      // The value ends at the same kind of quote that opened it, so "it's" in double quotes keeps
      // its apostrophe.
      const size_t end = text_.find(quote, at_);
      if (end == std::string_view::npos) return false;
      const std::string_view raw = text_.substr(at_, end - at_);
      // XML forbids a bare '<' in a value. Refusing it also catches a missing closing quote whose
      // search ran on into a later tag.
      if (raw.find('<') != std::string_view::npos) return false;
      std::optional<std::string> value = DecodeValue(raw);
      if (!value) return false;
      attributes.push_back({name, std::move(*value)});
      at_ = end + 1;
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

const std::string* AttributeNamed(const std::vector<Attribute>& attributes, std::string_view name) {
  // The first match wins when a name is repeated. The pointer is into attributes and lasts no
  // longer than that vector.
  for (const Attribute& attribute : attributes) {
    if (platform::EqualsIgnoringAsciiCase(attribute.Name, name)) return &attribute.Value;
  }
  return nullptr;
}

// ---- JSON -----------------------------------------------------------------------------------

using Json = nlohmann::json;

// The parser's events, of which only the strings at images[i].uri are kept: the parser builds no
// document. Returning false stops the parse.
class ImageUris {
 public:
  explicit ImageUris(const std::function<bool(std::string_view)>& keep) : keep_(keep) {}

  bool Stopped() const { return stopped_; }

  bool null() { return Scalar(); }
  bool boolean(bool) { return Scalar(); }
  bool number_integer(Json::number_integer_t) { return Scalar(); }
  bool number_unsigned(Json::number_unsigned_t) { return Scalar(); }
  bool number_float(Json::number_float_t, const Json::string_t&) { return Scalar(); }
  bool binary(Json::binary_t&) { return Scalar(); }
  bool string(Json::string_t& text) {
    if (!AtUri()) return true;
    // The limit is on the UTF-8 bytes, before conversion. A longer URI ends the parse without
    // reaching keep_.
    if (text.size() > kUriLimit) return false;
    if (keep_(platform::Cp1252FromUtf8(text))) return true;
    stopped_ = true;
    return false;
  }
  bool start_object(std::size_t) { return Open(true); }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(false); }
  bool end_array() { return Close(); }
  bool key(Json::string_t& name) {
    // Depth 1 is the root object, 2 the images array and 3 one image. In
    // {"images":[{"uri":"a.png"}]} the key "images" arrives at depth 1, "uri" at depth 3, and then
    // the string "a.png" is taken. Keys at other depths, such as a "uri" nested inside an image's
    // extras, are passed over.
    if (depth_ == 1) rootKey_ = name;
    if (depth_ == 3 && inImages_) imageKey_ = name;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  // Whether the value now read is that of an image's "uri".
  bool AtUri() const { return inImages_ && depth_ == 3 && imageKey_ == "uri"; }
  // Anything but a string in a uri's place is a fault.
  bool Scalar() const { return !AtUri(); }
  bool Open(bool object) {
    // An object or array in a uri's place is refused like any other value that is not a string.
    if (AtUri() || depth_ >= kDepthLimit) return false;
    ++depth_;
    if (depth_ == 1) rootIsObject_ = object;
    if (depth_ == 2 && !object && rootIsObject_ && rootKey_ == "images") inImages_ = true;
    // Without this, an array inside images that follows an image ending in "uri" would have its
    // strings taken for URIs, as arrays bring no key of their own.
    if (depth_ == 3) imageKey_.clear();
    return true;
  }
  bool Close() {
    // Closing a container at depth 2 leaves the images array, if that is what it was; deeper
    // closings keep the flag for the next image.
    if (depth_ == 2) inImages_ = false;
    --depth_;
    return true;
  }

  // Held by reference, so the callback must outlive the parse; ReadImageUris keeps both within one
  // call.
  const std::function<bool(std::string_view)>& keep_;
  int depth_ = 0;
  bool rootIsObject_ = false;
  bool inImages_ = false;
  std::string rootKey_;
  std::string imageKey_;
  bool stopped_ = false;
};

uint32_t Le32(std::span<const uint8_t> bytes, size_t at) {
  // Each byte is widened to unsigned before the shift, as a byte of 0x80 or more shifted by 24
  // would overflow a signed int. The caller makes sure four bytes are there.
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

ModelInfo ReadModelInfo(std::span<const uint8_t> xml) {
  ModelInfo info;
  if (xml.empty()) {  // no bytes, and perhaps no pointer to them
    info.Whole = true;
    return info;
  }
  const auto* bytes = reinterpret_cast<const char*>(xml.data());
  // The text ends at the first zero byte, if there is one, and what follows it is ignored.
  const void* zero = std::memchr(bytes, '\0', xml.size());
  const size_t length =
      zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : xml.size();
  bool named = false;
  // When the scan fails, Whole is false but the name and LOD files found before the fault stay in
  // info.
  info.Whole = XmlScan(std::string_view(bytes, length))
                   .Run([&](std::string_view element, const std::vector<Attribute>& attributes) {
                     if (!named && platform::EqualsIgnoringAsciiCase(element, "ModelInfo")) {
                       // Set even when the element has no name attribute, so a later ModelInfo
                       // never supplies one.
                       named = true;
                       if (const std::string* name = AttributeNamed(attributes, "name")) {
                         info.Name = platform::Cp1252FromUtf8(*name);
                       }
                     } else if (platform::EqualsIgnoringAsciiCase(element, "LOD")) {
                       if (const std::string* file = AttributeNamed(attributes, "ModelFile")) {
                         // LOD elements count at any depth, in text order, and repeated files are
                         // kept.
                         info.LodFiles.push_back(platform::Cp1252FromUtf8(*file));
                       }
                     }
                   });
  return info;
}

GlbJson ReadGlbHead(std::span<const uint8_t> head, int64_t glbSize) {
  constexpr uint32_t kMagic = 0x46546C67;      // "glTF"
  constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
  // This check comes first because the fields below are read without bounds checks of their own.
  if (head.size() < static_cast<size_t>(kGlbHeadSize) || glbSize < kGlbHeadSize) return {};
  if (Le32(head, 0) != kMagic || Le32(head, 4) != 2 || Le32(head, 16) != kJsonChunk) return {};
  // The smaller of the declared and the actual size counts. With 1000 actual bytes, 1200 declared
  // and a chunk length of 5000, the result is 1000 - kGlbHeadSize. A declared size smaller than
  // the head makes held negative, and the length then becomes 0.
  const int64_t held = std::min<int64_t>(Le32(head, 8), glbSize) - kGlbHeadSize;
  return {true, std::clamp<int64_t>(Le32(head, 12), 0, std::max<int64_t>(held, 0))};
}

bool ReadImageUris(std::span<const uint8_t> json,
                   const std::function<bool(std::string_view)>& keep) {
  if (json.empty()) return false;  // no text is no JSON
  const auto* text = reinterpret_cast<const char*>(json.data());
  // Trailing spaces and zero bytes are the chunk's padding, not JSON. If nothing else is there,
  // the length falls to 0 and the parse fails.
  size_t length = json.size();
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\0')) --length;
  ImageUris uris(keep);
  // False covers malformed JSON, a uri that is not a string or is too long, nesting past the
  // limit, and a stop by keep. URIs passed to keep before that have already been delivered.
  return Json::sax_parse(text, text + length, &uris) && !uris.Stopped();
}

}  // namespace tarnwick::gltf
