#include "platform/graphics/Icon.h"

#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// Which image each live handle names. Handles are made on demand from any thread.
struct HandleTable {
    std::mutex Lock;
    std::unordered_map<HICON, QImage> Images;
    HICON LastHandle = 0;
};

HandleTable& Handles() {
    // Never destroyed: icons in static objects release their handles during exit.
    static auto* table = new HandleTable;
    return *table;
}

} // namespace

class TIcon::SharedImage {
public:
    explicit SharedImage(QImage image) : FPicture(std::move(image)) {}
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
    ~SharedImage() {
        if (FHandle) {
            const std::lock_guard lock(Handles().Lock);
            Handles().Images.erase(FHandle);
        }
    }

    const QImage& Picture() const { return FPicture; }

    HICON Handle() {
        HandleTable& table = Handles();
        const std::lock_guard lock(table.Lock);
        if (!FHandle) {
            FHandle = ++table.LastHandle;
            table.Images.emplace(FHandle, FPicture);
        }
        return FHandle;
    }

private:
    const QImage FPicture;
    HICON FHandle = 0; // guarded by the table's lock
};

HICON TIcon::Handle() const {
    return FImage ? FImage->Handle() : 0;
}

std::optional<QImage> TIcon::ImageOf(HICON handle) {
    HandleTable& table = Handles();
    const std::lock_guard lock(table.Lock);
    const auto found = table.Images.find(handle);
    if (found == table.Images.end())
        return std::nullopt;
    return found->second;
}

void TIcon::Assign(const TIcon* source) {
    FImage = source ? source->FImage : nullptr;
    Changed();
}

void TIcon::SetImage(const QImage& image) {
    FImage = image.isNull() ? nullptr : std::make_shared<SharedImage>(image);
    Changed();
}

QImage TIcon::Image() const {
    return FImage ? FImage->Picture() : QImage();
}

void TIcon::Changed() {
    if (OnChange)
        OnChange(this);
}

} // namespace platform
