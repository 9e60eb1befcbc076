/*
 * Keeps a tree of components in which an owner deletes what it owns, and tells components when
 * others come and go. The constructor enters a component in its owner's list; the destructor first
 * informs those linked by FreeNotification, then deletes its own children, then leaves its owner.
 * Loading and designing states are passed down the tree.
 */
#include "platform/component/Component.h"

#include <algorithm>

namespace platform {

namespace {

void Erase(std::vector<Component*>& list, Component* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

Component::Component(Component* owner) : FOwner(owner) {
    if (FOwner) {
        FDesigning = FOwner->FDesigning;
        FOwner->InsertComponent(this);
    }
}

Component::~Component() {
    // Tell everyone who asked, then free what this component owns, the newest first.
    const std::vector<Component*> listeners = FFreeNotifies;
    for (Component* listener : listeners) {
        Erase(listener->FFreeNotifies, this);
        listener->Notification(this, TOperation::opRemove);
    }
    // A deleted child takes itself out of FComponents through RemoveComponent, which is what ends
    // this loop.
    while (!FComponents.empty())
        delete FComponents.back();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void Component::InsertComponent(Component* component) {
    FComponents.push_back(component);
    // The list already holds the new component, so it hears of its own insertion too; the owner is
    // not told.
    for (Component* sibling : FComponents)
        sibling->Notification(component, TOperation::opInsert);
}

void Component::RemoveComponent(Component* component) {
    // Erased first, so the loop below does not tell the leaving component of its own removal.
    Erase(FComponents, component);
    Notification(component, TOperation::opRemove);
    for (Component* sibling : FComponents)
        sibling->Notification(component, TOperation::opRemove);
}

void Component::SetLoading(bool loading) {
    FLoading = loading;
    for (Component* component : FComponents)
        component->SetLoading(loading);
}

void Component::SetDesigning(bool designing) {
    FDesigning = designing;
    for (Component* component : FComponents)
        component->SetDesigning(designing);
}

void Component::Loaded() {
    FLoading = false;
}

void Component::Notification(Component* component, TOperation operation) {
    if (operation == TOperation::opRemove) {
        Erase(FFreeNotifies, component);
    }
}

void Component::FreeNotification(Component* component) {
    if (!component || component == this)
        return;
    // The link is kept on both sides, so whichever component goes first can tell the other.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) ==
        component->FFreeNotifies.end())
        component->FFreeNotifies.push_back(this);
}

void Component::RemoveFreeNotification(Component* component) {
    if (!component)
        return;
    Erase(FFreeNotifies, component);
    Erase(component->FFreeNotifies, this);
}

} // namespace platform
