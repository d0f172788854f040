"""read_data_from_file against the host's own reader, json.load of the file
opened as text: the same documents give the same Python values (kinds,
order, exact integers, NaN, lone surrogates), the same refusals with the
same errors, and process_pause_mins hands back the host's objects."""

import json
import math
import random
import sys

import pytest


def same(ours, theirs):
    """Equal values of equal kinds; floats equal bit for bit in sign, NaN
    equal to NaN; dicts in the same order."""
    if type(ours) is not type(theirs):
        return False
    if isinstance(ours, float):
        if math.isnan(ours) or math.isnan(theirs):
            return math.isnan(ours) and math.isnan(theirs)
        return ours == theirs and math.copysign(1, ours) == math.copysign(1, theirs)
    if isinstance(ours, dict):
        return list(ours) == list(theirs) and all(same(ours[k], theirs[k]) for k in ours)
    if isinstance(ours, list):
        return len(ours) == len(theirs) and all(map(same, ours, theirs))
    return ours == theirs


def read(orvanta, tmp_path, data):
    path = tmp_path / "form_data.txt"
    path.write_bytes(data.encode("utf-8") if isinstance(data, str) else data)
    return orvanta.read_data_from_file(path)


def host_reads(data):
    return json.loads(data.decode("utf-8") if isinstance(data, bytes) else data)


DOCUMENTS = [
    '{"prog": "3", "pause": 2, "option_menu_mode": "Agressive", "mins": 5}',
    '{"b": 1, "a": 2, "c": {"z": [], "y": {}, "x": [{}]}}',
    '{"a": 1, "b": 2, "a": 3}',
    "[12345678901234567890123456789012345678901234567890, -98765432109876543210987654321,"
    " -0, 0, 9223372036854775807, 9223372036854775808, -9223372036854775809]",
    "[NaN, Infinity, -Infinity, 1E400, -1E400, 1e-400, -1e-400, 4e-320, 0.1, -0.0, 1e5, 1E+2,"
    " 1e-2, 0e999999999999, 1e999999999999999999999, 1.7976931348623157e308,"
    " 1.7976931348623159e308, 2.4703282292062328e-324, 2.4703282292062327e-324, 3.0]",
    '"\\u00e9\\ud83d\\ude00\\u0000 \\" \\\\ \\/ \\b \\f \\n \\r \\t \\u001F \\uFFFF"',
    ' \t\r\n{"x" : "\u00e9\U0001F600\u007f" , "": null} \n',
    "null", "true", "false", "0", "-7", '""', "[[[[]], [[]]]]",
    "1" * 1000,
]

REFUSED = [
    "", "  ", "Inf", "-Inf", "-NaN", "nan", "infinity", "NULL", "[1,]", '{"a": 1,}', "01", "-01",
    "1.", ".5", "1e", "1e+", "+1", "-", '{"a" 1}', '{"a": 1 "b": 2}', "{'a': 1}", '{1: 2}',
    '"\x01"', '"a\nb"', '"\x1f"', "[1] x", "[1]\x00", "\x00", "[1,\x002]", '"\\x"', '"\\u12"',
    '"\\u12g4"', '"\\', '"abc', "[1 2]", "[", "{", '{"a"', "\x0b1", "\u00a01",
]


@pytest.mark.parametrize("document", DOCUMENTS, ids=lambda d: repr(d[:40]))
def test_reads_what_the_host_reads(orvanta, tmp_path, document):
    ours = read(orvanta, tmp_path, document)
    assert same(ours, host_reads(document)), (ours, host_reads(document))


@pytest.mark.parametrize("document", REFUSED, ids=repr)
def test_refuses_what_the_host_refuses(orvanta, tmp_path, document):
    with pytest.raises(ValueError):
        host_reads(document)
    if document == "":
        assert read(orvanta, tmp_path, document) is None  # an empty file: no settings yet
        return
    with pytest.raises(ValueError, match="form_data.txt"):
        read(orvanta, tmp_path, document)


def test_an_integer_beyond_the_interpreters_digit_limit_fails_as_the_host_fails(orvanta, tmp_path):
    document = "[" + "1" * (sys.get_int_max_str_digits() + 1) + "]"
    with pytest.raises(ValueError) as theirs:
        host_reads(document)
    with pytest.raises(ValueError) as ours:
        read(orvanta, tmp_path, document)
    assert str(ours.value) == str(theirs.value)


@pytest.mark.parametrize("document, msg, line, column, pos", [
    ('{"a": 1,\n "b" 2}', "Expecting ':' delimiter", 2, 6, 14),
    ("[1]\x00", "Extra data", 1, 4, 3),
    (" \n", "Expecting value", 2, 1, 2),  # blanks only: not empty, so parsed
    ('{"\u00e9\u00e9": x}', "Expecting value", 1, 8, 7),  # counted in characters, not bytes
    ("[1,\r\n 2,]", "Expecting value", 2, 4, 7),  # CR LF read as one line break, as open reads it
])
def test_a_document_that_is_not_json_is_the_hosts_decode_error_with_its_position(
        orvanta, tmp_path, document, msg, line, column, pos):
    with pytest.raises(json.JSONDecodeError) as theirs:
        json.loads(document.replace("\r\n", "\n"))
    with pytest.raises(json.JSONDecodeError) as ours:
        read(orvanta, tmp_path, document)
    error = ours.value
    assert (error.msg.endswith(": " + msg), error.lineno, error.colno, error.pos) == \
        (True, line, column, pos)
    assert (theirs.value.lineno, theirs.value.colno, theirs.value.pos) == (line, column, pos)
    assert error.msg.startswith(str(tmp_path / "form_data.txt"))  # names the file
    assert error.doc == document.replace("\r\n", "\n")


