/*
 * Resolves each xLights model's start-channel text to an absolute channel of the show.
 * parseStartChannel reads these forms: a bare number; >name: or <name: after a model; @name: at a
 * model; !name: on a controller; and #universe:channel or #address:universe:channel. Controllers'
 * channels run on from 1 in file order, each universe counting at most 512. Resolver parses every
 * model once and follows model references with a stack and per-model states. It then places any
 * individual string starts, so a string may name any model once all model starts are known.
 */
#include "rules/show/StartChannels.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <vector>

namespace glintra::show {

namespace {

using Form = StartChannelRef::Form;

// Far past the channels of any show; a number beyond is refused rather than added up.
constexpr int64_t kMostChannels = int64_t{1} << 40;

std::string_view trimmed(std::string_view text) {
    // Only spaces, tabs, carriage returns and line feeds are trimmed.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// A whole number of 1 or more written with digits only.
std::optional<int64_t> positive(std::string_view text) {
    text = trimmed(text);
    // Rejecting any non-digit first keeps out signs, decimals and inner spaces, so from_chars can
    // fail only on int64 overflow.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // Zero and numbers above 2^40 are refused.
    if (error != std::errc{} || value < 1 || value > kMostChannels) return std::nullopt;
    return value;
}

StartChannelRef invalid(std::string error) {
    StartChannelRef ref;
    ref.error = std::move(error);
    return ref;
}

StartChannelRef withChannel(Form form, std::string name, std::string_view channel,
                            int64_t universe = 0) {
    const auto number = positive(channel);
    if (!number) {
        return invalid("its channel \"" + std::string(trimmed(channel)) +
                       "\" is not a whole number from 1 on");
    }
    // Field order is form, name, universe, channel, then an empty error.
    return {form, std::move(name), universe, *number, {}};
}

StartChannelRef parseUniverseForm(std::string_view rest) {
    std::vector<std::string_view> parts;
    // Splits on every colon, so "a::b" gives three parts with an empty middle one, which the
    // universe check below refuses.
    for (;;) {
        const std::size_t at = rest.find(':');
        parts.push_back(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    if (parts.size() != 2 && parts.size() != 3) {
        return invalid("\"#\" takes universe:channel or address:universe:channel");
    }
    // The universe is the second-last part in both forms: "5:1" gives universe 5, and an address
    // part before them leaves it the same.
    const std::string_view universeText = parts[parts.size() - 2];
    const auto universe = positive(universeText);
    if (!universe) {
        return invalid("its universe \"" + std::string(trimmed(universeText)) +
                       "\" is not a whole number from 1 on");
    }
    if (parts.size() == 2) return withChannel(Form::Universe, {}, parts[1], *universe);
    const std::string_view address = trimmed(parts[0]);
    // The address is the trimmed first part; whitespace alone counts as empty.
    if (address.empty()) return invalid("its address is empty");
    return withChannel(Form::AddressUniverse, std::string(address), parts[2], *universe);
}

// The channel where each controller's first channel lies: they follow one another from 1.
std::vector<int64_t> controllerStarts(std::span<const ShowController> controllers) {
    std::vector<int64_t> starts;
    int64_t next = 1;
    for (const ShowController& c : controllers) {
        starts.push_back(next);
        // Example: a controller whose universes have 512 and 170 channels moves the next start
        // from 1 to 683. Counts are clamped to 0 to 512, so a negative count adds nothing.
        for (const ShowUniverse& u : c.universes) next += std::clamp<int64_t>(u.channels, 0, 512);
    }
    return starts;
}

// The first channel of a universe: on the controller at `ip`, or on the first one holding it.
std::optional<int64_t> universeStart(std::span<const ShowController> controllers,
                                     const std::vector<int64_t>& starts, int64_t universe,
                                     const std::string* ip) {
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        // With an address, only controllers whose trimmed ip matches it are searched. Without one,
        // the first controller listing the universe wins.
        if (ip != nullptr && trimmed(controllers[i].ip) != *ip) continue;
        int64_t at = starts[i];
        for (const ShowUniverse& u : controllers[i].universes) {
            if (u.number == universe) return at;
            at += std::clamp<int64_t>(u.channels, 0, 512);
        }
    }
    return std::nullopt;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The text each model's start is read from: its StartChannel, or for a chained model without
// one the place right after the model it is chained to.
StartChannelRef effectiveRef(const XModel& model) {
    const std::string_view text = trimmed(model.startChannel);
    const std::string_view chain = trimmed(model.modelChain);
    // A lone ">" is not enough; the chain needs a name after it. The chained model starts one
    // channel after its base, as channel 1 of the after-model form.
    if (text.empty() && chain.size() > 1 && chain.front() == '>') {
        return {Form::AfterModel, std::string(trimmed(chain.substr(1))), 0, 1, {}};
    }
    return parseStartChannel(text);
}

class Resolver {
  public:
    Resolver(std::span<const XModel> models, std::span<const ShowController> controllers)
        : models_(models), controllers_(controllers), starts_(controllerStarts(controllers)) {
        for (std::size_t i = 0; i < models.size(); ++i) {
            // try_emplace keeps the first model of a duplicated name, so references to that name
            // resolve to it.
            byName_.try_emplace(std::string(trimmed(models[i].name)), i);
            ModelChannels out;
            out.model = models[i].name;
            out.nodes = countNodes(models[i]);
            results_.push_back(std::move(out));
            refs_.push_back(effectiveRef(models[i]));
        }
        // Every model starts Waiting; resolve marks each Done, either with a channel or with an
        // error.
        state_.assign(models.size(), State::Waiting);
    }

    std::vector<ModelChannels> run() {
        for (std::size_t i = 0; i < models_.size(); ++i) resolve(i);
        // Every model's own start is known now, so a string may name any model, itself too.
        for (std::size_t i = 0; i < models_.size(); ++i) {
            // Models whose strings name no model were already placed in finish. The empty check
            // keeps them from being placed twice.
            if (results_[i].stringStarts.empty()) placeStrings(i);
        }
        return std::move(results_);
    }

  private:
    enum class State { Waiting, Following, Done };

    bool dependsOnModel(std::size_t i) const {
        return refs_[i].form == Form::AfterModel || refs_[i].form == Form::AtModel;
    }

    // Follows references with an explicit stack, so a chain of any length is resolved without
    // deep recursion, and a model met again while it is being followed is a cycle.
    void resolve(std::size_t first) {
        std::vector<std::size_t> stack{first};
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            // A model already Done, reached again from another chain, is simply popped.
            if (state_[i] == State::Done) {
                stack.pop_back();
                continue;
            }
            // A form that names no model finishes at once; the next pass sees it Done and pops it.
            if (!dependsOnModel(i)) {
                finish(i, direct(i));
                continue;
            }
            const auto found = byName_.find(refs_[i].name);
            if (found == byName_.end()) {
                fail(i, "its start channel " + quoted(models_[i].startChannel) +
                            " names the model " + quoted(refs_[i].name) +
                            ", which the show does not have");
                continue;
            }
            const std::size_t other = found->second;
            if (state_[other] == State::Done) {
                // Any Done base finishes this model, even a failed one; fromModel then reports the
                // unresolved base.
                finish(i, fromModel(refs_[i], other));
            } else if (state_[other] == State::Following || other == i) {
                fail(i, "its start channel " + quoted(models_[i].startChannel) +
                            " leads back to itself through the model " + quoted(refs_[i].name));
            } else {
                // The model is marked Following and left on the stack; once its base is Done, the
                // loop returns to it and takes the Done branch.
                state_[i] = State::Following;
                stack.push_back(other);
            }
        }
    }

    void fail(std::size_t i, std::string why) {
        // A failure still marks the model Done with channel 0, so dependants see an unresolved
        // base instead of waiting on it.
        results_[i].error = "model " + quoted(models_[i].name) + ": " + why;
        results_[i].firstChannel = 0;
        state_[i] = State::Done;
    }

    // Either the first channel or why there is none.
    struct Outcome {
        int64_t channel = 0;
        std::string error;
    };

    void finish(std::size_t i, Outcome outcome) {
        if (!outcome.error.empty()) return fail(i, outcome.error);
        // Sums such as a controller start plus an offset are checked here, since parsing bounded
        // each part only on its own.
        if (outcome.channel < 1 || outcome.channel > kMostChannels) {
            return fail(i, "its start channel " + quoted(models_[i].startChannel) +
                               " comes to channel " + std::to_string(outcome.channel) +
                               ", outside the show's channels");
        }
        results_[i].firstChannel = outcome.channel;
        state_[i] = State::Done;
        // Strings placed without naming a model are known at once, so a model starting after
        // this one sees where its last string ends.
        if (stringsNameNoModel(i)) placeStrings(i);
    }

    bool stringsNameNoModel(std::size_t i) const {
        for (const auto& [string, text] : models_[i].stringStartChannels) {
            const Form form = parseStartChannel(text).form;
            if (form == Form::AfterModel || form == Form::AtModel) return false;
        }
        return true;
    }

    // The channels of string `s` of `strings`: an even share, the last string taking what does
    // not divide.
    static int64_t stringChannels(int64_t channels, int64_t strings, int64_t s) {
        // Example: 100 channels over 3 strings give 33, 33 and 34.
        const int64_t each = channels / strings;
        return s + 1 < strings ? each : channels - each * (strings - 1);
    }

    // The model's last channel: the end of its channels, or with individual start channels the
    // end of the string that reaches furthest, as xLights takes a model's highest channel.
    static int64_t lastChannel(const ModelChannels& model) {
        // Without string starts, the model is one contiguous run from its first channel.
        if (model.stringStarts.empty()) return model.firstChannel + model.nodes.channels - 1;
        const int64_t strings = static_cast<int64_t>(model.stringStarts.size());
        int64_t last = 0;
        // Strings may be placed out of order, so the furthest end over all strings is taken, not
        // the last string's end.
        for (int64_t s = 0; s < strings; ++s) {
            last = std::max(
                last, model.stringStarts[s] + stringChannels(model.nodes.channels, strings, s) - 1);
        }
        return last;
    }

    // Each string's first channel for a model with individual start channels: its own text, or
    // right after the string before it when it has none.
    void placeStrings(std::size_t i) {
        const XModel& model = models_[i];
        ModelChannels& out = results_[i];
        // Only resolved models with individual start channels and a counted size get string
        // starts; the rest keep none.
        if (!model.individualStartChannels || !out.resolved() ||
            out.nodes.kind != ModelNodeCount::Kind::Counted) {
            return;
        }
        const int64_t strings = stringCount(model);
        if (strings > kMostStrings) {
            return fail(i, "it has " + std::to_string(strings) +
                               " strings with their own start channels, more than the " +
                               std::to_string(kMostStrings) + " a show can place");
        }
        int64_t next = out.firstChannel;
        // A string without text continues right after the previous string, and the first one at
        // the model's own start.
        for (int64_t s = 0; s < strings; ++s) {
            const auto found = model.stringStartChannels.find(s);
            const std::string_view text =
                found == model.stringStartChannels.end() ? "" : trimmed(found->second);
            if (!text.empty()) {
                const StartChannelRef ref = parseStartChannel(text);
                Outcome outcome = placedFrom(ref, quoted(text));
                if (outcome.error.empty() &&
                    (outcome.channel < 1 || outcome.channel > kMostChannels)) {
                    outcome.error = "its start channel " + quoted(text) + " comes to channel " +
                                    std::to_string(outcome.channel) +
                                    ", outside the show's channels";
                }
                if (!outcome.error.empty()) {
                    // A failing string discards every string start placed so far and fails the
                    // whole model.
                    out.stringStarts.clear();
                    fail(i, "string " + std::to_string(s + 1) + ": " + outcome.error);
                    return;
                }
                next = outcome.channel;
            }
            out.stringStarts.push_back(next);
            next += stringChannels(out.nodes.channels, strings, s);
        }
    }

    // A string's start from its own text, once every model's start is resolved.
    Outcome placedFrom(const StartChannelRef& ref, const std::string& text) const {
        // Forms that name no model are resolved the same way as a model's own start.
        if (ref.form != Form::AfterModel && ref.form != Form::AtModel) return direct(ref, text);
        const auto found = byName_.find(ref.name);
        if (found == byName_.end()) {
            return {0, "its start channel " + text + " names the model " + quoted(ref.name) +
                           ", which the show does not have"};
        }
        return fromModel(ref, found->second);
    }

    Outcome direct(std::size_t i) const {
        return direct(refs_[i], quoted(models_[i].startChannel));
    }

    Outcome direct(const StartChannelRef& ref, const std::string& text) const {
        switch (ref.form) {
            case Form::Absolute:
                return {ref.channel, {}};
            case Form::Controller:
                for (std::size_t c = 0; c < controllers_.size(); ++c) {
                    if (trimmed(controllers_[c].name) == ref.name) {
                        return {starts_[c] + ref.channel - 1, {}};
                    }
                }
                return {0, "its start channel " + text + " names the controller " +
                               quoted(ref.name) + ", which the networks file does not have"};
            case Form::Universe:
            case Form::AddressUniverse: {
                const bool withAddress = ref.form == Form::AddressUniverse;
                const auto start = universeStart(controllers_, starts_, ref.universe,
                                                 withAddress ? &ref.name : nullptr);
                if (start) return {*start + ref.channel - 1, {}};
                return {0, "its start channel " + text + " names universe " +
                               std::to_string(ref.universe) +
                               (withAddress ? " at " + ref.name : std::string()) +
                               ", which no controller of the networks file has"};
            }
            case Form::Invalid:
                return {0, "its start channel " + text + " cannot be used: " + ref.error};
            case Form::AfterModel:
            case Form::AtModel:
                break;
        }
        // Model forms arrive here only if passed in directly; both callers send them to fromModel
        // instead.
        return {0, "its start channel " + text + " names a model"};
    }

    Outcome fromModel(const StartChannelRef& ref, std::size_t other) const {
        const ModelChannels& base = results_[other];
        if (!base.resolved()) {
            return {0, "it is placed from the model " + quoted(ref.name) +
                           ", whose start channel is not resolved"};
        }
        // "@name:5" means channel 5 of that model, its start plus 4; a base starting at 100 gives
        // 104.
        if (ref.form == Form::AtModel) return {base.firstChannel + ref.channel - 1, {}};
        const auto kind = base.nodes.kind;
        // Placing after a model needs its size, which only the counted and DMX kinds provide.
        if (kind != ModelNodeCount::Kind::Counted && kind != ModelNodeCount::Kind::Dmx) {
            return {0, "it starts after the model " + quoted(ref.name) +
                           ", whose size is unknown (" + base.nodes.reason + ")"};
        }
        // ">name:1" starts right after the base's last channel, so a base ending at 250 gives 251.
        return {lastChannel(base) + ref.channel, {}};
    }

    std::span<const XModel> models_;
    std::span<const ShowController> controllers_;
    std::vector<int64_t> starts_;
    std::unordered_map<std::string, std::size_t> byName_;
    std::vector<StartChannelRef> refs_;
    std::vector<ModelChannels> results_;
    std::vector<State> state_;
};

}  // namespace

StartChannelRef parseStartChannel(std::string_view text) {
    text = trimmed(text);
    // effectiveRef has already turned empty text with a chain into the after-model form, so empty
    // text here is invalid.
    if (text.empty()) return invalid("it is empty");
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        const auto channel = positive(text);
        if (!channel) return invalid("it is not a whole number from 1 on");
        return {Form::Absolute, {}, 0, *channel, {}};
    }
    if (colon == 0) return invalid("it has nothing before its \":\"");
    // The first character picks the form, and the rest of the head, trimmed, is the name.
    const char kind = text.front();
    const std::string_view head = text.substr(0, colon);
    const std::string_view rest = text.substr(colon + 1);
    const std::string name(trimmed(head.substr(1)));
    switch (kind) {
        case '>':
        case '<':
        case '@':
            if (name.empty()) return invalid("it names no model");
            // Model and controller forms take exactly one colon: ">Tree:1" is read, ">Tree:1:2" is
            // refused.
            if (rest.find(':') != std::string_view::npos) return invalid("it has a second \":\"");
            return withChannel(kind == '@' ? Form::AtModel : Form::AfterModel, name, rest);
        case '!':
            if (name.empty()) return invalid("it names no controller");
            if (rest.find(':') != std::string_view::npos) return invalid("it has a second \":\"");
            return withChannel(Form::Controller, name, rest);
        case '#':
            return parseUniverseForm(text.substr(1));
        default:
            // Any other leading character, as in "1:100", is the output:channel form, which is
            // refused.
            return invalid("xLights no longer reads the output:channel form");
    }
}

std::vector<ModelChannels> resolveStartChannels(std::span<const XModel> models,
                                                std::span<const ShowController> controllers) {
    // A fresh Resolver is made for each call, so no state carries over between calls.
    return Resolver(models, controllers).run();
}

}  // namespace glintra::show
