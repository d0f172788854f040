"""Texts that a user or a host controls, written by the embedded host and
read back with Python's own parsers: the report e-mail (email, policy
default), the chart and the odds map (XML), the report page (HTML) and the
records (CSV). Each place is escaped for where it lands: no text adds a
header, an element or a field, and each reads back as it was given, but
for the replacements the writers promise."""

import codecs
import csv
import email
import email.header
import email.policy
import html.parser
import io
import os
import pathlib
import re
import subprocess
import xml.etree.ElementTree as ElementTree

import pytest

PROBE = os.environ["ORVANTA_TEXT_PROBE"]
COMMAND = os.environ["ORVANTA_COMMAND"]
SVG = "{http://www.w3.org/2000/svg}"

# Each byte that does not begin a well-formed UTF-8 sequence is one U+FFFD.
codecs.register_error("one_per_byte", lambda error: ("\ufffd", error.start + 1))


def utf8(raw):
    return raw.decode("utf-8", "one_per_byte")


def mail_text(raw):
    return re.sub(r"[\x00-\x1f\x7f-\x9f]", "\ufffd", utf8(raw))


def xml_text(raw):
    return re.sub(r"[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]", "\ufffd", utf8(raw))


def csv_text(raw):
    text = utf8(raw)
    if text[:1] in ("=", "+", "-", "@", "\t", "\r") and not re.fullmatch(
            r"-?(inf|infinity|nan|(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)", text, re.IGNORECASE):
        return "'" + text
    return text


def probe(tmp_path, **texts):
    out = tmp_path / "out"
    arguments = [f"{name}={value.hex()}" for name, value in texts.items()]
    done = subprocess.run([PROBE, str(out), *arguments], capture_output=True, text=True)
    return out, done


HOSTILE_NAMES = {
    "CR LF and a header": b"Casino\r\nBcc: victim@example.net",
    "LF and a header": b"Casino\nBcc: victim@example.net",
    "CR and a header": b"Casino\rBcc: victim@example.net",
    "a blank line and a body": b"Casino\r\n\r\nfake body",
    "NUL": b"Casi\x00no",
    "a tab and other controls": b"Ca\tsi\x1b[31mno\x7f\xc2\x85",
    "commas and quotes": b'Casino, "Quoted" \'single\', <angle>',
    "markup": b"<script>alert('x')</script> & <b>\"bold\"</b>",
    "outside ASCII": "Caf\u00e9 K\u00f8benhavn \u20ac \U0001F3B0 \u65e5\u672c".encode(),
    "an encoded word of its own": b"=?UTF-8?B?QmNjOiB2aWN0aW1AeA==?=",
    "blanks at the ends and in a row": b"  two  blanks  ",
    "very long": b"Grand " * 300,
    "very long without blanks": b"x" * 1200,
    "long outside ASCII": ("\u00e9\U0001F3B0" * 200).encode(),
    "invalid UTF-8": b"bad \xff \xc3 \xe2\x82 \xed\xa0\x80 \xc0\xaf end",
    "a formula": b"=HYPERLINK(\"http://x\",\"y\")",
    "a formula after a plus": b"+1+2",
    "a negative number": b"-5.25",
    "empty": b"",
}

HEADERS = ["Date", "From", "To", "Subject", "Message-ID", "MIME-Version", "Content-Type",
           "Content-Transfer-Encoding"]


def read_mail(out):
    raw = (out / "email-1.eml").read_bytes()
    return raw, email.message_from_bytes(raw, policy=email.policy.default)


ADDRESS_LINES = (b"From: ", b"To: ", b"Message-ID: ", b" <")


def check_lines(raw):
    head, _, body = raw.partition(b"\r\n\r\n")
    assert raw.endswith(b"\r\n")
    for line in raw[:-2].split(b"\r\n"):
        assert b"\r" not in line and b"\n" not in line
        assert len(line) <= 998
    for line in head.split(b"\r\n"):
        # Only an address may be in UTF-8 (an internationalized message).
        assert line.isascii() or (line.startswith(ADDRESS_LINES) and line.decode("utf-8"))
        if not line.startswith(ADDRESS_LINES):
            assert len(line) <= 78, line
        if b"=?" in line:
            assert len(line) <= 76, line
    for line in body[:-2].split(b"\r\n"):
        assert line.isascii() and len(line) <= 76, line


