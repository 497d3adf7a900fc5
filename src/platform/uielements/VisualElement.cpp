/*
 * Keeps the tree of UI elements and tells the panel when style, layout or painting has to be
 * redone. Parents own their children through shared pointers, while the links to the parent and
 * the panel are raw, so changes of parent go through SetParent, which keeps the disabled state,
 * panel and dirty flags in step. Setters return early when nothing changes and otherwise mark the
 * element; the marks climb to the root and a request goes to the panel. Geometry queries read the
 * resolved style and the layout rectangle and map points through the chain of parents.
 */
#include "platform/uielements/VisualElement.h"

#include "platform/base/Exceptions.h"
#include "platform/uielements/Panel.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::UIElements
{

VisualElement::VisualElement() : _scheduler(*this)
{
    // The callback captures this element, so setters of the inline style, such as the one used by
    // SetVisible, need no MarkStyleDirty of their own.
    _inlineStyle.SetChangedCallback([this](StylePropertyId) { MarkStyleDirty(); });
}

VisualElement::~VisualElement()
{
    // A child may be held elsewhere and outlive its parent; its raw parent pointer must not
    // dangle.
    for (auto& child : _children)
        child->_parent = nullptr;
}

void VisualElement::SetName(std::string name)
{
    if (name == _name)
        return;
    _name = std::move(name);
    MarkStyleDirty();
}

void VisualElement::AddToClassList(const std::string& className)
{
    // Duplicates are refused, which is why RemoveFromClassList may stop at the first match.
    if (className.empty() || ClassListContains(className))
        return;
    _classes.push_back(className);
    MarkStyleDirty();
}

void VisualElement::RemoveFromClassList(const std::string& className)
{
    auto it = std::find(_classes.begin(), _classes.end(), className);
    if (it == _classes.end())
        return;
    _classes.erase(it);
    MarkStyleDirty();
}

void VisualElement::ToggleInClassList(const std::string& className)
{
    EnableInClassList(className, !ClassListContains(className));
}

void VisualElement::EnableInClassList(const std::string& className, bool enable)
{
    if (enable)
        AddToClassList(className);
    else
        RemoveFromClassList(className);
}

bool VisualElement::ClassListContains(std::string_view className) const
{
    return std::find(_classes.begin(), _classes.end(), className) != _classes.end();
}

void VisualElement::ClearClassList()
{
    if (_classes.empty())
        return;
    _classes.clear();
    MarkStyleDirty();
}

void VisualElement::SetPseudoStates(PseudoStates states)
{
    // UpdateDisabledState calls this for whole subtrees; elements whose state stays the same are
    // not restyled.
    if (states == _pseudoStates)
        return;
    _pseudoStates = states;
    MarkStyleDirty();
}

void VisualElement::SetPseudoState(PseudoStates bits, bool value)
{
    SetPseudoStates(value ? (_pseudoStates | bits) : (_pseudoStates & ~bits));
}

bool VisualElement::EnabledInHierarchy() const
{
    for (auto* e = this; e; e = e->_parent)
        if (!e->_enabledSelf)
            return false;
    return true;
}

void VisualElement::SetEnabled(bool enabled)
{
    if (enabled == _enabledSelf)
        return;
    _enabledSelf = enabled;
    // The element's own flag is stored apart from the inherited state, so enabling a parent again
    // does not enable a child that was disabled itself. A root counts as having enabled ancestors.
    UpdateDisabledState(_parent ? _parent->EnabledInHierarchy() : true);
}

void VisualElement::UpdateDisabledState(bool ancestorsEnabled)
{
    bool enabled = ancestorsEnabled && _enabledSelf;
    SetPseudoState(PseudoStates::Disabled, !enabled);
    // Children receive the combined value: below a disabled element each one gets the Disabled
    // state, whatever its own flag says.
    for (auto& child : _children)
        child->UpdateDisabledState(enabled);
}

bool VisualElement::Visible() const
{
    // Once styles are resolved the computed value decides, style sheets included; before that only
    // the inline value is known, and an unset one counts as visible.
    if (_styleResolved)
        return _resolved.visibility == Visibility::Visible;
    auto inlineValue = _inlineStyle.GetVisibility();
    return !inlineValue || *inlineValue == Visibility::Visible;
}

void VisualElement::SetVisible(bool visible)
{
    _inlineStyle.SetVisibility(visible ? Visibility::Visible : Visibility::Hidden);
}

// --- hierarchy -------------------------------------------------------------

void VisualElement::Add(std::shared_ptr<VisualElement> child)
{
    // An element may hand its children to an inner container. The call is repeated on that
    // container, so it can redirect again; it ends at an element that is its own container.
    auto* container = ContentContainer();
    if (container == this)
        HierarchyAdd(std::move(child));
    else
        container->Add(std::move(child));
}

void VisualElement::Insert(int index, std::shared_ptr<VisualElement> child)
{
    auto* container = ContentContainer();
    if (container == this)
        HierarchyInsert(index, std::move(child));
    else
        container->Insert(index, std::move(child));
}

void VisualElement::Remove(VisualElement* child)
{
    auto* container = ContentContainer();
    if (container == this)
        HierarchyRemove(child);
    else
        container->Remove(child);
}

void VisualElement::RemoveAt(int index)
{
    auto* container = ContentContainer();
    if (index < 0 || index >= container->HierarchyChildCount())
        throw ArgumentOutOfRangeException("Index out of range: " + std::to_string(index));
    // The index counts the container's own children, so the removal goes straight to its
    // hierarchy.
    container->HierarchyRemove(container->_children[static_cast<size_t>(index)].get());
}

void VisualElement::Clear()
{
    auto* container = ContentContainer();
    container->HierarchyClear();
}

int VisualElement::IndexOf(const VisualElement* child) const
{
    auto* container = const_cast<VisualElement*>(this)->ContentContainer();
    return container->HierarchyIndexOf(child);
}

int VisualElement::ChildCount() const
{
    return const_cast<VisualElement*>(this)->ContentContainer()->HierarchyChildCount();
}

VisualElement* VisualElement::ElementAt(int index) const
{
    auto* container = const_cast<VisualElement*>(this)->ContentContainer();
    if (index < 0 || index >= container->HierarchyChildCount())
        throw ArgumentOutOfRangeException("Index out of range: " + std::to_string(index));
    return container->_children[static_cast<size_t>(index)].get();
}

std::shared_ptr<VisualElement> VisualElement::ChildPtr(int index) const
{
    auto* container = const_cast<VisualElement*>(this)->ContentContainer();
    // Unlike ElementAt, a bad index gives null here instead of an exception.
    if (index < 0 || index >= container->HierarchyChildCount())
        return nullptr;
    return container->_children[static_cast<size_t>(index)];
}

std::vector<VisualElement*> VisualElement::Children() const
{
    auto* container = const_cast<VisualElement*>(this)->ContentContainer();
    // A snapshot of raw pointers: later changes to the tree do not alter it, but it does not keep
    // the elements alive.
    std::vector<VisualElement*> out;
    out.reserve(container->_children.size());
    for (auto& c : container->_children)
        out.push_back(c.get());
    return out;
}

void VisualElement::HierarchyAdd(std::shared_ptr<VisualElement> child)
{
    HierarchyInsert(HierarchyChildCount(), std::move(child));
}

void VisualElement::HierarchyInsert(int index, std::shared_ptr<VisualElement> child)
{
    if (!child)
        throw ArgumentNullException("child");
    // A cycle would make the loops that climb the parents run forever. Contains follows parent
    // links from this element, so the check costs only its depth.
    if (child.get() == this || child->Contains(this))
        throw InvalidOperationException("Cannot add an element to itself or to one of its descendants");
    if (child->_parent == this)
    {
        // Moving within the same parent: the index refers to the list without it.
        auto it = std::find(_children.begin(), _children.end(), child);
        _children.erase(it);
        // With A, B, C, moving A to 2 first leaves B, C and then gives B, C, A. The index is
        // clamped here, whereas a new child with a bad index throws.
        index = std::clamp(index, 0, HierarchyChildCount());
        _children.insert(_children.begin() + index, std::move(child));
        MarkLayoutDirtyUpwards();
        MarkDirtyRepaint();
        return;
    }
    // Checked before the child leaves its old parent, so a bad index changes neither tree.
    if (index < 0 || index > HierarchyChildCount())
        throw ArgumentOutOfRangeException("Index out of range: " + std::to_string(index));
    if (child->_parent)
        child->_parent->HierarchyRemove(child.get());
    auto* raw = child.get();
    _children.insert(_children.begin() + index, std::move(child));
    // Called once the child is in the list, so the panel hooks it triggers find the tree complete.
    raw->SetParent(this);
}

void VisualElement::HierarchyRemove(VisualElement* child)
{
    if (!child)
        throw ArgumentNullException("child");
    auto it = std::find_if(_children.begin(), _children.end(), [&](auto& c) { return c.get() == child; });
    if (it == _children.end())
        throw ArgumentException("This element is not my child");
    auto keep = *it; // the child may be released with the erase
    _children.erase(it);
    keep->SetParent(nullptr);
    // The child no longer has a parent to mark, so the old parent marks itself here.
    MarkLayoutDirtyUpwards();
    MarkDirtyRepaint();
}

void VisualElement::HierarchyClear()
{
    // The list is moved out first: the children stay alive while they are detached, and hooks that
    // look at this element already see it empty.
    auto children = std::move(_children);
    _children.clear();
    for (auto& c : children)
        c->SetParent(nullptr);
    MarkLayoutDirtyUpwards();
    MarkDirtyRepaint();
}

int VisualElement::HierarchyIndexOf(const VisualElement* child) const
{
    for (size_t i = 0; i < _children.size(); ++i)
        if (_children[i].get() == child)
            return static_cast<int>(i);
    return -1;
}

VisualElement* VisualElement::HierarchyElementAt(int index) const
{
    if (index < 0 || index >= HierarchyChildCount())
        throw ArgumentOutOfRangeException("Index out of range: " + std::to_string(index));
    return _children[static_cast<size_t>(index)].get();
}

void VisualElement::SetParent(VisualElement* parent)
{
    // The parent is set first because the later steps read it. MarkStyleDirty comes after
    // AttachToPanel so that its request goes to the new panel, not the old one.
    _parent = parent;
    UpdateDisabledState(parent ? parent->EnabledInHierarchy() : true);
    AttachToPanel(parent ? parent->_panel : nullptr);
    MarkStyleDirty();
    _layout.dirty = true;
    // Sizes cached under the old parent must not be reused under the new one.
    _layout.hasCache = false;
    if (parent)
    {
        parent->MarkLayoutDirtyUpwards();
        parent->MarkDirtyRepaint();
    }
}

void VisualElement::AttachToPanel(Panel* panel)
{
    // This also ends the descent, which relies on a subtree sharing one panel.
    if (panel == _panel)
        return;
    if (_panel)
    {
        // Runs while _panel still points to the old panel, so the hook can still use it.
        OnDetachingFromPanel();
        _panel->OnElementDetached(*this);
    }
    _panel = panel;
    // Children are attached before this element's own hooks run, so OnAttachedToPanel finds its
    // descendants already on the panel.
    for (auto& child : _children)
        child->AttachToPanel(panel);
    if (_panel)
    {
        _panel->OnElementAttached(*this);
        OnAttachedToPanel();
    }
}

void VisualElement::RemoveFromHierarchy()
{
    if (_parent)
        _parent->HierarchyRemove(this);
}

void VisualElement::BringToFront()
{
    if (!_parent)
        return;
    auto keep = shared_from_this();
    // The index is that of the list without this element: with three children, 2 is the end.
    _parent->HierarchyInsert(_parent->HierarchyChildCount() - 1, keep);
}

void VisualElement::SendToBack()
{
    if (!_parent)
        return;
    auto keep = shared_from_this();
    _parent->HierarchyInsert(0, keep);
}

void VisualElement::PlaceBehind(VisualElement* sibling)
{
    if (!sibling || !_parent || sibling->_parent != _parent)
        throw ArgumentException("Cannot be placed behind an element that is not a sibling");
    auto keep = shared_from_this();
    auto* parent = _parent;
    auto& list = parent->_children;
    list.erase(std::find(list.begin(), list.end(), keep));
    // The sibling's index is looked up after the erase, since it may have shifted. Placing A
    // behind C in A, B, C finds C at 1 and gives B, A, C.
    list.insert(list.begin() + parent->HierarchyIndexOf(sibling), keep);
    parent->MarkLayoutDirtyUpwards();
    parent->MarkDirtyRepaint();
}

void VisualElement::PlaceInFront(VisualElement* sibling)
{
    if (!sibling || !_parent || sibling->_parent != _parent)
        throw ArgumentException("Cannot be placed in front of an element that is not a sibling");
    auto keep = shared_from_this();
    auto* parent = _parent;
    auto& list = parent->_children;
    list.erase(std::find(list.begin(), list.end(), keep));
    list.insert(list.begin() + parent->HierarchyIndexOf(sibling) + 1, keep);
    parent->MarkLayoutDirtyUpwards();
    parent->MarkDirtyRepaint();
}

bool VisualElement::Contains(const VisualElement* other) const
{
    // An element contains itself; null is contained in nothing.
    for (auto* e = other; e; e = e->_parent)
        if (e == this)
            return true;
    return false;
}

// --- queries ---------------------------------------------------------------

bool VisualElement::Matches(std::string_view name, std::string_view className) const
{
    // An empty name or class puts no condition on the element; when both are given, both must
    // hold.
    return (name.empty() || _name == name) && (className.empty() || ClassListContains(className));
}

bool VisualElement::Walk(const std::function<bool(VisualElement&)>& visitor)
{
    // Parents are visited before their children. One false from the visitor ends the entire walk,
    // not just this branch.
    if (!visitor(*this))
        return false;
    // A copy, so that a visitor may change the children it is shown.
    auto children = _children;
    for (auto& child : children)
        if (!child->Walk(visitor))
            return false;
    return true;
}

VisualElement* VisualElement::Q(std::string_view name, std::string_view className)
{
    return Q<VisualElement>(name, className);
}

std::vector<VisualElement*> VisualElement::Query(std::string_view name, std::string_view className)
{
    return QueryAll<VisualElement>(name, className);
}

// --- style -----------------------------------------------------------------

void VisualElement::AddStyleSheet(std::shared_ptr<StyleSheet> sheet)
{
    if (!sheet)
        throw ArgumentNullException("sheet");
    if (std::find(_styleSheets.begin(), _styleSheets.end(), sheet) != _styleSheets.end())
        return;
    // _sheetVersions runs parallel to _styleSheets: the same index means the same sheet, so both
    // must change together.
    _sheetVersions.push_back(sheet->Version());
    _styleSheets.push_back(std::move(sheet));
    MarkStyleDirty();
}

void VisualElement::RemoveStyleSheet(const StyleSheet* sheet)
{
    for (size_t i = 0; i < _styleSheets.size(); ++i)
        if (_styleSheets[i].get() == sheet)
        {
            _styleSheets.erase(_styleSheets.begin() + static_cast<long>(i));
            _sheetVersions.erase(_sheetVersions.begin() + static_cast<long>(i));
            MarkStyleDirty();
            return;
        }
}

void VisualElement::ClearStyleSheets()
{
    if (_styleSheets.empty())
        return;
    _styleSheets.clear();
    _sheetVersions.clear();
    MarkStyleDirty();
}

void VisualElement::MarkStyleDirty()
{
    _styleDirty = true;
    // Stops at the first ancestor already flagged, relying on the ones above it being flagged too.
    // Many changes in one subtree then climb the shared part only once.
    for (auto* e = _parent; e && !e->_childStyleDirty; e = e->_parent)
        e->_childStyleDirty = true;
    if (_panel)
        _panel->RequestStyleUpdate();
}

void VisualElement::MarkLayoutDirtyUpwards()
{
    for (auto* e = this; e; e = e->_parent)
    {
        // A dirty ancestor means the path above it is already marked. The starting element's own
        // flag does not stop the walk, because SetParent sets that flag without marking the
        // ancestors.
        if (e->_layout.dirty && e != this)
            break;
        e->_layout.dirty = true;
    }
    if (_panel)
        _panel->RequestLayout();
}

void VisualElement::IncrementVersion(VersionChangeType change)
{
    switch (change)
    {
    case VersionChangeType::Styles:
        MarkStyleDirty();
        break;
    case VersionChangeType::Layout:
        MarkLayoutDirtyUpwards();
        break;
    case VersionChangeType::Repaint:
        ++_repaintVersion;
        if (_panel)
            _panel->RequestRepaint();
        break;
    }
}

void VisualElement::SetRequiresMeasureFunction(bool measure)
{
    if (measure == _requiresMeasure)
        return;
    _requiresMeasure = measure;
    MarkLayoutDirtyUpwards();
}

Engine::Vector2 VisualElement::MeasureContent(float, MeasureMode, float, MeasureMode) { return {0, 0}; }

void VisualElement::SetDisableClipping(bool disable)
{
    _disableClipping = disable;
    MarkDirtyRepaint();
}

void VisualElement::PaintContent(Painter&) {}

// --- geometry --------------------------------------------------------------

Engine::Rect VisualElement::Layout() const
{
    // Until style and width are known the rectangle is NaN; WorldBound and ContainsPoint test for
    // that.
    if (!_styleResolved || std::isnan(_resolved.width))
        return {Undefined, Undefined, Undefined, Undefined};
    return _layout.rect;
}

Engine::Rect VisualElement::LocalBound() const
{
    auto r = Layout();
    return {0, 0, r.width, r.height};
}

Engine::Rect VisualElement::ContentRect() const
{
    auto r = Layout();
    // Only pixel paddings count; percentages and unset lengths add nothing.
    auto pad = [&](const Length& l) { return l.IsValue() && l.unit == LengthUnit::Pixel ? l.value : 0.0f; };
    float left = _resolved.borderLeftWidth + pad(_resolved.paddingLeft);
    float top = _resolved.borderTopWidth + pad(_resolved.paddingTop);
    float right = _resolved.borderRightWidth + pad(_resolved.paddingRight);
    float bottom = _resolved.borderBottomWidth + pad(_resolved.paddingBottom);
    // A 100 wide box with borders of 1 and paddings of 8 leaves 100 - 9 - 9 = 82. With 0 as the
    // first argument, max also turns a NaN size into 0.
    return {left, top, std::max(0.0f, r.width - left - right), std::max(0.0f, r.height - top - bottom)};
}

namespace
{
float ResolveAgainst(const Length& l, float base)
{
    if (!l.IsValue())
        return 0;
    // 50 percent of a base of 200 is 100; pixel values ignore the base.
    return l.unit == LengthUnit::Percent ? l.value * base / 100.0f : l.value;
}
} // namespace

// A point in the parent's space to this element's space: undo the offset, then
// the transform (scale and rotation about the origin, then translation).
Engine::Vector2 VisualElement::ParentToLocalOffset() const { return {_layout.rect.x, _layout.rect.y}; }

Engine::Vector2 VisualElement::LocalToWorld(Engine::Vector2 p) const
{
    for (auto* e = this; e; e = e->_parent)
    {
        auto& s = e->_resolved;
        float w = e->_layout.rect.width, h = e->_layout.rect.height;
        float ox = ResolveAgainst(s.transformOriginX, w), oy = ResolveAgainst(s.transformOriginY, h);
        // Scaling and rotation work around the origin, so it is subtracted first and added back
        // below. At offset 10, width 100, origin 50% and scale 2, x = 0 becomes (0 - 50) * 2 + 50
        // + 10 = -40.
        float x = (p.x - ox) * s.scale.x, y = (p.y - oy) * s.scale.y;
        float rad = s.rotateDegrees * 3.14159265358979f / 180.0f;
        float c = std::cos(rad), sn = std::sin(rad);
        float rx = x * c - y * sn, ry = x * sn + y * c;
        float tx = ResolveAgainst(s.translateX, w), ty = ResolveAgainst(s.translateY, h);
        p = {rx + ox + tx + e->_layout.rect.x, ry + oy + ty + e->_layout.rect.y};
        if (!e->_parent)
            break;
    }
    return p;
}

Engine::Vector2 VisualElement::WorldToLocal(Engine::Vector2 p) const
{
    std::vector<const VisualElement*> chain;
    for (auto* e = this; e; e = e->_parent)
        chain.push_back(e);
    // Goes from the root down, since the outermost transform was applied last and must be undone
    // first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        auto* e = *it;
        auto& s = e->_resolved;
        float w = e->_layout.rect.width, h = e->_layout.rect.height;
        float ox = ResolveAgainst(s.transformOriginX, w), oy = ResolveAgainst(s.transformOriginY, h);
        float tx = ResolveAgainst(s.translateX, w), ty = ResolveAgainst(s.translateY, h);
        float x = p.x - e->_layout.rect.x - tx - ox, y = p.y - e->_layout.rect.y - ty - oy;
        float rad = -s.rotateDegrees * 3.14159265358979f / 180.0f;
        float c = std::cos(rad), sn = std::sin(rad);
        float rx = x * c - y * sn, ry = x * sn + y * c;
        // Undoes the steps in reverse: offset and translation, rotation by the negative angle,
        // then scale. A zero scale cannot be inverted, so the point falls on the origin.
        float sx = s.scale.x == 0 ? 0 : rx / s.scale.x, sy = s.scale.y == 0 ? 0 : ry / s.scale.y;
        p = {sx + ox, sy + oy};
    }
    return p;
}

