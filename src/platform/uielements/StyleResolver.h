#pragma once

#include "platform/uielements/StyleRule.h"
#include "platform/uielements/StyleSheet.h"

#include <cstddef>

namespace Zenvar::UIElements
{

class VisualElement;
struct ResolvedStyle;

// Counts of one style pass (for tests and benchmarks).
struct StyleStats
{
    size_t elementsResolved = 0;
    size_t selectorsTested = 0;
};

// The cascade: matches the rules of every sheet attached to an element or its
// ancestors, orders them by specificity and then source order (imports before
// the importing sheet, outer sheets before inner ones), substitutes custom
// properties and applies inline values last.
class StyleResolver
{
public:
    // Renews the styles of dirty elements in the subtree.
    static StyleStats Update(VisualElement& root);
    // Whether a selector matches the element (in its current tree).
    static bool Matches(const StyleComplexSelector& selector, const VisualElement& element);
    // Deepest chain of var() references followed; deeper chains count as invalid.
    static constexpr int MaxVariableDepth = 16;

private:
    static void Resolve(VisualElement& element, StyleStats& stats);
    static void UpdateRecursive(VisualElement& element, bool force, StyleStats& stats);
};

} // namespace Zenvar::UIElements
