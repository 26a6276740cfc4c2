# The dart insertion's closing condition solved independently: the same bending of the polyline for a
# radius R, and scipy's brentq root of distance(R) - C between the two radius bounds.
# argv: path of the polyline (x y per row), count, width, our radius, side (1/0).
# Prints: the root, the distance at our radius, the chord C.
import math
import sys

from scipy.optimize import brentq
from shapely.geometry import LineString

rows = [tuple(map(float, r.split())) for r in open(sys.argv[1]).read().split('\n') if r.strip()]
count, width, ours, side = int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5] == '1'
line = LineString(rows)
L = line.length
C = math.dist(rows[0], rows[-1])


def turn(v, a):
    return (math.cos(a) * v[0] - math.sin(a) * v[1], math.sin(a) * v[0] + math.cos(a) * v[1])


def about(p, c, a):
    d = turn((p[0] - c[0], p[1] - c[1]), a)
    return (c[0] + d[0], c[1] + d[1])


at, axis = [], []
for k in range(1, count + 1):
    s = k * L / (count + 1)
    p = line.interpolate(s)
    a, b = line.interpolate(s - 0.1), line.interpolate(s + 0.1)
    t = (b.x - a.x, b.y - a.y)
    n = math.hypot(*t)
    t = (t[0] / n, t[1] / n)
    at.append((p.x, p.y))
    axis.append((t[1], -t[0]) if side else (-t[1], t[0]))


def distance(R):
    b = math.asin(min(1.0, width / 2 / R))
    if not side:
        b = -b
    first, last = rows[0], rows[-1]
    # The end of the line turns with every dart before it.
    A = list(at)
    X = list(axis)
    for k in range(count):
        pivot = (A[k][0] - R * X[k][0], A[k][1] - R * X[k][1])
        last = about(last, pivot, 2 * b)
        for j in range(k + 1, count):
            A[j] = about(A[j], pivot, 2 * b)
            X[j] = turn(X[j], 2 * b)
    return math.dist(first, last)


lo = width / 2 / math.sin(0.9 * math.pi / (2 * count))
hi = width / 2 / math.sin(0.001 / (2 * count))
root = brentq(lambda R: distance(R) - C, lo, hi, xtol=1e-9)
print('%.12f %.12f %.12f' % (root, distance(ours), C))
