#!/usr/bin/env python3
"""Manifest entries and assembly text of the packed-tile decompressor in bank $81.

The 256 control-byte routines are straight-line code laid out by one rule, so their
instruction addresses are computed here instead of being typed out:

  routine b, for b = $00..$FF, starts at A(b); A($00) = $81:8451 and A(b+1) = A(b) + len(b);
  routine b is LDX $1A, then for word k = 0..3 the group of code (b >> (6 - 2k)) & 3 with its
  store aimed at $76BC + 2k, then RTS:
      code 00: STZ abs,X
      code 01: LDA [$46],Y; INY; AND #imm; XBA; STA abs,X
      code 10: LDA [$46],Y; INY; AND #imm; STA abs,X
      code 11: LDA [$46],Y; INY; INY; STA abs,X
  (mode 0 throughout: AND #imm is 3 bytes).  The table of routine addresses follows at $A451.

The unpacking entry tile_decompress_packed ($8402-$8450) in front of them, and one case that
decodes the bytes $8500-$8501 inside routine $07 as LSR $C8, complete the windows
$81:8400-$9FFF.  Three areas of gen/bank_81.h hold the family's entries, and one rule makes
them all:
  the control-byte routines' sections: the seven windows $8400-$9FFF (routine names
      tile_expand_control_byte_XX), written here;
  the sections of the last decompressor routines: the window $A000 (the rest of routine $DE,
      routines $DF-$FC and the head of $FD, named tile_unpack_group_XX), written here too;
  the sprite assembly's sections: the window $A400 (the tail of $FD, routines $FE and $FF),
      beside that area's other entries; only checked.

Commands:
  manifest            print the runs and facts of the windows $8400-$A3FF
  update FILE         rewrite the first two areas' sections of FILE (gen/bank_81.h) with them
  check FILE          fail when those sections, or the $A400 window's entries, differ from
                      what the rule makes
  asm [--seed N | --mask HEX]
                      print assembly of $81:8402-$A650 (entry, routines, table) for the test
                      assembler; the AND immediates of the routines are random words from the
                      seed (default 1), or all HEX with --mask
Every command first checks the layout against the figures known for it and stops on a mismatch.
"""
import random
import sys

BANK = 0x81
FAMILY_START = 0x8451
TABLE = 0xA451
MARK_END = "// -- end"
# Areas of the bank file: (section marker, windows, routine name prefix, header line).
AREAS = [
    ("// -- packed-tile decompressor control-byte routines", range(0x8400 >> 10, 0xA000 >> 10),
     "tile_expand_control_byte_",
     "// made from the layout rule: python3 tools/gen_packed_tile_manifest.py update gen/bank_81.h"),
    ("// -- last decompressor routines, fighter control, hit resolution, damage and camera",
     range(0xA000 >> 10, 0xA400 >> 10), "tile_unpack_group_",
     "// Tail of the $DE member, members $DF-$FC and the head of the $FD member of the packed-tile family,"
     " made from the layout rule: python3 tools/gen_packed_tile_manifest.py update gen/bank_81.h"),
]
OWN_WINDOWS = AREAS[0][1]  # $8400-$9FFF: windows 33..39, with the entry and the extra case
CHECKED_WINDOW = 0xA400 >> 10  # the sprite assembly's area holds its routine entries
CHECKED_PREFIX = "tile_unpack_group_"


class Insn:
    def __init__(self, addr, kind, length, text):
        self.addr, self.kind, self.length, self.text = addr, kind, length, text

    @property
    def window(self):
        return self.addr >> 10


def code_group(code, k):
    store = "$%04X,X" % (0x76BC + 2 * k)
    if code == 0:
        return [("STZ abs,X", 3, "STZ " + store)]
    fetch = [("LDA [dp],Y", 2, "LDA [$46],Y"), ("INY", 1, "INY")]
    if code == 1:
        return fetch + [("AND #", 3, "AND #imm"), ("XBA", 1, "XBA"), ("STA abs,X", 3, "STA " + store)]
    if code == 2:
        return fetch + [("AND #", 3, "AND #imm"), ("STA abs,X", 3, "STA " + store)]
    return fetch + [("INY", 1, "INY"), ("STA abs,X", 3, "STA " + store)]


