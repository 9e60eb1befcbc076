#include "platform/application/Application.h"

#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

TApplication::TApplication()
    : FHandle(AllocateHWnd([this](TMessage& message) {
          message.Result = DefWindowProcA(FHandle, message.Msg, message.WParam, message.LParam);
      })) {
    FIcon.OnChange = [this](TIcon* icon) {
        FWindowIcon.SetImage(icon->Image());
        if (qGuiApp)
            QGuiApplication::setWindowIcon(FWindowIcon.Icon());
    };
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
