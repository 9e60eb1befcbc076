#pragma once

#include <QImage>
#include <QString>

// Registers the pictures and layouts compiled into the program. A static library drops resource
// data nobody refers to, so every user calls this before its first lookup; calling it again is
// harmless.
void InitResources();

// The picture stored at path (":/icons/<name>" or ":/bitmaps/<name>"), or a null image when there
// is none.
QImage PictureResource(const QString& path);

// The bitmap stored under name (":/bitmaps/<name>"), or a null image when there is none.
QImage BitmapResource(const QString& name);