def codes(b):
    return [(b >> (6 - 2 * k)) & 3 for k in range(4)]


def routines():
    """[(b, start, [Insn])] for b = 0..255, laid out back to back from FAMILY_START."""
    out, addr = [], FAMILY_START
    for b in range(256):
        start, insns = addr, []
        shape = [("LDX dp", 2, "LDX $1A")]
        for k, c in enumerate(codes(b)):
            shape += code_group(c, k)
        shape.append(("RTS", 1, "RTS"))
        for kind, length, text in shape:
            insns.append(Insn(addr, kind, length, text))
            addr += length
        out.append((b, start, insns))
    return out, addr


# The unpacking entry, in ROM order: (address, kind, length, text).
ENTRY = [
    (0x8402, "STA dp", 2, "STA $46"), (0x8404, "STX dp", 2, "STX $1A"),
    (0x8406, "LDA [dp]", 2, "LDA [$46]"), (0x8408, "STA dp", 2, "STA $1C"),
    (0x840A, "LDY #", 3, "LDY #ctrl2"), (0x840D, "LDA [dp],Y", 2, "LDA [$46],Y"),
    (0x840F, "STA dp", 2, "STA $1E"), (0x8411, "LDY #", 3, "LDY #data"),
]
for _k, _base in enumerate((0x8414, 0x8425, 0x8436, 0x8447)):
    _a = _base
    ENTRY += [(_a, "LDA dp", 2, "LDA $%02X" % (0x1C + _k)), (_a + 2, "AND #", 3, "AND #ctrlmask"),
              (_a + 5, "ASL A", 1, "ASL A"), (_a + 6, "TAX", 1, "TAX")]
    if _k < 3:
        ENTRY += [(_a + 7, "JSR (abs,X)", 3, "JSR ($A451,X)"), (_a + 10, "TXA", 1, "TXA"),
                  (_a + 11, "CLC", 1, "CLC"), (_a + 12, "ADC #", 3, "ADC #stride"),
                  (_a + 15, "STA dp", 2, "STA $1A")]
    else:
        ENTRY.append((_a + 7, "JMP (abs,X)", 3, "JMP ($A451,X)"))
ENTRY = [Insn(*e) for e in ENTRY]
EXTRA = Insn(0x8500, "LSR dp", 2, "LSR $C8")  # operand byte of $84FF and opcode of $8501

# ---------------------------------------------------------------------------------------------
# Figures the layout must reproduce.
ADDRESSES = {0x00: 0x8451, 0x1B: 0x8718, 0x1C: 0x8738, 0x23: 0x87FD, 0x40: 0x8B41, 0x55: 0x8DD2,
             0x80: 0x93F1, 0xC0: 0x9C61, 0xFE: 0xA411, 0xFF: 0xA432}
ROUTINE_1B = [0x8718, 0x871A, 0x871D, 0x871F, 0x8720, 0x8723, 0x8724, 0x8727, 0x8729, 0x872A,
              0x872D, 0x8730, 0x8732, 0x8733, 0x8734, 0x8737]
ROUTINE_E5 = [0xA0D6, 0xA0D8, 0xA0DA, 0xA0DB, 0xA0DC, 0xA0DF, 0xA0E1, 0xA0E2, 0xA0E5, 0xA0E8,
              0xA0EA, 0xA0EB, 0xA0EE, 0xA0EF, 0xA0F2, 0xA0F4, 0xA0F5, 0xA0F8, 0xA0F9, 0xA0FC]
ROUTINE_DE_TAIL = [0xA000, 0xA001, 0xA004, 0xA006, 0xA007, 0xA00A, 0xA00B, 0xA00E, 0xA010,
                   0xA011, 0xA012, 0xA015, 0xA017, 0xA018, 0xA01B, 0xA01E]
