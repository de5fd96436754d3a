/*
 * Gathers text in a 64 KiB buffer and passes it to a ByteSink in large blocks, turning a sink's
 * failure into a FatalError that names the file. Text goes through Write into the buffer, Drain
 * empties that into the sink, and Close drains and then closes. A null sink_ marks a file that is
 * closed, failed or moved from, and writes to it do nothing. Callers must call Close to learn of a
 * late failure, since destruction and move assignment drop it.
 */
#include "platform/textfile.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/fatal.h"

namespace tarnwick::platform {

namespace {
constexpr size_t kBufferCapacity = 64 * 1024;

// Ends the file after a failure: the sink is dropped (closing it quietly) so that later writes
// are ignored, then the run's fatal error is raised.
[[noreturn]] void Fail(std::unique_ptr<ByteSink>& sink, std::string& buffer,
                       const std::string& name, const char* action) {
  // Built before the reset, because the reason comes from the sink itself.
  std::string message = std::string("cannot ") + action + " " + name + ": " + sink->Error();
  sink.reset();
  buffer.clear();
  throw FatalError(message);
}

// Zero is kept, and so are bytes from 0x80 up, whether char is signed (they are negative) or not.
bool IsLineControl(char c) {
  return c > 0 && c < 0x20;
}

}  // namespace

// Eight bytes at a time: a word with no byte below 0x20 (zero bytes included, which are kept) is
// passed over whole.
size_t PrintableRun(std::string_view name) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  size_t plain = 0;
  while (plain + 8 <= name.size()) {
    uint64_t word = 0;
    std::memcpy(&word, name.data() + plain, 8);
    // 0x1F - 0x20 wraps to 0xFF and sets the high bit, 0x20 gives 0x00; ~word discards bytes from
    // 0x80 up. A borrow can only mark a byte above one truly below 0x20, so the test for zero is
    // exact. A zero byte also stops here, and the loop below steps over it.
    if (((word - kOnes * 0x20) & ~word & kHighs) != 0) break;  // some byte is below 0x20
    plain += 8;
  }
  while (plain < name.size() && !IsLineControl(name[plain])) ++plain;
  return plain;
}

namespace {

// Nothing may escape: the callers are a destructor and a noexcept assignment, where an exception
// would end the process.
void CloseQuietly(std::unique_ptr<ByteSink>& sink, std::string& buffer) {
  if (!sink) return;
  try {
    if (!buffer.empty()) sink->Write(buffer.data(), buffer.size());
    sink->Close();
  } catch (...) {
    // A destructor reports nothing; Close() is the reporting way.
  }
  sink.reset();
  buffer.clear();
}
}  // namespace

TextFile::TextFile(std::unique_ptr<ByteSink> sink, std::string name)
    : sink_(std::move(sink)), name_(std::move(name)) {
  buffer_.reserve(kBufferCapacity);
}

TextFile TextFile::Create(const std::string& path) {
  std::string error;
  std::unique_ptr<ByteSink> sink;
  if (!CreateFileSink(path, sink, error)) throw FatalError("cannot create " + path + ": " + error);
  return TextFile(std::move(sink), path);
}

TextFile::TextFile(TextFile&& other) noexcept
    : sink_(std::move(other.sink_)),
      name_(std::move(other.name_)),
      buffer_(std::move(other.buffer_)),
      written_(other.written_) {
  other.sink_.reset();
  other.buffer_.clear();
}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    CloseQuietly(sink_, buffer_);
    sink_ = std::move(other.sink_);
    name_ = std::move(other.name_);
    buffer_ = std::move(other.buffer_);
    written_ = other.written_;
    other.sink_.reset();
    other.buffer_.clear();
  }
  return *this;
}

TextFile::~TextFile() {
  CloseQuietly(sink_, buffer_);
}

void TextFile::Write(std::string_view text) {
  if (!sink_) return;
  if (!text.empty()) written_ = true;
  // With 60,000 bytes held, 10,000 more would pass 65,536, so the buffer is drained first and the
  // new text starts it afresh. A text of 65,536 or more then goes straight to the sink, still in
  // order.
  if (buffer_.size() + text.size() > kBufferCapacity) {
    Drain();
    if (text.size() >= kBufferCapacity) {
      if (!sink_->Write(text.data(), text.size())) Fail(sink_, buffer_, name_, "write");
      return;
    }
  }
  buffer_.append(text);
}

bool ByteSink::WriteGathered(std::span<const std::string_view> pieces) {
  for (const std::string_view piece : pieces) {
    if (!piece.empty() && !Write(piece.data(), piece.size())) return false;
  }
  return true;
}

void TextFile::WriteGathered(std::span<const std::string_view> pieces) {
  if (!sink_) return;
  size_t bytes = 0;
  for (const std::string_view piece : pieces) bytes += piece.size();
  if (bytes == 0) return;
  written_ = true;
  // The pieces bypass the buffer, so what was written earlier must go out first.
  Drain();
  if (!sink_->WriteGathered(pieces)) Fail(sink_, buffer_, name_, "write");
}

void TextFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextFile::WriteName(std::string_view name) {
  ForEachPrintablePiece(name, [this](std::string_view piece) { Write(piece); });
}

namespace {
// Shared by TextFile and TextBuffer, so that both give a field the same form.
template <class Out>
void WriteFieldTo(Out& out, std::string_view name) {
  const bool quoted = NeedsQuotes(name);
  if (quoted) out.Write("\"");
  AppendFieldText(name, quoted, [&out](std::string_view piece) { out.WriteName(piece); });
  if (quoted) out.Write("\"");
}
}  // namespace

void TextFile::WriteField(std::string_view name) {
  WriteFieldTo(*this, name);
}

void TextBuffer::WriteField(std::string_view name) {
  WriteFieldTo(*this, name);
}

std::string PrintableName(std::string_view name) {
  std::string text(name);
  for (char& c : text) {
    if (IsLineControl(c)) c = kControlStandIn;
  }
  return text;
}

void TextFile::Close() {
  if (!sink_) return;
  Drain();
  if (!sink_->Close()) Fail(sink_, buffer_, name_, "close");
  sink_.reset();
}

// Needs a sink, which callers check first.
void TextFile::Drain() {
  if (buffer_.empty()) return;
  if (!sink_->Write(buffer_.data(), buffer_.size())) Fail(sink_, buffer_, name_, "write");
  buffer_.clear();
}

}  // namespace tarnwick::platform
