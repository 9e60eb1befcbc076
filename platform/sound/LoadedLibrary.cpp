/*
 * Opens a shared library at run time and fills a caller's function pointers from it, keeping the
 * reason when something is missing.
 */
#include "platform/sound/LoadedLibrary.h"

#include <cstdio>
#include <dlfcn.h>

namespace platform {

LoadedLibrary::LoadedLibrary(const char* soname)
    : FHandle(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!FHandle)
        FError = QString::fromLocal8Bit(::dlerror());
}

bool LoadedLibrary::Find(std::initializer_list<Entry> entries) {
    if (!FHandle)
        return false;
    // Stops at the first missing name; entries before it are already set, so the table is usable
    // only after true.
    for (const Entry& entry : entries) {
        void* address = ::dlsym(FHandle, entry.FName);
        if (!address) {
            const char* why = ::dlerror();
            FError = why ? QString::fromLocal8Bit(why)
                         : QString::fromLatin1(entry.FName) + QStringLiteral(" is null");
            return false;
        }
        entry.FAssign(entry.FStore, address);
    }
    return true;
}

void ReportUnloaded(const QString& error) {
    std::fprintf(stderr, "Dorrik: %s\n", qPrintable(error));
}

} // namespace platform