ROUTINE_FD_TAIL = [0xA401, 0xA402, 0xA403, 0xA406, 0xA408, 0xA409, 0xA40C, 0xA40D, 0xA410]
# window: (routines starting, routine instructions, last instruction (address, kind),
#          crossing routine (b, start, last byte, its first address in the next window, kind))
WINDOWS = {
    0x21: ((0x00, 0x23), 452, (0x87FF, "STZ abs,X"), (0x23, 0x87FD, 0x8815, 0x8802, "LDA [dp],Y")),
    0x22: ((0x24, 0x46), 504, (0x8BFD, "AND #"), (0x46, 0x8BEB, 0x8C0D, 0x8C00, "XBA")),
    0x23: ((0x47, 0x63), 513, (0x8FFE, "STA abs,X"), (0x63, 0x8FE2, 0x9001, 0x9001, "RTS")),
    0x24: ((0x64, 0x80), 522, (0x93FF, "STZ abs,X"), (0x80, 0x93F1, 0x9405, 0x9402, "STZ abs,X")),
    0x25: ((0x81, 0x9F), 496, (0x97FF, "STA abs,X"), (0x9F, 0x97ED, 0x9810, 0x9802, "LDA [dp],Y")),
    0x26: ((0xA0, 0xBD), 502, (0x9BFE, "AND #"), (0xBD, 0x9BF9, 0x9C1C, 0x9C01, "STA abs,X")),
    0x27: ((0xBE, 0xDE), 528, (0x9FFF, "INY"), (0xDE, 0x9FFB, 0xA01E, 0xA000, "INY")),
    0x28: ((0xDF, 0xFD), 534, (0xA3FF, "LDA [dp],Y"), (0xFD, 0xA3EF, 0xA410, 0xA401, "INY")),
    0x29: ((0xFE, 0xFF), 45, (0xA450, "RTS"), None),
}
# window: (cases, first case, cases that end the call, RTS among them, routine head range,
#          routine tail range)
CHUNKS = {
    0x21: (493, 0x8402, 40, 35, None, (0x87FD, 0x87FF)),
    0x22: (504, 0x8802, 36, 35, (0x8802, 0x8815), (0x8BEB, 0x8BFD)),
    0x23: (513, 0x8C00, 30, 29, (0x8C00, 0x8C0D), (0x8FE2, 0x8FFE)),
    0x24: (522, 0x9001, 30, 29, (0x9001, 0x9001), (0x93F1, 0x93FF)),
    0x25: (496, 0x9402, 32, 31, (0x9402, 0x9405), (0x97ED, 0x97FF)),
    0x26: (502, 0x9802, 31, 30, (0x9802, 0x9810), (0x9BF9, 0x9BFE)),
    0x27: (528, 0x9C01, 34, 33, (0x9C01, 0x9C1C), (0x9FFB, 0x9FFF)),
}
KINDS = {  # cases per instruction kind in the seven windows
    "LDA dp": 4, "LDX dp": 223, "STA dp": 6, "STX dp": 1, "LSR dp": 1, "LDA [dp]": 1,
    "LDA [dp],Y": 650, "LDY #": 2, "AND #": 465, "ADC #": 3, "STA abs,X": 648, "STZ abs,X": 240,
    "ASL A": 4, "TAX": 4, "TXA": 3, "CLC": 3, "INY": 836, "XBA": 238, "JSR (abs,X)": 3,
    "JMP (abs,X)": 1, "RTS": 222,
}
TOTAL_CASES = 3558
# Routines $DF-$FD: start, instructions, source bytes, address of the RTS.
LATE = {
    0xDF: (0xA01F, 19, 7, 0xA040), 0xE0: (0xA041, 12, 3, 0xA059), 0xE1: (0xA05A, 16, 4, 0xA079),
    0xE2: (0xA07A, 15, 4, 0xA098), 0xE3: (0xA099, 15, 5, 0xA0B5), 0xE4: (0xA0B6, 16, 4, 0xA0D5),
    0xE5: (0xA0D6, 20, 5, 0xA0FC), 0xE6: (0xA0FD, 19, 5, 0xA122), 0xE7: (0xA123, 19, 6, 0xA146),
    0xE8: (0xA147, 15, 4, 0xA165), 0xE9: (0xA166, 19, 5, 0xA18B), 0xEA: (0xA18C, 18, 5, 0xA1B0),
    0xEB: (0xA1B1, 18, 6, 0xA1D3), 0xEC: (0xA1D4, 15, 5, 0xA1F0), 0xED: (0xA1F1, 19, 6, 0xA214),
    0xEE: (0xA215, 18, 6, 0xA237), 0xEF: (0xA238, 18, 7, 0xA258), 0xF0: (0xA259, 12, 4, 0xA26F),
    0xF1: (0xA270, 16, 5, 0xA28D), 0xF2: (0xA28E, 15, 5, 0xA2AA), 0xF3: (0xA2AB, 15, 6, 0xA2C5),
    0xF4: (0xA2C6, 16, 5, 0xA2E3), 0xF5: (0xA2E4, 20, 6, 0xA308), 0xF6: (0xA309, 19, 6, 0xA32C),
    0xF7: (0xA32D, 19, 7, 0xA34E), 0xF8: (0xA34F, 15, 5, 0xA36B), 0xF9: (0xA36C, 19, 6, 0xA38F),
    0xFA: (0xA390, 18, 6, 0xA3B2), 0xFB: (0xA3B3, 18, 7, 0xA3D3), 0xFC: (0xA3D4, 15, 6, 0xA3EE),
    0xFD: (0xA3EF, 19, 7, 0xA410), 0xFE: (0xA411, 18, 7, 0xA431), 0xFF: (0xA432, 18, 8, 0xA450),
}
# Cases of the $A000 window per kind (STA and STZ per store target).
WINDOW_A000_KINDS = {"INY": 170, "LDA [dp],Y": 110, "AND #": 49, "XBA": 17, "LDX dp": 31,
                     "RTS": 31, "STA $76BC,X": 32, "STA $76BE,X": 32, "STA $76C0,X": 23,
                     "STZ $76C0,X": 8, "STA $76C2,X": 23, "STZ $76C2,X": 8}