Engine::Rect VisualElement::WorldBound() const
{
    auto r = Layout();
    if (std::isnan(r.width))
        return r;
    Engine::Vector2 corners[] = {LocalToWorld({0, 0}), LocalToWorld({r.width, 0}), LocalToWorld({0, r.height}),
                                 LocalToWorld({r.width, r.height})};
    // Rotation can make any corner the outermost one, so the box spans all four. The scaled
    // element from the LocalToWorld example runs from -40 to 160, a width of 200.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (auto& c : corners)
    {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool VisualElement::ContainsPoint(Engine::Vector2 p) const
{
    auto r = Layout();
    // The right and bottom edges are outside, so two elements that touch do not both claim the
    // shared edge.
    return !std::isnan(r.width) && p.x >= 0 && p.y >= 0 && p.x < r.width && p.y < r.height;
}

uint64_t VisualElement::RegisterGeometryChanged(GeometryListener listener)
{
    auto id = _nextListenerId++;
    _geometryListeners.emplace_back(id, std::move(listener));
    return id;
}

void VisualElement::UnregisterGeometryChanged(uint64_t id)
{
    auto it = std::find_if(_geometryListeners.begin(), _geometryListeners.end(), [&](auto& p) { return p.first == id; });
    if (it != _geometryListeners.end())
        it->second = nullptr; // cleared; removed after dispatch so that a listener may remove itself
}

void VisualElement::DispatchGeometryChanged(const GeometryChangedEvent& evt)
{
    // Goes by index and rereads the size, because a listener may register others during the call;
    // those are then called in the same round.
    for (size_t i = 0; i < _geometryListeners.size(); ++i)
    {
        // Copied so that the function stays alive if it unregisters itself or the vector
        // reallocates while it runs.
        auto listener = _geometryListeners[i].second;
        if (listener)
            listener(evt);
    }
    std::erase_if(_geometryListeners, [](auto& p) { return !p.second; });
}

} // namespace Zenvar::UIElements
