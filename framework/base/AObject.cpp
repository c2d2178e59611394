#include "framework/base/AObject.h"

#include "framework/base/ADependencyManager.h"

AObject::~AObject() {
    // Only the base behaviour applies here: the derived parts are gone.
    if ((fFlags & kNoDependents) == 0) AObject::ForgetDependencies();
}

std::uint32_t AObject::TypeCode() const { return MakeTypeCode(' ', ' ', ' ', ' '); }

void AObject::AddDependent(AObject* dependent) {
    // An object marked as never having dependents is not cleaned out of the
    // lists when it dies, so it may take part on neither side.
    if (dependent == nullptr || !MayHaveDependents() || !dependent->MayHaveDependents()) return;
    if (ADependencyManager* manager = DependencyManager()) manager->AddDependent(this, dependent);
}

void AObject::RemoveDependent(AObject* dependent) {
    if (ADependencyManager* manager = DependencyManager()) manager->RemoveDependent(this, dependent);
}

void AObject::Changed(std::int32_t what, AChangeData data) {
    if (ADependencyManager* manager = DependencyManager()) manager->Notify(this, what, data);
}

void AObject::Update(std::int32_t, AObject*, AChangeData) {}

void AObject::ForgetDependencies() {
    if (ADependencyManager* manager = DependencyManager()) manager->Forget(this);
}

bool AObject::MayHaveDependents() const { return (fFlags & kNoDependents) == 0; }

ADependencyManager* AObject::DependencyManager() const { return CreateDependencyManager(); }