class LayoutError(Exception):
    pass


def expect(cond, what):
    if not cond:
        raise LayoutError(what)


def source_bytes(b):
    return sum((0, 1, 1, 2)[c] for c in codes(b))


def check_layout(rts, end):
    starts = {b: s for b, s, _ in rts}
    expect(end == TABLE, "the routines end at $%04X, not at the table $%04X" % (end, TABLE))
    for b, a in ADDRESSES.items():
        expect(starts[b] == a, "routine $%02X starts at $%04X, not $%04X" % (b, starts[b], a))
    family = [i for _, _, ins in rts for i in ins]
    expect(len(family) == 4096, "%d routine instructions, not 4096" % len(family))
    lengths = {b: sum(i.length for i in ins) for b, _, ins in rts}
    counts = {b: len(ins) for b, _, ins in rts}
    expect(sum(lengths.values()) == 8192, "the routines fill %d bytes" % sum(lengths.values()))
    expect(min(lengths.values()) == 15 == lengths[0x00], "shortest routine is not $00 at 15 bytes")
    expect(max(lengths.values()) == 43 == lengths[0x55], "longest routine is not $55 at 43 bytes")
    expect(min(counts.values()) == 6 and max(counts.values()) == 22 == counts[0x55],
           "routines have %d..%d instructions" % (min(counts.values()), max(counts.values())))
    for b, listing in ((0x1B, ROUTINE_1B), (0xE5, ROUTINE_E5)):
        expect([i.addr for i in rts[b][2]] == listing, "routine $%02X is laid out otherwise" % b)
    expect([i.addr for i in rts[0xDE][2][3:]] == ROUTINE_DE_TAIL, "routine $DE's tail differs")
    expect([i.addr for i in rts[0xFD][2][10:]] == ROUTINE_FD_TAIL, "routine $FD's tail differs")
    for b, (start, n, src, ret) in LATE.items():
        ins = rts[b][2]
        expect((ins[0].addr, len(ins), source_bytes(b), ins[-1].addr) == (start, n, src, ret),
               "routine $%02X: start, count, source bytes or RTS differ" % b)

    for w, (first_last, n, (last_addr, last_kind), cross) in WINDOWS.items():
        begun = [b for b, s, _ in rts if s >> 10 == w]
        expect((begun[0], begun[-1]) == first_last, "window $%02X starts routines $%02X-$%02X"
               % (w, begun[0], begun[-1]))
        inside = [i for i in family if i.window == w]
        expect(len(inside) == n, "window $%02X holds %d routine instructions, not %d"
               % (w, len(inside), n))
        expect((inside[-1].addr, inside[-1].kind) == (last_addr, last_kind),
               "window $%02X ends with %s at $%04X" % (w, inside[-1].kind, inside[-1].addr))
        crossing = [b for b, _, ins in rts if ins[0].window == w and ins[-1].window != w]
        if cross is None:
            expect(not crossing, "a routine crosses the end of window $%02X" % w)
            continue
        b, start, last, nxt, kind = cross
        ins = rts[b][2]
        head_end = [i for i in ins if i.window == w][-1]
        following = ins[ins.index(head_end) + 1]
        expect(crossing == [b] and ins[0].addr == start and ins[-1].addr == last and
               (following.addr, following.kind) == (nxt, kind),
               "routine $%02X crosses window $%02X otherwise" % (b, w))

    own = cases(rts)
    expect(len(own) == TOTAL_CASES, "%d cases in $8400-$9FFF, not %d" % (len(own), TOTAL_CASES))
    kinds = {}
    for i in own:
        kinds[i.kind] = kinds.get(i.kind, 0) + 1
    expect(kinds == KINDS, "cases per kind differ: %s" % sorted(kinds.items()))
    enders = ("RTS", "JSR (abs,X)", "JMP (abs,X)")
    for w, (n, first, ending, rts_n, tail, head) in CHUNKS.items():
        inside = [i for i in own if i.window == w]
        expect(len(inside) == n and inside[0].addr == first,
               "chunk $%02X: %d cases from $%04X" % (w, len(inside), inside[0].addr))
        r = sum(i.kind == "RTS" for i in inside)
        e = sum(i.kind in enders for i in inside) + (inside[-1].kind not in enders)
        expect((r, e) == (rts_n, ending), "chunk $%02X: %d RTS, %d cases end the call" % (w, r, e))
        pieces = [[i for i in ins if i.window == w] for _, _, ins in rts]
        pieces = [p for p, (_, _, ins) in zip(pieces, rts) if p and len(p) != len(ins)]
        ranges = [(p[0].addr, p[-1].addr) for p in pieces]
        expect(ranges == [x for x in (tail, head) if x], "chunk $%02X: split routines %s"
               % (w, ["$%04X-$%04X" % r for r in ranges]))
    tail23 = [i for i in rts[0x23][2] if i.window == 0x22]
    expect(len(tail23) == 10, "routine $23 runs %d instructions from $8802" % len(tail23))

    seven = [i for i in rts[0x07][2]]
    at = {i.addr: i for i in seven}
    expect(0x84FF in at and at[0x84FF].kind == "LDA [dp],Y" and at[0x8501].kind == "INY" and
           at[0x8502].kind == "INY" and seven[-1].addr == 0x8506 and
           [i.addr for i in seven if i.addr >= 0x84FF] == [0x84FF, 0x8501, 0x8502, 0x8503, 0x8506],
           "routine $07 does not hold $84FF, $8501, $8502, $8503 and its RTS at $8506")
    a2069 = [i for i in family if i.window == 0x29]
    expect(a2069[0].addr == 0xA401 and a2069[-1].addr == 0xA450, "window $A400 holds another span")
    late = {}
    for i in family:
        if i.window == 0x28:
            key = i.text if i.kind in ("STA abs,X", "STZ abs,X") else i.kind
            late[key] = late.get(key, 0) + 1
    expect(late == WINDOW_A000_KINDS, "window $A000 per kind: %s" % sorted(late.items()))


