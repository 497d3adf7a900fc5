// Style resolution, layout, shaping and painting of the UI elements layer.
#include "platform/uielements/Panel.h"
#include "platform/uielements/PanelRenderer.h"
#include "platform/uielements/TextElement.h"
#include "platform/uielements/TextLayout.h"
#include "platform/uielements/VisualElement.h"

#include <benchmark/benchmark.h>

using namespace Zenvar::UIElements;

namespace
{

// Builds one large styled element tree and times separate stages of presenting it: styles with
// layout, layout after a small edit, and painting. Text shaping is timed alone, without a tree.
// Screen fills the panel and updates it once in its constructor, so the tree benchmarks start from
// a settled state and then invalidate only what they mean to measure.
const char* Sheet = R"(
.row { flex-direction: row; height: 40px; padding: 2px; border-bottom-width: 1px; border-color: #cccccc; }
.row:hover { background-color: #eeeeee; }
.cell { flex-grow: 1; margin: 1px; background-color: #ffffff; border-radius: 4px; }
.row > Label { font-size: 12px; color: #222222; }
.list .row .cell.wide { flex-grow: 2; }
)";

// 100 rows of 20 elements (half of them labels): 2,000 elements plus the rows.
struct Screen
{
    Panel panel;
    // Kept in creation order, ten per row, so a label can be picked by index.
    std::vector<std::shared_ptr<Label>> labels;

    Screen()
    {
        auto& root = panel.VisualTree();
        root.AddStyleSheet(StyleSheet::Parse(Sheet));
        root.AddToClassList("list");
        for (int r = 0; r < 100; ++r)
        {
            auto row = std::make_shared<VisualElement>();
            row->AddToClassList("row");
            root.Add(row);
            for (int c = 0; c < 20; ++c)
            {
                // Even columns hold labels, odd ones plain cells.
                if (c % 2 == 0)
                {
                    auto label = std::make_shared<Label>("Item " + std::to_string(r * 20 + c));
                    row->Add(label);
                    labels.push_back(label);
                }
                else
                {
                    auto cell = std::make_shared<VisualElement>();
                    cell->AddToClassList("cell");
                    // Only odd columns get here, so just 5 and 15 become wide: two per row, 200 in
                    // all.
                    if (c % 5 == 0)
                        cell->AddToClassList("wide");
                    row->Add(cell);
                }
            }
        }
        // Settles styles and layout now, so this first pass is not timed.
        panel.Update();
    }

    // Layout nodes are marked dirty one by one, in addition to the style change on the root, so
    // the next Update cannot reuse an earlier layout for any node visited.
    void InvalidateEverything()
    {
        panel.VisualTree().IncrementVersion(VersionChangeType::Styles);
        panel.VisualTree().Walk([](VisualElement& e) {
            e.LayoutNode().dirty = true;
            return true;
        });
    }
};

void BM_StyleAndLayoutFromScratch(benchmark::State& state)
{
    Screen screen;
    for (auto _ : state)
    {
        // Keeps the cost of walking the tree to mark it out of the result.
        state.PauseTiming();
        screen.InvalidateEverything();
        state.ResumeTiming();
        screen.panel.Update();
    }
    // Reports the work of the last update only, not a sum over iterations.
    state.counters["nodes"] = static_cast<double>(screen.panel.LastLayoutStats().nodesComputed);
}
BENCHMARK(BM_StyleAndLayoutFromScratch)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterOneTextChange(benchmark::State& state)
{
    Screen screen;
    int i = 0;
    for (auto _ : state)
    {
        // Index 500 is the first label of row 50, created as "Item 1000". The two texts alternate,
        // so each call really changes the text.
        screen.labels[500]->SetText((i++ % 2) ? "Changed text" : "Other words here");
        screen.panel.Update();
    }
    state.counters["nodes"] = static_cast<double>(screen.panel.LastLayoutStats().nodesComputed);
}
BENCHMARK(BM_RelayoutAfterOneTextChange)->Unit(benchmark::kMicrosecond);

void BM_ShapeParagraph200(benchmark::State& state)
{
    std::string paragraph =
        "The quick brown fox jumps over the lazy dog while the five boxing wizards jump quickly; "
        "pack my box with five dozen liquor jugs, and how vexingly quick daft zebras jump over it all today.";
    // Fixes the length at 200 bytes, filling any shortfall with full stops.
    paragraph.resize(200, '.');
    TextSettings settings;
    settings.fontSize = 14;
    settings.widthLimit = 300;
    for (auto _ : state)
        benchmark::DoNotOptimize(TextLayout::Build(paragraph, settings));
}
BENCHMARK(BM_ShapeParagraph200)->Unit(benchmark::kMicrosecond);

void BM_PaintFullScreenHeadless(benchmark::State& state)
{
    Screen screen;
    // Nothing changes between iterations, so every pass paints the same tree.
    for (auto _ : state)
        benchmark::DoNotOptimize(PanelRenderer::Render(screen.panel));
}
BENCHMARK(BM_PaintFullScreenHeadless)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
