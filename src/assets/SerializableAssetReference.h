#pragma once

#include "assets/Asset.h"
#include "platform/base/Exceptions.h"
#include "platform/engine/Object.h"

#include <memory>

namespace Zenvar::Assets
{

// An engine object that holds one reference-counted asset. TImpl is the concrete
// subclass made by Instantiate.
template <class TImpl, class TAsset> class SerializableAssetReference : public Engine::Object
{
public:
    bool HasValue() const { return static_cast<bool>(_value); }

    // The held asset while it still has a reference, else none.
    std::shared_ptr<TAsset> Value() const { return _value && _value->Refs() >= 1 ? _value : nullptr; }
    explicit operator std::shared_ptr<TAsset>() const { return Value(); }

    // A new object holding the asset, with one reference added.
    static std::shared_ptr<TImpl> Instantiate(std::shared_ptr<TAsset> asset)
    {
        if (!asset)
            throw ArgumentNullException("asset");
        auto reference = std::make_shared<TImpl>();
        reference->_value = asset;
        asset->AddRef();
        return reference;
    }

    void AddRef()
    {
        if (_value)
            _value->AddRef();
    }

    // Gives back one reference; once the asset is disposed the object forgets it.
    void Dispose()
    {
        if (!_value)
            return;
        _value->Dispose();
        if (_value->IsDisposed())
            _value.reset();
    }

protected:
    std::shared_ptr<TAsset> _value;
};

} // namespace Zenvar::Assets
