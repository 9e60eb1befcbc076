#pragma once

#include "platform/component/Component.h"
#include "platform/graphics/Colors.h"

#include <QString>

// The settings of a file chooser: which files it lists ("name|patterns|name|patterns") and the
// title of its window.
class TOpenDialog : public platform::Component {
public:
    using Component::Component;

    const QString& Filter() const { return FFilter; }
    void SetFilter(const QString& value) { FFilter = value; }
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }

private:
    QString FFilter;
    QString FTitle;
};

// The settings of a colour chooser: the colour it starts at and returns.
class TColorDialog : public platform::Component {
public:
    using Component::Component;

    platform::TColor Color() const { return FColor; }
    void SetColor(platform::TColor value) { FColor = value; }
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value) { FCtl3D = value; }

private:
    platform::TColor FColor = platform::clBlack;
    bool FCtl3D = false;
};
