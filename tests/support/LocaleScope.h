#pragma once

#include "platform/rtl/DateTime.h"

#include <QLocale>
#include <QString>

// Formats and parses numbers and times the way the named locale does while it lives.
struct LocaleScope {
    explicit LocaleScope(const char* name) {
        platform::UseLocale(QLocale(QString::fromLatin1(name)));
    }
    ~LocaleScope() { platform::UseLocale(QLocale::c()); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;
};
