#pragma once

#include <memory>
#include <string>

namespace Zenvar::Skeletal
{

enum class AttachmentType
{
    Region,
    Mesh
};

// Something a slot can show. Attachments are shared between skins; `Copy` makes an
// independent one that can be re-pointed at another atlas region.
class Attachment
{
public:
    explicit Attachment(std::string name) : _name(std::move(name)) {}
    virtual ~Attachment() = default;

    const std::string& Name() const { return _name; }
    virtual AttachmentType Type() const = 0;
    virtual std::shared_ptr<Attachment> Copy() const = 0;

protected:
    Attachment(const Attachment&) = default;
    Attachment& operator=(const Attachment&) = default;

private:
    std::string _name;
};

} // namespace Zenvar::Skeletal
