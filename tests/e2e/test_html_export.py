"""The web page of `platterwick export --format html`, written by the real program and opened
from its file in headless Chromium (driven through selenium): offline, searching with the
folding of case and accents, the search in the address, sorting, a phone's width, hostile
text shown as text, and the printed listing read back from a PDF with pdftotext."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from pwkterm import DIST, Clock, Drive, cp437

try:
    from selenium import webdriver
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:  # named in setUpClass, with the package that brings it
    webdriver = None

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
WAIT = 20  # seconds a state may take to come on a slow machine; no test waits it out


def entries(*pairs):
    """A collection file of the (artist, title) byte strings."""
    return b"".join(artist + b"\r\n" + title + b"\r\n" for artist, title in pairs)


def platterwick(drive, *args):
    """The platterwick command on the drive at the harness's date: the finished process."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
           "LC_ALL": "C.UTF-8", "HOME": drive.base}
    env.update(drive.env())
    env.update(Clock().env())
    return subprocess.run([os.path.join(DIST, "platterwick")] + list(args), env=env,
                          capture_output=True, timeout=60)


def export_html(drive, *args):
    """platterwick export --format html into a file of the drive's folder: its path."""
    path = os.path.join(drive.base, "catalogue.html")
    done = platterwick(drive, "export", "--format", "html", "--output", path, *args)
    if done.returncode != 0 or done.stdout:
        raise AssertionError("export failed (%d): %s" % (done.returncode, done.stderr.decode()))
    return path


# BJöRK and SIGUR RóS in more than one collection, beside names that only look alike.
SEARCH_FILES = {
    "CDDATA.DAT": entries((b"BJ\x94RK", b"DEBUT"), (b"SIGUR R\xa2S", b"TAKK"),
                          (b"BJORN AGAIN", b"ABBA-SOLUTELY"), (b"ABBA", b"GOLD")),
    "ALDATA.DAT": entries((b"SIGUR R\xa2S", b"( )"), (b"QUEEN", b"INNUENDO")),
    "CTDATA.DAT": entries((b"PORTISHEAD", b"DUMMY"),),
    "WISHFILE.DAT": entries((b"bj\x94rk", b"HOMOGENIC"), (b"MOTORHEAD", b"SIGUR ROSE")),
}

# Whole words, a leading THE set aside for the artist: THE THE sorts as THE, THE BAND as
# BAND, and AB C before ABBA (the blank ends the first word).
SORT_FILES = {
    "CDDATA.DAT": entries((b"THE BAND", b"STAGE FRIGHT"), (b"ABBA", b"ARRIVAL"),
                          (b"AB C", b"ZEBRA"), (b"THEM", b"ANGRY YOUNG THEM"),
                          (b"\x90LAN", b"BLUE"), (b"THE THE", b"INFECTED")),
}

# Each within an artist's 30 characters.
HOSTILE = ["<script>pwned=1</script>", "<img src=x onerror=\"pwned=2\">", "&amp;", "\"",
           "</table>", "</script><script>pwned=3", "<!-- <script>", "' onmouseover='pwned=4"]


class CommandLine(unittest.TestCase):
    def test_the_format_named_among_the_others_and_standard_output(self):
        with Drive(files={"CDDATA.DAT": entries((b"ABBA", b"GOLD"))}) as drive:
            done = platterwick(drive, "export", "--format", "xml")
            self.assertEqual((done.returncode, done.stdout), (2, b""))
            self.assertIn('"xml" is not a format: csv, json or html', done.stderr.decode())
            self.assertEqual(done.stderr.count(b"\n"), 1)
            done = platterwick(drive, "export", "--format", "html")
            self.assertEqual((done.returncode, done.stderr), (0, b""))
            with open(export_html(drive), "rb") as f:
                self.assertEqual(done.stdout, f.read())


