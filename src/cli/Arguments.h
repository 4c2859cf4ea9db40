#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glintra::cli {

struct OptionSpec {
    std::string_view name;       // "--timeout"
    std::string_view valueName;  // "MS"; empty for a switch
    std::string_view help;
    // May be given more than once; the values are kept joined by ",".
    bool repeatable = false;
};

inline constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

struct CommandSpec {
    std::string_view name;
    std::string_view arguments;  // "TARGET MODE", as the usage line shows them
    std::size_t minArguments;
    std::size_t maxArguments;
    std::string_view summary;
    std::vector<OptionSpec> options;
    std::string_view details = {};  // more for the command's own help
};

// Every subcommand, in the order the general help lists them.
const std::vector<CommandSpec>& commandSpecs();
const CommandSpec* findCommand(std::string_view name);

// A command line as understood: the subcommand, its arguments, and its options (a switch
// maps to an empty value).
struct Invocation {
    const CommandSpec* command = nullptr;  // none for the bare --help and --version
    bool help = false;
    bool version = false;
    std::vector<std::string> arguments;
    std::map<std::string, std::string, std::less<>> options;

    bool has(std::string_view option) const { return options.find(option) != options.end(); }
    std::optional<std::string> value(std::string_view option) const;
};

struct ParseResult {
    std::optional<Invocation> invocation;
    std::string error;  // why the command line is not usable, when there is no invocation
};

// Reads the words after the program's name. Options may come before, between or after the
// arguments, with their value as the next word or after "="; "--" ends the options.
ParseResult parseArguments(const std::vector<std::string>& words);

// The general help, or one command's.
std::string helpText(const CommandSpec* command);

}  // namespace glintra::cli
