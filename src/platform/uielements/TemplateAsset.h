#pragma once

#include "platform/uielements/StyleSheet.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zenvar::UIElements
{

class VisualElement;
class TemplateContainer;

// One node of a template document, as read.
struct TemplateNode
{
    std::string type;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::string> styleSheets;          // <Style src> under this element
    std::vector<TemplateNode> children;
    // For <Instance template="x">: the template's alias, and overrides of
    // attributes of named elements inside it.
    std::string instanceOf;
    struct Override
    {
        std::string elementName, attribute, value;
    };
    std::vector<Override> overrides;
    int line = 0;
};

// A template document: elements with names, classes, inline styles and typed
// attributes, the sheets it refers to and the templates it nests. Read with no
// DTD and no entities; faults are collected in Errors() and the faulty part left out.
class TemplateAsset
{
public:
    static constexpr const char* FileExtension = ".tml";
    static constexpr const char* StyleSheetExtension = ".tss";
    static constexpr int MaxDepth = 64;          // element nesting
    static constexpr int MaxInstanceDepth = 16;  // templates inside templates

    // Reads a document; `path` (under the UI resources root) names it and is the
    // base of relative references.
    static std::shared_ptr<TemplateAsset> Parse(std::string_view xml, std::string path);
    // Loads and caches a document by path under the UI resources root; nothing when missing.
    static std::shared_ptr<TemplateAsset> Load(const std::string& path);
    // Loads and caches a style sheet by path (its imports resolve against it).
    static std::shared_ptr<StyleSheet> LoadStyleSheet(const std::string& path);
    static void ClearCache();

    const std::string& Path() const { return _path; }
    // The document's file name without folder and extension.
    std::string Name() const;
    const std::vector<std::string>& Errors() const { return _errors; }
    bool HasErrors() const { return !_errors.empty(); }
    const std::vector<TemplateNode>& Roots() const { return _roots; }

    // A new container holding a clone of the document's elements.
    std::shared_ptr<TemplateContainer> Instantiate() const;
    // Clones the document's elements into `target` (and adds the document's sheets to it).
    void CloneTree(VisualElement& target) const;

private:
    void CloneInto(VisualElement& target, int depth, const std::vector<TemplateNode::Override>& overrides) const;
    std::shared_ptr<VisualElement> Build(const TemplateNode& node, int depth,
                                         const std::vector<TemplateNode::Override>& overrides) const;

    std::string _path;
    std::vector<std::string> _styleSheets;       // document-level sheets
    std::map<std::string, std::string> _templates; // alias -> path
    std::vector<TemplateNode> _roots;
    mutable std::vector<std::string> _errors;
};

} // namespace Zenvar::UIElements