class Browser:
    """Headless Chromium with a fresh profile, its network and console logged."""

    def __init__(self):
        if webdriver is None:
            raise RuntimeError("python3-selenium is missing (apt-get install python3-selenium)")
        for program in (CHROMIUM, CHROMEDRIVER):
            if not os.path.exists(program):
                raise RuntimeError("%s is missing (apt-get install chromium chromium-driver)"
                                   % program)
        self.profile = tempfile.mkdtemp(prefix="pwk-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + self.profile]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses to start as root
        for flag in flags:
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, path, fragment=""):
        self.driver.get_log("performance")  # only this page's requests from here on
        self.driver.get_log("browser")
        self.driver.get("file://" + path + fragment)
        self.wait_for(lambda d: d.execute_script(
            "return document.documentElement.getAttribute('data-state')") in ("ready", "indexed"),
            "the page to show its entries")

    def wait_for(self, predicate, what):
        try:
            return WebDriverWait(self.driver, WAIT).until(predicate)
        except TimeoutException:
            raise AssertionError("the page never came to " + what)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def requests(self):
        """The URLs asked for since the page was opened, but by the browser's own pages (its
        new tab page, still loading at start)."""
        own = ("chrome://", "chrome-untrusted://", "chrome-search://", "devtools://")
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                if not message["params"].get("documentURL", "").startswith(own):
                    urls.append(message["params"]["request"]["url"])
        return urls

    def console(self):
        return [entry for entry in self.driver.get_log("browser")]

    def viewport(self, width, height, mobile):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})

    def sections(self):
        """{collection's name: [(artist, title), ...]} of the sections shown."""
        return self.js("""
            var shown = {};
            document.querySelectorAll('section.collection').forEach(function (s) {
              if (s.hidden) return;
              shown[s.querySelector('h2 .name').textContent] = Array.from(
                s.querySelectorAll('tbody tr'), function (tr) {
                  return [tr.cells[0].textContent, tr.cells[1].textContent]; });
            });
            return shown;""")

    def status(self):
        return self.js("return document.getElementById('count').textContent")

    def search(self, text):
        box = self.driver.find_element(By.ID, "q")
        box.clear()
        if text:
            box.send_keys(text)
        else:  # clear() alone sends no input event
            self.js("var q = document.getElementById('q'); q.value = '';"
                    "q.dispatchEvent(new Event('input'));")
        self.wait_for(lambda d: self.js("return document.getElementById('q').value") == text
                      and (text.strip() == "" or text.strip() in self.status())
                      and (text.strip() != "" or "for" not in self.status()),
                      "the search for %r" % text)


class BrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def setUp(self):
        self.drive = Drive()
        self.addCleanup(self.drive.cleanup)

    def page(self, files, *args, fragment=""):
        for name, data in files.items():
            self.drive.write(name, data)
        path = export_html(self.drive, *args)
        self.browser.open(path, fragment)
        return path


class LoadsOffline(BrowserTest):
    def test_everything_in_the_one_file_nothing_fetched_no_console_error(self):
        path = self.page(SEARCH_FILES)
        b = self.browser
        self.assertEqual(b.requests(), ["file://" + path])
        self.assertEqual(b.js("return performance.getEntriesByType('resource').length"), 0)
        self.assertEqual(b.console(), [])
        # The owner, the date it was made (the command's clock), the counts and the chart.
        self.assertEqual(b.js("return document.querySelector('h1').textContent"),
                         "Music catalogue of JANE OWNER")
        self.assertEqual(b.js("return document.querySelector('#owner address').innerText"),
                         "JANE OWNER\n12 ELM STREET 4B\nSPRINGFIELD IL 62701")
        start = Clock().start
        self.assertEqual(b.js("return document.querySelector('.made time').textContent"),
                         "%s, %s %d, %d" % (start.strftime("%A"), start.strftime("%B"),
                                            start.day, start.year))
        self.assertEqual(b.js("return document.querySelector('.made time').dateTime"),
                         start.strftime("%Y-%m-%d"))
        self.assertEqual(b.js("""return Array.from(document.querySelectorAll('.counts li'),
                                   function (li) { return li.textContent; })"""),
                         ["Compact Discs 4", "Cassette Tapes 1", "8-Track Tapes 0", "Albums 2",
                          "Wish List 2"])
        self.assertEqual(b.js("""return Array.from(document.querySelectorAll('.chart text.n'),
                                   function (t) { return t.textContent; })"""),
                         ["4", "1", "2", "0"])  # the graph's order: CD, tape, album, 8-track
        widths = b.js("""return Array.from(document.querySelectorAll('.chart rect'),
                           function (r) { return r.width.baseVal.value; })""")
        self.assertEqual(widths[3], 0)
        self.assertGreater(widths[0], widths[2])
        self.assertGreater(widths[2], widths[1])
        self.assertEqual(b.status(), "9 entries")
        # Each entry once, each byte as its glyph: ö is 0x94, ó 0xA2.
        shown = b.sections()
        self.assertEqual(tuple(shown["Compact Discs"][0]), ("ABBA", "GOLD"))
        self.assertIn(("bj\u00f6rk", "HOMOGENIC"), [tuple(r) for r in shown["Wish List"]])
        self.assertEqual(sum(len(rows) for rows in shown.values()), 9)

    def test_the_chosen_media_only(self):
        self.page(SEARCH_FILES, "--media", "wish", "--media", "album")
        self.assertEqual(list(self.browser.sections()), ["Albums", "Wish List"])
        self.assertEqual(self.browser.js("return document.querySelectorAll('.chart rect').length"),
                         1)


