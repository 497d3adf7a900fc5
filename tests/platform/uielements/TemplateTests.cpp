/*
 * Checks how template text becomes an element tree: attributes, custom element types, rejected
 * documents, nested templates and the sheets they bring along. A template is parsed from a string
 * or loaded from disk into an asset, and Instantiate then builds a container that is searched by
 * element name. Tests with files write them through ResourceFolder first, and add the container to
 * a Panel and update it before they read resolved styles.
 */
#include "platform/uielements/ElementFactory.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/TemplateAsset.h"
#include "platform/uielements/TemplateContainer.h"
#include "platform/uielements/TextElement.h"
#include "platform/uielements/UIResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Zenvar;
using namespace Zenvar::UIElements;

namespace
{

// A custom element with typed attributes, made by the factory from its type name.
class Gauge : public VisualElement
{
public:
    std::string_view TypeName() const override { return "Gauge"; }
    // The starting values of steps, level, vertical and mode agree with the defaults in
    // RegisterGauge; the test for bad attributes expects steps and mode to keep them.
    int steps = 0;
    float level = 0;
    bool vertical = false;
    std::string mode = "linear";
    Engine::Color tint;
};

void RegisterGauge()
{
    // The cast is unchecked, so these setters may only be called with elements made by the Gauge
    // entry. They copy the helper, because they outlive this function.
    auto as = [](VisualElement& e) -> Gauge& { return static_cast<Gauge&>(e); };
    // Each attribute gives its name, type, default text, allowed values and setter. The mode
    // setter stores whatever it gets, so a value outside the list, such as "spiral", has to be
    // stopped before the setter runs.
    ElementFactory::Register({"Gauge",
                              [] { return std::make_shared<Gauge>(); },
                              {{"steps", AttributeType::Int, "0", {},
                                [as](VisualElement& e, const std::string& v) { as(e).steps = ElementFactory::ToInt(v); }},
                               {"level", AttributeType::Float, "0", {},
                                [as](VisualElement& e, const std::string& v) { as(e).level = ElementFactory::ToFloat(v); }},
                               {"is-vertical", AttributeType::Bool, "false", {},
                                [as](VisualElement& e, const std::string& v) { as(e).vertical = ElementFactory::ToBool(v); }},
                               {"mode", AttributeType::Enum, "linear", {"linear", "radial"},
                                [as](VisualElement& e, const std::string& v) { as(e).mode = v; }},
                               {"tint", AttributeType::Color, "#000", {},
                                [as](VisualElement& e, const std::string& v) { as(e).tint = ElementFactory::ToColor(v); }}}});
}

// Files under a temporary resources root.
struct ResourceFolder
{
    // The process id keeps test programs that run at the same time out of each other's folders.
    // Two instances within one process would share a folder.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("ui-templates-" + std::to_string(::getpid()));
    ResourceFolder()
    {
        std::filesystem::create_directories(root / "ui" / "parts");
        UIResources::SetRoot(root.string());
        // Templates cached under an earlier root must not answer for files with the same path
        // here.
        TemplateAsset::ClearCache();
    }
    ~ResourceFolder()
    {
        TemplateAsset::ClearCache();
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& path, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it. It does not create folders, so path must lie in one made by the
        // constructor.
        std::ofstream(root / path) << text;
    }
};

} // namespace

TEST(Templates, ElementsAttributesAndCustomTypes)
{
    // The type must be known to the factory before the template uses it, as unknown element names
    // are errors.
    RegisterGauge();
    auto asset = TemplateAsset::Parse(R"(<Template>
      <VisualElement name="box" class="a b" style="width: 30px; flex-grow: 2" picking-mode="Ignore" focusable="true" tabindex="3">
        <Label name="caption" text="&lt;b&gt;Hi&lt;/b&gt;"/>
        <Gauge name="g" steps="4" level="0.5" is-vertical="true" mode="radial" tint="#ff0000"/>
        <Gauge name="bad" steps="four" mode="spiral" level="nan"/>
      </VisualElement>
    </Template>)", "ui/box.tml");
    auto container = asset->Instantiate();
    // The id is the file name without folder and extension: "ui/box.tml" gives "box".
    EXPECT_EQ(container->TemplateId(), "box");
    auto* box = container->Q("box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetClasses(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(box->GetPickingMode(), PickingMode::Ignore);
    EXPECT_TRUE(box->Focusable());
    EXPECT_EQ(box->TabIndex(), 3);
    EXPECT_EQ(box->Style().GetLength(StylePropertyId::Width), Length::Px(30));
    // The five predefined entities are read; the text stays text.
    EXPECT_EQ(container->Q<Label>("caption")->Text(), "<b>Hi</b>");
    // Rich text is off unless asked for, so the decoded <b> shows as characters and not as bold.
    EXPECT_FALSE(container->Q<Label>("caption")->EnableRichText());
    auto* g = container->Q<Gauge>("g");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->steps, 4);
    EXPECT_FLOAT_EQ(g->level, 0.5f);
    EXPECT_TRUE(g->vertical);
    EXPECT_EQ(g->mode, "radial");
    EXPECT_EQ(g->tint, Engine::Color(1, 0, 0, 1));
    // Bad values are reported and leave the defaults.
    auto* bad = container->Q<Gauge>("bad");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->steps, 0);
    EXPECT_EQ(bad->mode, "linear");
    // One error for each bad value of the second gauge: "four" is no integer, "spiral" is not in
    // the list, and "nan" is refused although it names a float.
    EXPECT_EQ(asset->Errors().size(), 3u);
}

