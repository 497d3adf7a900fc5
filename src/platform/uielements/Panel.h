#pragma once

#include "platform/engine/Vector2.h"
#include "platform/uielements/FlexLayout.h"
#include "platform/uielements/PanelSettings.h"
#include "platform/uielements/StyleResolver.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace Zenvar::UIElements
{

class VisualElement;

// The root of one element tree and its per-frame work: scheduled items, styles,
// layout (only when something is dirty) and geometry events.
class PanelEventHandler;

class Panel
{
public:
    // Input, pointer capture and focus of this panel (made on first use).
    PanelEventHandler& EventHandler();

    explicit Panel(PanelSettings settings = {});
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    VisualElement& VisualTree() { return *_root; }
    std::shared_ptr<VisualElement> VisualTreePtr() const { return _root; }

    const PanelSettings& Settings() const { return _settings; }
    void SetSettings(const PanelSettings& settings);

    // Physical pixels per UI unit.
    float Scale() const;
    float Dpi() const;
    Engine::Rect DisplayRect() const { return _settings.displayRect; }
    float ScaledDisplayWidth() const { return _settings.displayRect.width / Scale(); }
    float ScaledDisplayHeight() const { return _settings.displayRect.height / Scale(); }

    // One frame's work: scheduler, styles, layout, geometry events.
    void Update();
    void UpdateScheduler();
    void UpdateStyles();
    void UpdateLayout();
    // Brings styles and layout up to date now.
    void ValidateLayout();

    // The topmost element under a point in panel units that can be picked
    // (visible, displayed, picking position); nothing when none.
    VisualElement* Pick(Engine::Vector2 point);
    std::vector<VisualElement*> PickAll(Engine::Vector2 point);

    int LayoutPass() const { return _layoutPass; }
    const LayoutStats& LastLayoutStats() const { return _lastLayout; }
    const StyleStats& LastStyleStats() const { return _lastStyle; }
    bool NeedsRepaint() const { return _repaintRequested; }
    void ClearRepaintRequest() { _repaintRequested = false; }
    uint64_t RepaintVersion() const { return _repaintVersion; }

    // Called by elements.
    void RequestStyleUpdate() { _stylesRequested = true; }
    void RequestLayout() { _layoutRequested = true; }
    void RequestRepaint()
    {
        _repaintRequested = true;
        ++_repaintVersion;
    }
    void OnElementAttached(VisualElement& element);
    void OnElementDetached(VisualElement& element);
    void RegisterScheduler(VisualElement& element);

    // Element focused in this panel (kept by the focus controller).
    VisualElement* FocusedElement() const { return _focused; }
    void SetFocusedElement(VisualElement* element) { _focused = element; }

private:
    PanelSettings _settings;
    std::unique_ptr<PanelEventHandler> _eventHandler;
    std::shared_ptr<VisualElement> _root;
    std::vector<VisualElement*> _scheduled;
    std::unordered_set<VisualElement*> _scheduledSet;
    bool _stylesRequested = true;
    bool _layoutRequested = true;
    bool _repaintRequested = true;
    uint64_t _repaintVersion = 0;
    int _layoutPass = 0;
    float _lastWidth = -1, _lastHeight = -1;
    LayoutStats _lastLayout;
    StyleStats _lastStyle;
    VisualElement* _focused = nullptr;
};

} // namespace Zenvar::UIElements