class Search(BrowserTest):
    def test_case_and_accents_folded_in_every_collection(self):
        self.page(SEARCH_FILES)
        b = self.browser
        bjork = cp437(b"BJ\x94RK")
        sigur = cp437(b"SIGUR R\xa2S")
        cases = [
            ("bjork", "2 matches", {"Compact Discs": [(bjork, "DEBUT")],
                                    "Wish List": [("bj\u00f6rk", "HOMOGENIC")],
                                    "Albums": None}),
            ("SIGUR ROS", "3 matches", {"Compact Discs": [(sigur, "TAKK")],
                                        "Albums": [(sigur, "( )")],
                                        "Wish List": [("MOTORHEAD", "SIGUR ROSE")]}),
            ("Bj\u00d6rk", "2 matches", {"Compact Discs": [(bjork, "DEBUT")]}),
            ("sigur r\u00f3s", "3 matches", {"Albums": [(sigur, "( )")]}),
            ("motörhead", "1 match", {"Wish List": [("MOTORHEAD", "SIGUR ROSE")]}),
            ("abba-", "1 match", {"Compact Discs": [("BJORN AGAIN", "ABBA-SOLUTELY")]}),
            ("( )", "1 match", {"Albums": [(sigur, "( )")]}),
        ]
        for typed, count, expected in cases:
            with self.subTest(typed=typed):
                b.search(typed)
                self.assertEqual(b.status(), "%s for \u201c%s\u201d" % (count, typed))
                shown = b.sections()
                for name, rows in expected.items():
                    if rows is None:
                        self.assertNotIn(name, shown)
                    else:
                        self.assertEqual([tuple(r) for r in shown[name]], rows)
                self.assertEqual(sum(len(r) for r in shown.values()), int(count.split()[0]))
        # "bjork" once more: BJORN is no match, both BJöRKs are.
        b.search("bjork")
        self.assertNotIn("BJORN AGAIN", str(b.sections()))
        self.assertEqual(b.js("return location.hash"), "#q=bjork")
        b.search("nothing like it")
        self.assertEqual(b.sections(), {})
        self.assertEqual(b.status(), "No match for \u201cnothing like it\u201d")
        b.search("")
        self.assertEqual(b.status(), "9 entries")
        self.assertEqual(sum(len(r) for r in b.sections().values()), 9)
        self.assertEqual(b.js("return location.hash"), "")
        self.assertEqual(b.console(), [])

    def test_the_address_opens_with_its_search(self):
        for fragment, typed in [("#q=sigur%20ros", "sigur ros"), ("#q=SIGUR+R%C3%93S", "SIGUR RÓS"),
                                ("#q=%E0%A4%A", "%E0%A4%A")]:
            with self.subTest(fragment=fragment):
                self.page(SEARCH_FILES, fragment=fragment)
                b = self.browser
                self.assertEqual(b.js("return document.getElementById('q').value"), typed)
                if typed.startswith("%"):  # not well-formed: taken as it stands, no error
                    self.assertEqual(b.sections(), {})
                else:
                    self.assertEqual(sorted(b.sections()), ["Albums", "Compact Discs", "Wish List"])
                self.assertEqual(b.console(), [])


