#pragma once

#include "platform/widgets/StdCtrls.h"

#include <QAction>
#include <QMenu>
#include <memory>

namespace platform {

// One item of a popup menu. Its check mark and caption change only when the program sets them:
// choosing the item runs OnClick and nothing else.
class TMenuItem : public Component {
public:
    explicit TMenuItem(Component* owner);
    ~TMenuItem() override;

    QAction& Action() { return FAction; }

    const QString& Caption() const { return FCaption; }
    // "-" makes the item a separator line.
    void SetCaption(const QString& value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    // The default item is drawn in bold.
    bool Default() const { return FAction.font().bold(); }
    void SetDefault(bool value);

    // Puts item at the end of this item's submenu.
    void Add(TMenuItem* item);

    TNotifyEvent OnClick;

private:
    QAction FAction;
    QString FCaption;
    std::unique_ptr<QMenu> FSubMenu;
    bool FChecked = false;
};

} // namespace platform
