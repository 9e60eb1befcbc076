#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

namespace platform {

// A system library opened by its run-time name when it is first needed instead of at start: a
// sound plays at most a few times a day, and its libraries cost memory all day. The library stays
// loaded to the end, as the threads it starts may outlive any one user.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const char* soname);

    // One function to look up: where its address goes, and its name in the library.
    class Entry {
    public:
        template <class Function>
        Entry(Function& function, const char* name)
            : FName(name), FStore(&function), FAssign([](void* store, void* address) {
                  *static_cast<Function*>(store) = reinterpret_cast<Function>(address);
              }) {}

    private:
        friend class LoadedLibrary;
        const char* FName;
        void* FStore;
        void (*FAssign)(void* store, void* address);
    };

    // Sets every entry's function; answers whether the library and all of them were found. What
    // was missing is in Error.
    bool Find(std::initializer_list<Entry> entries);

    const QString& Error() const { return FError; }

private:
    void* FHandle;
    QString FError;
};

// Says on the error output that a library could not be used, and why.
void ReportUnloaded(const QString& error);

// The table of functions find fills from the library (find(library, table) answers whether all
// were there), looked up on the first call and kept: the table, or nullptr when something was
// missing, which is reported once.
template <class Table, class Find> const Table* LoadOnce(const char* soname, Find find) {
    static const std::pair<bool, Table> loaded = [soname, &find] {
        LoadedLibrary library(soname);
        Table table{};
        const bool found = find(library, table);
        if (!found)
            ReportUnloaded(library.Error());
        return std::pair<bool, Table>(found, table);
    }();
    return loaded.first ? &loaded.second : nullptr;
}

} // namespace platform
