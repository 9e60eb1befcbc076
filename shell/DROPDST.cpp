/*
 * Keeps the shell's file-drop registration of the hooked window in step with the accept flag, and
 * turns a WM_DROPFILES message into a call of OnFileDrop. A new control or target passes through
 * MoveDropTarget; loading, a flag change and a hook change end in UpdateDragAccept. HookWndProc
 * hands the drop handle to DoFileDrop, which reads names and point from it, and releases it last.
 */
#include "shell/DROPDST.h"

#include "platform/application/Application.h"
#include "platform/messages/WidgetWindows.h"

using namespace platform;

TDropDst::TDropDst(Component* owner) : TControlHook(owner) {}

void TDropDst::Loaded() {
    TControlHook::Loaded();
    UpdateDragAccept();
}

void TDropDst::SetControl(Component* value) {
    MoveDropTarget([&] { TControlHook::SetControl(value); });
}

void TDropDst::SetTarget(THookTarget value) {
    MoveDropTarget([&] { TControlHook::SetTarget(value); });
}

template <typename Change> void TDropDst::MoveDropTarget(Change change) {
    // Runs before the change, because afterwards HookedWnd() answers for the new control or target
    // and the old window would stay registered.
    if (HookedWnd() && FAcceptDrop)
        DragAcceptFiles(HookedWnd(), false);
    change();
    UpdateDragAccept();
}

void TDropDst::SetAcceptDrop(bool value) {
    if (value == FAcceptDrop)
        return;
    FAcceptDrop = value;
    UpdateDragAccept();
}

void TDropDst::UpdateDragAccept() {
    if (HookedWnd())
        DragAcceptFiles(HookedWnd(), FAcceptDrop);
}

void TDropDst::HookChanged(std::uint8_t code) {
    TControlHook::HookChanged(code);
    // A window hooked anew takes dropped files again.
    UpdateDragAccept();
}

void TDropDst::HookWndProc(TMessage& message) {
    if (message.Msg != WM_DROPFILES) {
        TControlHook::HookWndProc(message);
        return;
    }
    const auto drop = static_cast<HDROP>(message.WParam);
    try {
        DoFileDrop(drop);
    } catch (const std::exception& error) {
        Application().HandleException(error);
    }
    // Reached also after a handler threw a std::exception, so the drop handle is released then
    // too.
    DragFinish(drop);
}

void TDropDst::DoFileDrop(HDROP drop) {
    if (!OnFileDrop)
        return;
    QStringList files;
    const UINT count = DragQueryFileA(drop, DragFileCount, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        // Paths here run far past 259 bytes: the buffer takes each name whole, as long as the
        // drop says it is.
        QByteArray buffer(static_cast<qsizetype>(DragQueryFileA(drop, index, nullptr, 0)) + 1,
                          '\0');
        // The result leaves out the terminating zero: a 10-byte name gets an 11-byte buffer, and
        // left(10) drops the spare byte.
        const UINT copied =
            DragQueryFileA(drop, index, buffer.data(), static_cast<UINT>(buffer.size()));
        files.append(QString::fromLocal8Bit(buffer.left(copied)));
    }
    TPoint point;
    DragQueryPoint(drop, point);
    OnFileDrop(this, files, point.X, point.Y);
}