@pytest.mark.parametrize("name", HOSTILE_NAMES)
def test_a_casino_or_table_name_adds_no_header_and_reads_back(tmp_path, name):
    raw_name = HOSTILE_NAMES[name]
    out, done = probe(tmp_path, casino=raw_name, table=raw_name, currency=raw_name)
    assert done.returncode == 0, done.stderr
    raw, message = read_mail(out)
    check_lines(raw)
    assert list(message.keys()) == HEADERS
    assert message["To"] == "player@example.com"
    assert message["From"] == "help@example.net"
    shown = mail_text(raw_name)
    assert message["Subject"] == f"Orvanta on {shown} / {shown}: Won"
    assert re.fullmatch(r"<7\.1\.[0-9a-f]{16}@example\.net>", message["Message-ID"])
    body = message.get_content().splitlines()
    assert body[0] == "Outcome: Won"
    assert body[1] == f"Currency: {shown}"
    assert body[-1] == "Run: 7"
    assert len(body) == 9


def test_each_message_has_a_message_id_of_its_own(tmp_path):
    ids = set()
    for n in range(3):
        out, done = probe(tmp_path / str(n))
        assert done.returncode == 0, done.stderr
        ids.add(read_mail(out)[1]["Message-ID"])
    assert len(ids) == 3


HOSTILE_ADDRESSES = {
    "a Bcc after CR LF": b"a@example.com\r\nBcc: victim@example.net",
    "a Bcc after LF": b"a@example.com\nBcc: victim@example.net",
    "a Bcc after CR": b"a@example.com\rBcc: victim@example.net",
    "a Bcc in a display name": b"Eve\r\nBcc: victim@example.net <a@example.com>",
    "a Bcc in a quoted display name": b'"Eve\r\nBcc: victim@example.net" <a@example.com>',
    "a Bcc in a comment": b"a@example.com (x\r\nBcc: victim@example.net)",
    "a Bcc after a line separator": "Eve\u2028Bcc: victim@example.net <a@example.com>".encode(),
    "NUL": b"a@example.com\x00",
    "a tab": b"a@example.com\t",
    "a C1 control": "a@example.com\u0085".encode(),
    "a list": b"a@example.com,victim@example.net",
    "a list of mailboxes": b"Eve <a@example.com>, Bob <victim@example.net>",
    "an unquoted comma in a name": b"Eve, the user <a@example.com>",
    "a group": b"undisclosed:;",
    "a group with a member": b"friends: victim@example.net;",
    "two angle addresses": b"<a@example.com> <victim@example.net>",
    "an encoded word": b"=?UTF-8?B?QmNj?=@example.com",
    "an encoded display name": b"=?UTF-8?B?RXZl?= <a@example.com>",
    "invalid UTF-8": b"j\xf8rn@example.com",
    "an unclosed angle": b"Eve <a@example.com",
    "an unclosed quote": b'"Eve <a@example.com>',
    "very long": b"a" * 300 + b"@example.com",
    "empty": b"",
}

@pytest.mark.parametrize("name", HOSTILE_ADDRESSES)
@pytest.mark.parametrize("field", ["to_addr", "from_addr"])
def test_an_address_that_is_not_one_address_is_refused_and_nothing_is_sent(tmp_path, field,
                                                                             name):
    out, done = probe(tmp_path, **{field: HOSTILE_ADDRESSES[name]})
    assert done.returncode == 3
    assert done.stderr.startswith(f"refused: send_email: {field}: ")
    assert "is not one e-mail address" in done.stderr
    assert not (out / "email-1.eml").exists()