def cases(rts):
    """Every instruction with a case in the seven windows, in address order."""
    return window_cases(rts, OWN_WINDOWS)


def window_cases(rts, windows):
    """Every instruction with a case in `windows`, in address order."""
    family = [i for _, _, ins in rts for i in ins if i.window in windows]
    extra = [i for i in ENTRY + [EXTRA] if i.window in windows]
    return sorted(extra + family, key=lambda i: i.addr)


# ---------------------------------------------------------------------------------------------
def run_line(first, count, last, name, flags="0", comment=""):
    line = "    {0x%02X%04X, 0, %s, %d, 0x%02X%04X, \"%s\"}," % (BANK, first, flags, count, BANK,
                                                            last, name)
    return line + ("  // " + comment if comment else "")


def routine_runs(rts, windows, prefix):
    """Run lines of the routines' pieces that lie in `windows`."""
    runs = []
    for b, _, ins in rts:
        name = prefix + "%02x" % b
        pieces = {}
        for i in ins:
            pieces.setdefault(i.window, []).append(i)
        for w, piece in pieces.items():
            if w not in windows:
                continue
            comment = ""
            if piece[-1] is not ins[-1]:
                comment = "runs on at $%04X" % ins[len(piece)].addr
            elif piece[0] is not ins[0]:
                comment = "begins at $%04X" % ins[0].addr
            if b == 0x07:  # the extra case decodes inside $84FF-$8501
                cut = [j for j, i in enumerate(piece) if i.addr in (0x84FF, 0x8501)]
                a, z = cut[0], cut[-1] + 1
                runs.append(run_line(piece[0].addr, a, piece[a - 1].addr, name))
                runs.append(run_line(piece[a].addr, z - a, piece[z - 1].addr, name,
                                     "rc_runOverlaps", "bytes $8500-$8501 are decoded again"))
                runs.append(run_line(EXTRA.addr, 1, EXTRA.addr, name,
                                     "rc_runOverlaps | rc_runData",
                                     "read from the middle as LSR $C8; no transfer reaches it"))
                runs.append(run_line(piece[z].addr, len(piece) - z, piece[-1].addr, name))
                continue
            runs.append(run_line(piece[0].addr, len(piece), piece[-1].addr, name, "0", comment))
    return runs


