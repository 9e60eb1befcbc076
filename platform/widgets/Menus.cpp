#include "platform/widgets/Menus.h"

namespace platform {

TMenuItem::TMenuItem(Component* owner) : Component(owner) {
    QObject::connect(&FAction, &QAction::triggered, [this] {
        // Qt flips a checkable action by itself; the program decides the mark.
        FAction.setChecked(FChecked);
        if (OnClick)
            OnClick(this);
    });
}

TMenuItem::~TMenuItem() {
    FAction.setMenu(nullptr);
}

void TMenuItem::SetCaption(const QString& value) {
    FCaption = value;
    // A separator with text would be drawn as a section title showing the "-".
    const bool separator = value == QStringLiteral("-");
    FAction.setSeparator(separator);
    FAction.setText(separator ? QString() : value);
}

void TMenuItem::SetChecked(bool value) {
    FChecked = value;
    // An item whose mark the program sets is a check item from then on, marked or not: a panel
    // that draws the menu itself shows its box.
    FAction.setCheckable(true);
    FAction.setChecked(value);
}

void TMenuItem::SetDefault(bool value) {
    QFont font = FAction.font();
    font.setBold(value);
    FAction.setFont(font);
}

void TMenuItem::Add(TMenuItem* item) {
    if (!FSubMenu) {
        FSubMenu = std::make_unique<QMenu>();
        FAction.setMenu(FSubMenu.get());
    }
    FSubMenu->addAction(&item->Action());
}

} // namespace platform
