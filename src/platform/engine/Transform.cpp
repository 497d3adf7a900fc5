/*
 * Keeps the object tree and a lazily computed world pose for each node. A parent's _children owns
 * the child objects, a scene's _roots owns the parentless ones, and Detach and Attach move that
 * ownership. Setters store local values and call MarkDirty, which spreads down the tree; reads go
 * through LocalToWorldMatrix, which recomputes up the parent chain only where needed. World
 * setters first convert their value into the parent's space.
 */
#include "platform/engine/Transform.h"

#include "platform/base/Exceptions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRuntime.h"

#include <algorithm>
#include <atomic>

namespace Zenvar::Engine
{

namespace
{

// Counts actual recomputations, not reads, so it shows how well the cached matrices are reused.
std::atomic<long long> s_worldComputations{0};

} // namespace

long long Transform::WorldMatrixComputations()
{
    return s_worldComputations.load();
}

Transform::~Transform()
{
    // Children go first, deepest first, while their parent is still whole.
    while (!_children.empty())
    {
        // The child leaves the list before it is destroyed, so _children holds no half-destroyed
        // entry.
        auto child = std::move(_children.back());
        _children.pop_back();
        child.reset();
    }
}

Transform& Transform::Root()
{
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return *t;
}

Transform& Transform::GetChild(int index) const
{
    if (index < 0 || index >= ChildCount())
        throw ArgumentOutOfRangeException("Transform child out of bounds");
    return _children[static_cast<size_t>(index)]->GetTransform();
}

// A linear search in the owning list, the parent's children or the scene's roots. The result is 0
// when the object is not found there.
int Transform::GetSiblingIndex() const
{
    GameObject* self = &GetGameObject();
    if (_parent)
    {
        auto& list = _parent->_children;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == self)
                return static_cast<int>(i);
        return 0;
    }
    if (Scene* scene = self->_scene)
        for (size_t i = 0; i < scene->_roots.size(); ++i)
            if (scene->_roots[i].get() == self)
                return static_cast<int>(i);
    return 0;
}

// The index counts positions after the object has been taken out: in A B C D, moving A to 2 gives
// B C A D. Values out of range are clamped to the ends.
void Transform::SetSiblingIndex(int index)
{
    GameObject* self = &GetGameObject();
    auto& list = _parent ? _parent->_children : self->_scene->_roots;
    int current = GetSiblingIndex();
    auto owned = std::move(list[static_cast<size_t>(current)]);
    list.erase(list.begin() + current);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling()
{
    auto& list = _parent ? _parent->_children : GetGameObject()._scene->_roots;
    // The size is one past the last position left after removal; SetSiblingIndex clamps it, so 4
    // becomes 3 in a list of four.
    SetSiblingIndex(static_cast<int>(list.size()));
}

// Follows child names separated by slashes and takes the first match at each level without
// backtracking. Empty parts are skipped, so "a//b" equals "a/b", and a path with no names gives
// null, not this transform.
Transform* Transform::Find(std::string_view path) const
{
    const Transform* node = this;
    while (!path.empty())
    {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty())
            continue;
        const Transform* next = nullptr;
        for (auto& child : node->_children)
            if (child->Name() == name)
            {
                next = &child->GetTransform();
                break;
            }
        if (!next)
            return nullptr;
        node = next;
    }
    return node == this ? nullptr : const_cast<Transform*>(node);
}

// A transform counts as a child of itself, which lets SetParent reject both itself and its
// descendants with one test.
bool Transform::IsChildOf(const Transform& parent) const
{
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &parent)
            return true;
    return false;
}

void Transform::DetachChildren()
{
    while (!_children.empty())
        _children.back()->GetTransform().SetParent(nullptr, true);
}

// The caller receives ownership, and dropping the result destroys the tree. The object's _scene is
// left as it was until Attach sets it.
std::unique_ptr<GameObject> Transform::Detach()
{
    GameObject* self = &GetGameObject();
    auto& list = _parent ? _parent->_children : self->_scene->_roots;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].get() == self)
        {
            auto owned = std::move(list[i]);
            list.erase(list.begin() + static_cast<long>(i));
            _parent = nullptr;
            return owned;
        }
    }
    throw InvalidOperationException("The object is not held by its parent or scene");
}

