// Shows the clock control, live, in a small window.
#include "clock/Clock.h"

#include <QApplication>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Dorrik"));
    auto* clock = new TClock(nullptr, &window);
    clock->move(10, 10);
    window.resize(170, 170);
    window.show();
    const int result = application.exec();
    delete clock;
    return result;
}
