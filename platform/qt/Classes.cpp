/*
 * Keeps the link between owner and component consistent from both ends: construction appends to
 * the owner's list, destruction first destroys what the component owns and then unlinks it, and
 * the owner's Notification hears of both.
 */
#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_ != nullptr) {
    owner_->components_.push_back(this);
    owner_->Notification(this, TOperation::opInsert);
  }
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_ != nullptr) owner_->Remove(this);
}

void TComponent::SetName(std::string_view name) {
  if (!name.empty() && owner_ != nullptr) {
    TComponent* other = owner_->FindComponent(name);
    if (other != nullptr && other != this)
      Raise(EComponentError("A component named " + std::string(name) + " already exists"));
  }
  name_ = name;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* component : components_)
    if (component->name_ == name) return component;
  return nullptr;
}

void TComponent::Loaded() { loading_ = false; }

void TComponent::DestroyComponents() {
  while (!components_.empty()) delete components_.back();  // the destructor unlinks it
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::Remove(TComponent* component) {
  // Sent while the component is still listed. During destruction its derived parts are already
  // gone, so an override may compare the address but not cast it down.
  Notification(component, TOperation::opRemove);
  components_.erase(std::remove(components_.begin(), components_.end(), component),
                    components_.end());
  component->owner_ = nullptr;
}