@pytest.mark.parametrize("address", ["o'hara@example.ie", "first.last+tag@sub.example-host.org",
                                     "a=b?c@example.com", "x@localhost",
                                     "a" * 64 + "@" + "b" * 63 + ".example"])
def test_an_unusual_address_that_is_one_address_reads_back_as_itself(tmp_path, address):
    out, done = probe(tmp_path, to_addr=address.encode(), from_addr=address.encode())
    assert done.returncode == 0, done.stderr
    raw, message = read_mail(out)
    check_lines(raw)
    assert list(message.keys()) == HEADERS
    assert message["To"].addresses[0].addr_spec == address
    assert len(message["To"].addresses) == 1
    assert message["From"].addresses[0].addr_spec == address


# Each mailbox, the display name and the address that a mail reader finds in
# it, and whether the message stays in ASCII: an address outside ASCII
# makes it an internationalized message (UTF-8 headers), a display name
# outside ASCII is written as encoded words.
ONE_MAILBOX = {
    "jürgen@example.de": ("", "jürgen@example.de", False),
    "u@bücher.de": ("", "u@bücher.de", False),
    "用户@例子.广告": ("", "用户@例子.广告", False),
    "User <u@example.com>": ("User", "u@example.com", True),
    "<u@example.com>": ("", "u@example.com", True),
    "u@[127.0.0.1]": ("", "u@[127.0.0.1]", True),
    "u@[IPv6:2001:db8::1]": ("", "u@[IPv6:2001:db8::1]", True),
    '"a b"@example.com': ("", '"a b"@example.com', True),
    "Jürgen Müller <j@example.de>": ("Jürgen Müller", "j@example.de", True),
    "Jürgen Müller <jürgen@bücher.de>": ("Jürgen Müller", "jürgen@bücher.de", False),
    '"Eve, the \\"user\\"" <a@example.com>': ('Eve, the "user"', "a@example.com", True),
    "John Q. Public <john@example.com>": ("John Q. Public", "john@example.com", True),
    "(a comment) a@example.com (another (nested))": ("", "a@example.com", True),
    "  Spaced   Name  <  a@example.com  >  ": ("Spaced Name", "a@example.com", True),
    "Ä" * 40 + " <a@example.com>": ("Ä" * 40, "a@example.com", True),
    "Jörg Ä" + "ä" * 60 + " Ö <a@example.com>": ("Jörg Ä" + "ä" * 60 + " Ö", "a@example.com", True),
    "x" * 100 + " <a@example.com>": ("x" * 100, "a@example.com", True),
    ("Grand " * 20).strip() + " <a@example.com>": (("Grand " * 20).strip(), "a@example.com",
                                                    True),
}


def read_any_mail(raw):
    """An internationalized message is UTF-8 text (RFC 6532): read as such."""
    if raw.isascii():
        return email.message_from_bytes(raw, policy=email.policy.default)
    return email.message_from_string(raw.decode("utf-8"), policy=email.policy.default)


def display_name_of(message, field):
    """The display name as RFC 2047 decodes it, which drops the blanks between
    adjacent encoded words: Python's address parser keeps them."""
    [raw] = [value for name, value in message.raw_items() if name == field]
    phrase = re.sub(r"\r?\n", "", raw).rpartition("<")[0].strip()
    if "=?" not in phrase:
        return message[field].addresses[0].display_name
    return str(email.header.make_header(email.header.decode_header(phrase)))


def one_mailbox(header):
    [address] = header.addresses
    # Python's reader reads a local part outside ASCII, and notes it as a
    # defect of the older mail it was made for.
    assert {type(defect).__name__ for defect in header.defects} <= {"NonASCIILocalPartDefect"}
    return address


