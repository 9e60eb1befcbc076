#pragma once

#include "platform/application/Application.h"
#include "platform/component/Component.h"
#include "platform/messages/WidgetWindows.h"
#include "tests/platform/FileDrop.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A form: a component whose widget is a window.
class TestForm : public DropWidget, public platform::Component {
public:
    explicit TestForm(platform::Component* owner) : Component(owner) {}
};

// A control placed on a form and owned by it.
class TestControl : public DropWidget, public platform::Component {
public:
    explicit TestControl(TestForm* form) : DropWidget(form), Component(form) {
        setGeometry(10, 10, 50, 30);
    }
};

// The fixture's widgets by name, for tables of cases.
enum class Part { None, Form, Control, OtherForm, OtherControl };

// The procedure a window had before it was hooked: notes what reaches it and answers.
class PreviousProcedure {
public:
    explicit PreviousProcedure(platform::HWND window)
        : Window(window), Procedure(platform::MakeObjectInstance([this](platform::TMessage& m) {
              Received.push_back(m);
              m.Result = Answer;
          })) {
        platform::SetWindowLongA(window, platform::GWL_WNDPROC, Procedure);
    }
    ~PreviousProcedure() { platform::FreeObjectInstance(Procedure); }
    PreviousProcedure(const PreviousProcedure&) = delete;
    PreviousProcedure& operator=(const PreviousProcedure&) = delete;

    std::vector<platform::UINT> Messages() const {
        std::vector<platform::UINT> messages;
        for (const platform::TMessage& message : Received)
            messages.push_back(message.Msg);
        return messages;
    }

    const platform::HWND Window;
    const platform::WNDPROC Procedure;
    platform::LRESULT Answer = 0;
    std::vector<platform::TMessage> Received;
};

// A form with a control and a second form, both under a root that is no form; the errors that
// reach the application's report are kept.
class HookFixture : public testing::Test {
protected:
    HookFixture() {
        platform::Application().SetErrorReporter(
            [this](const QString&, const QString& message) { Errors.append(message); });
    }
    ~HookFixture() override { platform::Application().SetErrorReporter(nullptr); }

    static platform::HWND Handle(QWidget* widget) { return platform::WidgetHandle(widget); }

    QWidget* Widget(Part part) const {
        switch (part) {
        case Part::Form:
            return Form;
        case Part::Control:
            return Control;
        case Part::OtherForm:
            return OtherForm;
        case Part::OtherControl:
            return OtherControl;
        case Part::None:
            break;
        }
        return nullptr;
    }
    platform::Component* ComponentOf(Part part) const {
        return dynamic_cast<platform::Component*>(Widget(part));
    }

    QStringList Errors;
    std::unique_ptr<platform::Component> Root = std::make_unique<platform::Component>(nullptr);
    TestForm* Form = new TestForm(Root.get());
    TestControl* Control = new TestControl(Form);
    TestForm* OtherForm = new TestForm(Root.get());
    TestControl* OtherControl = new TestControl(OtherForm);
};
