/*
 * A visual element that also remembers which template filled it, so instantiated content has one
 * parent.
 */
#pragma once

#include "platform/uielements/VisualElement.h"

#include <string>

namespace Zenvar::UIElements
{

// The element an instantiated template sits in.
class TemplateContainer : public VisualElement
{
public:
    TemplateContainer() = default;
    explicit TemplateContainer(std::string templateId) : _templateId(std::move(templateId)) {}
    std::string_view TypeName() const override { return "TemplateContainer"; }
    const std::string& TemplateId() const { return _templateId; }

private:
    // Template cloning passes the document's Name() here; it stays empty after default
    // construction.
    std::string _templateId;
};

} // namespace Zenvar::UIElements