def test_bytes_that_do_not_decode_fail_as_the_host_fails(orvanta, tmp_path):
    for undecodable in [b'{"a": "\xff"}', b"\xc0\x80", b'"\xed\xa0\x80"', b'"\xf4\x90\x80\x80"',
                        b'"\xe2\x82"']:
        with pytest.raises(UnicodeDecodeError) as theirs:
            host_reads(undecodable)
        with pytest.raises(UnicodeDecodeError) as ours:
            read(orvanta, tmp_path, undecodable)
        assert str(ours.value) == str(theirs.value)


def test_a_byte_order_mark_and_lone_surrogates_are_read_as_the_host_reads_them(orvanta,
                                                                             tmp_path):
    with pytest.raises(json.JSONDecodeError, match="BOM"):
        read(orvanta, tmp_path, b'\xef\xbb\xbf{"prog": 2}')
    for lone in ['"\\ud800"', '"\\ud800x"', '"\\ud800\\u0041"', '"\\udc00"', '["\\udfff\\ud800"]',
                 '{"option_menu_mode": "\\ud800"}']:
        assert same(read(orvanta, tmp_path, lone), host_reads(lone)), lone
    assert read(orvanta, tmp_path, '"\\ud800"') == "\ud800"


@pytest.mark.parametrize("depth", [100_000, 10_000_000])
def test_deep_nesting_fails_as_the_hosts_reader_fails(orvanta, tmp_path, depth):
    for opening in "[{":
        document = ('{"a":' if opening == "{" else "[") * depth
        with pytest.raises(RecursionError):
            host_reads(document)
        with pytest.raises(RecursionError):
            read(orvanta, tmp_path, document)


def test_nesting_that_the_host_reads_is_read(orvanta, tmp_path):
    depth = 200
    ours = read(orvanta, tmp_path, '{"a":' * (depth - 1) + "[]" + "}" * (depth - 1))
    for _ in range(depth - 1):
        ours = ours["a"]
    assert ours == []


def random_document(rng, depth=0):
    """A document in the host's grammar, written with the variants that
    json.dumps never writes (exponents, escapes, blanks, big integers)."""
    kind = rng.randrange(8 if depth < 4 else 5)
    blank = lambda: rng.choice(["", " ", "\n", "\t ", "\r\n"])
    if kind == 0:
        return rng.choice(["null", "true", "false", "NaN", "Infinity", "-Infinity"])
    if kind == 1:
        digits = str(rng.randrange(10 ** rng.randrange(1, 60)))
        return rng.choice(["", "-"]) + digits
    if kind == 2:
        number = rng.choice(["", "-"]) + str(rng.randrange(10 ** rng.randrange(1, 25)))
        if rng.random() < 0.6:
            number += "." + str(rng.randrange(10 ** rng.randrange(1, 25))).zfill(3)
        if rng.random() < 0.6:
            number += rng.choice("eE") + rng.choice(["", "+", "-"]) + str(rng.randrange(450))
        return number
    if kind in (3, 4):
        parts = []
        for _ in range(rng.randrange(6)):
            code = rng.choice([rng.randrange(0x20, 0x7f), rng.randrange(0x80, 0xd800),
                               rng.randrange(0xe000, 0x110000), rng.randrange(0x20)])
            if code < 0x20 or code in (0x22, 0x5c) or rng.random() < 0.3:
                if code > 0xffff:
                    code -= 0x10000
                    parts.append("\\u%04x\\u%04X" % (0xd800 + (code >> 10), 0xdc00 + (code & 0x3ff)))
                else:
                    parts.append("\\u%04x" % code)
            else:
                parts.append(chr(code))
        return '"' + "".join(parts) + '"'
    members = [random_document(rng, depth + 1) for _ in range(rng.randrange(5))]
    if kind == 5:
        return "[" + blank() + ("," + blank()).join(members) + blank() + "]"
    names = [random_document(rng, 99) if rng.random() < 0.2 else '"k%d"' % rng.randrange(4)
             for _ in members]
    names = [n if n.startswith('"') else '"%s"' % n.replace('"', "") for n in names]
    return "{" + ",".join(blank() + n + blank() + ":" + blank() + m
                          for n, m in zip(names, members)) + "}"


def test_random_documents_and_their_mutations_read_as_the_host_reads_them(orvanta, tmp_path):
    rng = random.Random(20240611)
    for _ in range(400):
        document = random_document(rng)
        assert same(read(orvanta, tmp_path, document), host_reads(document)), document
        # One character changed, dropped or added: both readers agree on
        # whether it is a document, and on its value.
        at = rng.randrange(len(document) + 1)
        mutated = document[:at] + rng.choice(["", "[", "]", "{", "}", ",", ":", '"', "\\",
                                              "0", "-", ".", "e", "\x00", " "]) + document[at + 1:]
        try:
            theirs = host_reads(mutated)
        except ValueError:
            with pytest.raises(ValueError):
                read(orvanta, tmp_path, mutated)
            continue
        assert same(read(orvanta, tmp_path, mutated), theirs), mutated


def test_process_pause_mins_hands_back_the_hosts_own_objects(orvanta):
    pause, mins, prog = object(), [5], 10 ** 30
    data = {"x": 1, "prog": prog, "mins": mins, "pause": pause}
    members = orvanta.process_pause_mins(data)
    assert members[0] is pause and members[1] is mins and members[2] is prog
    assert members[3] is None

    class Settings(dict):
        pass

    assert orvanta.process_pause_mins(Settings(prog="2")) == (None, None, "2", None)
    for not_a_dict in [[1, 2], None, "{}", (("prog", 2),)]:
        with pytest.raises(TypeError, match="dict"):
            orvanta.process_pause_mins(not_a_dict)
