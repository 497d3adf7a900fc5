/*
 * Reads template documents into trees of plain nodes and clones those trees into live elements as
 * often as asked. Parse resolves references to paths but loads nothing; sheets and nested
 * templates are fetched through the caches when CloneInto and Build run. An Instance node makes
 * Build load another document and clone it into a container, so the two functions recurse through
 * each other across documents. Faults in either phase go into the asset's error list, and the work
 * goes on without the faulty part where it can.
 */
#include "platform/uielements/TemplateAsset.h"

#include "platform/engine/Debug.h"
#include "platform/uielements/ElementFactory.h"
#include "platform/uielements/TemplateContainer.h"
#include "platform/uielements/UIResources.h"
#include "platform/uielements/VisualElement.h"

#include <pugixml.hpp>

#include <mutex>
#include <sstream>

namespace Zenvar::UIElements
{

namespace
{
// Guards both maps. It is held just for a lookup or a store, never while a sheet is parsed: the
// import loader calls LoadStyleSheet again, and this mutex cannot be locked twice by one thread.
std::mutex s_cacheMutex;
std::map<std::string, std::shared_ptr<TemplateAsset>> s_templates;
std::map<std::string, std::shared_ptr<StyleSheet>> s_sheets;
// Counts the instances being cloned on this thread. Element depth starts again at 0 in each nested
// document, so this counter is what ends a template that contains itself.
thread_local int t_instanceDepth = 0;

// Drops a namespace prefix: "ui:Button" becomes "Button", and a name without a colon is unchanged.
std::string LocalName(const char* name)
{
    std::string n(name);
    auto colon = n.rfind(':');
    return colon == std::string::npos ? n : n.substr(colon + 1);
}

// Copies one XML element and its subtree into `out`. It returns false just for excess depth, and
// the caller then drops that node; other faults are recorded and the node is kept.
bool ReadNode(const pugi::xml_node& xml, TemplateNode& out, int depth, const std::string& path,
              std::vector<std::string>& errors)
{
    // Top-level elements start at depth 1, so 64 levels are accepted and the 65th is refused.
    if (depth > TemplateAsset::MaxDepth)
    {
        errors.push_back("elements nested too deep");
        return false;
    }
    out.type = LocalName(xml.name());
    out.line = static_cast<int>(xml.offset_debug());
    for (auto a : xml.attributes())
        out.attributes.emplace_back(a.name(), a.value());
    if (out.type == "Instance")
    {
        out.instanceOf = xml.attribute("template").value();
        if (out.instanceOf.empty())
            errors.push_back("Instance without a template");
    }
    for (auto child : xml.children())
    {
        if (child.type() != pugi::node_element)
            continue;
        auto name = LocalName(child.name());
        if (name == "Style")
        {
            // The reference is resolved against this document's own path, so the node stores a
            // path that LoadStyleSheet can use later without knowing the document.
            auto ref = UIResources::Resolve(child.attribute("src").value(), path);
            if (ref)
                out.styleSheets.push_back(*ref);
            else
                errors.push_back(std::string("bad style reference \"") + child.attribute("src").value() + "\"");
            continue;
        }
        if (name == "AttributeOverrides")
        {
            // Each attribute except element-name becomes one override: element-name="ok"
            // text="Yes" tooltip="Go" gives two, both aimed at "ok". Build reads them for Instance
            // nodes only.
            std::string element = child.attribute("element-name").value();
            for (auto a : child.attributes())
                if (std::string(a.name()) != "element-name")
                    out.overrides.push_back({element, a.name(), a.value()});
            continue;
        }
        TemplateNode node;
        if (ReadNode(child, node, depth + 1, path, errors))
            out.children.push_back(std::move(node));
    }
    return true;
}

// Handles the attributes common to all elements first, then those the type declares. `traits` is
// null for an instance's container, which therefore takes the common ones only. A name that
// matches nothing is ignored without an error.
void ApplyAttribute(VisualElement& e, const ElementTraits* traits, const std::string& name, const std::string& value,
                    std::vector<std::string>& errors)
{
    if (name == "name")
        e.SetName(value);
    else if (name == "class")
    {
        std::istringstream in(value);
        std::string c;
        while (in >> c)
            e.AddToClassList(c);
    }
    else if (name == "style")
    {
        // Inline declarations; a bad one is reported and skipped.
        size_t start = 0;
        while (start < value.size())
        {
            size_t end = value.find(';', start);
            auto decl = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Moves past this declaration before any check, so each `continue` below still
            // advances the loop.
            start = end == std::string::npos ? value.size() : end + 1;
            auto colon = decl.find(':');
            if (decl.find_first_not_of(" \t\r\n") == std::string::npos)
                continue;
            if (colon == std::string::npos)
            {
                errors.push_back("bad style declaration \"" + decl + "\"");
                continue;
            }
            // " width : 10px" gives the key "width" and the value " 10px"; the value's blanks are
            // left for SetFromText. A key of blanks only ends up empty.
            auto key = decl.substr(0, colon);
            key.erase(0, key.find_first_not_of(" \t\r\n"));
            key.erase(key.find_last_not_of(" \t\r\n") + 1);
            if (!e.Style().SetFromText(key, decl.substr(colon + 1)))
                errors.push_back("bad style declaration \"" + decl + "\"");
        }
    }
    else if (name == "picking-mode")
    {
        if (value == "Ignore" || value == "ignore")
            e.SetPickingMode(PickingMode::Ignore);
        else if (value == "Position" || value == "position")
            e.SetPickingMode(PickingMode::Position);
        else
            errors.push_back("bad picking-mode \"" + value + "\"");
    }
    else if (name == "focusable")
        e.SetFocusable(value == "true" || value == "True");
    else if (name == "tabindex")
        e.SetTabIndex(ElementFactory::ToInt(value));
    else if (name == "enabled")
        e.SetEnabled(!(value == "false" || value == "False"));
    else if (name == "template" || name == "content-container")
        return;
    else if (traits)
    {
        for (auto& a : traits->attributes)
            if (a.name == name)
            {
                // The check comes before apply, so a rejected value leaves the element as it was.
                if (!ElementFactory::Validate(a, value))
                {
                    errors.push_back("bad value \"" + value + "\" for " + traits->typeName + "." + name);
                    return;
                }
                // An attribute may be declared without an apply function; its value is then
                // checked but has no effect.
                if (a.apply)
                    a.apply(e, value);
                return;
            }
    }
}
} // namespace

// Never returns null: a document that cannot be used yields an asset with errors and no roots, so
// callers must look at Errors().
std::shared_ptr<TemplateAsset> TemplateAsset::Parse(std::string_view xml, std::string path)
{
    auto asset = std::make_shared<TemplateAsset>();
    asset->_path = std::move(path);
    pugi::xml_document doc;
    // No entity beyond the five predefined ones is ever expanded; a document type
    // declaration makes the document invalid.
    auto result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_doctype);
    if (!result)
    {
        asset->_errors.push_back(std::string("malformed document: ") + result.description() + " at " +
                                 std::to_string(result.offset));
        return asset;
    }
    // parse_doctype keeps the declaration as a node for this loop to find; with the default flags
    // alone the parser would skip it silently.
    for (auto node : doc.children())
        if (node.type() == pugi::node_doctype)
        {
            asset->_errors.push_back("document type declarations are not allowed");
            return asset;
        }
    auto root = doc.document_element();
    if (LocalName(root.name()) != "Template")
    {
        asset->_errors.push_back("the root element must be Template");
        return asset;
    }
    for (auto child : root.children())
    {
        if (child.type() != pugi::node_element)
            continue;
        auto name = LocalName(child.name());
        if (name == "Style")
        {
            if (auto ref = UIResources::Resolve(child.attribute("src").value(), asset->_path))
                asset->_styleSheets.push_back(*ref);
            else
                asset->_errors.push_back(std::string("bad style reference \"") + child.attribute("src").value() + "\"");
            continue;
        }
        if (name == "Template")
        {
            auto alias = std::string(child.attribute("name").value());
            auto ref = UIResources::Resolve(child.attribute("src").value(), asset->_path);
            if (alias.empty() || !ref)
                asset->_errors.push_back("bad template reference \"" + alias + "\"");
            else
                asset->_templates[alias] = *ref;
            continue;
        }
        TemplateNode node;
        if (ReadNode(child, node, 1, asset->_path, asset->_errors))
            asset->_roots.push_back(std::move(node));
    }
    return asset;
}

