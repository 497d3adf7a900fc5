/*
 * Owns one element tree and keeps its styles, layout and picking current. Update runs scheduled
 * items first, then styles before layout in a few rounds, because callbacks and geometry listeners
 * can dirty the tree again. Elements report attach and detach back here, and those calls keep the
 * raw pointers in the schedule list and the focus field from outliving their elements. Picking
 * brings the layout up to date before it tests a point, so a pick can itself run geometry
 * listeners.
 */
#include "platform/uielements/Panel.h"

#include "platform/tasks/Clock.h"
#include "platform/uielements/VisualElement.h"
#include "platform/uielements/PanelEvents.h"
#include "platform/uielements/PanelEventHandler.h"
#include "platform/uielements/PanelUpdater.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Zenvar::UIElements
{

Panel::Panel(PanelSettings settings) : _settings(settings), _root(std::make_shared<VisualElement>())
{
    _root->SetName("root");
    _root->SetPseudoState(PseudoStates::Root, true);
    // The root ignores picking, so a point over empty space picks nothing instead of the root.
    _root->SetPickingMode(PickingMode::Ignore);
    _root->AttachToPanel(this);
    PanelUpdater::Register(*this);
}

Panel::~Panel()
{
    PanelUpdater::Unregister(*this);
    // Callers can still hold the tree through VisualTreePtr, so it is detached here rather than
    // left tied to a destroyed panel.
    _root->AttachToPanel(nullptr);
}

// A new scale or display size reaches the tree through UpdateLayout, which compares the scaled
// size with that of the last pass.
void Panel::SetSettings(const PanelSettings& settings)
{
    _settings = settings;
    _layoutRequested = true;
    RequestRepaint();
}

float Panel::Dpi() const { return _settings.screenDpi > 0 ? _settings.screenDpi : _settings.fallbackDpi; }

float Panel::Scale() const
{
    switch (_settings.scaleMode)
    {
    case PanelScaleMode::ConstantPixelSize:
        return _settings.scale > 0 ? _settings.scale : 1.0f;
    case PanelScaleMode::ConstantPhysicalSize:
        // A 192 dpi screen with a reference of 96 gives 2 pixels per unit.
        return _settings.referenceDpi > 0 ? Dpi() / _settings.referenceDpi : 1.0f;
    case PanelScaleMode::ScaleWithScreenSize:
    {
        auto& ref = _settings.referenceResolution;
        if (ref.x <= 0 || ref.y <= 0 || _settings.displayRect.width <= 0 || _settings.displayRect.height <= 0)
            return 1.0f;
        // Blending in log space makes opposite ratios cancel. With a 1200x800 reference on a
        // 2400x400 display, logW is 1 and logH is -1, so match 0 gives 2, match 1 gives 0.5 and
        // match 0.5 gives exactly 1.
        float logW = std::log2(_settings.displayRect.width / ref.x);
        float logH = std::log2(_settings.displayRect.height / ref.y);
        float m = std::clamp(_settings.match, 0.0f, 1.0f);
        return std::exp2(logW + (logH - logW) * m);
    }
    }
    return 1.0f;
}

PanelEventHandler& Panel::EventHandler()
{
    if (!_eventHandler)
        _eventHandler = std::make_unique<PanelEventHandler>(*this);
    return *_eventHandler;
}

void Panel::OnElementAttached(VisualElement& element)
{
    {
        auto attached = AttachToPanelEvent::GetPooled();
        attached->destinationPanel = this;
        element.SendEvent(*attached);
    }
    // Tested after the attach event, so items its handlers scheduled on this element are picked up
    // too.
    if (!element.Schedule().Empty())
        RegisterScheduler(element);
    _stylesRequested = true;
    _layoutRequested = true;
    RequestRepaint();
}

void Panel::OnElementDetached(VisualElement& element)
{
    // Tests the field instead of calling EventHandler(), which would create a handler just to
    // forget an element.
    if (_eventHandler)
        _eventHandler->OnElementDetached(element);
    {
        auto detached = DetachFromPanelEvent::GetPooled();
        detached->originPanel = this;
        element.SendEvent(*detached);
    }
    if (_scheduledSet.erase(&element))
        std::erase(_scheduled, &element);
    // Focus may sit on a descendant of the detached element, so the whole subtree is tested.
    if (_focused && element.Contains(_focused))
        _focused = nullptr;
    _layoutRequested = true;
    RequestRepaint();
}

// The set rejects duplicates, while the vector keeps the order of registration for ticking.
void Panel::RegisterScheduler(VisualElement& element)
{
    if (_scheduledSet.insert(&element).second)
        _scheduled.push_back(&element);
}

void Panel::UpdateScheduler()
{
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::Now()).count();
    // Ticks run over a copy because an item may register or detach elements. Elements registered
    // meanwhile wait for the next call.
    auto elements = _scheduled;
    for (auto* e : elements)
    {
        if (!_scheduledSet.count(e))
            continue; // detached by an earlier item
        e->Schedule().Tick(now);
        // The tick may have detached e, so the set is asked again before the pointer is used.
        if (_scheduledSet.count(e) && e->Schedule().Empty())
        {
            _scheduledSet.erase(e);
            std::erase(_scheduled, e);
        }
    }
}

