#!/usr/bin/env python3
# One-off generator of the expected rectangles in FlexLayoutTests.cpp: renders each
# case as nested blocks in a headless browser and prints every node's border box
# relative to the root (preorder). Run again only when cases are added:
#   python3 flex_reference.py > /tmp/rects.txt
# The tests themselves never need a browser.
import html, json, re, subprocess, sys, tempfile, os

CASES_FILE = os.path.join(os.path.dirname(__file__), "FlexLayoutTests.cpp")

def parse(src, i=0):
    assert src[i] == '('
    i += 1
    j = i
    while src[j] not in '()':
        j += 1
    style = src[i:j].strip()
    i = j
    children = []
    while src[i] == '(':
        child, i = parse(src, i)
        children.append(child)
        while src[i] == ' ':
            i += 1
    assert src[i] == ')', src[i:]
    return (style, children), i + 1

BASE = ("box-sizing:border-box;display:flex;flex-direction:column;flex-shrink:1;min-width:0;min-height:0;"
        "align-content:flex-start;position:relative;margin:0;padding:0;border:0 solid black;")

def to_html(node, root=False):
    style, children = node
    extra = "position:absolute;left:0;top:0;" if root else ""
    inner = "".join(to_html(c) for c in children)
    return f'<div style="{html.escape(BASE + extra + style)}">{inner}</div>'

def main():
    cases = re.findall(r'^\s*\{"([^"]+)",\s*"([^"]+)"', open(CASES_FILE).read(), re.M)
    blocks = []
    for idx, (name, tree) in enumerate(cases):
        node, _ = parse(tree)
        blocks.append(f'<div class="case" style="position:relative;width:2000px;height:2000px">{to_html(node, True)}</div>')
    script = """<script>
    const out = [];
    for (const c of document.querySelectorAll('.case')) {
      const root = c.firstElementChild; const r0 = root.getBoundingClientRect();
      const rects = [];
      const walk = (e) => { const r = e.getBoundingClientRect(); const none = getComputedStyle(e).display === 'none';
        rects.push((none ? [0, 0, 0, 0] : [r.left - r0.left, r.top - r0.top, r.width, r.height]).map(v => Math.round(v * 1000) / 1000));
        for (const k of e.children) walk(k); };
      walk(root); out.push(rects);
    }
    document.body.innerHTML = '<pre id="out">' + JSON.stringify(out) + '</pre>';
    </script>"""
    page = "<!doctype html><html><body style='margin:0'>" + "".join(blocks) + script + "</body></html>"
    with tempfile.NamedTemporaryFile("w", suffix=".html", delete=False) as f:
        f.write(page)
    dom = subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--dump-dom", "file://" + f.name],
                         capture_output=True, text=True).stdout
    data = json.loads(html.unescape(re.search(r'<pre id="out">(.*)</pre>', dom, re.S).group(1)))
    for (name, _), rects in zip(cases, data):
        print(f'// {name}')
        print("{" + ", ".join("{%g, %g, %g, %g}" % tuple(r) for r in rects) + "},")

main()
