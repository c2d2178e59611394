// The selection record of a data container.  A container hands out no point
// as a selectable object, so the record stays empty; it names the container
// whose selection it was taken from.
#pragma once

#include "document/layers/ADragSelectInfo.h"

class ADataContainer;

class ADataContainerSelectionInformation : public ADragSelectInfo {
public:
    explicit ADataContainerSelectionInformation(ADataContainer* container) : container_(container) {}
    ~ADataContainerSelectionInformation() override;

    ADataContainer* GetContainer() const { return container_; }

    int Accepts(AView*, ALocalPoint) override { return 1; }
    void MoveObjects(AView*, ALocalPoint, const ARealPoint&, int) override {}

private:
    ADataContainer* container_;
};