TEST(Templates, RejectedDocuments)
{
    // In turn: a document type with an entity declaration, unclosed elements, a wrong root element
    // and an empty text.
    const char* documents[] = {
        "<!DOCTYPE x [<!ENTITY e \"boom\">]><Template><Label text=\"&e;\"/></Template>",
        "<Template><VisualElement>",
        "<NotATemplate/>",
        "",
    };
    for (auto* d : documents)
    {
        auto asset = TemplateAsset::Parse(d, "ui/x.tml");
        EXPECT_TRUE(asset->HasErrors()) << d;
        EXPECT_TRUE(asset->Roots().empty()) << d;
        // A rejected document still gives a container, only an empty one, so callers need no null
        // check.
        EXPECT_EQ(asset->Instantiate()->ChildCount(), 0) << d;
    }
    // An undeclared entity is never expanded: it stays as written.
    auto literal = TemplateAsset::Parse("<Template><Label name=\"l\" text=\"&unknown;\"/></Template>", "ui/x.tml");
    EXPECT_EQ(literal->Instantiate()->Q<Label>("l")->Text(), "&unknown;");
    auto unknown = TemplateAsset::Parse("<Template><Nope/><Label/></Template>", "ui/x.tml");
    // Only the unknown element is dropped; the Label beside it is still built.
    EXPECT_EQ(unknown->Instantiate()->ChildCount(), 1);
    EXPECT_TRUE(unknown->HasErrors());
}

TEST(Templates, NestedInstancesOverridesAndSheets)
{
    // Declared first, so its cleanup runs after the assets, container and panel of this test are
    // gone.
    ResourceFolder files;
    files.Write("ui/parts/row.tml", R"(<Template>
        <Style src="row.tss"/>
        <VisualElement name="row" class="row"><Label name="title" text="default"/><Label name="detail" text="d"/></VisualElement>
      </Template>)");
    // The import path counts from the folder of the sheet itself: "../base.tss" in ui/parts leads
    // to ui/base.tss.
    files.Write("ui/parts/row.tss", "@import \"../base.tss\"; .row { height: 20px; }");
    files.Write("ui/base.tss", ".row { width: 50px; height: 5px; }");
    // Paths count from ui/, so the two steps up in the Escape entry end one level above the root.
    files.Write("ui/list.tml", R"(<Template>
        <Template name="Row" src="parts/row.tml"/>
        <Template name="Loop" src="loop.tml"/>
        <Template name="Escape" src="../../etc/passwd"/>
        <VisualElement name="list">
          <Instance template="Row" name="first"><AttributeOverrides element-name="title" text="One"/></Instance>
          <Instance template="Row" name="second"/>
        </VisualElement>
      </Template>)");
    files.Write("ui/loop.tml", R"(<Template><Template name="Self" src="loop.tml"/><Instance template="Self"/></Template>)");
    auto asset = TemplateAsset::Load("builtin:///ui/list.tml");
    ASSERT_TRUE(asset);
    auto container = asset->Instantiate();
    Panel panel;
    panel.VisualTree().Add(container);
    panel.Update();
    auto* first = container->Q("first");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->TypeName(), "TemplateContainer");
    EXPECT_EQ(first->Q<Label>("title")->Text(), "One");
    // The override belongs to the first instance alone, so the second keeps the text written in
    // the template.
    EXPECT_EQ(container->Q("second")->Q<Label>("title")->Text(), "default");
    // The nested template's sheet (and its import) style the instance.
    auto* row = first->Q("row");
    // The height of 20px in row.tss beats the 5px it imports, while the width of 50px comes only
    // from the import.
    EXPECT_EQ(row->ResolvedStyle().heightStyle, Length::Px(20));
    EXPECT_EQ(row->ResolvedStyle().widthStyle, Length::Px(50));
    // A reference that leaves the resources root is refused.
    bool escapeReported = false;
    // Looks for the template's name in any of the errors, since the list may hold others too.
    for (auto& e : asset->Errors())
        escapeReported |= e.find("Escape") != std::string::npos;
    EXPECT_TRUE(escapeReported);
    // A template that contains itself stops at the nesting limit.
    auto loop = TemplateAsset::Load("ui/loop.tml");
    ASSERT_TRUE(loop);
    // Each instance of this template holds another one, so Instantiate can only return if the
    // nesting is cut off.
    loop->Instantiate();
    EXPECT_TRUE(loop->HasErrors());
}
