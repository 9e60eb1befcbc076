#pragma once

#include "RecordingDesktop.h"
#include "platform/application/Application.h"
#include "platform/services/Services.h"
#include "shell/TaskBar.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

// A picture filled with one colour, so icons made from different colours differ.
inline QImage Picture(QColor color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A form that owns the component, the recording desktop, and an application icon to fall back on.
class TaskBarFixture : public testing::Test {
protected:
    TaskBarFixture() { platform::Application().Icon().SetImage(Picture(Qt::blue)); }
    ~TaskBarFixture() override { platform::Application().Icon().SetImage(QImage()); }

    // A component made in code: nothing is added until it is loaded.
    TTaskBar& Make() {
        TaskBar = new TTaskBar(Form.get());
        return *TaskBar;
    }
    // A component made and loaded the way the program's form does it.
    TTaskBar& MakeLoaded() {
        Make();
        TaskBar->Loaded();
        Desktop.Clear();
        return *TaskBar;
    }

    RecordingDesktop Desktop;
    platform::InstalledServices Installed{{.Tray = &Desktop, .Windows = &Desktop}};
    std::unique_ptr<platform::Component> Form = std::make_unique<platform::Component>(nullptr);
    TTaskBar* TaskBar = nullptr;
};
