// The wrapper of a kit window loaded from the resource file.
//
// This holds what views and widget wrappers ask of their window: loading
// with the whole wrapper tree, the window as the root of its views, the
// status line, and the map from a child's resource name to its wrapper.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AMap.h"
#include "framework/AOIPanel.h"
#include "kit/objects/object.h"

class AWindow : public AOIPanel {
public:
    // Loads the window (module, resource name) and wraps all its children.
    // With a parent window it becomes a child window of the parent's.
    AWindow(ACommandHandler* nextHandler, AWindow* parent, std::intptr_t unused, const std::string& module,
            const std::string& resourceName);
    // Forgets the children's names; the panel part deletes their wrappers.
    ~AWindow() override;

    AWindow* GetWindow() override { return this; }
    AWindow* GetTopWindow() override { return this; }

    // The status line: set only when the window's frame has one.
    virtual void SetStatusString(const std::string& text);
    virtual std::string GetStatusString();
    // Records a child wrapper under its resource name, replacing an earlier
    // one of the same name.
    virtual void RegisterChild(const std::string& name, AOIWidget* wrapper);
    // The wrapper recorded under a name; none when absent.
    virtual AOIWidget* FindChild(const std::string& name);
    virtual int HasChild(const std::string& name);
    virtual int IsChildWindow() { return fChildWindow; }
    virtual kit::Window* GetKitWindow();

    const std::string& GetModuleName() const { return fModuleName; }
    const std::string& GetResourceName() const { return fResourceName; }

protected:
    std::string fModuleName;
    std::string fResourceName;
    std::int32_t fChildWindow = 0;
    ANameMap<AOIWidget*> fChildren;
};
