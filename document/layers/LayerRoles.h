// The roles a layer kind may take on beside what every layer is (its
// stream, tree, information, parameters and drawing).  A role is a small
// interface that the kind's class derives from; the kind's registry record
// names each role it takes by an accessor made with layerrole::Of, and the
// rest of the program reaches a role through the functions below, never by
// casting a layer to its kind.  A layer whose kind does not take a role
// answers null.
#pragma once

class ALayer;
class XOverlaySource;

template <class Role>
using ALayerRoleAccess = Role* (*)(ALayer&);

// The roles of a kind, each null when the kind does not take it.
struct ALayerRoles {
    // Sample points, their topology and the values of any parameter at them
    // (XOverlaySource.h).
    ALayerRoleAccess<XOverlaySource> overlaySource = nullptr;
};

namespace layerrole {

// The accessor of a role that the kind's class takes on.  It answers null
// for a layer of the type name that is not of the class (a plain layer
// that a damaged file named so).
template <class Kind, class Role>
Role* Of(ALayer& layer) {
    return dynamic_cast<Kind*>(&layer);
}

}  // namespace layerrole

// The roles of a layer, as its kind's record names them; null for a null
// layer or a kind without the role.
XOverlaySource* OverlaySourceOf(ALayer* layer);
