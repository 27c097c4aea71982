#!/usr/bin/env python3
"""Writes a long PDF for the reader benchmarks (never commit its output).

    make-long-pdf.py OUT --pages N [--tree balanced|flat] [--mixed] [--outline-every K]

Every page is 612 x 792 points with three lines of text ("Page N line 1" ...).
--tree balanced (the default) nests the pages 16 to a node, flat puts every
page into the root's Kids. --mixed rotates the pages from page 100 on by 90
degrees, so the page tree's sizes differ from the first page's. The outline
has one item per K pages (default 100; 0: none).
"""

import argparse
import sys

FANOUT = 16
MIXED_FROM = 100  # 1-based


class Writer:
    def __init__(self):
        self.objects = {}  # number -> bytes
        self.next_number = 1

    def reserve(self):
        number = self.next_number
        self.next_number += 1
        return number

    def set(self, number, body):
        self.objects[number] = body if isinstance(body, bytes) else body.encode("latin-1")

    def bytes(self, root):
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = {}
        for number in range(1, self.next_number):
            offsets[number] = len(out)
            out += b"%d 0 obj\n" % number + self.objects[number] + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % self.next_number
        for number in range(1, self.next_number):
            out += b"%010d 00000 n \n" % offsets[number]
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (self.next_number, root, xref)
        return bytes(out)


def page_tree(writer, pages, tree):
    """Makes the tree's nodes over the page objects `pages`; returns the root's number and
    each page's parent."""
    parents = {}
    if tree == "flat" or len(pages) <= FANOUT:
        root = writer.reserve()
        for page in pages:
            parents[page] = root
        writer.set(root, "<< /Type /Pages /Kids [%s] /Count %d >>"
                   % (" ".join("%d 0 R" % p for p in pages), len(pages)))
        return root, parents
    # Bottom up: groups of 16 kids under a node, until one node is left.
    level = [(page, 1) for page in pages]  # (object, pages below)
    while len(level) > 1:
        above = []
        for start in range(0, len(level), FANOUT):
            group = level[start:start + FANOUT]
            node = writer.reserve()
            for kid, _ in group:
                parents[kid] = node
            count = sum(n for _, n in group)
            above.append((node, count))
            writer.set(node, ("<< /Type /Pages /Kids [%s] /Count %d /Parent PARENT >>"
                              % (" ".join("%d 0 R" % k for k, _ in group), count)))
        level = above
    root = level[0][0]
    # Fill in the nodes' parents now that they are known.
    for number, body in list(writer.objects.items()):
        if b"PARENT" in body:
            if number == root:
                writer.objects[number] = body.replace(b" /Parent PARENT", b"")
            else:
                writer.objects[number] = body.replace(b"PARENT", b"%d 0 R" % parents[number])
    return root, parents


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--pages", type=int, required=True)
    parser.add_argument("--tree", choices=["balanced", "flat"], default="balanced")
    parser.add_argument("--mixed", action="store_true")
    parser.add_argument("--outline-every", type=int, default=100)
    args = parser.parse_args()
    if args.pages < 1:
        parser.error("--pages must be at least 1")

    writer = Writer()
    catalog = writer.reserve()
    font = writer.reserve()
    writer.set(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    pages = []
    contents = []
    for index in range(args.pages):
        pages.append(writer.reserve())
        contents.append(writer.reserve())
    root, parents = page_tree(writer, pages, args.tree)
    for index, (page, content) in enumerate(zip(pages, contents)):
        number = index + 1
        lines = ["Page %d line %d of the long test book" % (number, line) for line in (1, 2, 3)]
        stream = "BT /F1 12 Tf 14 TL 72 720 Td " + " ".join("(%s) '" % text for text in lines) + " ET"
        writer.set(content, "<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream))
        rotate = " /Rotate 90" if args.mixed and number >= MIXED_FROM else ""
        writer.set(page, "<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792]%s /Resources << /Font << /F1 %d 0 R >> >> "
                         "/Contents %d 0 R >>" % (parents[page], rotate, font, content))

    outline_part = ""
    if args.outline_every > 0:
        targets = list(range(0, args.pages, args.outline_every))
        outline = writer.reserve()
        items = [writer.reserve() for _ in targets]
        for position, (item, target) in enumerate(zip(items, targets)):
            links = ""
            if position > 0:
                links += " /Prev %d 0 R" % items[position - 1]
            if position + 1 < len(items):
                links += " /Next %d 0 R" % items[position + 1]
            writer.set(item, "<< /Title (Part at page %d) /Parent %d 0 R%s /Dest [%d 0 R /XYZ 72 720 0] >>"
                       % (target + 1, outline, links, pages[target]))
        writer.set(outline, "<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>"
                   % (items[0], items[-1], len(items)))
        outline_part = " /Outlines %d 0 R" % outline
    writer.set(catalog, "<< /Type /Catalog /Pages %d 0 R%s >>" % (root, outline_part))
    with open(args.out, "wb") as out:
        out.write(writer.bytes(catalog))
    return 0


if __name__ == "__main__":
    sys.exit(main())
