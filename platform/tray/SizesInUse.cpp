/*
 * Reads gathered since the last full offer narrow the sizes of the next pictures; an offer that
 * has expired or was never read starts a new round.
 */
#include "platform/tray/SizesInUse.h"

namespace platform {

SizesInUse::SizesInUse(std::vector<QSize> offered) : FOffered(std::move(offered)) {}

void SizesInUse::Read(int side) {
    FRead.insert(side);
}

std::vector<QSize> SizesInUse::At(Clock::time_point now) {
    std::vector<QSize> sizes;
    if (FAllOfferedAt && now - *FAllOfferedAt < Renewal)
        for (const QSize size : FOffered)
            if (FRead.contains(size.width()))
                sizes.push_back(size);
    if (!sizes.empty())
        return sizes;
    // Old reads are dropped so that a size no panel reads any more falls out.
    FAllOfferedAt = now;
    FRead.clear();
    return FOffered;
}

} // namespace platform