// The scene argument matters only without a parent; otherwise the parent's scene is used. A
// negative index, or one past the end, appends.
void Transform::Attach(std::unique_ptr<GameObject> object, Transform* parent, Scene* scene, int index)
{
    // Taken before the move below, which leaves the object pointer empty.
    Transform& t = object->GetTransform();
    auto& list = parent ? parent->_children : scene->_roots;
    Scene* newScene = parent ? parent->GetGameObject()._scene : scene;
    t._parent = parent;
    if (index < 0 || index > static_cast<int>(list.size()))
        index = static_cast<int>(list.size());
    list.insert(list.begin() + index, std::move(object));
    t.SetSceneRecursive(newScene);
    t.MarkDirty();
}

void Transform::SetSceneRecursive(Scene* scene)
{
    GameObject& go = GetGameObject();
    // Stopping here relies on a subtree lying wholly in one scene.
    if (go._scene == scene)
        return;
    go._scene = scene;
    for (auto& child : _children)
        child->GetTransform().SetSceneRecursive(scene);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == _parent)
        return;
    GameObject& go = GetGameObject();
    if (parent && parent->IsChildOf(*this))
        throw InvalidOperationException("Cannot make an object a child of itself or of its own descendant");
    // DestroyNow marks its tree before running callbacks, so a callback cannot move objects into
    // or out of a tree being destroyed.
    if (go._destroying || (parent && parent->GetGameObject()._destroying))
        return;

    Vector3 worldPosition;
    Quaternion worldRotation;
    Matrix4x4 world;
    // Read before Detach, since the world pose depends on the old parent. Without
    // worldPositionStays the local values are kept and the object moves with its new parent.
    if (worldPositionStays)
    {
        worldPosition = Position();
        worldRotation = Rotation();
        world = LocalToWorldMatrix();
    }

    Scene* scene = go._scene;
    // With a null parent the object becomes a root of the scene it was already in.
    auto owned = Detach();
    Attach(std::move(owned), parent, scene, -1);

    if (worldPositionStays)
    {
        // New local values that keep the world pose; the scale is the part of the
        // local matrix along the new local axes (exact unless the parents skew it).
        Quaternion parentRotation = parent ? parent->Rotation() : Quaternion::Identity();
        Quaternion local = (Quaternion::Inverse(parentRotation) * worldRotation).Normalized();
        Matrix4x4 parentInverse = parent ? parent->LocalToWorldMatrix().Inverse() : Matrix4x4::Identity();
        Matrix4x4 localMatrix = parentInverse * world;
        // Undoing the local rotation leaves the scale on the diagonal. Under an unrotated parent
        // at x 10 with scale 2, a child at world x 14 with scale 1 gets local x 2 and scale 0.5.
        Matrix4x4 unrotated = Matrix4x4::Rotate(Quaternion::Inverse(local)) * localMatrix;
        _localRotation = local;
        _localPosition = parent ? parent->InverseTransformPoint(worldPosition) : worldPosition;
        _localScale = {unrotated.m00, unrotated.m11, unrotated.m22};
        MarkDirty();
    }

    std::vector<ObjectRef<Component>> components;
    for (auto& c : go._components)
        components.emplace_back(c.get());
    for (auto& ref : components)
        if (Component* c = ref.Get())
            SceneRuntime::Invoke([c] { c->OnTransformParentChanged(); });
    if (GameObject* alive = ObjectRef<GameObject>(go).Get())
        SceneRuntime::RefreshActivation(*alive);
}

void Transform::MarkDirty()
{
    // Set ahead of the early return, so a further change is noted even when the matrix is already
    // stale.
    _hasChanged = true;
    if (_dirty)
        return;
    // A dirty node has only dirty descendants: a clean one would have cleaned its ancestors.
    _dirty = true;
    for (auto& child : _children)
        child->GetTransform().MarkDirty();
}

