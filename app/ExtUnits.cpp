/*
 * Stateless helpers over the platform layer: a component search, small time and integer
 * conversions, and two ways of launching something through the shell's "Open" verb.
 */
#include "app/ExtUnits.h"

#include "platform/launch/ShellExecute.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Paths.h"

#include <optional>

using namespace platform;

Component* FindComponentByName(const QString& name, const Component* owner) {
    Component* found = nullptr;
    // The loop runs to the end on purpose: stopping at the first match would return the earliest
    // of several equal names.
    for (Component* component : owner->Components())
        if (component->Name() == name)
            found = component;
    return found;
}

uint16_t HourOfTime(TDateTime value) {
    return DecodeTime(value).Hour;
}

int32_t IntMax(int32_t a, int32_t b) {
    return a >= b ? a : b;
}

QString NormalizeIntText(const QString& text) {
    // The round trip through an integer drops leading zeros, so "007" becomes "7".
    return IntToStr(StrToIntDef(text, 0));
}

void ExecuteProgram(const QString& fileName, const QString& parameters) {
    ShellExecute(QStringLiteral("Open"), fileName, parameters, ExtractFilePath(fileName), SW_SHOW);
}

void ShellOpen(const QString& fileName) {
    // Parameters and working folder are passed as absent, not as empty strings.
    ShellExecute(QStringLiteral("Open"), fileName, std::nullopt, std::nullopt, SW_SHOW);
}
