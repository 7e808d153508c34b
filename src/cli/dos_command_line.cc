#include "cli/dos_command_line.h"

namespace zep {
namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

class Splitter {
 public:
  explicit Splitter(std::string_view line) : line_(line) {}

  std::vector<Argument> split() {
    for (;;) {
      while (at_ < line_.size() && is_separator(line_[at_]))
        ++at_;
      if (at_ == line_.size())
        return std::move(words_);
      if (line_[at_] == '"')
        quoted_word();
      else
        unquoted_word();
    }
  }

 private:
  bool escaped_quote() const {
    return line_[at_] == '\\' && at_ + 1 < line_.size() &&
           line_[at_ + 1] == '"';
  }

  // From the opening quote to the closing one, or to the end of the line.
  void quoted_word() {
    ++at_;
    Argument word{"", false};
    while (at_ < line_.size() && line_[at_] != '"') {
      if (escaped_quote())
        ++at_;
      word.text += line_[at_++];
    }
    if (at_ < line_.size())
      ++at_;  // the closing quote; what follows at once is a new word
    words_.push_back(std::move(word));
  }

  // To a separator, or to a quote, which is dropped. A word that a quote
  // ends before it has a character is no argument.
  void unquoted_word() {
    Argument word;
    while (at_ < line_.size() && !is_separator(line_[at_])) {
      if (line_[at_] == '"') {
        ++at_;
        if (!word.text.empty())
          words_.push_back(std::move(word));
        word = Argument{};
        continue;
      }
      if (escaped_quote()) {
        ++at_;
        word.may_be_pattern = false;
      }
      word.text += line_[at_++];
    }
    if (!word.text.empty())
      words_.push_back(std::move(word));
  }

  std::string_view line_;
  std::size_t at_ = 0;
  std::vector<Argument> words_;
};

}  // namespace

std::vector<Argument> split_dos_command_line(std::string_view line) {
  return Splitter(line).split();
}

std::vector<Argument> shell_arguments(const std::vector<std::string>& words) {
  std::vector<Argument> out;
  out.reserve(words.size());
  for (const std::string& word : words)
    out.push_back(Argument{word, true});
  return out;
}

}  // namespace zep
