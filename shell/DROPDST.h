#pragma once

#include "platform/messages/ShellDrop.h"
#include "shell/CTLHOOK.h"

#include <QStringList>
#include <functional>

// Files dropped from the desktop: their names in the desktop's order and the drop point in
// client coordinates. The list lives only for the call.
using TFileDropEvent =
    std::function<void(platform::Component* sender, const QStringList& files, int x, int y)>;

// Registers the hooked window as a drop target for files and turns each drop into OnFileDrop.
class TDropDst : public TControlHook {
public:
    explicit TDropDst(platform::Component* owner);

    void Loaded() override;
    // A later change of window also moves the drop registration: the old window stops taking
    // files, the new one takes them.
    void SetControl(platform::Component* value) override;
    void SetTarget(THookTarget value) override;

    bool AcceptDrop() const { return FAcceptDrop; }
    void SetAcceptDrop(bool value);

    TFileDropEvent OnFileDrop;

protected:
    void HookChanged(std::uint8_t code) override;
    void HookWndProc(platform::TMessage& message) override;

private:
    void UpdateDragAccept();
    template <typename Change> void MoveDropTarget(Change change);
    void DoFileDrop(platform::HDROP drop);

    bool FAcceptDrop = true;
};
