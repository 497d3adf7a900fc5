#pragma once

#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/uielements/CallbackEventHandler.h"
#include "platform/uielements/GeometryChangedEvent.h"
#include "platform/uielements/InlineStyle.h"
#include "platform/uielements/MeasureMode.h"
#include "platform/uielements/PseudoStates.h"
#include "platform/uielements/ResolvedStyle.h"
#include "platform/uielements/StyleSheet.h"
#include "platform/uielements/VisualElementScheduler.h"

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::UIElements
{

class Panel;
class Painter;

// What changed on an element, for its panel's next update.
enum class VersionChangeType : uint8_t
{
    Styles,
    Layout,
    Repaint,
};

// One remembered measure of a node: its inputs and the size it gave.
struct LayoutMeasureEntry
{
    float width = 0, height = 0, availableWidth = 0, availableHeight = 0, percentWidth = 0, percentHeight = 0;
    float resultWidth = 0, resultHeight = 0;
};

// Hints for the renderer about how an element changes.
enum class UsageHints : uint8_t
{
    None = 0,
    DynamicTransform = 1, // its transform changes often
    GroupTransform = 2,   // its transform moves many descendants at once
    MaskContainer = 4,
    DynamicColor = 8,
};

// The layout's per-element state: the last result and the inputs it was computed
// for, so that an unchanged subtree is not laid out again.
struct LayoutNodeState
{
    bool dirty = true;
    bool hasCache = false;
    float cacheWidth = 0, cacheHeight = 0;           // given sizes (NaN when free)
    float cacheAvailableWidth = 0, cacheAvailableHeight = 0;
    float cachePercentWidth = 0, cachePercentHeight = 0;
    float measuredWidth = 0, measuredHeight = 0;     // the result (border box)
    bool cachePerformed = false;                     // children were placed for these inputs
    std::array<LayoutMeasureEntry, 8> measures;      // measures without placing children
    int measureCount = 0;
    int nextMeasure = 0;
    Engine::Rect rect;                               // relative to the parent's border box
    Engine::Rect lastReported;                       // as last sent in a geometry event
    Engine::Rect previousReported;                   // the one sent before that
    bool reported = false;
};

// A node of the retained-mode UI tree: identity (name, classes, type), state
// (pseudo-states, enabled, picking, focusability), children, style and layout.
// Children are owned by their parent; the parent is borrowed.
class VisualElement : public CallbackEventHandler, public std::enable_shared_from_this<VisualElement>
{
public:
    VisualElement();
    virtual ~VisualElement();
    VisualElement(const VisualElement&) = delete;
    VisualElement& operator=(const VisualElement&) = delete;

    // The type name used by type selectors, queries and the tree dump.
    virtual std::string_view TypeName() const { return "VisualElement"; }

    const std::string& Name() const { return _name; }
    void SetName(std::string name);

    // Classes, in the order added.
    const std::vector<std::string>& GetClasses() const { return _classes; }
    void AddToClassList(const std::string& className);
    void RemoveFromClassList(const std::string& className);
    void ToggleInClassList(const std::string& className);
    void EnableInClassList(const std::string& className, bool enable);
    bool ClassListContains(std::string_view className) const;
    void ClearClassList();

    PseudoStates GetPseudoStates() const { return _pseudoStates; }
    void SetPseudoStates(PseudoStates states);
    void SetPseudoState(PseudoStates bits, bool value);

    // Disabling an element disables its subtree (and sets the disabled state on it).
    bool EnabledSelf() const { return _enabledSelf; }
    bool EnabledInHierarchy() const;
    void SetEnabled(bool enabled);

    // Written through the inline visibility style; read from the resolved style.
    bool Visible() const;
    void SetVisible(bool visible);

    PickingMode GetPickingMode() const { return _pickingMode; }
    void SetPickingMode(PickingMode mode) { _pickingMode = mode; }
    bool Focusable() const { return _focusable; }
    void SetFocusable(bool focusable) { _focusable = focusable; }
    int TabIndex() const { return _tabIndex; }
    void SetTabIndex(int index) { _tabIndex = index; }
    bool DelegatesFocus() const { return _delegatesFocus; }
    void SetDelegatesFocus(bool delegates) { _delegatesFocus = delegates; }

    std::any& UserData() { return _userData; }
    const std::any& UserData() const { return _userData; }
    void SetUserData(std::any data) { _userData = std::move(data); }

    // Logical children go into the content container (the element itself unless a
    // composite element says otherwise); the hierarchy calls work on the element's
    // own children.
    virtual VisualElement* ContentContainer() { return this; }
    VisualElement* Parent() const { return _parent; }

    void Add(std::shared_ptr<VisualElement> child);
    void Insert(int index, std::shared_ptr<VisualElement> child);
    void Remove(VisualElement* child);
    void RemoveAt(int index);
    void Clear();
    int IndexOf(const VisualElement* child) const;
    int ChildCount() const;
    VisualElement* ElementAt(int index) const;
    std::shared_ptr<VisualElement> ChildPtr(int index) const;
    std::vector<VisualElement*> Children() const;

    void HierarchyAdd(std::shared_ptr<VisualElement> child);
    void HierarchyInsert(int index, std::shared_ptr<VisualElement> child);
    void HierarchyRemove(VisualElement* child);
    void HierarchyClear();
    int HierarchyChildCount() const { return static_cast<int>(_children.size()); }
    int HierarchyIndexOf(const VisualElement* child) const;
    VisualElement* HierarchyElementAt(int index) const;
    const std::vector<std::shared_ptr<VisualElement>>& HierarchyChildren() const { return _children; }

    void RemoveFromHierarchy();
    void BringToFront();
    void SendToBack();
    void PlaceBehind(VisualElement* sibling);
    void PlaceInFront(VisualElement* sibling);
    // True when `other` is this element or lies in its subtree.
    bool Contains(const VisualElement* other) const;
    std::shared_ptr<VisualElement> SharedFromThis() { return shared_from_this(); }

    // First element in the subtree (this element included, depth first, in order)
    // with that name and class; an empty filter matches anything.
    VisualElement* Q(std::string_view name = {}, std::string_view className = {});
    template <class T> T* Q(std::string_view name = {}, std::string_view className = {})
    {
        T* found = nullptr;
        Walk([&](VisualElement& e) {
            if (auto* t = dynamic_cast<T*>(&e); t && e.Matches(name, className))
            {
                found = t;
                return false;
            }
            return true;
        });
        return found;
    }
    std::vector<VisualElement*> Query(std::string_view name = {}, std::string_view className = {});
    template <class T> std::vector<T*> QueryAll(std::string_view name = {}, std::string_view className = {})
    {
        std::vector<T*> out;
        Walk([&](VisualElement& e) {
            if (auto* t = dynamic_cast<T*>(&e); t && e.Matches(name, className))
                out.push_back(t);
            return true;
        });
        return out;
    }
    // Visits the subtree depth first (this element first) until the visitor returns false.
    bool Walk(const std::function<bool(VisualElement&)>& visitor);

    VisualElementScheduler& Schedule() { return _scheduler; }

    InlineStyle& Style() { return _inlineStyle; }
    const InlineStyle& Style() const { return _inlineStyle; }
    const Zenvar::UIElements::ResolvedStyle& ResolvedStyle() const { return _resolved; }
    bool IsStyleResolved() const { return _styleResolved; }

    void AddStyleSheet(std::shared_ptr<StyleSheet> sheet);
    void RemoveStyleSheet(const StyleSheet* sheet);
    void ClearStyleSheets();
    const std::vector<std::shared_ptr<StyleSheet>>& StyleSheets() const { return _styleSheets; }

    // The rectangle relative to the parent's border box (NaN before layout).
    Engine::Rect Layout() const;
    // The rectangle inside border and padding, in the element's own space.
    Engine::Rect ContentRect() const;
    // The element's box in its own space (origin 0,0).
    Engine::Rect LocalBound() const;
    // The box in panel coordinates, after the ancestors' transforms.
    Engine::Rect WorldBound() const;
    Engine::Vector2 WorldToLocal(Engine::Vector2 point) const;
    Engine::Vector2 LocalToWorld(Engine::Vector2 point) const;
    bool ContainsPoint(Engine::Vector2 localPoint) const;

    Panel* GetPanel() const { return _panel; }

    void IncrementVersion(VersionChangeType change);
    void MarkDirtyRepaint() { IncrementVersion(VersionChangeType::Repaint); }
    void MarkDirtyLayout() { IncrementVersion(VersionChangeType::Layout); }
    uint64_t RepaintVersion() const { return _repaintVersion; }

    using GeometryListener = std::function<void(const GeometryChangedEvent&)>;
    uint64_t RegisterGeometryChanged(GeometryListener listener);
    void UnregisterGeometryChanged(uint64_t id);

    // Elements that size to their content (text, images) measure themselves.
    bool RequiresMeasureFunction() const { return _requiresMeasure; }
    void SetRequiresMeasureFunction(bool measure);
    virtual Engine::Vector2 MeasureContent(float width, MeasureMode widthMode, float height, MeasureMode heightMode);

    // Whether content that overflows is clipped; overflow: hidden asks for it.
    bool ClipsContent() const { return !_disableClipping && _resolved.overflow == Overflow::Hidden; }
    void SetDisableClipping(bool disable);

    UsageHints GetUsageHints() const { return _usageHints; }
    void SetUsageHints(UsageHints hints) { _usageHints = hints; }

    // Draws what the element shows beyond its background and border.
    virtual void PaintContent(Painter& painter);

    // Internal state for the style resolver, the layout and the panel.
    LayoutNodeState& LayoutNode() { return _layout; }
    const LayoutNodeState& LayoutNode() const { return _layout; }
    Zenvar::UIElements::ResolvedStyle& MutableResolvedStyle() { return _resolved; }
    void SetStyleResolved() { _styleResolved = true; _styleDirty = false; }
    bool StyleDirty() const { return _styleDirty; }
    bool ChildStyleDirty() const { return _childStyleDirty; }
    void ClearChildStyleDirty() { _childStyleDirty = false; }
    void DispatchGeometryChanged(const GeometryChangedEvent& evt);
    bool Matches(std::string_view name, std::string_view className) const;

protected:
    virtual void OnAttachedToPanel() {}
    virtual void OnDetachingFromPanel() {}
    // Called when the resolved style changed (after the cascade).
    virtual void OnStyleResolved() {}

private:
    friend class Panel;
    friend class StyleResolver;
    void SetParent(VisualElement* parent);
    void AttachToPanel(Panel* panel);
    void MarkStyleDirty();
    void MarkLayoutDirtyUpwards();
    void UpdateDisabledState(bool ancestorsEnabled);
    Engine::Vector2 ParentToLocalOffset() const;

    std::string _name;
    std::vector<std::string> _classes;
    PseudoStates _pseudoStates = PseudoStates::None;
    bool _enabledSelf = true;
    PickingMode _pickingMode = PickingMode::Position;
    bool _focusable = false;
    bool _delegatesFocus = false;
    int _tabIndex = 0;
    std::any _userData;

    VisualElement* _parent = nullptr;
    Panel* _panel = nullptr;
    std::vector<std::shared_ptr<VisualElement>> _children;

    InlineStyle _inlineStyle;
    Zenvar::UIElements::ResolvedStyle _resolved;
    std::vector<std::shared_ptr<StyleSheet>> _styleSheets;
    std::vector<uint64_t> _sheetVersions;
    bool _styleResolved = false;
    bool _styleDirty = true;
    bool _childStyleDirty = false;

    LayoutNodeState _layout;
    bool _requiresMeasure = false;
    bool _disableClipping = false;
    UsageHints _usageHints = UsageHints::None;
    uint64_t _repaintVersion = 0;

    VisualElementScheduler _scheduler;
    std::vector<std::pair<uint64_t, GeometryListener>> _geometryListeners;
    uint64_t _nextListenerId = 1;
};

} // namespace Zenvar::UIElements
