#pragma once

#include <QByteArray>
#include <QString>

// The settings file's bytes as text and back. Valid UTF-8 (the local 8-bit encoding) becomes its
// characters; every other byte b becomes the lone code unit U+DC00 + b, which turns back into
// that byte. Text read from any bytes therefore writes back as exactly those bytes, so a value
// from another system or a legacy file name survives a save untouched.
QString TextFromFileBytes(QByteArrayView bytes);
// A lone surrogate that no byte stands behind becomes U+FFFD.
QByteArray FileBytesFromText(QStringView text);
