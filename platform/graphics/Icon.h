#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// 0 is no icon.
using HICON = std::uint32_t;

// A picture used as an icon, possibly drawn at several sizes. Copies made by Assign share one image
// and one handle; the handle is made the first time it is asked for and released with the last icon
// that shares it. Handles may be read from any thread.
class TIcon {
public:
    TIcon() = default;
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;

    // Neither a handle nor image data.
    bool Empty() const { return !FImage; }
    HICON Handle() const;
    // The image of the icon that this handle names, while some icon holds it.
    static std::optional<QImage> ImageOf(HICON handle);
    // Every size of the picture that this handle names, the main one first; none once no icon
    // holds it.
    static std::vector<QImage> ImagesOf(HICON handle);

    // Shares source's image; a null or empty source makes this icon empty.
    void Assign(const TIcon* source);
    void SetImage(const QImage& image);
    // The same picture drawn at several sizes, the main one first; null images are left out.
    void SetImages(std::vector<QImage> images);
    // The main picture; a null image when empty.
    QImage Image() const;
    // Every size of the picture, the main one first.
    std::vector<QImage> Images() const;

    std::function<void(TIcon* sender)> OnChange;

private:
    class SharedImage;
    void Changed();

    std::shared_ptr<SharedImage> FImage;
};

} // namespace platform
