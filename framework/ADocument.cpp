#include "framework/ADocument.h"

#include "framework/AApplication.h"

ADocument::~ADocument() {
    if (fOwner != nullptr) fOwner->RemoveDocument(this);
}

void ADocument::SetOwner(AApplication* owner) {
    fOwner = owner;
    if (owner != nullptr) owner->AddDocument(this);
}
