// What every create command of the picture drawing tools shares: the new
// object's entry into its layer as the only selection, undo (the selection
// from before returns and the command owns the object again) and redo.
#pragma once

class AObject;
class APictLayer;
class APictObject;

class APictCreation {
public:
    explicit APictCreation(APictLayer* layer) : fLayer(layer) {}
    // Deletes the object while the command owns it, and the snapshot.
    ~APictCreation();
    APictCreation(const APictCreation&) = delete;
    APictCreation& operator=(const APictCreation&) = delete;

    // Puts the object on top of the layer and selects only it; the
    // selection from before is kept for undo.
    void Add(APictObject* object);
    void Undo();
    void Redo();

    APictLayer* GetLayer() const { return fLayer; }
    APictObject* GetObject() const { return fObject; }
    bool OwnsObject() const { return fOwnsObject; }

private:
    APictLayer* fLayer = nullptr;
    APictObject* fObject = nullptr;
    AObject* fSelection = nullptr;
    bool fOwnsObject = false;
};
