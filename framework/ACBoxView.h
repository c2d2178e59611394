// The wrapper of a kit combo box ("*CBox"): a choice among items that each
// carry a label and a client value.  It works with every kit sub-class,
// keeps the choice itself for the menu-style ones (0 to 2), gives its font
// to every part, and replaces a menu of more than twenty items by a pop-up
// whose items are grouped twenty at a time under "More" submenus.
// Subclasses give item texts through ItemText and hear of a choice through
// their window's child handlers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/AOIWidget.h"
#include "framework/APopUpMenu.h"
#include "framework/base/ABlock.h"
#include "kit/widgets/cbox.h"

class ACBoxView : public AOIWidget {
public:
    ACBoxView(ACommandHandler* nextHandler, AView* superView, kit::Widget* combo);
    ~ACBoxView() override;

    void SetFont(const AFont& font) override;
    std::intptr_t Notify(int code) override;

    virtual void RemoveAllItems();
    virtual void AddItemForData(std::intptr_t clientData, int position);
    // Adds an element at the position (-1: after the last; an empty box
    // takes it at 0).
    virtual void AddItem(const std::string& label, std::intptr_t clientData, int position);
    virtual void RemoveItemByData(std::intptr_t clientData);
    virtual std::intptr_t GetItemData(int index);
    virtual int GetItemCount();
    virtual void ApplyFont(kit::Font* font);
    virtual void SetJustification(int mode);
    // How many last items the grouped pop-up keeps on its first level.
    virtual int GetPinnedItemCount() { return 0; }
    virtual void BuildPopUp(int pinnedCount);
    virtual void ItemChosen(std::intptr_t clientData, int index, const std::string& label, int code);
    virtual void MeasureItem(std::intptr_t clientData, int index, kit::Point& size);
    virtual std::string ItemText(std::intptr_t clientData, int index);
    virtual void ItemHook(std::intptr_t, int) {}
    virtual void SelectByClientData(std::intptr_t clientData);

    // Makes the first element with that label current (the first element
    // when none has it); chooses nothing.
    void SelectByLabel(const std::string& label);
    // Chooses the current element without telling ItemChosen.
    void TakeChoice();
    std::string GetChosenLabel();
    std::intptr_t GetChosenClientData();
    int GetChosenIndex();
    kit::Menu* GetKitMenu();
    kit::Widget* GetKitTextEditor();
    // The grouped pop-up of the last BuildPopUp; none when the menu part is
    // used as it is.
    APopUpMenu* GetGroupedPopUp() { return fGroupedPopUp.get(); }

protected:
    bool IsMenuStyle();
    // Font and row heights of the cells of a list part.
    void ApplyFontToList(kit::Widget* list, kit::Font* font);
    // Opens the menu (the grouped pop-up or the menu part) and takes the
    // choice made in it.
    void OpenMenu();

    APtrBlock fPointers;
    std::string fChosenLabel;
    std::intptr_t fChosenClientData = 0;
    std::int32_t fChosenIndex = -1;
    std::unique_ptr<APopUpMenu> fGroupedPopUp;
};
