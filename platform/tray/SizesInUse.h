#pragma once

#include <QSize>
#include <chrono>
#include <optional>
#include <set>
#include <vector>

namespace platform {

// The sizes a new picture of an item is drawn at. A panel shows one size of the several an item
// offers, so once every size has been offered and a panel was seen reading some, only the sizes
// read are drawn; every size again at the renewal, and whenever no read has been seen since all
// were offered. A panel whose size changes meanwhile finds the nearest size until the renewal
// (it reads that one, so its new size cannot be seen before): the renewal is kept short.
class SizesInUse {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds Renewal{10};

    explicit SizesInUse(std::vector<QSize> offered);

    // A panel read the picture whose side is side.
    void Read(int side);
    // The sizes for a picture drawn at now, in the order offered.
    std::vector<QSize> At(Clock::time_point now);
    const std::vector<QSize>& Offered() const { return FOffered; }

private:
    std::vector<QSize> FOffered;
    std::optional<Clock::time_point> FAllOfferedAt;
    std::set<int> FRead;
};

} // namespace platform
