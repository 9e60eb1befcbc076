#include "platform/application/Application.h"

#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QMessageBox>
#include <QWindow>

namespace platform {

TApplication::TApplication()
    : FHandle(AllocateHWnd([this](TMessage& message) {
          message.Result = DefWindowProcA(FHandle, message.Msg, message.WParam, message.LParam);
      })) {
    FIcon.OnChange = [this](TIcon* icon) {
        FWindowIcon.SetImages(icon->Images());
        ShowWindowIcon();
    };
}

void TApplication::ShowWindowIcon() const {
    if (!qGuiApp)
        return;
    const QIcon& icon = FWindowIcon.Icon();
    // Once the program's icon, the one icon serves every window made later.
    if (QGuiApplication::windowIcon().cacheKey() != icon.cacheKey()) {
        QGuiApplication::setWindowIcon(icon);
        return;
    }
    // A new picture reaches the windows that show the program's icon in a frame of the desktop's;
    // the tray's icon window, menus and tips show none, and are not sent one every second.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const bool framed = (window->type() == Qt::Window || window->type() == Qt::Dialog) &&
                            !window->flags().testFlag(Qt::BypassWindowManagerHint);
        if (framed && window->handle() && window->icon().cacheKey() == icon.cacheKey())
            window->setIcon(icon);
    }
}

TApplication::~TApplication() {
    DeallocateHWnd(FHandle);
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents();
}

void TApplication::HandleException(const std::exception& error) {
    const auto* ours = dynamic_cast<const Exception*>(&error);
    const QString message = ours ? ours->Message() : QString::fromUtf8(error.what());
    if (FReporter) {
        FReporter(FTitle, message);
        return;
    }
    QMessageBox::critical(nullptr, FTitle, message);
}

TApplication& Application() {
    static TApplication application;
    return application;
}

} // namespace platform