@pytest.mark.parametrize("mailbox", ONE_MAILBOX)
@pytest.mark.parametrize("field", ["to_addr", "from_addr"])
def test_one_mailbox_is_written_as_mail_requires_and_reads_back(tmp_path, field, mailbox):
    display_name, addr_spec, ascii = ONE_MAILBOX[mailbox]
    out, done = probe(tmp_path, **{field: mailbox.encode()})
    assert done.returncode == 0, done.stderr
    raw = (out / "email-1.eml").read_bytes()
    check_lines(raw)
    assert raw.isascii() == ascii
    message = read_any_mail(raw)
    assert list(message.keys()) == HEADERS
    name = "To" if field == "to_addr" else "From"
    address = one_mailbox(message[name])
    assert address.addr_spec == addr_spec
    assert display_name_of(message, name) == display_name
    if len(display_name.encode()) <= 40:  # one encoded word at most
        assert address.display_name == display_name
    other = one_mailbox(message["From" if field == "to_addr" else "To"])
    assert other.addr_spec == ("help@example.net" if field == "to_addr" else "player@example.com")
    if field == "from_addr":
        domain = addr_spec.rpartition("@")[2]
        assert message["Message-ID"].endswith("@" + domain + ">")
    assert message.get_content().splitlines()[0] == "Outcome: Won"


def run_command(tmp_path, *arguments, env=None):
    return subprocess.run([COMMAND, "live", "--base-unit", "0.1", "--initial-balance", "100",
                           "--goal", "1", "--max-loss", "50", "--prog", "3", "--seed", "1",
                           "--out", str(tmp_path / "live"), *arguments],
                          capture_output=True, text=True, env=env)


@pytest.mark.parametrize("address", ["a@example.com\r\nBcc: victim@example.net",
                                     "a@example.com\nBcc: victim@example.net",
                                     "a@example.com, victim@example.net",
                                     "Eve\nBcc: victim@example.net <a@example.com>",
                                     "Eve <a@example.com>, Bob <b@example.com>",
                                     "=?UTF-8?B?RXZl?= <a@example.com>"])
def test_the_command_refuses_a_to_addr_before_the_run(tmp_path, address):
    done = run_command(tmp_path, "--to-addr", address)
    assert done.returncode == 2
    assert done.stderr.startswith("orvanta: error: --to-addr: ")
    assert "is not one e-mail address" in done.stderr
    assert not (tmp_path / "live").exists()


def test_the_command_refuses_a_support_address_before_the_run(tmp_path):
    env = dict(os.environ, ORVANTA_SUPPORT_ADDRESS="help@example.net\r\nBcc: victim@example.net")
    done = run_command(tmp_path, env=env)
    assert done.returncode == 1
    assert "ORVANTA_SUPPORT_ADDRESS: " in done.stderr
    assert not list((tmp_path / "live").glob("*.csv"))
    assert not list((tmp_path / "live").glob("*.eml"))


def test_the_command_sends_from_a_support_address_that_is_one(tmp_path):
    env = dict(os.environ, ORVANTA_SUPPORT_ADDRESS="help@example.net")
    done = run_command(tmp_path, "--to-addr", "o'hara@example.ie", env=env)
    assert done.returncode == 0, done.stderr
    [eml] = (tmp_path / "live").glob("email-*.eml")
    message = email.message_from_bytes(eml.read_bytes(), policy=email.policy.default)
    assert list(message.keys()) == HEADERS
    assert message["To"] == "o'hara@example.ie"
    assert message["From"] == "help@example.net"


@pytest.mark.parametrize("to_addr, support", [
    ("Jürgen Müller <jürgen@bücher.de>", "Orvanta Support <support@orvanta.example>"),
    ("u@[127.0.0.1]", "süpport@örvanta.example"),
])
def test_the_command_sends_to_and_from_a_mailbox_of_any_form(tmp_path, to_addr, support):
    env = dict(os.environ, ORVANTA_SUPPORT_ADDRESS=support)
    done = run_command(tmp_path, "--to-addr", to_addr, env=env)
    assert done.returncode == 0, done.stderr
    [eml] = (tmp_path / "live").glob("email-*.eml")
    message = read_any_mail(eml.read_bytes())
    assert list(message.keys()) == HEADERS
    assert str(message["To"]) == to_addr
    assert str(message["From"]) == support


