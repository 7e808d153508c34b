#ifndef ZEP_CLI_DOS_COMMAND_LINE_H_
#define ZEP_CLI_DOS_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace zep {

// One argument before wildcard expansion.
struct Argument {
  std::string text;
  // False for a quoted argument and for a word that held a backslash-quote
  // pair: those are taken literally, never as patterns.
  bool may_be_pattern = true;
};

// Splits a command line (what follows the program's name) as the DOS
// program's start-up code did:
// - spaces, tabs and CRs separate words; runs of them count as one;
// - a word that starts with '"' runs to the next '"' (or the end of the
//   line) and is taken literally, quotes removed; text right after its
//   closing quote starts a new word; '""' is an empty argument, and so is
//   a lone '"' at the very end;
// - a '"' inside an unquoted word ends the word and is dropped; what
//   follows starts a new unquoted word;
// - backslash-quote is a literal '"', inside quotes or out; any other
//   backslash is an ordinary character.
std::vector<Argument> split_dos_command_line(std::string_view line);

// Words a shell has already split: each may be a pattern.
std::vector<Argument> shell_arguments(const std::vector<std::string>& words);

}  // namespace zep

#endif  // ZEP_CLI_DOS_COMMAND_LINE_H_
