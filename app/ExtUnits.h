#pragma once

#include "platform/component/Component.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <cstdint>

// The last of owner's components (in creation order) named exactly name, or null.
platform::Component* FindComponentByName(const QString& name, const platform::Component* owner);
// The hour (0-23) of a date-time value; the date part does not count.
uint16_t HourOfTime(platform::TDateTime value);
int32_t IntMax(int32_t a, int32_t b);
// The number in text written back as plain decimal, or "0" when text is not a number.
QString NormalizeIntText(const QString& text);
// Starts a program with its parameter text, its own folder being the working folder.
void ExecuteProgram(const QString& fileName, const QString& parameters);
// Hands a document or an address ("mailto:", a web address) to the desktop.
void ShellOpen(const QString& fileName);
