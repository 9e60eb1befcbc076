#include "platform/application/Application.h"

#include "platform/rtl/Exceptions.h"

#include <QMessageBox>

namespace platform {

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