void Transform::ComputeWorld() const
{
    Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
    if (_parent)
    {
        // The parent's matrix must be fetched first: that call also refreshes the _worldRotation
        // read on the next line.
        _localToWorld = _parent->LocalToWorldMatrix() * local;
        _worldRotation = _parent->_worldRotation * _localRotation;
    }
    else
    {
        _localToWorld = local;
        _worldRotation = _localRotation;
    }
    _dirty = false;
    s_worldComputations.fetch_add(1, std::memory_order_relaxed);
}

// After the root of a chain of three moves, reading the last node computes three matrices; reading
// it again computes none.
const Matrix4x4& Transform::LocalToWorldMatrix() const
{
    if (_dirty || (_parent && _parent->_dirty))
        ComputeWorld();
    return _localToWorld;
}

void Transform::SetLocalPosition(Vector3 position)
{
    _localPosition = position;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion rotation)
{
    // Normalizing keeps rounding errors from building up over repeated turns and leaves a pure
    // rotation for the matrix.
    _localRotation = rotation.Normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 scale)
{
    _localScale = scale;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(Vector3 position, Quaternion rotation)
{
    _localPosition = position;
    _localRotation = rotation.Normalized();
    MarkDirty();
}

Vector3 Transform::Position() const
{
    const Matrix4x4& m = LocalToWorldMatrix();
    return {m.m03, m.m13, m.m23};
}

void Transform::SetPosition(Vector3 position)
{
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(position) : position);
}

Quaternion Transform::Rotation() const
{
    // Called for its side effect of bringing _worldRotation up to date.
    LocalToWorldMatrix();
    return _worldRotation;
}

void Transform::SetRotation(Quaternion rotation)
{
    // World rotation is parent times local, so the parent's inverse goes on the left.
    SetLocalRotation(_parent ? Quaternion::Inverse(_parent->Rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation)
{
    if (_parent)
        SetLocalPositionAndRotation(_parent->InverseTransformPoint(position),
                                    Quaternion::Inverse(_parent->Rotation()) * rotation);
    else
        SetLocalPositionAndRotation(position, rotation);
}

// Reads the diagonal after removing the world rotation. Skew from rotated children under unevenly
// scaled parents lies off the diagonal and is not reported.
Vector3 Transform::LossyScale() const
{
    Matrix4x4 unrotated = Matrix4x4::Rotate(Quaternion::Inverse(Rotation())) * LocalToWorldMatrix();
    return {unrotated.m00, unrotated.m11, unrotated.m22};
}

Vector3 Transform::InverseTransformPoint(Vector3 point) const
{
    return WorldToLocalMatrix().MultiplyPoint3x4(point);
}

// Applies rotation and scale but not translation, unlike InverseTransformPoint.
Vector3 Transform::InverseTransformVector(Vector3 vector) const
{
    return WorldToLocalMatrix().MultiplyVector(vector);
}

void Transform::Translate(Vector3 translation, bool relativeToSelf)
{
    SetPosition(Position() + (relativeToSelf ? TransformDirection(translation) : translation));
}

void Transform::Rotate(Vector3 eulerDegrees, bool relativeToSelf)
{
    Quaternion turn = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes; on the left, about the world's.
    if (relativeToSelf)
        SetLocalRotation(_localRotation * turn);
    else
        SetRotation(turn * Rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees)
{
    Quaternion turn = Quaternion::AngleAxis(degrees, axis);
    // Turns the offset from the point: an object at (1, 0, 0) turned 180 degrees about the y axis
    // through the origin lands at (-1, 0, 0).
    SetPosition(point + turn * (Position() - point));
    SetRotation(turn * Rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    Vector3 direction = worldPosition - Position();
    // A target within about 1e-6 units (its square is 1e-12) gives no usable direction, so the
    // rotation stays.
    if (direction.SqrMagnitude() < 1e-12f)
        return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

} // namespace Zenvar::Engine
