// The tags dialog "dParamInfoDialogBox" of "LayersMod": the tags of a layer
// or a parameter, one a row (name, value), typed in place.  "Insert" adds a
// row "New Tag" after the current one, "Remove" deletes the current row.
// The dialog edits its own rows; on OK the caller takes them back.
#pragma once

#include "framework/ADialogBox.h"

#include <string>
#include <vector>

#include "framework/base/ABlock.h"

class ATagsDialog : public ADialogBox {
public:
    static constexpr const char* kModule = "LayersMod";
    static constexpr const char* kResourceName = "dParamInfoDialogBox";
    static constexpr const char* kList = "Info*ListBox";
    static constexpr const char* kNewTagName = "New Tag";

    struct Tag {
        std::string name;
        std::string value;
        bool operator==(const Tag&) const = default;
    };

    // `kind` fills "@1" of the dialog's texts ("Layer", "Parameter").
    ATagsDialog(const std::string& kind, const AStringBlock& names, const AStringBlock& values);

    // Opens the dialog, runs it and closes it; true on OK, with `tags` the
    // rows as they stood.
    static bool Edit(const std::string& kind, const AStringBlock& names, const AStringBlock& values,
                     std::vector<Tag>& tags);

    void OpenWindow() override;
    virtual void InsertTag(AOIWidget* button = nullptr, std::intptr_t value = 0);
    virtual void RemoveTag(AOIWidget* button = nullptr, std::intptr_t value = 0);

    // The rows of the list, in order.
    std::vector<Tag> Rows();

private:
    void ShowRows(const std::vector<Tag>& tags, int current);
    void EndCellEdit();
    AListBox* List();

    std::vector<Tag> fInitial;
};
