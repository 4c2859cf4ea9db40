/*
 * Parses the command line against a static table of subcommands and their options, and builds the
 * help text from the same table. parseArguments looks the first word up with findCommand, then
 * sorts each later word into an option (checked with findOption against that command's
 * OptionSpecs) or a positional argument, and checks the argument count last. Every CommandSpec
 * pointer handed out points into the table returned by commandSpecs, which is built once and lives
 * until the program ends, so Invocation::command stays valid. helpText reads the same names,
 * summaries, option lists and details, so a change to the table shows in both parsing and help.
 */
#include "cli/Arguments.h"

#include <algorithm>

namespace glintra::cli {

namespace {

// Option specs shared by many commands; each command's vector holds its own copy, so a change here
// reaches every command that lists one.
const OptionSpec kAdapter{"--adapter", "ADDR",
                          "the local IPv4 address to search from (default: the only one)"};
const OptionSpec kTimeout{"--timeout", "MS", "how long to wait for replies (default 1000)"};
// Of the shared specs only --poll is repeatable; its values end up joined by commas in one string
// in Invocation::options.
const OptionSpec kPoll{"--poll", "ADDR",
                       "also poll this address by unicast, e.g. a routed subnet's broadcast "
                       "(repeatable; added to the window's extra poll addresses)",
                       true};

// Listed by set, restore and xlights; firmware declares its own --parallel with 1 to 16 and
// default 4 instead. The range is only help text, and nothing in this file checks it.
const OptionSpec kParallel{"--parallel", "N",
                           "configure and check up to N controllers at a time, 1 to 32 "
                           "(default 8)"};

// Exact, case-sensitive match on the whole name. The pointer points into the command's option
// vector inside the static table, so it outlives the parse; null when the command does not list
// the option.
const OptionSpec* findOption(const CommandSpec& command, std::string_view name) {
    const auto found = std::find_if(command.options.begin(), command.options.end(),
                                    [&](const OptionSpec& o) { return o.name == name; });
    return found == command.options.end() ? nullptr : &*found;
}

// Both spellings count as the first word and anywhere among a command's options.
bool isHelp(std::string_view word) {
    return word == "--help" || word == "-h";
}

}  // namespace

const std::vector<CommandSpec>& commandSpecs() {
    // Built on first call and kept for the program's life. Each entry is name, usage words,
    // minimum and maximum count of positional words, summary, options, and optional details for
    // the command's own help. The counts are all parseArguments checks: FIELD=VALUE words, a
    // FILE.hex or xlights' export, import and ports words are positional words like any other, so
    // telling them apart is not done here. kAnyNumber as maximum removes the upper limit, and the
    // order of entries is the order of the general help's list.
    static const std::vector<CommandSpec> table = {
        {"discover",
         "",
         0,
         0,
         "list the controllers that answer a search",
         {kAdapter,
          kTimeout,
          kPoll,
          {"--json", "", "print a JSON array"},
          {"--csv", "", "print CSV"}}},
        {"patch",
         "",
         0,
         0,
         "print the universe patch of the controllers that answer a search, and its conflicts",
         {kAdapter,
          kTimeout,
          kPoll,
          {"--csv", "", "print CSV (the default)"},
          {"--map", "FILE", "also draw the universe map into FILE.svg or FILE.png"}},
         "Prints one CSV record per output of every controller that answers (model, nickname,\n"
         "address, MAC, output, protocol, start and end universe and channel, pixels,\n"
         "channels), an empty line, then the conflicts: overlapping universe ranges on one\n"
         "protocol, shared static addresses, shared nicknames, addresses outside the\n"
         "adapter's network. At most 1000 conflicts of each kind are listed; a last record\n"
         "\"More conflicts\" says when there are more. Exits with 1 when there are conflicts.\n"
         "--map draws the universe map (one lane per output along each protocol's\n"
         "universes, overlaps in red, unused universes hatched) as SVG or PNG, by the\n"
         "file's suffix; no display is needed.\n"},
        {"show",
         "TARGET",
         1,
         1,
         "print every field a controller reports, in the names set takes",
         {kAdapter, kTimeout, kPoll, {"--json", "", "print a JSON object"}},
         "Prints the controller's settings one NAME=VALUE line each, exactly as glintra set\n"
         "takes them (and as a backup file names them), then what it reports about itself,\n"
         "read-only, one \"name: value\" line each. With --json: an object with \"identity\"\n"
         "(read-only, as in a backup), \"settings\" (as in a backup; absent while the\n"
         "controller runs its bootloader) and \"reported\" (read-only).\n"},
        {"identify",
         "TARGET",
         1,
         1,
         "make a controller show itself",
         {kAdapter, kTimeout, kPoll, {"--off", "", "stop identifying"}}},
        {"test",
         "TARGET MODE",
         2,
         2,
         "run a test pattern on a controller",
         {kAdapter,
          kTimeout,
          kPoll,
          {"--colour", "R,G,B[,W]", "the test colour, each 0 to 255 (white 0 when left out)"}},
         "MODE is none, rgbw-cycle, red, green, blue, white, set-colour, colour-fade or\n"
         "single-pixel, or its number, 0 to 8.\n"},
        {"set",
         "TARGET... FIELD=VALUE...",
         2,
         kAnyNumber,
         "change configuration fields of controllers and check that they took them",
         {kAdapter, kTimeout, kPoll, kParallel},
         "FIELD=VALUE replaces a field; for a per-output list one number sets every output,\n"
         "a comma-separated list sets them all, and FIELD[k]=VALUE sets output k (from 1).\n"
         "Flags take true/false, on/off, yes/no or 1/0; colourOrder also takes names such\n"
         "as GRB. The targets come first; the first word with = starts the fields (name a\n"
         "controller whose nickname holds = by its address). Every target must answer and\n"
         "take every assignment before anything is sent. The configuration message of each "
         "controller's generation is\n"
         "sent, then the controller is polled by unicast until its reply shows the fields\n"
         "as sent; a poll without an answer is repeated, and a reply with the old settings\n"
         "gets the message again, a few times each. A field a controller does not report\n"
         "as sent, or no answer, fails the command, saying how many attempts were made.\n"},
        {"backup",
         "[TARGET...]",
         0,
         kAnyNumber,
         "save the configuration of controllers to a JSON file",
         {kAdapter,
          kTimeout,
          kPoll,
          {"--all", "", "every controller that answers"},
          {"--only", "ADDR",
           "where one MAC answers from several addresses, keep the one at ADDR (repeatable)", true},
          {"-o", "FILE", "the backup file to write (required)"}},
         "A backup holds each controller, each MAC address, once. When one MAC answers from\n"
         "several addresses (a cloned or mis-programmed controller), nothing is written and\n"
         "the command fails naming the MAC and its addresses, unless --only names the\n"
         "address to keep. A controller in its bootloader reports no configuration: --all\n"
         "leaves it out and says so, a named one fails the command.\n"},
        {"restore",
         "FILE",
         1,
         1,
         "put the configuration of a backup back onto its controllers",
         {kAdapter,
          kTimeout,
          kPoll,
          {"--to", "TARGET", "onto this controller instead (a clone of one saved controller)"},
          {"--only", "MAC", "only the saved controller with this MAC (repeatable)", true},
          {"--dry-run", "", "show the fields that would change and send nothing"},
          {"--yes", "", "do not ask before sending"},
          {"--with-network", "", "a clone takes the saved address settings too"},
          {"--with-name", "", "a clone takes the saved nickname too"},
          kParallel},
         "Each controller of the file is found by its MAC address (or is the one --to names),\n"
         "the fields that would change are listed, and the configuration message of its\n"
         "generation is sent and checked by polling again. The whole restore is refused,\n"
         "with nothing sent, when the file is not a valid backup or when a target is of\n"
         "another model or generation or cannot take the saved outputs and pixels. A\n"
         "controller that does not answer is reported and counts as failed; the others go\n"
         "on. Up to --parallel controllers are sent their settings and checked at a time;\n"
         "each one's result is printed in the file's order. Without --yes, on a terminal,\n"
         "the command asks before sending.\n"},
        {"xlights",
         "export|import [SHOW] | ports SHOW [TARGET...]",
         1,
         kAnyNumber,
         "write the controllers into an xLights networks file, configure them from one, or "
         "compare their outputs with the show's models",
         {kAdapter,
          kTimeout,
          kPoll,
          {"-o", "FILE", "export: the networks file to write (default: standard output)"},
          {"--merge", "EXISTING.xml",
           "export: keep that file's other controllers, replace those with the same IP"},
          {"--dry-run", "", "import: show what would change and send nothing"},
          {"--yes", "", "import: do not ask before sending"},
          kParallel,
          {"--json", "", "ports: print a JSON object"},
          {"--csv", "", "ports: print CSV, one row per output"},
          {"--pdf", "FILE", "ports: also write the sheets to FILE as PDF, to print"}},
         "xlights export writes one xLights Controller (Type Ethernet, Protocol E131 or\n"
         "ArtNet, ActiveState Active) per controller that answers, with one universe per\n"
         "universe its outputs use, MaxChannels 510 for 3-colour pixels and 512 for\n"
         "4-colour ones; Art-Net universes are numbered as xLights does (net x 256 + subnet\n"
         "x 16 + universe). Controllers on BNM, in their bootloader or without pixels are\n"
         "left out and said so. --merge keeps the existing file as EXISTING.xml.bak and\n"
         "writes EXISTING.xml (or -o FILE) with the new controllers in, everything else\n"
         "kept as it was. xlights import SHOW reads the whole networks file (SHOW is the show\n"
         "folder or its xlights_networks.xml), matches each\n"
         "xLights controller by IP (active ones sharing an IP and protocol are one\n"
         "controller, their universes ascending; a host name is looked up, at most 2 s for\n"
         "all, and the address found is shown) and plans its protocol, start universe and\n"
         "channel (one start when the universes are consecutive, the per-output table\n"
         "otherwise), checks that the outputs fit the channels xLights gives, prints every\n"
         "change and every refusal, and sends through the restore's configure-and-verify,\n"
         "up to --parallel controllers at a time. With xlights_rgbeffects.xml beside the\n"
         "networks file, each controller the show puts models on is configured from them\n"
         "too: the per-output table, and per output its pixels, start universe and channel,\n"
         "colour order, reverse, null pixels, grouping, brightness and zig-zag; an output no\n"
         "model uses keeps its settings unless it would take the show's channels (then it\n"
         "gets 0 pixels, with a note).\n"
         "MULTICAST, empty IPs, serial controllers and other protocols (DDP, ZCPP, OPC) are\n"
         "left alone with a line each; one IP with two protocols, or a name that does not\n"
         "resolve, refuses that controller only. Exit 1 when any xLights controller is\n"
         "refused, has no controller at its IP or did not take its settings.\n"
         "xlights ports SHOW [TARGET...] reads the show folder's xlights_networks.xml and\n"
         "xlights_rgbeffects.xml (or SHOW as the networks file, the models file beside it),\n"
         "matches each xLights controller by IP as the import does and prints, per controller\n"
         "found (or per TARGET), each output the show puts models on: the models in order\n"
         "with their pixels and start channels, the output's pixels (from its first model's\n"
         "first pixel to its last model's last, times the group count, plus start nulls),\n"
         "its start universe/channel, colour order, reverse and null pixels, what the\n"
         "controller is set to now, and every difference in words. Models that cannot be\n"
         "placed (a type not covered, an unknown start) are named on stderr. Exit 1 when any\n"
         "output differs from the show.\n"
         "--pdf FILE also writes the sheets as pages to print and tape inside each box: a\n"
         "page per controller (more for a long one, each headed with the controller), in the\n"
         "order printed; a file that cannot be written is named with the reason, exit 1.\n"},
        {"light",
         "TARGET...",
         1,
         kAnyNumber,
         "send a light pattern to controllers over sACN or Art-Net, as a show computer does",
         {kAdapter,
          kTimeout,
          kPoll,
          {"--pattern", "PATTERN", "outputs, walk, solid or bars (required)"},
          {"--output", "N",
           "the output to light or walk along, from 1 (default: each in turn / 1)"},
          {"--colour", "R,G,B[,W]",
           "the colour, each 0 to 255 (default half-level white, 128,128,128)"},
          {"--protocol", "PROTO", "sacn or artnet (default: what each controller listens to)"},
          {"--unicast", "", "send sACN to each controller's address instead of multicast"},
          {"--priority", "N", "sACN priority, 0 to 200 (default 100)"},
          {"--fps", "N", "frames a second, 1 to 44 (default 40)"},
          {"--seconds", "N", "stop after N seconds, 1 to 86400 (default: at Ctrl+C)"},
          {"--ttl", "N", "sACN multicast time to live, 1 to 255 (default 1: this network only)"}},
         "Every universe the targets' outputs take (their patch: universes, start channel,\n"
         "pixels, colour channels, grouping) gets a frame at the steady rate, dark where the\n"
         "pattern leaves it unlit, from the adapter's address only. Patterns: outputs lights\n"
         "one output at a time (each for a second, or only --output), walk moves one pixel\n"
         "along --output, solid lights every output, bars gives each output its own colour.\n"
         "sACN goes to the universes' multicast groups (239.255.hi.lo) unless --unicast;\n"
         "Art-Net always to the controller's address. The sACN source keeps one CID per\n"
         "installation, in glintra-config/sacn-cid under the configuration directory, and is\n"
         "named \"glintra-config on HOST\". On stop every sACN universe gets three\n"
         "stream-terminated packets, so receivers let go at once. Exit status: 0 when\n"
         "--seconds ran out (or Ctrl+C without --seconds), 1 when interrupted before\n"
         "--seconds or nothing could be sent, 2 usage.\n"},
        {"listen",
         "",
         0,
         0,
         "show who sends sACN and Art-Net to which universe, and the conflicts",
         {kAdapter,
          kTimeout,
          kPoll,
          {"--universe", "N", "also watch this sACN universe, 1 to 63999 (repeatable)", true},
          {"--seconds", "N", "listen for N seconds, 1 to 86400 (default: until Ctrl+C)"},
          {"--json", "", "print the report as a JSON object"}},
         "Searches for controllers to learn the patch, joins the multicast groups of its sACN\n"
         "universes, of the --universe ones and of universe discovery (64214) on the\n"
         "adapter's network, listens for Art-Net (and polls for Art-Net nodes), prints each\n"
         "source as it comes and goes, then a report per universe: its sources (name, CID,\n"
         "address, priority, frames a second, sequence errors, last seen). It flags a\n"
         "universe where two or more sources share the highest priority (or two Art-Net\n"
         "senders: the pixels flicker), a patch universe nobody sends to, and a universe\n"
         "someone sends to that no controller found listens to. A source silent for 2.5\n"
         "seconds (Art-Net: 10) is gone; one that sends stream-terminated is gone at once.\n"
         "When the system refuses more multicast groups the report says how many were\n"
         "joined. Exit status: 1 when a conflict was seen at any moment, 0 otherwise (2\n"
         "usage).\n"},
        {"firmware",
         "TARGET... FILE.hex",
         2,
         kAnyNumber,
         "send a firmware file to one or more controllers",
         {kAdapter,
          kTimeout,
          kPoll,
          {"--yes", "", "send even when the file looks meant for the other generation"},
          {"--parallel", "N", "update up to N controllers at a time, 1 to 16 (default 4)"},
          {"--keep-going", "", "after a failure, go on with the other controllers"}},
         "The file must be a well-formed Intel HEX file (every line a record with a valid\n"
         "checksum, an end-of-file record, nothing after it); it is read and checked before\n"
         "any controller is asked to start its bootloader, and sent unchanged. Each\n"
         "controller is switched into its bootloader (unless it runs it already), found\n"
         "again there by its MAC address, and sent the file; one that does not switch is\n"
         "sent nothing. After a failure no further controller is started unless\n"
         "--keep-going is given. With several TARGETs a summary line ends the output\n"
         "(\"2 updated, 1 failed.\"); the exit status is 1 unless every one was updated.\n"},
        {"watch",
         "",
         0,
         0,
         "watch the controllers unattended: events, a web page, MQTT and a webhook",
         {kAdapter,
          kPoll,
          {"--every", "SECONDS", "poll every SECONDS, 1 to 3600 (default 5)"},
          {"--listen", "ADDR:PORT", "serve the page and its API there (default 127.0.0.1:8149)"},
          {"--token-file", "FILE",
           "the page's token (default: token in the state folder; made on first start)"},
          {"--mqtt", "HOST[:PORT]", "publish to this MQTT broker, with Home Assistant discovery"},
          {"--webhook", "URL", "POST each event as JSON to this URL"},
          {"--show", "SHOW", "watch the universes of this show folder or networks file too"},
          {"--state-dir", "DIR",
           "where the events file and the token live (default: the program's data folder)"}},
         "Polls every --every seconds (each poll sent three times within its window) and\n"
         "writes one line per event on standard error: a controller found, missing (two\n"
         "polls unanswered), back, a health finding by the fleet's limits, a diagnostic error\n"
         "or warning it announces, its settings changed by someone else (which fields, old\n"
         "-> new), a new address. The last 10,000 events are kept for the page and the API,\n"
         "and every event is appended to events.jsonl in the state folder (rotated at\n"
         "10 MB). Options not given are read from ~/.config/glintra-config/watch.conf, the\n"
         "options' names as keys (every=10). SIGTERM or Ctrl+C ends it cleanly.\n"},
    };
    // A reference to the static table, so callers may keep pointers to its entries.
    return table;
}

// Linear search by exact name; the first match wins, and null means the word names no command.
const CommandSpec* findCommand(std::string_view name) {
    for (const CommandSpec& known : commandSpecs()) {
        if (known.name == name) return &known;
    }
    return nullptr;
}

// A switch that was given yields an empty string, not nullopt, so has() is the test for a switch;
// a repeatable option's values come back as one comma-joined string.
std::optional<std::string> Invocation::value(std::string_view option) const {
    const auto found = options.find(option);
    if (found == options.end()) return std::nullopt;
    return found->second;
}

// Either an Invocation with an empty error, or no invocation and a message. Each check returns at
// once, so only the first problem met is reported.
ParseResult parseArguments(const std::vector<std::string>& words) {
    if (words.empty()) return {std::nullopt, "no command given"};
    Invocation invocation;
    const std::string& first = words.front();
    // "help", "--help" or "-h" as the first word asks for help; a second word picks the command
    // whose help is wanted and any later words are ignored. A second word that names no command is
    // an error rather than the general help.
    if (isHelp(first) || first == "help") {
        invocation.help = true;
        if (words.size() > 1) invocation.command = findCommand(words[1]);
        if (words.size() > 1 && !invocation.command) {
            return {std::nullopt, "unknown command \"" + words[1] + "\""};
        }
        return {invocation, {}};
    }
    // Recognised only as the first word; after a command, --version goes through that command's
    // option list like any other word.
    if (first == "--version") {
        invocation.version = true;
        return {invocation, {}};
    }
    // From here every option word is checked against this command's options only.
    invocation.command = findCommand(first);
    if (!invocation.command) return {std::nullopt, "unknown command \"" + first + "\""};
    const CommandSpec& command = *invocation.command;

    // Set by "--"; after it every word, including one starting with '-', is a positional argument.
    bool optionsEnded = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Words not starting with '-', and the bare "-" (shorter than two characters), are
        // positional. A word such as -5 is read as an option name and fails as unknown unless it
        // comes after "--".
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            invocation.arguments.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // Help after the command ends the parse at once: later words are not checked and the
        // argument counts are not enforced, so "show --help" works without a TARGET.
        if (isHelp(word)) {
            invocation.help = true;
            return {invocation, {}};
        }
        // The name is the part before the first '='; without '=', find gives npos and substr keeps
        // the whole word. E.g. "--timeout=500" gives name "--timeout" and value "500".
        const auto equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const OptionSpec* option = findOption(command, name);
        // E.g. "glintra discover --foo" gives "unknown option --foo for discover".
        if (!option) return {std::nullopt, "unknown option " + name + " for " + first};
        // Repeating a non-repeatable option is an error even when both values match; has() looks
        // at the options stored so far.
        if (invocation.has(name) && !option->repeatable) {
            return {std::nullopt, name + " given twice"};
        }
        std::string value;
        // A switch written with '=' (such as "--json=1") is refused rather than having its value
        // dropped.
        if (option->valueName.empty()) {
            if (equals != std::string::npos) return {std::nullopt, name + " takes no value"};
        } else if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            value = words[++i];
        } else {
            return {std::nullopt, name + " needs a value (" + std::string(option->valueName) + ")"};
        }
        auto [at, added] = invocation.options.emplace(name, value);
        if (!added) at->second += "," + value;
    }
    // Counts are checked only after every word is read, so options may sit anywhere. The message
    // quotes the usage words, e.g. "show needs TARGET"; with a minimum of 0, as backup has, this
    // never fires.
    if (invocation.arguments.size() < command.minArguments) {
        return {std::nullopt, first + " needs " + std::string(command.arguments)};
    }
    // kAnyNumber is the largest size_t, so a command with it never reaches this error.
    if (invocation.arguments.size() > command.maxArguments) {
        return {std::nullopt, "too many arguments for " + first};
    }
    return {invocation, {}};
}