# The comments of the $A000 window's split routines, in that area's own words.
EDGE_COMMENTS = {
    0xDE: "the tail of the member that starts at $9FFB",
    0xFD: "its LDA at $A3FF runs on to $A400; the last nine follow at $A401",
}


def manifest(rts, area=0):
    """The (runs, notes, facts) lines of one area's sections."""
    _, windows, prefix, header = AREAS[area]
    runs = [header]
    if area == 0:
        runs.append(run_line(ENTRY[0].addr, len(ENTRY), 0x8450, "tile_decompress_packed"))
    body = routine_runs(rts, windows, prefix)
    if area == 1:
        body = [line.split("  // ")[0] for line in body]
        for b, text in EDGE_COMMENTS.items():
            start = [i for i in rts[b][2] if i.window in windows][0].addr
            mark = "{0x%02X%04X," % (BANK, start)
            body = [line + "  // " + text if line.strip().startswith(mark) else line
                    for line in body]
    runs += body
    per = {}
    for i in window_cases(rts, windows):
        per[i.window] = per.get(i.window, 0) + 1
    facts = []
    for w in windows:
        chunk = BANK * 64 + w
        facts.append("    {0x%04x, rc_allModes, %d}," % (chunk, per[w]))
        facts.append("    {0x%04x, 0, %d}," % (chunk, per[w]))
    return ["    " + runs[0]] + runs[1:], [], facts


def checked_entries(rts):
    """The $A400 window's run lines (without comments) that the sprite assembly's area holds."""
    return [line.strip().split("  // ")[0]
            for line in routine_runs(rts, [CHECKED_WINDOW], CHECKED_PREFIX)]


def render(rts):
    out = []
    for area in range(len(AREAS)):
        runs, notes, facts = manifest(rts, area)
        out += [AREAS[area][0], "runs"] + runs + ["notes"] + notes + ["facts"] + facts
    return "\n".join(out) + "\n"


