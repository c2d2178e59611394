/*
 * Both calls order the pair through Key, so direction never matters.
 */
#include "meshlayers/AKeptEdges.h"

void AKeptEdges::Add(const ANode* a, const ANode* b) { edges_.insert(Key(a, b)); }

bool AKeptEdges::Holds(const ANode* a, const ANode* b) const { return edges_.count(Key(a, b)) != 0; }
