/*
 * Answers desktop calls from state the test has set and writes what happened into one log. FLock
 * guards that state and the records, so calls from several threads fall into one order. The
 * getters hand out copies made under the lock, which a test can walk while calls go on arriving.
 */
#include "RecordingDesktop.h"

#include <algorithm>
#include <iterator>

using namespace platform;

bool RecordingDesktop::Notify(DWORD message, const NOTIFYICONDATA& data) {
    static const char* const names[] = {"NIM_ADD", "NIM_MODIFY", "NIM_DELETE"};
    const bool answer = FIcons.Take(message, data);
    const std::lock_guard lock(FLock);
    // Both records grow under one lock, so notifications stand in the same order in FNotifyCalls
    // and FLog. Messages 0 to 2 index the names; 4 refused is logged as "NIM_?(refused)".
    FNotifyCalls.push_back({message, data, answer, std::chrono::steady_clock::now()});
    FLog.push_back(std::string(message < 3 ? names[message] : "NIM_?") +
                   (answer ? "(ok)" : "(refused)"));
    return answer;
}

bool RecordingDesktop::ShowWindow(HWND window, int command) {
    Note("ShowWindow(" + std::to_string(window) + "," + std::to_string(command) + ")");
    return true;
}

bool RecordingDesktop::SetForegroundWindow(HWND window) {
    Note("SetForegroundWindow(" + std::to_string(window) + ")");
    return true;
}

bool RecordingDesktop::GetCursorPos(TPoint& point) {
    // Note takes FLock itself, and std::mutex is not recursive, so it has to finish before the
    // lock below is taken.
    Note("GetCursorPos");
    const std::lock_guard lock(FLock);
    point = FCursor;
    return true;
}

bool RecordingDesktop::WindowPositionsKnown() {
    const std::lock_guard lock(FLock);
    return FWindowPositionsKnown;
}

void RecordingDesktop::SetWindowPositionsKnown(bool known) {
    const std::lock_guard lock(FLock);
    FWindowPositionsKnown = known;
}

std::vector<QSize> RecordingDesktop::IconSizes(HWND, UINT) {
    const std::lock_guard lock(FLock);
    return FIconSizes;
}

std::function<void()> RecordingDesktop::PreparedPicture(HWND, UINT, std::vector<QImage> images) {
    const std::lock_guard lock(FLock);
    if (!FPicturesPrepared)
        return {};
    // Runs after the lock above is gone, so it takes its own. It keeps a bare pointer to this
    // desktop, which must outlive it, and copies its images on each run, so it can be shown
    // repeatedly.
    return [this, images = std::move(images)] {
        const std::lock_guard shownLock(FLock);
        FPreparedShown.push_back(images);
        FLog.push_back("PreparedPicture");
    };
}

void RecordingDesktop::SetPicturesPrepared(bool prepared) {
    const std::lock_guard lock(FLock);
    FPicturesPrepared = prepared;
}

std::vector<std::vector<QImage>> RecordingDesktop::PreparedShown() const {
    const std::lock_guard lock(FLock);
    return FPreparedShown;
}

void RecordingDesktop::SetIconSizes(std::vector<QSize> sizes) {
    const std::lock_guard lock(FLock);
    FIconSizes = std::move(sizes);
}

void RecordingDesktop::SetCursor(TPoint point) {
    const std::lock_guard lock(FLock);
    FCursor = point;
}

void RecordingDesktop::Note(const std::string& event) {
    const std::lock_guard lock(FLock);
    FLog.push_back(event);
}

std::vector<RecordingDesktop::NotifyCall> RecordingDesktop::NotifyCalls() const {
    const std::lock_guard lock(FLock);
    return FNotifyCalls;
}

std::vector<std::string> RecordingDesktop::Log() const {
    const std::lock_guard lock(FLock);
    return FLog;
}

std::vector<std::string> RecordingDesktop::Actions() const {
    std::vector<std::string> actions;
    // Log locks and copies; holding FLock here would deadlock.
    const std::vector<std::string> log = Log();
    std::copy_if(log.begin(), log.end(), std::back_inserter(actions),
                 [](const std::string& entry) { return entry != "GetCursorPos"; });
    return actions;
}

void RecordingDesktop::Clear() {
    // Only the call records go; FPreparedShown and the answers set by the test stay.
    const std::lock_guard lock(FLock);
    FNotifyCalls.clear();
    FLog.clear();
}
