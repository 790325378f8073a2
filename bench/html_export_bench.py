#!/usr/bin/python3
"""The web page export of a 100,000-entry catalogue against the CSV export of the same
catalogue: both written by the real `platterwick export --output`, whole processes, run
alternately (HTML, CSV, HTML, CSV ...) after a warm-up; the sizes, the median times and the
median of the pairs' ratios. Then the page in headless Chromium (selenium): the time from
the start of the navigation until the first rows are on the page and the next frame has
been drawn, and the time of each keystroke's search (input event to the next frame drawn)
while typing a few searches, both right after the first rows and once the page has folded
every text.

    bench/html_export_bench.py [runs]     (PWK_DIST: build/dist by default)
"""

import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
os.environ["PWK_DIST"] = os.path.abspath(os.environ.get("PWK_DIST") or
                                         os.path.join(HERE, "..", "build", "dist"))

from pwkterm import DIST, Drive  # noqa: E402
from test_html_export import Browser  # noqa: E402

ENTRIES = {"CDDATA.DAT": 40000, "CTDATA.DAT": 20000, "ALDATA.DAT": 25000, "ETDATA.DAT": 5000,
           "WISHFILE.DAT": 10000}
# Capitals, with the accented code page 437 letters of real collections now and then.
LETTERS = [bytes([c]) for c in b"ABCDEFGHIJKLMNOPRSTUVWYAEIOU"] + \
    [b"\x94", b"\x82", b"\x86", b"\x81", b"\xa2", b"\xa4", b"\x87", b"\x8e", b"\x99"]
SEARCHES = ["bjork", "sigur ros", "the", "queen", "zzzz"]


def word(rng, length):
    return b"".join(rng.choice(LETTERS) for _ in range(length))


def collection(rng, count):
    lines = []
    for i in range(count):
        if i % 997 == 0:
            artist, title = b"BJ\x94RK", b"HOMOGENIC %d" % i
        elif i % 991 == 0:
            artist, title = b"SIGUR R\xa2S", b"TAKK %d" % i
        else:
            artist = (b"THE " if i % 11 == 0 else b"") + word(rng, rng.randint(3, 9)) + b" " + \
                word(rng, rng.randint(3, 10))
            title = word(rng, rng.randint(2, 10)) + b" " + word(rng, rng.randint(2, 12)) + \
                b" %d" % i
        lines.append(artist[:30] + b"\r\n" + title[:45] + b"\r\n")
    return b"".join(lines)


def run(drive, fmt, output):
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": drive.base}
    env.update(drive.env())
    start = time.perf_counter()
    done = subprocess.run([os.path.join(DIST, "platterwick"), "export", "--format", fmt,
                           "--output", output], env=env, capture_output=True)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(done.stderr.decode())
    return elapsed * 1000


# Installed before the page's own script: when the page says it is ready, the time, and the
# time of the next frame after it.
WATCH = """
window.__pwk = {};
new MutationObserver(function () {
  var state = document.documentElement.getAttribute('data-state');
  if (state && !window.__pwk[state]) {
    window.__pwk[state] = performance.now();
    if (state === 'ready')
      requestAnimationFrame(function () {
        setTimeout(function () { window.__pwk.drawn = performance.now(); }, 0);
      });
  }
}).observe(document, {attributes: true, subtree: true, attributeFilter: ['data-state']});
"""

# One keystroke: the text typed so far, the input event, and the next frame drawn.
KEYSTROKE = """
var done = arguments[arguments.length - 1];
var q = document.getElementById('q');
q.value = arguments[0];
var start = performance.now();
q.dispatchEvent(new Event('input', {bubbles: true}));
var handled = performance.now();
requestAnimationFrame(function () {
  setTimeout(function () { done([handled - start, performance.now() - start]); }, 0);
});
"""


def page_figures(browser, path, loads):
    driver = browser.driver
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
    ready, drawn = [], []
    early, late, handler = [], [], []
    for _ in range(loads):
        driver.get("about:blank")
        driver.get("file://" + path)
        browser.wait_for(lambda d: d.execute_script("return window.__pwk && window.__pwk.drawn"),
                         "its first rows")
        marks = driver.execute_script("return window.__pwk")
        ready.append(marks["ready"])
        drawn.append(marks["drawn"])
        # The first keystroke right after the first rows, while the texts are being folded.
        early.append(driver.execute_async_script(KEYSTROKE, "b")[1])
        browser.wait_for(lambda d: d.execute_script(
            "return document.documentElement.getAttribute('data-state')") == "indexed",
            "every text folded")
        for search in SEARCHES:
            for end in range(1, len(search) + 1):
                handled, frame = driver.execute_async_script(KEYSTROKE, search[:end])
                handler.append(handled)
                late.append(frame)
        driver.execute_async_script(KEYSTROKE, "")
    return ready, drawn, early, late, handler


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 9
    rng = random.Random(21)
    files = {name: collection(rng, count) for name, count in ENTRIES.items()}
    with Drive(files=files) as drive:
        html = os.path.join(drive.base, "catalogue.html")
        csv = os.path.join(drive.base, "catalogue.csv")
        print("%d entries in five files, %d runs each, alternating, after a warm-up"
              % (sum(ENTRIES.values()), runs))
        run(drive, "html", html)
        run(drive, "csv", csv)
        html_ms, csv_ms, ratios = [], [], []
        for _ in range(runs):
            a = run(drive, "html", html)
            b = run(drive, "csv", csv)
            html_ms.append(a)
            csv_ms.append(b)
            ratios.append(a / b)
        html_size, csv_size = os.path.getsize(html), os.path.getsize(csv)
        print("size   html %9d bytes   csv %9d bytes   ratio %.2f"
              % (html_size, csv_size, html_size / csv_size))
        print("time   html %7.1f ms (min %.1f max %.1f)   csv %7.1f ms (min %.1f max %.1f)   "
              "median ratio %.2f" % (statistics.median(html_ms), min(html_ms), max(html_ms),
                                     statistics.median(csv_ms), min(csv_ms), max(csv_ms),
                                     statistics.median(ratios)))
        browser = Browser()
        try:
            ready, drawn, early, late, handler = page_figures(browser, html, max(3, runs // 2))
        finally:
            browser.close()
        print("page   first rows on the page %.0f ms, drawn %.0f ms (median of %d loads, "
              "max %.0f)" % (statistics.median(ready), statistics.median(drawn), len(drawn),
                             max(drawn)))
        print("search first keystroke after the first rows: median %.1f ms, max %.1f ms"
              % (statistics.median(early), max(early)))
        print("search each keystroke of %s: to the next frame median %.1f ms, max %.1f ms; "
              "the handler alone median %.1f ms, max %.1f ms (%d keystrokes)"
              % (", ".join(SEARCHES), statistics.median(late), max(late),
                 statistics.median(handler), max(handler), len(late)))


if __name__ == "__main__":
    main()
