#pragma once
// Buffered 8-bit text output with CR LF line ends. Any failure to create, write or close is the
// run's fatal error (FatalError naming the file and the failure).

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick::platform {

// Where a text file's bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False on failure; the host's error text is then in Error().
  virtual bool Write(const char* bytes, size_t count) = 0;
  // The pieces one after another, as one write where the host allows: by default a Write each.
  virtual bool WriteGathered(std::span<const std::string_view> pieces);
  virtual bool Close() = 0;
  virtual std::string Error() const = 0;
};

// Creates (or empties) a file for writing into sink; false on failure, with the reason in error.
bool CreateFileSink(const std::string& path, std::unique_ptr<ByteSink>& sink, std::string& error);
// Creates path as a new file for writing into sink, removing first a file of that name that an
// earlier process left; never follows a link. False on failure, with the reason in error.
bool CreateNewFileSink(const std::string& path, std::unique_ptr<ByteSink>& sink,
                       std::string& error);
// Whether a report written elsewhere can be put in the place of path: nothing is there, or a
// regular file that may be replaced. False, with why in error, for a link, folder, FIFO or
// device, a file this process may not write, and on Windows one that another program holds open.
// Never follows a link and never opens anything but a regular file, so it never waits.
bool CanReplace(const std::string& path, std::string& error);
// The standard output stream, in binary mode.
std::unique_ptr<ByteSink> StandardOutputSink();

// Collects the bytes in a string; for tests and the fuzz sink.
class MemorySink : public ByteSink {
 public:
  explicit MemorySink(std::string& out) : out_(out) {}
  bool Write(const char* bytes, size_t count) override {
    out_.append(bytes, count);
    return true;
  }
  bool Close() override { return true; }
  std::string Error() const override { return {}; }

 private:
  std::string& out_;
};

// Names from files and the file system (texture, model and airport names, file and folder names)
// are written as they stand, except that a byte from 0x01 to 0x1F becomes this stand-in: such a
// byte (CR, LF, tab, ...) would end or break a line where the program does not. A zero byte
// breaks no line and stays.
inline constexpr char kControlStandIn = '?';
// name with the stand-in in place of each such byte.
std::string PrintableName(std::string_view name);
// The length of name's first run without such a byte.
size_t PrintableRun(std::string_view name);
// Calls write(piece) with the pieces of name as a line shows it: each run without a control byte
// as it stands, the stand-in for each control byte.
template <class Write>
void ForEachPrintablePiece(std::string_view name, Write&& write) {
  // Most names hold no control byte: they go out in one piece.
  while (!name.empty()) {
    const size_t plain = PrintableRun(name);
    write(name.substr(0, plain));
    if (plain == name.size()) return;
    write(std::string_view(&kControlStandIn, 1));
    name.remove_prefix(plain + 1);
  }
}

// Report fields (RFC 4180): a field that holds one of kFieldSpecials is written in double quotes,
// each '"' in it doubled. A field that lists names joined by ';' needs the quotes for ';' too.
// Every other field is written as it stands.
inline constexpr std::string_view kFieldSpecials = "\",";
inline constexpr std::string_view kListFieldSpecials = "\",;";
// A byte-by-byte test: find_first_of searches the specials once per byte of the text, which on a
// million names was a quarter of a scan's instructions.
inline bool NeedsQuotes(std::string_view text, std::string_view specials = kFieldSpecials) {
  for (const char c : text) {
    for (const char special : specials) {
      if (c == special) return true;
    }
  }
  return false;
}
// Calls append(piece) with the pieces of text as a field holds it: as it stands, or, inside the
// quotes of a quoted field, with each '"' doubled. The caller writes the quotes themselves.
template <class Append>
void AppendFieldText(std::string_view text, bool quoted, Append&& append) {
  for (size_t quote = quoted ? text.find('"') : std::string_view::npos;
       quote != std::string_view::npos; quote = text.find('"')) {
    append(text.substr(0, quote + 1));
    append(std::string_view("\""));
    text.remove_prefix(quote + 1);
  }
  append(text);
}

// Report lines gathered in memory, written by the rules of TextFile: lines end in CR LF, names
// show the stand-in for control bytes, and fields are quoted where they need it. A worker of a
// scan forms a file's block of lines here; the block then goes to the report in one write.
class TextBuffer {
 public:
  void Write(std::string_view text) { text_.append(text); }
  void WriteLine(std::string_view text = {}) {
    text_.append(text);
    text_.append("\r\n");
  }
  void WriteName(std::string_view name) {
    ForEachPrintablePiece(name, [this](std::string_view piece) { text_.append(piece); });
  }
  void WriteField(std::string_view name);
  const std::string& Text() const { return text_; }
  // The text, handed over whole; the buffer goes on with other's memory, emptied.
  std::string Exchange(std::string other) {
    other.clear();
    std::swap(text_, other);
    return other;
  }
  // Empties the text, keeping its memory.
  void Clear() { text_.clear(); }
  // Gives the memory back when it holds more than bytes.
  void LetGoAbove(size_t bytes) {
    if (text_.capacity() > bytes) std::string().swap(text_);
  }
  bool operator==(const TextBuffer&) const = default;

 private:
  std::string text_;
};

class TextFile {
 public:
  TextFile(std::unique_ptr<ByteSink> sink, std::string name);
  // Creates the file at path; throws FatalError when it cannot be created.
  static TextFile Create(const std::string& path);
  TextFile(TextFile&&) noexcept;
  TextFile& operator=(TextFile&&) noexcept;
  // Closes without reporting; Close() is the reporting way to end a file.
  ~TextFile();

  void Write(std::string_view text);
  // text followed by CR LF.
  void WriteLine(std::string_view text = {});
  // The pieces after what is buffered, without copying them: one write of the sink (a vectored
  // write on POSIX).
  void WriteGathered(std::span<const std::string_view> pieces);
  // A name, with kControlStandIn for each control byte (see PrintableName).
  void WriteName(std::string_view name);
  // A name as one field of a report line: as WriteName writes it, in double quotes with each '"'
  // doubled when it holds '"' or ','.
  void WriteField(std::string_view name);
  // Writes out the buffer and closes; throws FatalError on failure. Further writes are ignored.
  void Close();
  // Whether anything has been written to the file (buffered or not).
  bool Written() const { return written_; }

 private:
  void Drain();
  std::unique_ptr<ByteSink> sink_;
  std::string name_;
  std::string buffer_;
  bool written_ = false;
};

}  // namespace tarnwick::platform
