/*
 * Checks how components own and notify each other, by letting probes write their destruction and
 * the removals they hear of into one shared log. The order of the log entries is the evidence for
 * the order of destruction. The log is declared before the probes in each test because their
 * destructors still write to it.
 */
#include "platform/component/Component.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using platform::Component;
using platform::TOperation;

namespace {

// Records what it hears and where it is destroyed.
class Probe : public Component {
public:
    Probe(Component* owner, const char* name, std::vector<QString>* log)
        : Component(owner), FLog(log) {
        SetName(QString::fromLatin1(name));
    }
    ~Probe() override { FLog->push_back("free " + Name()); }
    // The removed component has already run its Probe destructor when others hear of it, so only
    // its Component part, such as the name, may be used here. A probe skips the news of its own
    // removal.
    void Notification(Component* component, TOperation operation) override {
        Component::Notification(component, operation);
        if (operation == TOperation::opRemove && component != this)
            FLog->push_back(Name() + " heard " + component->Name() + " go");
    }

private:
    std::vector<QString>* FLog;
};

// The form is on the heap so that the test decides when it goes and can read the log afterwards.
TEST(Component, OwnerKeepsComponentsInCreationOrderAndFreesThemNewestFirst) {
    std::vector<QString> log;
    auto* form = new Probe(nullptr, "form", &log);
    auto* a = new Probe(form, "a", &log);
    auto* b = new Probe(form, "b", &log);
    EXPECT_EQ(form->Components(), (std::vector<Component*>{a, b}));
    EXPECT_EQ(a->Owner(), form);
    log.clear();
    delete form;
    // The form is already past its own part when its components go, so only "a" hears of "b".
    EXPECT_EQ(log, (std::vector<QString>{"free form", "free b", "a heard b go", "free a"}));
}

// A freed component has to leave its owner's list, or the form's own destructor would delete it a
// second time.
TEST(Component, FreeingOneRemovesItFromItsOwner) {
    std::vector<QString> log;
    Probe form(nullptr, "form", &log);
    auto* a = new Probe(&form, "a", &log);
    new Probe(&form, "b", &log);
    delete a;
    ASSERT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components()[0]->Name(), "b");
}

// The two components have different owners, so "user" hears of "menu" only because it asked. The
// log is searched rather than compared whole, since formA may record the removal too.
TEST(Component, FreeNotificationReachesComponentsOfOtherOwners) {
    std::vector<QString> log;
    Probe formA(nullptr, "formA", &log);
    Probe formB(nullptr, "formB", &log);
    auto* menu = new Probe(&formA, "menu", &log);
    auto* user = new Probe(&formB, "user", &log);
    user->FreeNotification(menu);
    log.clear();
    delete menu;
    EXPECT_NE(std::find(log.begin(), log.end(), "user heard menu go"), log.end());
}

TEST(Component, LoadingAndDesigningReachOwnedComponents) {
    Component form(nullptr);
    auto* part = new Component(&form);
    form.SetLoading(true);
    form.SetDesigning(true);
    EXPECT_TRUE(part->Loading());
    EXPECT_TRUE(part->Designing());
    // Loaded ends the loading state of this part, which the form's SetLoading had passed down to
    // it.
    part->Loaded();
    EXPECT_FALSE(part->Loading());
    // A component made under a designing owner is designing from the start.
    EXPECT_TRUE((new Component(&form))->Designing());
}

TEST(Component, TagIsFreeForTheOwner) {
    Component c(nullptr);
    c.SetTag(-7);
    EXPECT_EQ(c.Tag(), -7);
}

} // namespace
