/*
 * Reads JSON text into a DOM that can tell on which line a value stands, for use in error
 * messages. LoadJsonDocument reads the file within a size limit and ParseJsonDocument runs the
 * parser over it. LineIterator counts lines in a LineState as characters are consumed, and
 * DomBuilder notes the current line with each value it places. MapLines then ties those lines to
 * the addresses of the finished values, so a lookup works for values inside the document and not
 * for copies.
 */
#include "engine/scene/json_document.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace engine {
namespace {

struct LineState {
  int line = 1;
  // Kept apart from `line` because the parser reads one character past a number to find its end:
  // in "[1" followed by a newline, `line` is already 2 when the 1 is reported, while this is still
  // 1.
  int lastTokenLine = 1;  ///< line of the last non-space character the parser consumed
};

// An input iterator over the text that counts lines as the parser consumes characters.
class LineIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // The state is held by pointer, so copies the parser makes of the iterator go on counting in the
  // same place.
  LineIterator(const char* p, LineState* state) : p_(p), state_(state) {}
  reference operator*() const { return *p_; }
  LineIterator& operator++() {
    const char c = *p_;
    if (c == '\n') {
      ++state_->line;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      state_->lastTokenLine = state_->line;
    }
    ++p_;
    return *this;
  }
  LineIterator operator++(int) {
    LineIterator old = *this;
    ++*this;
    return old;
  }
  // != comes from == (C++20); declaring both leaves one unused, which clang reports.
  friend bool operator==(const LineIterator& a, const LineIterator& b) { return a.p_ == b.p_; }

 private:
  const char* p_;
  LineState* state_;
};

// Builds the DOM and records, in event order, the line of every value; a pre-order walk of the finished DOM
// (ordered objects keep that order) then maps each value's address to its line.
class DomBuilder {
 public:
  explicit DomBuilder(LineState& lines) : lines_(lines) {}

