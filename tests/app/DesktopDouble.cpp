/*
 * Supplies a heap-made RecordingDesktop together with the deleter that frees it.
 */
#include "DorrikFormFixture.h"
#include "RecordingDesktop.h"

DoublePtr<RecordingDesktop> InstallRecordingDesktop() {
    return {new RecordingDesktop, [](RecordingDesktop* desktop) { delete desktop; }};
}