std::string TemplateAsset::Name() const
{
    auto slash = _path.rfind('/');
    auto file = slash == std::string::npos ? _path : _path.substr(slash + 1);
    // Cuts at the first dot, not the last: "ui/menu.main.tml" gives "menu".
    auto dot = file.find('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// Callers share the cached asset, including the errors that cloning adds to it. A missing file is
// not cached, so a later call tries again, whereas a malformed document is cached with its errors.
std::shared_ptr<TemplateAsset> TemplateAsset::Load(const std::string& path)
{
    auto resolved = UIResources::Resolve(path);
    if (!resolved)
        return nullptr;
    {
        std::lock_guard lock(s_cacheMutex);
        auto it = s_templates.find(*resolved);
        if (it != s_templates.end())
            return it->second;
    }
    auto text = UIResources::ReadText(*resolved);
    if (!text)
        return nullptr;
    auto asset = Parse(*text, *resolved);
    // The lock was released while reading, so two threads may both parse the same path; the later
    // store replaces the earlier, and each caller keeps a valid asset.
    std::lock_guard lock(s_cacheMutex);
    s_templates[*resolved] = asset;
    return asset;
}

std::shared_ptr<StyleSheet> TemplateAsset::LoadStyleSheet(const std::string& path)
{
    auto resolved = UIResources::Resolve(path);
    if (!resolved)
        return nullptr;
    {
        std::lock_guard lock(s_cacheMutex);
        auto it = s_sheets.find(*resolved);
        if (it != s_sheets.end())
            return it->second;
    }
    auto text = UIResources::ReadText(*resolved);
    if (!text)
        return nullptr;
    std::string base = *resolved;
    // Imports resolve against the importing sheet's folder and come back through LoadStyleSheet,
    // so they share the cache. `base` is captured by copy, so the loader does not depend on this
    // call's locals.
    StyleSheetLoader loader = [base](const std::string& ref) -> std::shared_ptr<StyleSheet> {
        auto target = UIResources::Resolve(ref, base);
        return target ? LoadStyleSheet(*target) : nullptr;
    };
    auto name = base.substr(base.rfind('/') == std::string::npos ? 0 : base.rfind('/') + 1);
    auto sheet = StyleSheet::Parse(*text, name.substr(0, name.find('.')), loader);
    // Runs only after a real parse; a cache hit does not repeat the warnings.
    for (auto& e : sheet->Errors())
        Engine::Debug::LogWarning("UI: " + base + ": " + e);
    std::lock_guard lock(s_cacheMutex);
    s_sheets[*resolved] = sheet;
    return sheet;
}

// Assets and sheets still held elsewhere stay alive through their shared pointers; only later
// loads read the files again.
void TemplateAsset::ClearCache()
{
    std::lock_guard lock(s_cacheMutex);
    s_templates.clear();
    s_sheets.clear();
}

// Returns null when the element cannot be made, and the callers then leave it out with its whole
// subtree. Although const, it appends to the mutable error list, so cloning twice records the same
// fault twice.
std::shared_ptr<VisualElement> TemplateAsset::Build(const TemplateNode& node, int depth,
                                                    const std::vector<TemplateNode::Override>& overrides) const
{
    std::shared_ptr<VisualElement> element;
    const ElementTraits* traits = nullptr;
    if (!node.instanceOf.empty())
    {
        auto alias = _templates.find(node.instanceOf);
        std::shared_ptr<TemplateAsset> nested;
        if (alias != _templates.end())
            nested = Load(alias->second);
        // An undeclared alias and a file that cannot be loaded both end here.
        if (!nested)
        {
            _errors.push_back("unknown template \"" + node.instanceOf + "\"");
            return nullptr;
        }
        // The counter is 0 at the outermost instance, so 16 nested levels are built and the next
        // is refused.
        if (t_instanceDepth >= MaxInstanceDepth)
        {
            _errors.push_back("templates nested too deep at \"" + node.instanceOf + "\"");
            return nullptr;
        }
        auto container = std::make_shared<TemplateContainer>(nested->Name());
        ++t_instanceDepth;
        // This instance's overrides go after the inherited ones. The last match wins below, so if
        // an outer document sets text to "A" and this node sets "B", the element gets "B".
        auto inner = overrides;
        inner.insert(inner.end(), node.overrides.begin(), node.overrides.end());
        try
        {
            nested->CloneInto(*container, 0, inner);
        }
        catch (...)
        {
            // Without this, an exception would leave the counter raised and shrink the limit for
            // later clones on this thread.
            --t_instanceDepth;
            throw;
        }
        --t_instanceDepth;
        // The nested document reports into its own list, so its faults are copied here under its
        // name. When it is this same asset, they are in the list already.
        if (nested.get() != this)
        {
            auto nestedErrors = nested->Errors(); // a copy: the nested document may be this one
            for (auto& e : nestedErrors)
                _errors.push_back(nested->Name() + ": " + e);
        }
        element = container;
    }
    else
    {
        traits = ElementFactory::Find(node.type);
        if (!traits)
        {
            _errors.push_back("unknown element type \"" + node.type + "\"");
            return nullptr;
        }
        element = traits->create();
    }
    // The name is found first because overrides match on it and it may be written after the
    // attributes they change. An unnamed element matches no override.
    std::string elementName;
    for (auto& [k, v] : node.attributes)
        if (k == "name")
            elementName = v;
    for (auto& [k, v] : node.attributes)
    {
        std::string value = v;
        for (auto& o : overrides)
            if (!elementName.empty() && o.elementName == elementName && o.attribute == k)
                value = o.value;
        ApplyAttribute(*element, traits, k, value, _errors);
    }
    // Overrides may also set attributes the element does not write itself.
    for (auto& o : overrides)
        if (!elementName.empty() && o.elementName == elementName &&
            std::none_of(node.attributes.begin(), node.attributes.end(), [&](auto& a) { return a.first == o.attribute; }))
            ApplyAttribute(*element, traits, o.attribute, o.value, _errors);
    for (auto& sheetPath : node.styleSheets)
    {
        if (auto sheet = LoadStyleSheet(sheetPath))
            element->AddStyleSheet(sheet);
        else
            _errors.push_back("missing style sheet \"" + sheetPath + "\"");
    }
    // Children get the overrides passed in, not the node's own, which apply only inside the
    // instantiated template. Children of an instance are added after the template's elements.
    if (depth < MaxDepth)
        for (auto& child : node.children)
            if (auto c = Build(child, depth + 1, overrides))
                element->Add(c);
    return element;
}

// Adds the document's sheets to the target, then its roots in document order; a root that fails to
// build is skipped.
void TemplateAsset::CloneInto(VisualElement& target, int depth, const std::vector<TemplateNode::Override>& overrides) const
{
    for (auto& sheetPath : _styleSheets)
    {
        if (auto sheet = LoadStyleSheet(sheetPath))
            target.AddStyleSheet(sheet);
        else
            _errors.push_back("missing style sheet \"" + sheetPath + "\"");
    }
    for (auto& node : _roots)
        if (auto e = Build(node, depth + 1, overrides))
            target.Add(e);
}

void TemplateAsset::CloneTree(VisualElement& target) const { CloneInto(target, 0, {}); }

std::shared_ptr<TemplateContainer> TemplateAsset::Instantiate() const
{
    // The document's sheets land on this container, so they come with the clone wherever it is
    // added.
    auto container = std::make_shared<TemplateContainer>(Name());
    CloneTree(*container);
    return container;
}

} // namespace Zenvar::UIElements
