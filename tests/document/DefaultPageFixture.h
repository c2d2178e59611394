// Sets the kit's default page for a test and puts the previous one back.
#pragma once

#include "kit/dialogs/print.h"

namespace defaultpage {

// An upright page of the given size in points with the same margin on
// every side.
class DefaultPage {
public:
    DefaultPage(double width, double height, double margin) {
        PRINT_DefQueryPageInfo(fSaved);
        kit::PageSetting page = kit::DecodePageInfo(fSaved);
        page.landscape = false;
        page.paperWidth = width;
        page.paperHeight = height;
        page.left = page.right = page.top = page.bottom = margin;
        kit::PageInfoRecord record = fSaved;
        kit::EncodePageInfo(page, record);
        PRINT_DefSetPageInfo(record);
    }
    ~DefaultPage() { PRINT_DefSetPageInfo(fSaved); }
    DefaultPage(const DefaultPage&) = delete;
    DefaultPage& operator=(const DefaultPage&) = delete;

private:
    kit::PageInfoRecord fSaved{};
};

}  // namespace defaultpage
