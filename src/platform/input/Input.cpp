/*
 * Turns raw touch, mouse and key reports into two outputs, using one shared static state: an event
 * sent to the listeners during the feeding call, and a finger list built per frame. Touches pass a
 * filter, are flipped to a bottom-left origin and wait in a queue; the first read of the list in a
 * frame drains that queue as far as the one-change-per-finger rule allows. Mouse reports enter the
 * same queue as finger 0 while simulation is on. The state has no lock, so feeding and reading
 * must share a thread, and the screen size must be set before positions are fed.
 */
#include "platform/input/Input.h"

#include "platform/engine/Time.h"
#include "platform/input/PointerId.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

namespace Zenvar::Engine
{

namespace
{

// One accepted touch report waiting for a frame. Its position is flipped when queued, so a later
// change of screen size does not move it.
struct QueuedTouch
{
    enum class Kind
    {
        Down,
        Move,
        Up,
        Cancel,
    };
    Kind kind;
    int finger;
    Vector2 position; // bottom-left origin
    double time;
};

struct InputState
{
    int screenWidth = 1280;
    int screenHeight = 720;
    float displayScale = 1;
    bool multiTouch = false;
    bool simulateTouch = true;

    // Fingers as the platform sees them; the frame list is built from them.
    std::vector<PlatformTouch> fingers;
    std::deque<QueuedTouch> queue;
    // Fingers down that are not yet reported (for single-touch filtering).
    std::vector<int> downFingers;
    // Each finger's last position as it was fed, with a top-left origin. A cancel brings no
    // position and takes it from here.
    std::array<Vector2, PointerId::maxTouchPointers> lastTopLeft{};
    int builtFrame = -1;

    std::array<bool, 512> keys{};
    EventModifiers modifiers = EventModifiers::None;
    Vector2 mousePosition;
    std::array<bool, 3> mouseButtons{};

