#pragma once

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

// Drags urls onto widget and drops them at point, as the window system delivers a drag from the
// desktop: the drop follows only when the widget took the drag. True when the drop was taken.
inline bool DropUrls(QWidget& widget, const QList<QUrl>& urls, QPoint point) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &drop);
    return drop.isAccepted();
}

// A widget whose native window can be destroyed and made again, and that notes the drops Qt
// itself hands it.
class DropWidget : public QWidget {
public:
    explicit DropWidget(QWidget* parent = nullptr) : QWidget(parent) { resize(200, 100); }
    using QWidget::destroy;
    int QtDrops = 0;

protected:
    void dropEvent(QDropEvent* event) override {
        ++QtDrops;
        event->acceptProposedAction();
    }
};

inline QList<QUrl> FileUrls(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}
