/*
 * Works out which events are due, in the order they were added, for a tick and for seconds still
 * to come. QuietSecondsAfter puts future seconds through the same Due as a tick, with Elapsed
 * unset so that steady-clock events cannot match.
 */
#include "app/TickEvents.h"

#include <algorithm>

void TickEvents::Add(TickEvent event) {
    FEvents.push_back(std::move(event));
}

std::vector<const TickEvent*> TickEvents::Due(const CheckMoment& at) const {
    std::vector<const TickEvent*> due;
    for (const TickEvent& event : FEvents) {
        std::optional<int64_t> after;
        if (event.DueAfter)
            after = event.DueAfter();
        const bool now =
            (event.DueAt && event.DueAt(at)) || (after && at.Elapsed && *at.Elapsed > *after);
        if (!now)
            continue;
        // The pointers lead into FEvents, so they must be used before the next Add, which may move
        // its elements.
        due.push_back(&event);
        if (event.Alarm)
            break;
    }
    return due;
}

int TickEvents::QuietSecondsAfter(int second, int most) const {
    constexpr int SecondsPerDay = 24 * 60 * 60;
    int quiet = 0;
    for (; quiet < most; ++quiet) {
        // From second 86399 the first moment checked is second 0 with previous hour 23, so
        // midnight counts as an hour change.
        const int previous = (second + quiet) % SecondsPerDay;
        const CheckMoment next{.Second = (previous + 1) % SecondsPerDay,
                               .PreviousHour = previous / 3600,
                               .PreviousSecond = previous};
        if (!Due(next).empty())
            break;
    }
    return quiet;
}

std::optional<int64_t> TickEvents::SteadyLimit() const {
    std::optional<int64_t> limit;
    for (const TickEvent& event : FEvents) {
        const std::optional<int64_t> after = event.DueAfter ? event.DueAfter() : std::nullopt;
        if (after && (!limit || *after < *limit))
            limit = after;
    }
    return limit;
}
