/*
 * Lets icons share pictures and gives those pictures numeric handles that can be looked up from
 * other threads. A TIcon points to a SharedImage, which registers a copy of its pictures in one
 * process-wide table when a handle is first requested and removes the entry when its last icon
 * lets go. Setting new pictures makes a new SharedImage, so icons still sharing the old one keep
 * their picture and handle.
 */
#include "platform/graphics/Icon.h"

#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// Which image each live handle names. Handles are made on demand from any thread.
struct HandleTable {
    std::mutex Lock;
    std::unordered_map<HICON, std::vector<QImage>> Images;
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
    explicit SharedImage(std::vector<QImage> images) : FPictures(std::move(images)) {}
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
    // Runs when the last sharing icon is gone; from then on ImagesOf finds nothing for this
    // handle.
    ~SharedImage() {
        if (FHandle) {
            const std::lock_guard lock(Handles().Lock);
            Handles().Images.erase(FHandle);
        }
    }

    const std::vector<QImage>& Pictures() const { return FPictures; }

    HICON Handle() {
        HandleTable& table = Handles();
        const std::lock_guard lock(table.Lock);
        if (!FHandle) {
            // Incremented before use, so the first handle is 1 and 0 stays free to mean no icon.
            FHandle = ++table.LastHandle;
            table.Images.emplace(FHandle, FPictures);
        }
        return FHandle;
    }

private:
    const std::vector<QImage> FPictures; // never empty
    HICON FHandle = 0;                   // guarded by the table's lock
};

HICON TIcon::Handle() const {
    return FImage ? FImage->Handle() : 0;
}

std::optional<QImage> TIcon::ImageOf(HICON handle) {
    const std::vector<QImage> images = ImagesOf(handle);
    return images.empty() ? std::nullopt : std::optional(images.front());
}

// Returns a copy made under the lock, so the caller can go on using the images after the entry is
// erased.
std::vector<QImage> TIcon::ImagesOf(HICON handle) {
    HandleTable& table = Handles();
    const std::lock_guard lock(table.Lock);
    const auto found = table.Images.find(handle);
    return found == table.Images.end() ? std::vector<QImage>() : found->second;
}

void TIcon::Assign(const TIcon* source) {
    FImage = source ? source->FImage : nullptr;
    Changed();
}

void TIcon::SetImage(const QImage& image) {
    SetImages({image});
}

void TIcon::SetImages(std::vector<QImage> images) {
    std::erase_if(images, [](const QImage& image) { return image.isNull(); });
    FImage = images.empty() ? nullptr : std::make_shared<SharedImage>(std::move(images));
    Changed();
}

QImage TIcon::Image() const {
    return FImage ? FImage->Pictures().front() : QImage();
}

std::vector<QImage> TIcon::Images() const {
    return FImage ? FImage->Pictures() : std::vector<QImage>();
}

void TIcon::Changed() {
    if (OnChange)
        OnChange(this);
}

} // namespace platform