class Sorting(BrowserTest):
    def test_by_title_and_by_artist_whole_words_the_set_aside(self):
        self.page(SORT_FILES, "--media", "cd")
        b = self.browser
        sort = Select(b.driver.find_element(By.ID, "sort"))

        def artists():
            return [row[0] for row in b.sections()["Compact Discs"]]

        # The collection's own order, the printout's: by the first three characters, those
        # outside A-Z after, as bytes (\x90 is É).
        self.assertEqual(artists(), ["AB C", "ABBA", "THE BAND", "THEM", "THE THE", "\u00c9LAN"])
        sort.select_by_value("artist")
        b.wait_for(lambda d: artists()[0] == "AB C" and artists()[2] == "THE BAND", "artist order")
        self.assertEqual(artists(), ["AB C", "ABBA", "THE BAND", "\u00c9LAN", "THE THE", "THEM"])
        sort.select_by_value("title")
        b.wait_for(lambda d: artists()[0] == "THEM", "title order")
        self.assertEqual([row[1] for row in b.sections()["Compact Discs"]],
                         ["ANGRY YOUNG THEM", "ARRIVAL", "BLUE", "INFECTED", "STAGE FRIGHT",
                          "ZEBRA"])
        # Sorted and searched at once.
        b.search("the")
        self.assertEqual(artists(), ["THEM", "THE THE", "THE BAND"])
        sort.select_by_value("")
        b.wait_for(lambda d: artists()[0] == "THE BAND", "the collection's order")
        self.assertEqual(artists(), ["THE BAND", "THEM", "THE THE"])


class Hostile(BrowserTest):
    def test_markup_in_entries_and_owner_shows_as_text_and_runs_nothing(self):
        pairs = [(text.encode("latin-1"), b"TITLE " + text.encode("latin-1")) for text in HOSTILE]
        self.drive.write("CONFIG.DAT", b"<b>OWNER</b> & \"CO\"\r\n</address><script>"
                         b"window.pwned=5</script>\r\n\r\n\r\n\r\n\r\n\xeb\r\n")
        path = self.page({"CDDATA.DAT": entries(*pairs)})
        b = self.browser
        shown = sorted(tuple(r) for r in b.sections()["Compact Discs"])
        self.assertEqual(shown, sorted((text, "TITLE " + text) for text in HOSTILE))
        self.assertIsNone(b.js("return window.pwned"))
        self.assertEqual(b.js("return document.images.length"), 0)
        self.assertEqual(b.js("return document.scripts.length"), 2)  # the data and the script
        self.assertEqual(b.js("return document.querySelectorAll('table').length"), 5)
        self.assertEqual(b.js("return document.querySelector('#owner address').innerText"),
                         "<b>OWNER</b> & \"CO\"\n</address><script>window.pwned=5</script>")
        self.assertEqual(b.js("return document.title"), "Music catalogue of <b>OWNER</b> & \"CO\"")
        b.search("<img")
        self.assertEqual(b.sections()["Compact Discs"], [[HOSTILE[1], "TITLE " + HOSTILE[1]]])
        self.assertIsNone(b.js("return window.pwned"))
        self.assertEqual(b.console(), [])
        with open(path, encoding="utf-8") as f:
            raw = f.read()
        self.assertNotIn("<img", raw)
        self.assertEqual(raw.count("</script>"), 2)


class Screens(BrowserTest):
    def test_a_phone_width_and_a_desktop_screenshots(self):
        long_word = b"SUPERCALIFRAGILISTICEXPIALIDOCIOUSANDEVENLONGERWITHOUTABREAK"
        files = dict(SEARCH_FILES)
        files["ETDATA.DAT"] = entries((long_word, long_word + b" " + long_word))
        self.page(files)
        b = self.browser
        shots = tempfile.mkdtemp(prefix="pwk-html-shots-")
        try:
            b.viewport(360, 740, True)
            b.driver.refresh()
            b.wait_for(lambda d: b.js("return document.documentElement.getAttribute("
                                      "'data-state')") == "indexed", "the page after reloading")
            self.assertEqual(b.js("return window.innerWidth"), 360)
            self.assertLessEqual(b.js("return document.documentElement.scrollWidth"), 360)
            # The search box on top, large enough to touch, and each control labelled.
            box = b.js("return document.getElementById('q').getBoundingClientRect()")
            self.assertLess(box["top"], 60)
            for selector in ("#q", "#sort", ".counts a"):
                with self.subTest(selector=selector):
                    self.assertGreaterEqual(b.js("return document.querySelector(arguments[0])"
                                                 ".getBoundingClientRect().height", selector), 44)
            self.assertEqual(b.js("return document.getElementById('q').labels[0].textContent"),
                             "Search artist or title")
            self.assertEqual(b.js("return document.getElementById('sort').labels[0].textContent"),
                             "Sort by")
            self.assertEqual(b.js("return Array.from(document.querySelectorAll('section th'),"
                                  "function (th) { return th.scope; }).join()"),
                             ",".join(["col"] * 10))
            phone = os.path.join(shots, "phone-360x740.png")
            b.driver.save_screenshot(phone)
            b.search("sigur")
            b.driver.save_screenshot(os.path.join(shots, "phone-search.png"))
            b.viewport(1280, 800, False)
            b.search("")
            self.assertLessEqual(b.js("return document.documentElement.scrollWidth"), 1280)
            desktop = os.path.join(shots, "desktop-1280x800.png")
            b.driver.save_screenshot(desktop)
            for shot in (phone, desktop):
                with open(shot, "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
            print("\nscreenshots: %s" % " ".join(sorted(
                os.path.join(shots, name) for name in os.listdir(shots))))
            # Light and dark as the system says.
            colours = {}
            for scheme in ("light", "dark"):
                b.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                    "features": [{"name": "prefers-color-scheme", "value": scheme}]})
                colours[scheme] = b.js("var s = getComputedStyle(document.body);"
                                       "return [s.backgroundColor, s.color];")
            b.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
            self.assertEqual(colours["light"], ["rgb(255, 255, 255)", "rgb(27, 27, 27)"])
            self.assertEqual(colours["dark"], ["rgb(18, 18, 18)", "rgb(236, 236, 236)"])
            # The keyboard alone: "/" goes to the search box, Tab on to the sort.
            b.js("document.activeElement.blur()")
            ActionChains(b.driver).send_keys("/").perform()
            self.assertEqual(b.js("return document.activeElement.id"), "q")
            ActionChains(b.driver).send_keys(Keys.TAB).perform()
            self.assertEqual(b.js("return document.activeElement.id"), "sort")
        finally:
            b.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            if os.environ.get("PWK_KEEP_SHOTS") is None:
                self.addCleanup(shutil.rmtree, shots, True)


