/*
 * Checks parseArguments, the command-line reader, against three kinds of input. The first kind is
 * lines it must accept, each with the command, positional arguments and options it should yield.
 * The second is lines it must refuse, which must give no invocation and a non-empty error. The
 * third is help and version lines. Each row is parsed on its own, so rows share no state. The help
 * test also ties helpText to commandSpecs: the general text must name every command, and each
 * command's own text must name every option it declares.
 */
#include <gtest/gtest.h>

#include "cli/Arguments.h"

namespace glintra::cli {
namespace {

// One accepted line: the words as typed, and the command name, positional arguments and options
// the parse must produce.
struct Accepted {
    std::vector<std::string> words;
    std::string command;
    std::vector<std::string> arguments;
    std::map<std::string, std::string, std::less<>> options;
};

TEST(Arguments, ReadsCommandsArgumentsAndOptionsInAnyOrder) {
    // The rows show that options may come before, between or after positional words. Words like
    // "nickname=Stage" stay positional because they have no leading dash. A repeated "--only a
    // --only=b" joins its values with a comma into "a,b".
    const Accepted cases[] = {
        {{"discover"}, "discover", {}, {}},
        {{"discover", "--json", "--timeout", "250"},
         "discover",
         {},
         {{"--json", ""}, {"--timeout", "250"}}},
        {{"discover", "--adapter=10.0.0.2"}, "discover", {}, {{"--adapter", "10.0.0.2"}}},
        {{"test", "--colour", "1,2,3", "10.0.0.5", "red"},
         "test",
         {"10.0.0.5", "red"},
         {{"--colour", "1,2,3"}}},
        {{"identify", "Stage left", "--off"}, "identify", {"Stage left"}, {{"--off", ""}}},
        // After "--" a word that starts with "-" is a nickname.
        {{"show", "--", "--odd-name"}, "show", {"--odd-name"}, {}},
        {{"set", "10.0.0.5", "nickname=Stage", "pixels[2]=5"},
         "set",
         {"10.0.0.5", "nickname=Stage", "pixels[2]=5"},
         {}},
        {{"backup", "--all", "-o", "fleet.json"},
         "backup",
         {},
         {{"--all", ""}, {"-o", "fleet.json"}}},
        // A repeatable option keeps every value.
        {{"restore", "f.json", "--only", "a", "--only=b", "--dry-run"},
         "restore",
         {"f.json"},
         {{"--only", "a,b"}, {"--dry-run", ""}}},
        {{"firmware", "02:47:4c:00:00:11", "a.hex", "--yes"},
         "firmware",
         {"02:47:4c:00:00:11", "a.hex"},
         {{"--yes", ""}}},
    };
    for (const Accepted& c : cases) {
        // Traces by the second word when there is one, since the command alone does not tell rows
        // apart (two rows start with "discover").
        SCOPED_TRACE(c.words.size() > 1 ? c.words[1] : c.words[0]);
        const ParseResult result = parseArguments(c.words);
        // ASSERT ends this row before invocation is dereferenced and prints the parser's error.
        ASSERT_TRUE(result.invocation) << result.error;
        EXPECT_EQ(result.invocation->command->name, c.command);
        EXPECT_EQ(result.invocation->arguments, c.arguments);
        EXPECT_EQ(result.invocation->options, c.options);
        // None of these lines asks for help, so the flag must stay false.
        EXPECT_FALSE(result.invocation->help);
    }
}

TEST(Arguments, RefusesWhatIsNotACommandLine) {
    // Each row must fail for one reason, such as an empty line, an unknown command, an option with
    // no command, or the wrong number of arguments. Other rows have an option missing its value, a
    // flag repeated or given a value, or an option the command does not take. "--json" twice is
    // refused although "--only" may repeat, so only some options are repeatable.
    const std::vector<std::string> cases[] = {
        {},
        {"bogus"},
        {"--json"},
        {"show"},
        {"show", "a", "b"},
        {"test", "a"},
        {"discover", "--timeout"},
        {"discover", "--json", "--json"},
        {"identify", "a", "--off=yes"},
        {"identify", "a", "--colour", "1,2,3"},
        {"help", "bogus"},
        {"set", "10.0.0.5"},
        {"restore"},
        {"restore", "f.json", "--to"},
        {"restore", "f.json", "--to", "a", "--to", "b"},
        {"backup", "-o"},
    };
    for (const auto& words : cases) {
        const ParseResult result = parseArguments(words);
        // Prints the last word to identify the failing row; the empty check keeps back() off the
        // empty line.
        EXPECT_FALSE(result.invocation) << (words.empty() ? "" : words.back());
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(Arguments, HelpAndVersion) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
        // The bare help forms yield a help invocation with a null command, which stands for
        // general help.
        const ParseResult result = parseArguments(words);
        ASSERT_TRUE(result.invocation);
        EXPECT_TRUE(result.invocation->help);
        EXPECT_EQ(result.invocation->command, nullptr);
    }
    // A command's help wins over everything else on its line, even a missing argument.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"test", "--help"},
                                                  {"help", "test"},
                                                  {"test", "x", "-h", "--bogus"}}) {
        // "test --help" lacks the arguments test needs and "test x -h --bogus" carries an unknown
        // option, yet both must still give help.
        const ParseResult result = parseArguments(words);
        ASSERT_TRUE(result.invocation) << result.error;
        EXPECT_TRUE(result.invocation->help);
        // Compares pointers, so the invocation must point at the very entry findCommand returns.
        EXPECT_EQ(result.invocation->command, findCommand("test"));
    }
    // "--version" alone must set the version flag.
    EXPECT_TRUE(parseArguments({"--version"}).invocation->version);

    // A null spec gives the general help; a spec's address gives that command's own help.
    const std::string general = helpText(nullptr);
    for (const CommandSpec& listed : commandSpecs()) {
        EXPECT_NE(general.find(listed.name), std::string::npos) << listed.name;
        const std::string own = helpText(&listed);
        for (const OptionSpec& option : listed.options) {
            EXPECT_NE(own.find(option.name), std::string::npos) << listed.name << option.name;
        }
    }
}

}  // namespace
}  // namespace glintra::cli
