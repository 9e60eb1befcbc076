#pragma once

#include "platform/component/Component.h"
#include "platform/graphics/Colors.h"

#include <QString>

namespace platform {

// A file chooser: which files it lists ("name|patterns|name|patterns"), the title of its
// window, the folder and file shown at opening; after a confirmed Execute, FileName is the
// chosen file.
class TOpenDialog : public Component {
public:
    using Component::Component;

    const QString& Filter() const { return FFilter; }
    void SetFilter(const QString& value) { FFilter = value; }
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    const QString& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }

    // Shows the chooser; true when the user confirmed a file.
    bool Execute();

private:
    QString FFilter;
    QString FTitle;
    QString FInitialDir;
    QString FFileName;
};

// A colour chooser: the colour it starts at and, after a confirmed Execute, the chosen one.
class TColorDialog : public Component {
public:
    using Component::Component;

    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value) { FCtl3D = value; }

    // Shows the chooser starting at Color; true when the user confirmed a colour.
    bool Execute();

private:
    TColor FColor = clBlack;
    bool FCtl3D = false;
};

} // namespace platform
