/*
 * Makes a recording shell, paired with the deleter that frees it.
 */
#include "DorrikFormFixture.h"
#include "RecordingShell.h"

DoublePtr<RecordingShell> InstallRecordingShell() {
    return {new RecordingShell, [](RecordingShell* shell) { delete shell; }};
}
