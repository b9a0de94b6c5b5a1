// Objects and components.
//
// A component may have an owner; the owner keeps its components in creation order, finds
// them by name and destroys them, newest first, when it is destroyed itself. A component
// that is destroyed on its own leaves its owner's list.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "SysUtils.h"

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// An event handler: a method of the form that takes the control that sent the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A layout or naming fault (a duplicate name, an unknown handler, a setting that does not
// apply to its control).
class EComponentError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EComponentError"; }
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }

  const std::string& Name() const { return name_; }
  // Names are unique among the components of one owner; an empty name is allowed any number
  // of times. Raises EComponentError for a duplicate.
  void SetName(std::string_view name);

  // The owned component named `name`, or null.
  TComponent* FindComponent(std::string_view name) const;
  int ComponentCount() const { return static_cast<int>(std::ssize(components_)); }
  TComponent* Components(int index) const { return components_.at(index); }

  // Destroys every owned component, newest first.
  void DestroyComponents();

  // True while the layout that creates the component is being read: work that depends on
  // several settings at once (a label measuring its text) waits until Loaded().
  bool Loading() const { return loading_; }
  void BeginLoading() { loading_ = true; }
  // Called once the whole layout has been read: ends Loading() and does the work it held back.
  virtual void Loaded();

 protected:
  enum class TOperation { opInsert, opRemove };
  // Tells the owner that `component` joined or is leaving its list.
  virtual void Notification(TComponent* component, TOperation operation);

 private:
  void Remove(TComponent* component);

  TComponent* owner_;
  bool loading_ = false;
  std::string name_;
  std::vector<TComponent*> components_;
};