def sections(lines, mark):
    """The (start, end) line indexes of one area's three sections, in file order."""
    found = []
    for n, line in enumerate(lines):
        if line.strip() == mark:
            end = next(m for m in range(n + 1, len(lines)) if lines[m].strip() == MARK_END)
            found.append((n + 1, end))
    if len(found) != 3:
        raise LayoutError("expected three sections marked '%s'" % mark)
    return found


def update(path, rts, write):
    """Rewrites (write) or compares the written areas; returns the problems found."""
    lines = open(path).read().split("\n")
    problems = []
    for area in range(len(AREAS)):
        mark = AREAS[area][0]
        found = sections(lines, mark)
        blocks = manifest(rts, area)
        if write:
            for (a, z), block in reversed(list(zip(found, blocks))):
                lines[a:z] = block
        elif [lines[a:z] for a, z in found] != list(blocks):
            problems.append("the sections '%s' differ from the generated entries; run: "
                            "tools/gen_packed_tile_manifest.py update %s" % (mark[6:], path))
    if write:
        open(path, "w").write("\n".join(lines))
    # The $A400 window's entries live among the sprite assembly's; they are compared, not written.
    held = [line.strip().split("  // ")[0] for line in lines]
    for want in checked_entries(rts):
        if want not in held:
            problems.append("no entry %s; the window $A400's entries of the family are made "
                            "by the same rule" % want)
    return problems


def assembly(rts, seed, mask):
    rng = random.Random(seed)
    out = ["; packed-tile decompressor of bank $81: unpacking entry, control-byte routines,",
           "; routine table (made by tools/gen_packed_tile_manifest.py asm)",
           ".org $%02X%04X" % (BANK, ENTRY[0].addr), ".a16", ".i16", "tile_decompress_packed:"]
    # A packed tile laid out as control bytes 0-3 then data; one control byte per group of 8
    # output bytes.
    entry_imm = {"#ctrl2": "#$0002", "#data": "#$0004", "#ctrlmask": "#$00FF", "#stride": "#$0008"}
    for i in ENTRY:
        text = i.text
        for key, value in entry_imm.items():
            text = text.replace(key, value)
        out.append("    %-16s; $%04X" % (text, i.addr))
    for b, start, ins in rts:
        out.append("tile_expand_control_byte_%02x:    ; $%04X, codes %s" % (
            b, start, " ".join(format(c, "02b") for c in codes(b))))
        for i in ins:
            text = i.text
            if text == "AND #imm":
                text = "AND #$%04X" % (mask if mask is not None else rng.randrange(0x10000))
            out.append("    %-16s; $%04X" % (text, i.addr))
    out.append("tile_expand_table:    ; $%04X" % TABLE)
    starts = [s for _, s, _ in rts]
    for n in range(0, 256, 8):
        out.append("    .dw " + ", ".join("$%04X" % s for s in starts[n:n + 8]))
    return "\n".join(out) + "\n"


def main(argv):
    rts, end = routines()
    try:
        check_layout(rts, end)
    except LayoutError as e:
        sys.stderr.write("gen_packed_tile_manifest: layout check failed: %s\n" % e)
        return 1
    cmd = argv[1] if len(argv) > 1 else ""
    try:
        if cmd == "manifest" and len(argv) == 2:
            sys.stdout.write(render(rts))
        elif cmd in ("update", "check") and len(argv) == 3:
            problems = update(argv[2], rts, cmd == "update")
            for p in problems:
                sys.stderr.write("gen_packed_tile_manifest: %s: %s\n" % (argv[2], p))
            if problems:
                return 1
        elif cmd == "asm":
            seed, mask, rest = 1, None, argv[2:]
            while rest:
                if rest[0] == "--seed" and len(rest) > 1:
                    seed = int(rest[1], 0)
                elif rest[0] == "--mask" and len(rest) > 1:
                    mask = int(rest[1], 16) & 0xFFFF
                else:
                    raise ValueError("unknown option %s" % rest[0])
                rest = rest[2:]
            sys.stdout.write(assembly(rts, seed, mask))
        else:
            sys.stderr.write(__doc__)
            return 2
    except (OSError, ValueError, LayoutError) as e:
        sys.stderr.write("gen_packed_tile_manifest: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
