// A combo box filled from a list of texts ("*SimpleCBox").
#pragma once

#include <string>
#include <vector>

#include "framework/ACBoxView.h"

class ASimpleCBoxView : public ACBoxView {
public:
    using ACBoxView::ACBoxView;

    // The texts become the elements, in list order, with client value 0.
    virtual void SetItems(const std::vector<std::string>& items);
    // The label of the element at the index.
    std::string ItemText(std::intptr_t clientData, int index) override;
};
