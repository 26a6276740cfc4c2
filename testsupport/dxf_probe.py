# Reads a DXF file with ezdxf (strict readfile, then audit) and prints what it holds, one entity a
# line, for the tests to compare with the pieces they wrote:
#   AUDIT <errors> <fixes>          CODEPAGE <name> / ENCODING <python codec>
#   BLOCK <name> ... ENDBLOCK       MODEL ... ENDMODEL
#   RECOVER <errors>                (the same file through ezdxf's recover reader)
#   POLYLINE <layer> <closed> <points> <area> <length> <xmin> <ymin> <xmax> <ymax> <x0> <y0> <x1> ...
#   LINE <layer> <x0> <y0> <x1> <y1>   POINT <layer> <x> <y>
#   TEXT <layer> <x> <y> <height> <angle> <utf-8 hex>   INSERT <block> <x> <y>
import math
import sys

import ezdxf
import ezdxf.recover

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("AUDIT", len(auditor.errors), len(auditor.fixes))
print("CODEPAGE", doc.header.get("$DWGCODEPAGE", "-"))
print("ENCODING", doc.encoding)
_, recovered = ezdxf.recover.readfile(sys.argv[1])
print("RECOVER", len(recovered.errors))


def polyline(e):
    pts = [(v.dxf.location.x, v.dxf.location.y) for v in e.vertices]
    closed = 1 if e.is_closed else 0
    ring = pts + ([pts[0]] if closed and pts else [])
    area = 0.0
    length = 0.0
    for (x0, y0), (x1, y1) in zip(ring, ring[1:]):
        area += x0 * y1 - x1 * y0
        length += math.hypot(x1 - x0, y1 - y0)
    xs = [p[0] for p in pts] or [0]
    ys = [p[1] for p in pts] or [0]
    return "POLYLINE %s %d %d %.6f %.6f %.6f %.6f %.6f %.6f %s" % (
        e.dxf.layer, closed, len(pts), abs(area) / 2, length, min(xs), min(ys), max(xs), max(ys),
        " ".join("%.6f %.6f" % p for p in pts))


def show(e):
    t = e.dxftype()
    if t == "POLYLINE":
        print(polyline(e))
    elif t == "LINE":
        print("LINE %s %.6f %.6f %.6f %.6f" % (e.dxf.layer, e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
    elif t == "POINT":
        print("POINT %s %.6f %.6f" % (e.dxf.layer, e.dxf.location.x, e.dxf.location.y))
    elif t == "TEXT":
        print("TEXT %s %.6f %.6f %.6f %.6f %s" % (e.dxf.layer, e.dxf.insert.x, e.dxf.insert.y, e.dxf.height,
                                              e.dxf.get("rotation", 0.0), e.dxf.text.encode("utf-8").hex() or "-"))
    elif t == "INSERT":
        print("INSERT %s %.6f %.6f" % (e.dxf.name, e.dxf.insert.x, e.dxf.insert.y))
    else:
        print("OTHER", t)


for block in doc.blocks:
    if block.name.startswith("*"):
        continue
    print("BLOCK", block.name)
    for e in block:
        show(e)
    print("ENDBLOCK")
print("MODEL")
for e in doc.modelspace():
    show(e)
print("ENDMODEL")
