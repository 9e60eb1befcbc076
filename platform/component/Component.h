#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace platform {

enum class TOperation { opInsert, opRemove };

// Ownership, naming and load state shared by every component of a form. An owner frees its
// components when it is destroyed; components that asked for it hear of each other's removal.
class Component {
public:
    explicit Component(Component* owner);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Component* Owner() const { return FOwner; }
    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t tag) { FTag = tag; }

    // Owned components in creation order.
    const std::vector<Component*>& Components() const { return FComponents; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }

    bool Loading() const { return FLoading; }
    bool Designing() const { return FDesigning; }
    // Marks the component and every component it owns.
    void SetLoading(bool loading);
    void SetDesigning(bool designing);

    // Called once the stored properties are applied; ends the loading state.
    virtual void Loaded();
    // Tells this component that another one it knows of comes or goes.
    virtual void Notification(Component* component, TOperation operation);
    // Asks to be told (Notification opRemove) when component is destroyed.
    void FreeNotification(Component* component);
    void RemoveFreeNotification(Component* component);

private:
    void InsertComponent(Component* component);
    void RemoveComponent(Component* component);

    Component* FOwner;
    QString FName;
    intptr_t FTag = 0;
    bool FLoading = false;
    bool FDesigning = false;
    std::vector<Component*> FComponents;
    std::vector<Component*> FFreeNotifies;
};

} // namespace platform