// Null gives the general help listing every command; otherwise the usage line, summary, options
// and details of that one command.
std::string helpText(const CommandSpec* command) {
    std::string text;
    if (!command) {
        text =
            "Usage: glintra COMMAND [ARGUMENTS] [OPTIONS]\n"
            "       glintra COMMAND --help\n"
            "       glintra --version\n\n"
            "Talks to Glintra pixel-LED controllers on the local network.\n\n"
            "Commands:\n";
        for (const CommandSpec& listed : commandSpecs()) {
            std::string name(listed.name);
            // Pads the name to 10 characters so the summaries line up, e.g. "backup" gets four
            // spaces. A name of 10 or more characters keeps its length and runs straight into its
            // summary.
            name.resize(std::max<std::size_t>(name.size(), 10), ' ');
            text += "  " + name + std::string(listed.summary) + "\n";
        }
        text +=
            "\nTARGET is a controller's IP address, its MAC address (02:47:4c:00:00:11) or its "
            "nickname.\n"
            "'glintra help fields' lists the field names of show, set and backup files.\n"
            "Exit status: 0 success, 1 the work failed, 2 usage error.\n";
        return text;
    }
    // The usage line repeats the command's argument words as the table spells them; a command
    // without any shows only [OPTIONS].
    text = "Usage: glintra " + std::string(command->name);
    if (!command->arguments.empty()) text += " " + std::string(command->arguments);
    text += " [OPTIONS]\n\n" + std::string(command->summary) + "\n\nOptions:\n";
    for (const OptionSpec& option : command->options) {
        std::string left(option.name);
        if (!option.valueName.empty()) left += " " + std::string(option.valueName);
        // The option column is at least 22 characters, or the text plus two spaces when longer.
        // E.g. "--timeout MS" (12) and "--merge EXISTING.xml" (20) are both padded to 22.
        left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
        text += "  " + left + std::string(option.help) + "\n";
    }
    // Every command gets this line though no table lists --help; it is written to the same
    // 22-character column.
    text += "  --help                show this help\n";
    // The details are appended after a blank line exactly as written; they carry their own line
    // breaks and trailing newline.
    if (!command->details.empty()) text += "\n" + std::string(command->details);
    return text;
}

}  // namespace glintra::cli