def element_count(root):
    # A line's name too long for one line is written in two: its tspans
    # are not counted.
    return sum(1 for element in root.iter() if element.tag != SVG + "tspan")


@pytest.mark.parametrize("name", HOSTILE_NAMES)
def test_the_chart_holds_a_text_as_xml_text(tmp_path, name):
    raw = HOSTILE_NAMES[name]
    out, done = probe(tmp_path, currency=raw, title=raw, label=raw)
    assert done.returncode == 0, done.stderr
    root = ElementTree.parse(out / "chart.svg").getroot()
    plain, done = probe(tmp_path / "plain")
    assert element_count(root) == element_count(ElementTree.parse(plain / "chart.svg").getroot())
    texts = {element.get("class"): "".join(element.itertext()) for element in root.iter(SVG + "text")}
    shown = xml_text(raw)
    assert texts["y-label"] == f"balance ({shown})" if shown else "balance"
    assert texts["title"].startswith(f"{shown}: Orvanta - Won, final balance 101.00")
    assert re.match(rf"{re.escape(shown)} - \d+ rounds?, ", texts["label"]), texts["label"]


@pytest.mark.parametrize("name", HOSTILE_NAMES)
def test_the_odds_map_holds_its_title_as_xml_text(tmp_path, name):
    raw = HOSTILE_NAMES[name]
    out, done = probe(tmp_path, title=raw)
    assert done.returncode == 0, done.stderr
    root = ElementTree.parse(out / "odds-map.svg").getroot()
    assert (root.find(SVG + "title").text or "") == xml_text(raw)
    assert [element.tag for element in root] == [
        element.tag for element in ElementTree.parse(probe(tmp_path / "p")[0] / "odds-map.svg")
        .getroot()]


class Page(html.parser.HTMLParser):
    """The tags of a page and the text of each cell of its settings table."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags = []
        self.cells = []
        self.in_settings = False
        self.cell = None

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag == "table":
            self.in_settings = dict(attrs).get("id") == "settings"
        if self.in_settings and tag in ("th", "td"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("th", "td") and self.cell is not None:
            self.cells.append(self.cell)
            self.cell = None
        if tag == "table":
            self.in_settings = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def read_page(file):
    page = Page()
    page.feed(file.read_text(encoding="utf-8"))
    page.close()
    return page


@pytest.mark.parametrize("name", HOSTILE_NAMES)
def test_the_report_page_holds_a_text_as_html_text(tmp_path, name):
    raw = HOSTILE_NAMES[name]
    out, done = probe(tmp_path, casino=raw, mode=raw, seed=raw, currency=raw, label=raw)
    assert done.returncode == 0, done.stderr
    page = read_page(out / "report.html")
    plain = read_page(probe(tmp_path / "plain")[0] / "report.html")
    # A line's name too long for one line is written in two tspans.
    assert [t for t in page.tags if t != "tspan"] == [t for t in plain.tags if t != "tspan"]
    shown = xml_text(raw)
    assert page.cells == ["casino", shown, "mode", shown, "seed", shown]


@pytest.mark.parametrize("name", HOSTILE_NAMES)
def test_a_record_field_reads_back_as_one_field(tmp_path, name):
    raw = HOSTILE_NAMES[name]
    out, done = probe(tmp_path, casino=raw, table=raw, currency=raw, seed=raw, mode=raw,
                      run_id=raw)
    assert done.returncode == 0, done.stderr
    with open(out / "runs.csv", encoding="utf-8", newline="") as file:
        header, row = list(csv.reader(file))
    field = dict(zip(header, row))
    assert len(row) == len(header)
    for column in ("seed", "casino", "table", "currency", "mode"):
        assert field[column] == csv_text(raw), column
    run_id = csv_text(raw) or "1"  # none given: the folder's next
    assert field["run_id"] == run_id
    with open(out / "rounds.csv", encoding="utf-8", newline="") as file:
        rounds = list(csv.reader(file))
    assert [len(r) for r in rounds] == [8, 8, 8]
    assert rounds[1][0] == run_id