  bool null() { return Value(nullptr); }
  bool boolean(bool v) { return Value(v); }
  bool number_integer(Json::number_integer_t v) { return Value(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Value(v); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return Value(v); }
  bool string(Json::string_t& v) { return Value(std::move(v)); }
  // JSON text does not produce binary values; the parser's event interface demands the method all
  // the same.
  bool binary(Json::binary_t& v) { return Value(std::move(v)); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool key(Json::string_t& k) {
    // Kept until the value event that follows, where Place uses it.
    key_ = std::move(k);
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    errorPosition_ = position;
    error_ = ex.what();
    // Returning false ends the parse; the error is kept for ParseJsonDocument to report instead of
    // being thrown.
    return false;
  }

  Json root;
  std::vector<int> valueLines;
  std::size_t errorPosition_ = 0;
  std::string error_;
  bool tooDeep_ = false;  ///< stopped at kMaxContentDepth

 private:
  Json* Place(Json&& v) {
    // Noted before the children arrive, so a container's line comes ahead of theirs, in the order
    // MapLines walks.
    valueLines.push_back(lines_.lastTokenLine);
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      // Growing the array may move its elements, but the pointers in stack_ survive: an element
      // that was a container has been closed and popped before its next sibling is added.
      parent.push_back(std::move(v));
      return &parent.back();
    }
    Json& slot = parent[key_];
    slot = std::move(v);
    return &slot;
  }
  bool Value(Json&& v) {
    Place(std::move(v));
    return true;
  }
  bool Open(Json&& v) {
    // stack_ holds the containers now open, so with a limit of N the Nth nested one is accepted
    // and the next is refused. This also bounds the recursion in MapLines.
    if (stack_.size() >= static_cast<std::size_t>(kMaxContentDepth)) {
      tooDeep_ = true;
      return false;
    }
    stack_.push_back(Place(std::move(v)));
    return true;
  }

  LineState& lines_;
  std::vector<Json*> stack_;
  std::string key_;
};

// Pairs the nth value visited with the nth recorded line; `next` is a reference so that the count
// carries on across the recursion.
void MapLines(const Json& v, const std::vector<int>& lines, std::size_t& next,
              std::unordered_map<const Json*, int>& out) {
  if (next < lines.size()) out[&v] = lines[next];
  ++next;
  if (v.is_object() || v.is_array()) {
    for (const Json& child : v) MapLines(child, lines, next, out);
  }
}

// Strips nlohmann's "[json.exception.parse_error.101] parse error at line 1, column 2: " prefix.
std::string CleanMessage(const std::string& what) {
  const std::size_t colon = what.find(": ");
  // Text without ": " is returned whole, as with the fallback "not valid JSON".
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

int JsonDocument::LineOf(const Json& value) const {
  auto it = lines.find(&value);
  return it == lines.end() ? 0 : it->second;
}

std::string JsonDocument::Where(const Json& value) const {
  const int line = LineOf(value);
  return line > 0 ? source + ":" + std::to_string(line) : source;
}

Result<std::shared_ptr<const JsonDocument>> ParseJsonDocument(std::string_view text, std::string source) {
  LineState state;
  DomBuilder builder(state);
  LineIterator first(text.data(), &state);
  LineIterator last(text.data() + text.size(), &state);
  const bool ok = Json::sax_parse(first, last, &builder);
  // Asked first, because stopping at the depth limit also makes sax_parse return false but leaves
  // no parser message.
  if (builder.tooDeep_) {
    return Error{source + ":" + std::to_string(state.line) + ": arrays and objects nest deeper than " +
                 std::to_string(kMaxContentDepth) + " levels"};
  }
  if (!ok || !builder.error_.empty()) {
    int line = 1;
    int column = 1;
    const std::size_t end =
        std::min(builder.errorPosition_ > 0 ? builder.errorPosition_ - 1 : 0, text.size());
    for (std::size_t i = 0; i < end; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return Error{source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                 CleanMessage(builder.error_.empty() ? "not valid JSON" : builder.error_)};
  }
  auto doc = std::make_shared<JsonDocument>();
  doc->source = std::move(source);
  doc->root = std::move(builder.root);
  std::size_t next = 0;
  // Runs after the root has moved into the document: the map is keyed by address, and the root's
  // address changes with the move.
  MapLines(doc->root, builder.valueLines, next, doc->lines);
  return std::shared_ptr<const JsonDocument>(std::move(doc));
}

Result<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes, const std::string& source) {
  std::error_code ec;
  // Some platforms let a folder be opened as a stream and fail at the first read, so it is caught
  // here with a clearer message.
  if (std::filesystem::is_directory(path, ec)) return Error{source + ": is a folder, not a file"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{source + ": cannot be read"};
  std::string text;
  std::array<char, 1 << 16> chunk{};
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read usually comes up short and sets the fail bit, yet its bytes count; gcount
    // tells how many there are, and the loop ends after they are added.
    const auto got = static_cast<std::size_t>(in.gcount());
    // Checked before appending, so `text` does not grow past maxBytes; a file of exactly that size
    // passes.
    if (text.size() + got > maxBytes) {
      return Error{source + ": longer than " + std::to_string(maxBytes >> 20) +
                   " MB, which no such file needs"};
    }
    text.append(chunk.data(), got);
  }
  // Reaching the end sets eof and fail, so bad() alone marks a real read error.
  if (in.bad()) return Error{source + ": cannot be read"};
  return text;
}

Result<std::shared_ptr<const JsonDocument>> LoadJsonDocument(const std::string& path, std::string source) {
  // Messages name the source, so without one they fall back to the path.
  if (source.empty()) source = path;
  Result<std::string> text = ReadWholeFile(path, kMaxContentFileBytes, source);
  if (!text) return Error{text.ErrorMessage()};
  return ParseJsonDocument(text.Value(), std::move(source));
}

}  // namespace engine