    std::vector<Input::Listener> listeners;
};

InputState& S()
{
    static InputState s;
    return s;
}

double Now(std::optional<double> time)
{
    return time ? *time : Time::RealtimeSinceStartup();
}

// Flips y: with a height of 720, a point 20 below the top becomes 700. The same sum turns it back,
// as MouseWheel does.
Vector2 BottomLeft(Vector2 topLeft)
{
    return {topLeft.x, static_cast<float>(S().screenHeight) - topLeft.y};
}

void Notify(const InputEvent& e)
{
    // A copy: a listener may add or remove listeners.
    auto listeners = S().listeners;
    for (auto& l : listeners)
        l(e);
}

// A code beyond the table falls back to slot 0 instead of indexing past the array; a negative one
// becomes a huge size_t and lands there too. The largest named code, 310, fits in the 512 slots.
size_t KeyIndex(KeyCode key)
{
    auto i = static_cast<size_t>(key);
    return i < S().keys.size() ? i : 0;
}

// Keeps the stored modifier set in step with key events; other keys leave it alone. With Shift
// held (1), pressing Alt gives 1 | 4 = 5, and releasing Shift then gives 5 & ~1 = 4.
void UpdateModifier(KeyCode key, bool down)
{
    auto flag = EventModifiers::None;
    switch (key)
    {
    case KeyCode::LeftShift:
    case KeyCode::RightShift: flag = EventModifiers::Shift; break;
    case KeyCode::LeftControl:
    case KeyCode::RightControl: flag = EventModifiers::Control; break;
    case KeyCode::LeftAlt:
    case KeyCode::RightAlt: flag = EventModifiers::Alt; break;
    case KeyCode::LeftCommand:
    case KeyCode::RightCommand: flag = EventModifiers::Command; break;
    default: return;
    }
    auto bits = static_cast<uint32_t>(S().modifiers);
    bits = down ? (bits | static_cast<uint32_t>(flag)) : (bits & ~static_cast<uint32_t>(flag));
    S().modifiers = static_cast<EventModifiers>(bits);
}

// The result points into the finger vector, so it holds only until an entry is added or removed.
PlatformTouch* Finger(int index)
{
    for (auto& f : S().fingers)
        if (f.fingerIndex == index)
            return &f;
    return nullptr;
}

// Applies the queued events up to the first one that would give a finger a second
// change of state in this frame.
void BuildFrame()
{
    auto& s = S();
    // Fingers that ended were listed for one frame. They leave before the queue is read, so that
    // the same index can go down again.
    s.fingers.erase(std::remove_if(s.fingers.begin(), s.fingers.end(),
                                   [](const PlatformTouch& t) {
                                       return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                   }),
                    s.fingers.end());
    // Fingers still down count as unmoved until a queued event says otherwise.
    for (auto& f : s.fingers)
        f.phase = TouchPhase::Stationary;

    while (!s.queue.empty())
    {
        const QueuedTouch q = s.queue.front();
        PlatformTouch* f = Finger(q.finger);
        // Settled: the finger has already begun or ended in this frame. A move can still be merged
        // into it, but a down or an up has to wait.
        bool settled = f && (f->phase == TouchPhase::Began || f->phase == TouchPhase::Ended ||
                             f->phase == TouchPhase::Canceled);
        if (q.kind == QueuedTouch::Kind::Down)
        {
            // After an up of finger 0, a new down in the same frame stops here. It stays queued
            // with everything behind it, so the order across fingers is kept for the next frame.
            if (f && settled)
                break;
            if (!f)
            {
                s.fingers.push_back(PlatformTouch{q.finger, TouchPhase::Began, q.position, q.time});
            }
            else
            {
                // A down of a finger already in progress is taken as a move, so the list never
                // holds an index twice.
                f->position = q.position;
                f->time = q.time;
                f->phase = TouchPhase::Moved;
            }
        }
        else if (f)
        {
            if (q.kind == QueuedTouch::Kind::Move)
            {
                f->position = q.position;
                f->time = q.time;
                // A move just after the down updates the position but keeps Began, otherwise
                // readers would miss the start of the touch.
                if (f->phase != TouchPhase::Began && f->phase != TouchPhase::Ended && f->phase != TouchPhase::Canceled)
                    f->phase = TouchPhase::Moved;
            }
            else
            {
                // Down, move and up queued together: the down gives Began, the move shifts it, and
                // the up stops here, to be applied as Ended in the next frame.
                if (settled)
                    break;
                if (q.kind == QueuedTouch::Kind::Up)
                    f->position = q.position;
                f->time = q.time;
                f->phase = q.kind == QueuedTouch::Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            }
        }
        // Moves, ups and cancels whose finger is not in the list also end up here and are dropped.
        s.queue.pop_front();
    }
}

// Tracks the fingers that are down at feeding time, ahead of the frame list. With multi-touch off
// and finger 0 held, a down of finger 1 is refused; as finger 1 is not recorded, its moves and its
// up are refused too.
bool AcceptsFinger(int finger, QueuedTouch::Kind kind)
{
    auto& s = S();
    auto it = std::find(s.downFingers.begin(), s.downFingers.end(), finger);
    if (kind == QueuedTouch::Kind::Down)
    {
        // A repeated down passes without a second entry, so that a single up clears the finger.
        if (it != s.downFingers.end())
            return true;
        if (!s.multiTouch && !s.downFingers.empty())
            return false;
        s.downFingers.push_back(finger);
        return true;
    }
    if (it == s.downFingers.end())
        return false;
    if (kind == QueuedTouch::Kind::Up || kind == QueuedTouch::Kind::Cancel)
        s.downFingers.erase(it);
    return true;
}

// Returns false when the touch was not taken.
bool QueueTouchOnly(QueuedTouch::Kind kind, int finger, Vector2& topLeft, double t)
{
    // Checked before the filter, so that a finger out of range is not recorded as down. The index
    // also addresses lastTopLeft and must be 0 to 63.
    if (finger < 0 || finger >= PointerId::maxTouchPointers)
        return false;
    if (!AcceptsFinger(finger, kind))
        return false;
    // The position is a reference, so the caller's event gets the recalled point as well.
    if (kind == QueuedTouch::Kind::Cancel)
        topLeft = S().lastTopLeft[static_cast<size_t>(finger)];
    S().lastTopLeft[static_cast<size_t>(finger)] = topLeft;
    S().queue.push_back(QueuedTouch{kind, finger, BottomLeft(topLeft), t});
    return true;
}

// Feeds both outputs with the same time stamp: the queue for the frame list, then the listeners. A
// refused touch reaches neither.
void QueueTouch(QueuedTouch::Kind kind, int finger, Vector2 topLeft, std::optional<double> time,
                InputEvent::Type type)
{
    double t = Now(time);
    if (!QueueTouchOnly(kind, finger, topLeft, t))
        return;
    InputEvent e;
    e.type = type;
    // Finger 0 becomes pointer 1, because pointer 0 is the mouse.
    e.pointerId = PointerId::touchPointerIdBase + finger;
    e.position = topLeft;
    e.modifiers = S().modifiers;
    e.time = t;
    Notify(e);
}

// A mouse button going down or up: its pointer event and, when touches are simulated,
// the first finger for the left button.
void MouseButton(int button, Vector2 position, bool down)
{
    if (button < 0 || button > 2)
        return;
    S().mousePosition = BottomLeft(position);
    S().mouseButtons[static_cast<size_t>(button)] = down;
    // The result is ignored: the mouse event below goes out even when the finger is refused, for
    // example while a real finger is down in single-touch mode.
    if (button == 0 && S().simulateTouch)
        QueueTouchOnly(down ? QueuedTouch::Kind::Down : QueuedTouch::Kind::Up, 0, position,
                       Time::RealtimeSinceStartup());
    InputEvent e;
    e.type = down ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp;
    e.pointerId = PointerId::mousePointerId;
    e.button = button;
    e.position = position;
    e.modifiers = S().modifiers;
    e.time = Time::RealtimeSinceStartup();
    Notify(e);
}

} // namespace

void Input::SetScreenSize(int width, int height)
{
    // Zero and negative sizes become 1.
    S().screenWidth = std::max(width, 1);
    S().screenHeight = std::max(height, 1);
}
int Input::ScreenWidth() { return S().screenWidth; }
int Input::ScreenHeight() { return S().screenHeight; }
float Input::DisplayScale() { return S().displayScale; }
void Input::SetDisplayScale(float pixelsPerPoint)
{
    // Positions are divided by the scale, so zero or a negative value is ignored and the previous
    // scale stays.
    if (pixelsPerPoint > 0)
        S().displayScale = pixelsPerPoint;
}

bool Input::MultiTouchEnabled() { return S().multiTouch; }
bool Input::SimulateTouchWithMouse() { return S().simulateTouch; }
void Input::SetSimulateTouchWithMouse(bool enabled) { S().simulateTouch = enabled; }
void Input::SetMultiTouchEnabled(bool enabled) { S().multiTouch = enabled; }

void Input::TouchDown(int fingerIndex, Vector2 position, std::optional<double> time)
{
    QueueTouch(QueuedTouch::Kind::Down, fingerIndex, position, time, InputEvent::Type::PointerDown);
}
void Input::TouchMove(int fingerIndex, Vector2 position, std::optional<double> time)
{
    QueueTouch(QueuedTouch::Kind::Move, fingerIndex, position, time, InputEvent::Type::PointerMove);
}
void Input::TouchUp(int fingerIndex, Vector2 position, std::optional<double> time)
{
    QueueTouch(QueuedTouch::Kind::Up, fingerIndex, position, time, InputEvent::Type::PointerUp);
}
void Input::TouchCancel(int fingerIndex, std::optional<double> time)
{
    // The empty position is only a filler; QueueTouchOnly replaces it with the finger's last one.
    QueueTouch(QueuedTouch::Kind::Cancel, fingerIndex, {}, time, InputEvent::Type::PointerCancel);
}

void Input::MouseDown(int button, Vector2 position) { MouseButton(button, position, true); }

void Input::MouseUp(int button, Vector2 position) { MouseButton(button, position, false); }

void Input::MouseMove(Vector2 position)
{
    S().mousePosition = BottomLeft(position);
    // Only a drag with the left button held moves finger 0; plain hovering must not create touch
    // events.
    if (S().mouseButtons[0] && S().simulateTouch)
        QueueTouchOnly(QueuedTouch::Kind::Move, 0, position, Time::RealtimeSinceStartup());
    InputEvent e;
    e.type = InputEvent::Type::PointerMove;
    e.pointerId = PointerId::mousePointerId;
    e.position = position;
    e.modifiers = S().modifiers;
    e.time = Time::RealtimeSinceStartup();
    Notify(e);
}

void Input::MouseWheel(Vector2 delta)
{
    InputEvent e;
    e.type = InputEvent::Type::Wheel;
    e.pointerId = PointerId::mousePointerId;
    // The wheel report has no position, so the stored mouse position is flipped back to the
    // top-left origin that events use.
    e.position = {S().mousePosition.x, static_cast<float>(S().screenHeight) - S().mousePosition.y};
    e.delta = delta;
    e.modifiers = S().modifiers;
    e.time = Time::RealtimeSinceStartup();
    Notify(e);
}

void Input::KeyDown(KeyCode key, EventModifiers modifiers, char32_t character)
{
    // The key table and the modifiers change before the listeners run, so a listener that calls
    // GetKey already sees the key down.
    S().keys[KeyIndex(key)] = key != KeyCode::None;
    UpdateModifier(key, true);
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.key = key;
    // The caller's modifiers count for this event only and are not stored.
    e.modifiers = modifiers | S().modifiers;
    e.character = character;
    e.time = Time::RealtimeSinceStartup();
    Notify(e);
}

void Input::KeyUp(KeyCode key, EventModifiers modifiers)
{
    S().keys[KeyIndex(key)] = false;
    UpdateModifier(key, false);
    InputEvent e;
    e.type = InputEvent::Type::KeyUp;
    e.key = key;
    e.modifiers = modifiers | S().modifiers;
    e.time = Time::RealtimeSinceStartup();
    Notify(e);
}

void Input::TextInput(const std::string& text)
{
    InputEvent e;
    e.type = InputEvent::Type::Text;
    e.text = text;
    e.modifiers = S().modifiers;
    e.time = Time::RealtimeSinceStartup();
    Notify(e);
}

std::span<const PlatformTouch> Input::Touches()
{
    auto& s = S();
    int frame = Time::FrameCount();
    if (s.builtFrame != frame)
    {
        // Later reads in this frame return the same list. Events fed after the first read wait for
        // the next frame.
        s.builtFrame = frame;
        BuildFrame();
    }
    return {s.fingers.data(), s.fingers.size()};
}

bool Input::GetKey(KeyCode key) { return key != KeyCode::None && S().keys[KeyIndex(key)]; }
EventModifiers Input::Modifiers() { return S().modifiers; }
Vector2 Input::MousePosition() { return S().mousePosition; }
bool Input::GetMouseButton(int button)
{
    return button >= 0 && button <= 2 && S().mouseButtons[static_cast<size_t>(button)];
}

void Input::AddListener(const Listener& listener) { S().listeners.push_back(listener); }
void Input::RemoveListener(const Listener& listener)
{
    auto& l = S().listeners;
    auto it = std::find(l.begin(), l.end(), listener);
    if (it != l.end())
        l.erase(it);
}

void Input::Reset()
{
    auto& s = S();
    s.fingers.clear();
    s.queue.clear();
    s.downFingers.clear();
    // Makes a read in the same frame build the list again. The last positions can stay, since a
    // cancel reads one only after a down has written it.
    s.builtFrame = -1;
    s.keys.fill(false);
    s.modifiers = EventModifiers::None;
    s.mousePosition = {};
    s.mouseButtons.fill(false);
    // An InputAction that is on keeps its own enabled flag, so it hears events again only after
    // Disable and then Enable.
    s.listeners.clear();
    s.multiTouch = false;
    s.simulateTouch = true;
    s.displayScale = 1;
    s.screenWidth = 1280;
    s.screenHeight = 720;
}

} // namespace Zenvar::Engine
