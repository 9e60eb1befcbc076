/*
 * Checks form controls and menu items from the program's side and from Qt's: when OnClick runs,
 * how a caption shapes a menu action, how a colour value reaches the palette, and which form owns
 * a control made during loading. What the program sets is read back both through the control and
 * through its Qt action or palette.
 */
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"

#include <QMenu>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(CheckBox, ANewValueRunsOnClickTheSameValueDoesNot) {
    TCheckBox box(nullptr, nullptr);
    int clicks = 0;
    box.OnClick = [&](Component* sender) {
        EXPECT_EQ(sender, &box);
        ++clicks;
    };
    box.SetChecked(true);
    box.SetChecked(true);
    EXPECT_EQ(clicks, 1);
    box.click(); // the user's click
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(clicks, 2);
}

TEST(MenuItem, ChoosingRunsOnClickAndLeavesTheMarkToTheProgram) {
    TMenuItem item(nullptr);
    item.SetChecked(false);
    // Starts true, so that a handler that never runs fails the test too.
    bool markSeen = true;
    item.OnClick = [&](Component*) { markSeen = item.Action().isChecked(); };
    // Qt toggles a checkable action before it emits triggered. The handler must still see it
    // unchecked, so the item has to put the mark back before it runs OnClick.
    item.Action().setCheckable(true);
    item.Action().trigger();
    EXPECT_FALSE(markSeen);
    EXPECT_FALSE(item.Checked());
    item.SetChecked(true);
    EXPECT_TRUE(item.Action().isChecked());
}

TEST(MenuItem, ADashIsASeparatorAndSubmenusHoldTheirItems) {
    TMenuItem parent(nullptr);
    TMenuItem child(nullptr);
    TMenuItem line(nullptr);
    line.SetCaption(QStringLiteral("-"));
    EXPECT_TRUE(line.Action().isSeparator());
    // A separator's text would show as a section title; the caption stays as stored.
    EXPECT_TRUE(line.Action().text().isEmpty());
    EXPECT_EQ(line.Caption(), QStringLiteral("-"));
    line.SetCaption(QStringLiteral("項目(&A)"));
    EXPECT_FALSE(line.Action().isSeparator());
    EXPECT_EQ(line.Action().text(), QStringLiteral("項目(&A)"));
    parent.Add(&child);
    ASSERT_NE(parent.Action().menu(), nullptr);
    EXPECT_EQ(parent.Action().menu()->actions(), QList<QAction*>{&child.Action()});
}

TEST(EditColour, KeepsTheColourValueAndPaintsTheField) {
    TEdit edit(nullptr, nullptr);
    EXPECT_EQ(ControlColor(edit), clWindow);
    SetControlColor(edit, clBtnFace);
    EXPECT_EQ(ControlColor(edit), clBtnFace);
    EXPECT_EQ(edit.palette().color(QPalette::Base), ToQColor(clBtnFace));
}

TEST(LoadingForm, OwnsTheControlsMadeWhileItLoads) {
    Component form(nullptr);
    TOnForm<TButton>* button = nullptr;
    {
        // The button is made without naming a form, so its owner can only come from this scope.
        // The scope closes before the checks, which therefore also show that no loading form
        // remains set.
        const LoadingFormScope loading(&form);
        button = new TOnForm<TButton>();
    }
    EXPECT_EQ(form.Components(), std::vector<Component*>{button});
    EXPECT_EQ(LoadingForm(), nullptr);
}

} // namespace