void Panel::UpdateStyles()
{
    if (!_stylesRequested && !_root->StyleDirty() && !_root->ChildStyleDirty())
    {
        // Sheets may have been edited at run time without touching an element.
        bool sheetChanged = false;
        // Each element remembers the version of every sheet it was styled with, index for index.
        // One mismatch is enough to restyle, so the callback returns false from then on.
        _root->Walk([&](VisualElement& e) {
            for (size_t i = 0; i < e._styleSheets.size(); ++i)
                if (e._sheetVersions[i] != e._styleSheets[i]->Version())
                    sheetChanged = true;
            return !sheetChanged;
        });
        if (!sheetChanged)
            return;
    }
    _stylesRequested = false;
    _lastStyle = StyleResolver::Update(*_root);
}

void Panel::UpdateLayout()
{
    float w = ScaledDisplayWidth(), h = ScaledDisplayHeight();
    // The last size starts at -1, so the first call with a real size always dirties the root.
    if (w != _lastWidth || h != _lastHeight)
    {
        _root->LayoutNode().dirty = true;
        _lastWidth = w;
        _lastHeight = h;
    }
    if (!_root->LayoutNode().dirty)
    {
        _layoutRequested = false;
        return;
    }
    _layoutRequested = false;
    // Counts only passes that really compute; a clean tree returns above and keeps the old number
    // and stats.
    ++_layoutPass;
    _lastLayout = FlexLayout::Compute(*_root, w, h);
    // Listeners may change the tree; they see the pass's final rectangles.
    // Held weakly: a listener may remove (and so release) elements still to be told.
    std::vector<std::weak_ptr<VisualElement>> changed;
    changed.reserve(_lastLayout.changed.size());
    for (auto* e : _lastLayout.changed)
        changed.push_back(e->weak_from_this());
    for (auto& weak : changed)
    {
        // The lock also keeps the element alive while its own listeners run.
        auto keep = weak.lock();
        auto* e = keep.get();
        if (!e)
            continue;
        GeometryChangedEvent evt;
        evt.target = e;
        evt.newRect = e->LayoutNode().rect;
        evt.oldRect = e->LayoutNode().previousReported;
        evt.layoutPass = _layoutPass;
        e->DispatchGeometryChanged(evt);
    }
}

void Panel::ValidateLayout()
{
    UpdateStyles();
    UpdateLayout();
}

void Panel::Update()
{
    UpdateScheduler();
    // Geometry listeners may dirty styles or layout again; a few rounds settle it.
    for (int round = 0; round < 4; ++round)
    {
        UpdateStyles();
        UpdateLayout();
        // Work still dirty after the fourth round stays marked for a later call, so listeners that
        // keep changing the tree cannot hang the frame.
        if (!_root->StyleDirty() && !_root->ChildStyleDirty() && !_root->LayoutNode().dirty)
            break;
    }
}

namespace
{
// Appends hits front to back: children go in before their parent, so the first entry is the
// topmost. Display none drops a whole subtree, while a hidden element drops only itself. Children
// outside a parent's box can still be hit unless the parent clips.
void PickRecursive(VisualElement& e, Engine::Vector2 point, std::vector<VisualElement*>& out)
{
    const auto& s = e.ResolvedStyle();
    if (s.display == DisplayStyle::None)
        return;
    auto local = e.WorldToLocal(point);
    bool inside = e.ContainsPoint(local);
    if (e.ClipsContent() && !inside)
        return;
    // Children later in the list are drawn on top, so they are tested first.
    auto& children = e.HierarchyChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        PickRecursive(**it, point, out);
    if (inside && e.GetPickingMode() == PickingMode::Position && s.visibility == Visibility::Visible)
        out.push_back(&e);
}
} // namespace

std::vector<VisualElement*> Panel::PickAll(Engine::Vector2 point)
{
    ValidateLayout();
    std::vector<VisualElement*> out;
    PickRecursive(*_root, point, out);
    return out;
}

VisualElement* Panel::Pick(Engine::Vector2 point)
{
    auto all = PickAll(point);
    return all.empty() ? nullptr : all.front();
}

} // namespace Zenvar::UIElements
