#!/usr/bin/env python3
"""The user guide's web page, rendered as the Windows build renders it (scripts/windows/guide-page
into a folder of its own), read as a browser reads it:

- every list item of the Markdown is an item of the page, nested as deep as its indent says, so
  that no step falls out of its list or shows as a paragraph with a literal "4." or "-";
- every picture the page shows lies beside it, where the zip and the installer carry it;
- every line of an example can wrap at the window's edge instead of being cut there.

Usage: guide-page-test.py <guide-page script> <guide.md>
"""
import html.parser
import math
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

GUIDE_PAGE, GUIDE = sys.argv[1], pathlib.Path(sys.argv[2])
PAGE_NAME = "使用说明.html"
LIST_ITEM = re.compile(r"^( *)(?:\d+\.|[-*+]) +(\S.*)$")


def markdown_list_items(text):
    """(depth, text) of each list item in the Markdown, outside fenced code: depth 0 at the left
    edge, one more for each step of indent that nests it."""
    items = []
    fenced = False
    for line in text.splitlines():
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        match = LIST_ITEM.match(line)
        if not fenced and match:
            items.append((math.ceil(len(match.group(1)) / 4), match.group(2)))
    return items


class PageReader(html.parser.HTMLParser):
    """What the tests look at in the rendered page."""

    def __init__(self):
        super().__init__()
        self.lists = 0
        self.items = []  # (depth, text) of each <li>
        self.item_text = None
        self.pictures = []
        self.style = ""
        self.in_style = False
        self.inline_styles = []  # (tag, style) of elements that carry their own

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if "style" in attributes:
            self.inline_styles.append((tag, attributes["style"]))
        if tag in ("ol", "ul"):
            self.lists += 1
        elif tag == "li":
            self.items.append([self.lists - 1, ""])
            self.item_text = self.items[-1]
        elif tag == "img":
            self.pictures.append(attributes.get("src", ""))
        elif tag == "style":
            self.in_style = True

    def handle_endtag(self, tag):
        if tag in ("ol", "ul"):
            self.lists -= 1
        elif tag == "li":
            self.item_text = None
        elif tag == "style":
            self.in_style = False

    def handle_data(self, data):
        if self.in_style:
            self.style += data
        if self.item_text is not None:
            self.item_text[1] += data


def declarations_for(style, element):
    """The declarations of the style sheet's rules whose selectors reach the element (name it
    last, as "pre" or "pre code" do), later ones winning."""
    found = {}
    for selectors, body in re.findall(r"([^{}]+)\{([^}]*)\}", style):
        if any(s.split()[-1:] == [element] for s in selectors.split(",")):
            for declaration in body.split(";"):
                if ":" in declaration:
                    name, value = declaration.split(":", 1)
                    found[name.strip()] = value.strip()
    return found


class GuidePageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        rendering = subprocess.run([GUIDE_PAGE, str(GUIDE), cls.folder.name],
                                   capture_output=True, text=True, check=False)
        if rendering.returncode != 0:
            cls.folder.cleanup()
            raise AssertionError(f"the page could not be made: {rendering.stderr}")
        cls.page = PageReader()
        cls.page.feed((pathlib.Path(cls.folder.name) / PAGE_NAME).read_text(encoding="utf-8"))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_every_list_item_nests_as_its_indent_says(self):
        expected = markdown_list_items(GUIDE.read_text(encoding="utf-8"))
        rendered = [(depth, text.strip()) for depth, text in self.page.items]
        self.assertGreater(len(expected), 0)
        for (depth, text), (page_depth, page_text) in zip(expected, rendered):
            self.assertEqual(
                page_depth, depth,
                f"the list item “{text}” is at depth {page_depth} of the page, not {depth}")
        self.assertEqual(
            len(rendered), len(expected),
            "a list item of the guide is no item of the page: it reads as a paragraph with a "
            "literal number or dash")

    def test_every_picture_lies_beside_the_page(self):
        self.assertGreater(len(self.page.pictures), 0)
        for picture in self.page.pictures:
            self.assertTrue((pathlib.Path(self.folder.name) / picture).is_file(),
                            f"the page shows {picture}, which is not beside it")

    def test_every_example_line_wraps(self):
        pre = declarations_for(self.page.style, "pre")
        self.assertIn(pre.get("white-space"), ("pre-wrap", "break-spaces"),
                      "an example's long line runs past the right edge")
        self.assertTrue(
            pre.get("overflow-wrap") in ("anywhere", "break-word")
            or pre.get("word-break") == "break-all",
            "a long example line without blanks, such as an address, cannot break")
        self.assertNotIn(declarations_for(self.page.style, "code").get("white-space"),
                         ("pre", "nowrap"), "the examples' code keeps its lines unbroken")
        self.assertEqual([], [(tag, style) for tag, style in self.page.inline_styles
                              if tag in ("pre", "code")])

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
