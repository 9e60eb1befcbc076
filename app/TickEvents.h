#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// How late a tick may come and still sound the fixed time of the second it passed over.
inline constexpr int MaxLateSeconds = 5;

// A second the tick's checks look at, and what the check before it saw.
struct CheckMoment {
    // The second of the day the clock reads.
    int Second = 0;
    // The hour the check before read.
    int PreviousHour = 0;
    // The second the check before read, when it ran at most MaxLateSeconds before.
    std::optional<int> PreviousSecond{};
    // The steady clock's reading in ms; not known for a second still to come.
    std::optional<int64_t> Elapsed{};

    int Hour() const { return Second / 3600; }
    bool HourChanged() const { return Hour() != PreviousHour; }
};

// Something a tick may find to do: due at a second of the wall clock, or once the steady clock
// passes a reading.
struct TickEvent {
    std::function<bool(const CheckMoment& at)> DueAt{};
    // The steady clock's reading after which the event is due, none while it is not armed.
    std::function<std::optional<int64_t>()> DueAfter{};
    std::function<void()> Run{};
    // An alarm: a tick sounds at most one, the first due.
    bool Alarm = false;
};

// Every event the tick checks, in the order it checks them. The tick runs what is due at its
// second; the quiet seconds end before a second that may hold one, so an event added here is
// heard whichever way its second is shown.
class TickEvents {
public:
    void Add(TickEvent event);
    // The events due at the moment, in order, up to the first alarm.
    std::vector<const TickEvent*> Due(const CheckMoment& at) const;
    // How many of the seconds of the day after second, at most the given number, hold no event:
    // each checked as its tick would check it, the check before having read the second before.
    // Events on the steady clock are left to SteadyLimit.
    int QuietSecondsAfter(int second, int most) const;
    // The steady clock's reading after which an armed event is due, the earliest.
    std::optional<int64_t> SteadyLimit() const;

private:
    std::vector<TickEvent> FEvents;
};
