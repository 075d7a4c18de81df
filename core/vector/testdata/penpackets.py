# Writes the recorded pen-packet fixtures of the sampler tests: x, y (stroke units) and pressure.
import math


def write(name, packets):
    with open(name + ".csv", "w") as f:
        f.write("x,y,pressure\n")
        for x, y, p in packets:
            f.write("%d,%d,%.4f\n" % (int(round(x)), int(round(y)), p))


n = 300
write("line", [(160 + 2640 * i / (n - 1), 160 + 1040 * i / (n - 1), 0.8) for i in range(n)])
n = 360
write("circle", [(1600 + 1000 * math.cos(2 * math.pi * i / n), 1600 + 1000 * math.sin(2 * math.pi * i / n),
                  0.6 + 0.3 * math.sin(4 * math.pi * i / n)) for i in range(n)])
hook = [(200 + 10 * i, 1600 + 0.002 * (i - 125) ** 2, 0.9) for i in range(250)]
x, y, _ = hook[-1]
hook += [(x - 6 * k, y - 9 * k, 0.9 - 0.03 * k) for k in range(1, 16)]
write("hook", hook)
n = 280
write("swell", [(300 + 9 * i, 2600 - 7 * i, 0.1 + 0.9 * math.sin(math.pi * i / (n - 1))) for i in range(n)])
