/*
 * Asks a shared library for several functions in one call and checks that a single missing name
 * makes the whole call fail. The row that succeeds calls the functions through the filled
 * pointers; the others look in the error text for the name that was not found.
 */
#include "platform/sound/LoadedLibrary.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace platform;

namespace {

using Length = std::size_t (*)(const char*);
using Compare = int (*)(const char*, const char*);

TEST(LoadedLibrary, FindsEveryFunctionOrSaysWhatIsMissing) {
    struct Case {
        const char* Soname;
        const char* SecondName;
        bool Found;
        const char* Named; // in the error when not found
    };
    for (const Case& c : {Case{"libc.so.6", "strcmp", true, ""},
                          Case{"libdorrik-missing.so.0", "strcmp", false, "libdorrik-missing.so.0"},
                          Case{"libc.so.6", "pa_context_new", false, "pa_context_new"}}) {
        LoadedLibrary library(c.Soname);
        Length length = nullptr;
        Compare compare = nullptr;
        // In the third row the library opens and strlen exists, yet the answer must be false
        // because the second name is absent.
        EXPECT_EQ(library.Find({{length, "strlen"}, {compare, c.SecondName}}), c.Found)
            << c.Soname << " " << c.SecondName;
        if (c.Found) {
            // A fatal check, as the next lines call through both pointers.
            ASSERT_TRUE(length && compare);
            EXPECT_EQ(length("clock"), 5u);
            EXPECT_EQ(compare("a", "a"), 0);
            EXPECT_TRUE(library.Error().isEmpty());
        } else {
            EXPECT_TRUE(library.Error().contains(QString::fromLatin1(c.Named)))
                << library.Error().toStdString();
        }
    }
}

} // namespace
