#pragma once

#include "platform/engine/Vector2.h"

#include <cstddef>
#include <vector>

namespace Zenvar::UIElements
{

class VisualElement;

// Counts of one layout pass: how many nodes were computed, how many answers came
// from a node's cache, how many content measures ran.
struct LayoutStats
{
    size_t nodesComputed = 0;
    size_t cacheHits = 0;
    size_t measureCalls = 0;
    std::vector<VisualElement*> changed; // elements whose rectangle changed
};

// The flexbox layout: sizes and places every element of a tree as CSS flexbox does
// with border-box sizing, the toolkit's defaults (column direction, shrink 1,
// align-content flex-start) and automatic minimum sizes of 0. A node whose inputs
// are unchanged and that is not dirty keeps its last result.
class FlexLayout
{
public:
    // Lays out the tree with the root at exactly width × height.
    static LayoutStats Compute(VisualElement& root, float width, float height);
    // Lays out a subtree on its own with optional limits (NaN for none) and
    // returns its border-box size; the element's children are placed for that size.
    static Engine::Vector2 ComputeSubtree(VisualElement& element, float widthLimit, float heightLimit,
                                          LayoutStats* stats = nullptr);
};

} // namespace Zenvar::UIElements
