#pragma once

#include "platform/rtl/Descriptor.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <vector>

namespace platform {

// The image as a PNG file with its pixels stored as they are (8-bit RGBA, no compression): a
// face is small and made anew every second, and the panel reads it once from memory-backed
// storage, so packing it would cost more than it saves.
QByteArray UncompressedPng(const QImage& image);

// Pictures offered to a StatusNotifierItem panel by name, as an icon theme of the item's own:
// "<folder>/hicolor/<S>x<S>/apps/<name>.png" at each size S, listed by the theme's index.theme.
// Each panel then loads the size it shows, drawn at that size; a list of pictures sent with the
// item is scaled by some (xfce4-panel and waybar take the largest and scale it to their slot).
// Panels keep what they loaded by name, so every new picture gets a new name; and waybar looks
// again only at a theme whose folders' times changed, so they are moved on at each picture.
class IconThemeFolder {
public:
    // A new folder of its own in parent (the user's runtime folder when none is given), removed
    // with this object.
    explicit IconThemeFolder(const QString& parent = QString());

    // The folder (the item's IconThemePath), empty if it could not be made.
    QString Path() const;
    // The name the pictures last put have (the item's IconName), empty before any.
    const QString& Name() const { return FName; }

    // Puts the pictures (square, each of another size) under a new name. The pictures before
    // are kept one more turn for a panel still loading them, then removed. Every size ever put
    // stays in the theme's index, so a panel that looks for a size not put this time finds the
    // nearest one. False, with the name unchanged, if they cannot all be written.
    bool Put(const std::vector<QImage>& images);

    // The sizes whose pictures a panel has read (opened for reading and closed) since the last
    // call, as the kernel told; empty where it cannot tell.
    std::set<int> TakeSizesRead();

private:
    bool WriteIndex(const std::vector<int>& sizes);
    void WatchReads(int size, const QString& folder);
    void StepFolderTimes();
    QString PicturePath(int size, const QString& name) const;

    QTemporaryDir FFolder;
    QString FName;
    QStringList FFiles;         // the pictures of the name put last
    QStringList FPreviousFiles; // those of the name before it
    std::vector<int> FIndexedSizes;
    // Reads of the pictures, as inotify tells them, and the size of each folder watched.
    Descriptor FReads;
    std::map<int, int> FWatchedSizes;
    int FPictures = 0;
    qint64 FFolderTime = 0; // seconds since the epoch
};

} // namespace platform
