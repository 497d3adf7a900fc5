#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Zenvar::Engine
{

class GameObject;

// Where a scene object is: local position, rotation and scale relative to its parent,
// in the world's left-handed, Y-up space. The world matrix is cached and recomputed only
// after this node or one of its ancestors moved. Children are ordered; the order is the
// sibling index.
class Transform final : public Component
{
public:
    ~Transform() override;

    Transform* Parent() const { return _parent; }
    // Keeps the world pose when `worldPositionStays`, else keeps the local values.
    // A null parent makes the object a root of its scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();

    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform& GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A descendant by a path of child names separated by "/", or null.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& parent) const;
    void DetachChildren();

    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 position);
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion rotation);
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 scale);
    Vector3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
    void SetLocalPositionAndRotation(Vector3 position, Quaternion rotation);

    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Quaternion Rotation() const;
    void SetRotation(Quaternion rotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);
    // The world scale as far as a vector can hold it (exact without skew).
    Vector3 LossyScale() const;

    const Matrix4x4& LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    void SetForward(Vector3 forward) { SetRotation(Quaternion::LookRotation(forward)); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    Vector3 TransformPoint(Vector3 point) const { return LocalToWorldMatrix().MultiplyPoint3x4(point); }
    Vector3 InverseTransformPoint(Vector3 point) const;
    // Directions are rotated only; vectors are also scaled.
    Vector3 TransformDirection(Vector3 direction) const { return Rotation() * direction; }
    Vector3 InverseTransformDirection(Vector3 direction) const
    {
        return Quaternion::Inverse(Rotation()) * direction;
    }
    Vector3 TransformVector(Vector3 vector) const { return LocalToWorldMatrix().MultiplyVector(vector); }
    Vector3 InverseTransformVector(Vector3 vector) const;

    void Translate(Vector3 translation, bool relativeToSelf = true);
    void Rotate(Vector3 eulerDegrees, bool relativeToSelf = true);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    // Turns forward toward the world point, with up as close to `worldUp` as possible.
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::Up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::Up())
    {
        LookAt(target.Position(), worldUp);
    }

    // Whether the transform changed since the flag was last cleared.
    bool HasChanged() const { return _hasChanged; }
    void SetHasChanged(bool changed) { _hasChanged = changed; }

    // How many world matrices have been computed, for tests of the cache.
    static long long WorldMatrixComputations();

private:
    friend class GameObject;
    friend class Instantiator;
    friend class Scene;
    friend class SceneManager;
    friend class SceneRuntime;

    Transform() = default;
    void MarkDirty();
    void ComputeWorld() const;
    // Takes the object out of its parent's children or its scene's roots.
    std::unique_ptr<GameObject> Detach();
    // Hands an object taken out by Detach to a parent (or to `scene` as a root) at `index` (-1: last).
    static void Attach(std::unique_ptr<GameObject> object, Transform* parent, class Scene* scene, int index);
    void SetSceneRecursive(class Scene* scene);

    Transform* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::One();
    mutable Matrix4x4 _localToWorld = Matrix4x4::Identity();
    mutable Quaternion _worldRotation;
    mutable bool _dirty = true;
    bool _hasChanged = true;
};

} // namespace Zenvar::Engine

#include "platform/engine/GameObject.h"
