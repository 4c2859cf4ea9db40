/*
 * Gives every restore plan, restore target and xLights import entry one Disposition, and builds
 * the send list and the counts from that one answer. The two templates serve both kinds of entry
 * through the dispositionOf overloads, so the window and the command line sort every controller
 * the same way.
 */
#include "link/ops/RestorePolicy.h"

namespace glintra::ops {

namespace {

// The returned pointers point into the entries' `plan` members, so they stay valid only as long as
// the span's storage does.
template <typename Entry>
std::vector<const restore::RestorePlan*> sendable(std::span<const Entry> entries) {
    std::vector<const restore::RestorePlan*> plans;
    for (const Entry& entry : entries) {
        if (dispositionOf(entry) == Disposition::Send) plans.push_back(&entry.plan);
    }
    return plans;
}

// Each entry raises exactly one counter, so the four counts always add up to the number of
// entries.
template <typename Entry>
DispositionCounts counted(std::span<const Entry> entries) {
    DispositionCounts counts;
    for (const Entry& entry : entries) {
        switch (dispositionOf(entry)) {
            case Disposition::Send:
                ++counts.send;
                break;
            case Disposition::Unchanged:
                ++counts.unchanged;
                break;
            case Disposition::Refused:
                ++counts.refused;
                break;
            case Disposition::LeftAlone:
                ++counts.leftAlone;
                break;
        }
    }
    return counts;
}

}  // namespace

// A refused plan counts as Refused even if it lists changes. Only an accepted plan with at least
// one change is sent.
Disposition dispositionOf(const restore::RestorePlan& plan) {
    if (!plan.ok()) return Disposition::Refused;
    return plan.changes.empty() ? Disposition::Unchanged : Disposition::Send;
}

// NotFound and AnsweredTwice targets are Refused without looking at their plan, which stays
// default-built.
Disposition dispositionOf(const RestoreTarget& target) {
    switch (target.state) {
        case RestoreTarget::State::Planned:
        case RestoreTarget::State::Refused:
            return dispositionOf(target.plan);
        case RestoreTarget::State::NotFound:
        case RestoreTarget::State::AnsweredTwice:
            break;
    }
    return Disposition::Refused;
}

// LeftAlone is kept apart from Refused. A Changes entry whose plan was refused still comes out
// Refused.
Disposition dispositionOf(const show::ImportEntry& entry) {
    using State = show::ImportEntry::State;
    switch (entry.state) {
        case State::Changes:
        case State::Unchanged:
            return dispositionOf(entry.plan);
        case State::LeftAlone:
            return Disposition::LeftAlone;
        case State::Refused:
        case State::NotFound:
            break;
    }
    return Disposition::Refused;
}

std::vector<const restore::RestorePlan*> plansToSend(std::span<const RestoreTarget> targets) {
    return sendable(targets);
}

std::vector<const restore::RestorePlan*> plansToSend(std::span<const show::ImportEntry> entries) {
    return sendable(entries);
}

DispositionCounts countDispositions(std::span<const RestoreTarget> targets) {
    return counted(targets);
}

DispositionCounts countDispositions(std::span<const show::ImportEntry> entries) {
    return counted(entries);
}

}  // namespace glintra::ops
