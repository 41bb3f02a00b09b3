"""The Python module as a launcher uses it, in one process.

best_png(path, 128) over the test corpus: median and p95 per file (targets 2 ms, 5 ms).
best_png(path, 256) on the 400 MB program bench_capi makes: time per call (target 5 ms)
and the resident memory the calls add (target 16 MB).
The corpus over two threads against one: the ratio of their times (target 0.6).

Usage: bench_pictavo_python.py FIXTURES [LARGE_PROGRAM]"""

import os
import statistics
import sys
import threading
import time

import pictavo

EXTENSIONS = (".exe", ".dll", ".ico", ".cur", ".ani", ".icl")


def corpus(folder):
    files = []
    for root, _, names in os.walk(folder):
        files += [os.path.join(root, n) for n in names if n.lower().endswith(EXTENSIONS)]
    return sorted(files)


def best_png(path, size):
    try:
        return pictavo.best_png(path, size)
    except pictavo.Error:
        return None


def resident_megabytes():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def per_file(files, rounds=20):
    times = []
    for _ in range(rounds):
        for path in files:
            start = time.perf_counter()
            best_png(path, 128)
            times.append((time.perf_counter() - start) * 1000)
    times.sort()
    return statistics.median(times), times[min(len(times) - 1, int(0.95 * len(times)))]


def corpus_seconds(files, threads, rounds=10):
    def work(part):
        for _ in range(rounds):
            for path in part:
                best_png(path, 128)

    workers = [threading.Thread(target=work, args=(files[t::threads],)) for t in range(threads)]
    start = time.perf_counter()
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    return time.perf_counter() - start


def main():
    files = corpus(sys.argv[1])
    best_png(files[0], 128)  # the library loaded
    median, p95 = per_file(files)
    print("best_png(128) over %d files: median %.3f ms, p95 %.3f ms" % (len(files), median, p95))
    if len(sys.argv) > 2 and os.path.exists(sys.argv[2]):
        before = resident_megabytes()
        start = time.perf_counter()
        calls = 50
        for _ in range(calls):
            png = best_png(sys.argv[2], 256)
        elapsed = (time.perf_counter() - start) * 1000 / calls
        print("400 MB program: %.3f ms per call, %.1f MB more memory, %s" %
              (elapsed, resident_megabytes() - before, "a PNG" if png else "NO PNG"))
    else:
        print("400 MB program: not there (bench_capi makes it)")
    one = min(corpus_seconds(files, 1) for _ in range(3))
    two = min(corpus_seconds(files, 2) for _ in range(3))
    print("two threads / one thread: %.2f (%.3f s / %.3f s)" % (two / one, two, one))


if __name__ == "__main__":
    main()
