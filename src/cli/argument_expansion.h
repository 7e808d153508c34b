#ifndef ZEP_CLI_ARGUMENT_EXPANSION_H_
#define ZEP_CLI_ARGUMENT_EXPANSION_H_

#include <string>
#include <vector>

#include "cli/dos_command_line.h"
#include "platform/platform.h"

namespace zep {

// Replaces each argument that may be a pattern, holds '*' or '?' and names
// no existing file by the regular, non-hidden files it matches as a DOS
// pattern, in directory order: the directory part as typed (up to the last
// of the platform's directory separators) and the name as the file system
// has it. A pattern that matches nothing, or whose directory can't be read,
// stays as typed.
std::vector<std::string> expand_arguments(const std::vector<Argument>& args,
                                          Platform& platform);

}  // namespace zep

#endif  // ZEP_CLI_ARGUMENT_EXPANSION_H_