class Printed(BrowserTest):
    def test_each_collection_its_pages_named_numbered_headed_owner_last(self):
        cds = [(b"ARTIST %03d" % i, b"TITLE %03d" % i) for i in range(150)]
        self.page({"CDDATA.DAT": entries(*cds),
                   "ALDATA.DAT": entries((b"SIGUR R\xa2S", b"TAKK")),
                   "WISHFILE.DAT": entries((b"BJ\x94RK", b"POST"))})
        b = self.browser
        pdf = base64.b64decode(b.driver.execute_cdp_cmd("Page.printToPDF", {})["data"])
        folder = tempfile.mkdtemp(prefix="pwk-html-pdf-")
        self.addCleanup(shutil.rmtree, folder, True)
        with open(os.path.join(folder, "listing.pdf"), "wb") as f:
            f.write(pdf)
        text = subprocess.run(["pdftotext", "-layout", os.path.join(folder, "listing.pdf"), "-"],
                              capture_output=True, check=True, timeout=60).stdout.decode()
        pages = [page for page in text.split("\f") if page.strip()]
        total = len(pages)
        self.assertGreaterEqual(total, 4)  # the cover, the CDs on two pages or more, ...
        owner_page = None
        by_collection = {}
        for number, page in enumerate(pages, 1):
            lines = [line.strip() for line in page.splitlines() if line.strip()]
            with self.subTest(page=number):
                self.assertEqual(lines[-1], "Page %d of %d" % (number, total))
                if number == 1:
                    self.assertEqual(lines[0], "Music catalogue of JANE OWNER")
                    continue
                name = lines[0]
                self.assertIn(name, ("Compact Discs", "Albums", "Wish List"))
                by_collection.setdefault(name, []).append(number)
                # The table's header on each of the collection's pages.
                self.assertTrue(any(line.split() == ["Artist", "Title"] for line in lines),
                                page)
                if "JANE OWNER" in page:
                    owner_page = number
        # Each collection from a page of its own, in the menu's order; empty ones left out.
        self.assertEqual(list(by_collection), ["Compact Discs", "Albums", "Wish List"])
        self.assertGreaterEqual(len(by_collection["Compact Discs"]), 2)
        self.assertEqual(by_collection["Albums"], [by_collection["Compact Discs"][-1] + 1])
        self.assertEqual(by_collection["Wish List"], [total])
        # Every entry printed, beyond those the screen shows at first.
        for artist, title in cds:
            self.assertIn("%s %s" % (artist.decode(), title.decode()),
                          " ".join(text.split()))
        self.assertEqual(owner_page, total)
        last = " ".join(pages[-1].split())
        self.assertIn("JANE OWNER 12 ELM STREET 4B SPRINGFIELD IL 62701", last)


if __name__ == "__main__":
    unittest.main()
