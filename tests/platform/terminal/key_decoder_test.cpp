#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pc_keys.h"

namespace mopkit {
namespace {

using std::chrono::milliseconds;
using Keys = std::vector<std::string>;

// The decoder hands out keys as owned strings; the tables hold views.
Keys Owned(const std::vector<std::string_view>& keys) { return {keys.begin(), keys.end()}; }

// The result is kept as a view in a static table, so ExtendedKey must hand out storage that lasts
// as long as the program.
constexpr std::string_view Alt(char letter) { return ExtendedKey(ScanAltLetter(letter)); }

// Takes keys until the decoder has none ready, so a second call returns only what was decoded
// since. It lets no time pass: an Esc that may still begin a sequence stays in the decoder and is
// missing from the result.
Keys Drain(KeyDecoder& decoder) {
  Keys keys;
  while (auto key = decoder.next_key()) keys.push_back(*key);
  return keys;
}

struct Sequence {
  const char* name;
  // Holds its own length because one case is a single zero byte, which a plain literal would end
  // at.
  std::string bytes;
  std::vector<std::string_view> keys;
};

// What xterm, the Linux console, tmux, screen and rxvt send, and what the PC
// would have reported for the same key.
const std::vector<Sequence>& Sequences() {
  static const std::vector<Sequence> sequences = {
      {"printable", "aZ~ 1", {"a", "Z", "~", " ", "1"}},
      {"Enter as CR", "\r", {kKeyEnter}},
      {"Ctrl+J is itself, not a second Enter", "\r\n", {kKeyEnter, "\n"}},
      {"Backspace as DEL", "\x7f", {kKeyBackspace}},
      {"Backspace as BS", "\x08", {kKeyBackspace}},
      {"Tab", "\t", {"\t"}},
      {"Ctrl+letters", "\x01\x04\x11\x13\x14", {"\x01", kKeyCtrlD, "\x11", "\x13", kKeyCtrlT}},
      {"Ctrl+C and Ctrl+Z are keys to the decoder", "\x03\x1a", {"\x03", "\x1a"}},
      {"Ctrl+space", std::string(1, '\0'), {ExtendedKey(kScanCtrl2)}},
      {"Up, Down, Right, Left (normal cursor keys)",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {kKeyUp, kKeyDown, kKeyRight, kKeyLeft}},
      {"Up, Down, Right, Left (application cursor keys)",
       "\x1bOA\x1bOB\x1bOC\x1bOD",
       {kKeyUp, kKeyDown, kKeyRight, kKeyLeft}},
      {"Home and End, xterm", "\x1b[H\x1b[F", {kKeyHome, kKeyEnd}},
      {"Home and End, xterm application mode", "\x1bOH\x1bOF", {kKeyHome, kKeyEnd}},
      {"Home and End, Linux console, tmux and screen", "\x1b[1~\x1b[4~", {kKeyHome, kKeyEnd}},
      {"Home and End, rxvt", "\x1b[7~\x1b[8~", {kKeyHome, kKeyEnd}},
      {"Ins, Del, PgUp, PgDn",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {kKeyIns, kKeyDel, kKeyPgUp, kKeyPgDn}},
      {"Ctrl+Left and Ctrl+Right, xterm and tmux",
       "\x1b[1;5D\x1b[1;5C",
       {kKeyCtrlLeft, kKeyCtrlRight}},
      {"Ctrl+Left and Ctrl+Right, rxvt", "\x1bOd\x1bOc", {kKeyCtrlLeft, kKeyCtrlRight}},
      {"Ctrl+Left and Ctrl+Right, old xterm", "\x1bO5D\x1bO5C", {kKeyCtrlLeft, kKeyCtrlRight}},
      {"Ctrl with Shift on an arrow is Ctrl", "\x1b[1;6D", {kKeyCtrlLeft}},
      {"Shift on arrows changes nothing", "\x1b[1;2A\x1b[1;2B", {kKeyUp, kKeyDown}},
      {"rxvt's Shift+arrows", "\x1b[a\x1b[d", {kKeyUp, kKeyLeft}},
      {"Alt on arrows",
       "\x1b[1;3A\x1b[1;3B\x1b[1;3C\x1b[1;3D",
       {ExtendedKey(kScanAltUp), ExtendedKey(kScanAltDown), ExtendedKey(kScanAltRight),
        ExtendedKey(kScanAltLeft)}},
      {"Meta counts as Alt", "\x1b[1;9C", {ExtendedKey(kScanAltRight)}},
      {"Ctrl on Home, End, Up and Down",
       "\x1b[1;5H\x1b[1;5F\x1b[1;5A\x1b[1;5B",
       {ExtendedKey(kScanCtrlHome), ExtendedKey(kScanCtrlEnd), ExtendedKey(kScanCtrlUp),
        ExtendedKey(kScanCtrlDown)}},
      {"Ctrl on PgUp, PgDn, Ins and Del",
       "\x1b[5;5~\x1b[6;5~\x1b[2;5~\x1b[3;5~",
       {ExtendedKey(kScanCtrlPgUp), ExtendedKey(kScanCtrlPgDn), ExtendedKey(kScanCtrlIns),
        ExtendedKey(kScanCtrlDel)}},
      {"Alt on Home and End",
       "\x1b[1;3H\x1b[1;3F",
       {ExtendedKey(kScanAltHome), ExtendedKey(kScanAltEnd)}},
      {"Alt on PgUp, PgDn, Ins and Del",
       "\x1b[5;3~\x1b[6;3~\x1b[2;3~\x1b[3;3~",
       {ExtendedKey(kScanAltPgUp), ExtendedKey(kScanAltPgDn), ExtendedKey(kScanAltIns),
        ExtendedKey(kScanAltDel)}},
      {"rxvt's Ctrl and Shift on Del",
       "\x1b[3^\x1b[3$\x1b[3@",
       {ExtendedKey(kScanCtrlDel), kKeyDel, ExtendedKey(kScanCtrlDel)}},
      {"Shift+Tab", "\x1b[Z", {ExtendedKey(kScanShiftTab)}},
      {"F1-F4, xterm",
       "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {ExtendedKey(kScanF1), ExtendedKey(kScanF1 + 1), ExtendedKey(kScanF1 + 2),
        ExtendedKey(kScanF1 + 3)}},
      {"F1 and F5, Linux console",
       "\x1b[[A\x1b[[E",
       {ExtendedKey(kScanF1), ExtendedKey(kScanF1 + 4)}},
      {"F1, rxvt", "\x1b[11~", {ExtendedKey(kScanF1)}},
      {"F5, F10, F11, F12",
       "\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
       {ExtendedKey(kScanF1 + 4), ExtendedKey(kScanF1 + 9), ExtendedKey(kScanF11),
        ExtendedKey(kScanF11 + 1)}},
      {"Shift+F1 and Ctrl+F10",
       "\x1b[1;2P\x1b[21;5~",
       {ExtendedKey(kScanShiftF1), ExtendedKey(kScanCtrlF1 + 9)}},
      {"keypad Enter", "\x1bOM", {kKeyEnter}},
      {"Alt+letters",
       "\x1b"
       "d\x1bq\x1bm\x1b"
       "a",
       {Alt('d'), Alt('q'), Alt('m'), Alt('a')}},
      {"Alt with a capital is the same key",
       "\x1b"
       "D",
       {Alt('d')}},
      {"Alt+digits, minus and equals",
       "\x1b"
       "1\x1b"
       "0\x1b-\x1b=",
       {ExtendedKey(kScanAlt1), ExtendedKey(kScanAlt0), ExtendedKey(kScanAltMinus),
        ExtendedKey(kScanAltEquals)}},
      {"Alt+O as xterm sends it", "\x1bO", {Alt('o')}},
      {"Alt with punctuation is no PC key", "\x1b.\x1b/x", {"x"}},
      {"lone Esc", "\x1b", {kKeyEsc}},
      {"Esc twice", "\x1b\x1b", {kKeyEsc, kKeyEsc}},
      {"Esc then Up", "\x1b\x1b[A", {kKeyEsc, kKeyUp}},
      {"Esc then Enter", "\x1b\r", {kKeyEsc, kKeyEnter}},
      {"Esc then Backspace", "\x1b\x7f", {kKeyEsc, kKeyBackspace}},
      {"unknown final byte", "\x1b[5Xa", {"a"}},
      {"focus report", "\x1b[I\x1b[Ob", {"b"}},
      {"private report", "\x1b[?1;2cq", {"q"}},
      {"sequence with an intermediate byte", "\x1b[1 qz", {"z"}},
      {"unknown tilde key", "\x1b[99~\x1b[202~w", {"w"}},
      {"kitty-style key report", "\x1b[97;5u", {}},
      {"unknown SS3 key", "\x1bOxy", {"y"}},
      {"overlong parameters", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15A!", {"!"}},
      {"cut short by a control byte", "\x1b[1;\x04", {"\x04"}},
      {"cut short by Ctrl+C", "\x1b[\x03", {"\x03"}},
      {"cut short by a new sequence", "\x1b[1\x1b[B", {kKeyDown}},
      {"mouse report cut short by a control byte", "\x1b[M \x04", {"\x04"}},
      {"mouse report cut short by a new sequence", "\x1b[M !\x1b[B", {kKeyDown}},
      {"CSI M with a parameter is no key", "\x1b[1Mv", {"v"}},
      {"UTF-8 with a code page 437 byte",
       "\xC3\xA9\xC3\x87\xE2\x95\x90\xCE\xB1",
       {"\x82", "\x80", "\xCD", "\xE0"}},
      {"no-break space", "\xC2\xA0", {"\xFF"}},
      {"UTF-8 without a code page 437 byte", "\xE2\x82\xAC\xF0\x9F\x98\x80k", {"k"}},
      {"a glyph of a control byte is never a control key", "\xE2\x98\xBA\xE2\x97\x98", {}},
      {"overlong UTF-8", "\xC0\xAF\xE0\x80\xAFm", {"m"}},
      // Overlong forms of characters that code page 437 has.
      {"overlong in three bytes", "\xE0\x83\xA9\xE0\x82\xA2r", {"r"}},
      {"overlong in four bytes", "\xF0\x80\x80\xAF\xF0\x80\x83\xA9\xF0\x82\x95\x90s", {"s"}},
      {"stray continuation bytes", "\x80\xBFn", {"n"}},
      {"character cut short", "\xE2\x95o", {"o"}},
      // A paste is no keys: its blank would tag and its line end delete.
      // (Pastes with keys after them are in TypedInBursts.)
      {"bracketed paste with a blank and a line end", "\x1b[200~hello world\r\x1b[201~", {}},
      {"an end marker outside a paste is nothing", "\x1b[201~k", {"k"}},
      {"the start marker with a modifier is no paste", "\x1b[200;5~m", {"m"}},
  };
  return sequences;
}

TEST(KeyDecoder, EverySequenceOfEveryTerminal) {
  for (const Sequence& s : Sequences()) {
    SCOPED_TRACE(s.name);
    KeyDecoder decoder;
    decoder.feed(s.bytes);
    // Settles what the bytes leave open. ESC O may be Alt+O or the start of ESC O A, and a last
    // ESC may be Esc or the start of a sequence, so only a pause decides.
    decoder.elapse(KeyDecoder::kEscapeTimeout);
    EXPECT_EQ(Drain(decoder), Owned(s.keys));
    // No wait may be left running, not even after bytes that gave no key, such as the kitty-style
    // report.
    EXPECT_FALSE(decoder.time_left());
  }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsWithinTheTimeout) {
  for (const Sequence& s : Sequences()) {
    SCOPED_TRACE(s.name);
    KeyDecoder decoder;
    Keys keys;
    for (const char byte : s.bytes) {
      decoder.feed(std::string(1, byte));
      // One millisecond short of the limit after each byte. ESC [ A takes two such pauses before
      // its last byte, longer in all than one timeout, so it holds together only because each byte
      // restarts the wait.
      decoder.elapse(KeyDecoder::kEscapeTimeout - milliseconds{1});
      for (const auto& key : Drain(decoder)) keys.push_back(key);
    }
    // Now the full pause, for sequences whose last byte still leaves a choice, such as a lone ESC.
    decoder.elapse(KeyDecoder::kEscapeTimeout);
    for (const auto& key : Drain(decoder)) keys.push_back(key);
    EXPECT_EQ(keys, Owned(s.keys));
  }
}

// A burst a byte a read, with idle time short of the timeout between the bytes.
void FeedBytewise(KeyDecoder& decoder, std::string_view bytes) {
  for (const char byte : bytes) {
    decoder.feed(std::string_view(&byte, 1));
    decoder.elapse(KeyDecoder::kEscapeTimeout - milliseconds{1});
  }
}

// What is typed or pasted in bursts, with the ESC timeout's quiet after
// each: a terminal writes a sequence or a paste at once, a user types keys
// apart.
struct Typed {
  const char* name;
  std::vector<std::string> bursts;
  std::vector<std::string_view> keys;
};

const std::vector<Typed>& TypedInBursts() {
  static const std::vector<Typed> typed = {
      {"keys before and after a paste",
       {"x\x1b[B\x1b[200~ \r\n\x1b[201~", "\x1b[A "},
       {"x", kKeyDown, kKeyUp, kKeySpace}},
      {"empty paste", {"\x1b[200~\x1b[201~", "z"}, {"z"}},
      {"paste holding sequences, Esc and a lone end marker's start",
       {"\x1b[200~\x1b[A\x1b\x1b\x1b[20\x1b[201\x1b[201x\x1b[201;5~\x1b[201~", "y"},
       {"y"}},
      {"a paste whose end marker comes right after an Esc",
       {"\x1b[200~a\x1b\x1b[201~", "z"},
       {"z"}},
      {"paste holding UTF-8 and a mouse report's start",
       {"\x1b[200~\xc3\xa9\x1b[M\xe2\x95\x90\x1b[201~", "q"},
       {"q"}},
      // A terminal may pass an end marker in the pasted text through: the
      // paste goes on while its burst does.
      {"a paste holding its own end marker, a blank and a line end",
       {"\x1b[200~x\x1b[201~ \r\x1b[201~", "z"},
       {"z"}},
      {"a paste's end marker, then quiet, then keys",
       {"\x1b[200~x\x1b[201~", " \r"},
       {" ", kKeyEnter}},
      {"keys in the burst of a paste's end are the paste's, and so is what follows until an end",
       {"\x1b[200~x\x1b[201~\x1b[B \r", " \r", "\x1b[201~", "z"},
       {"z"}},
      {"a nested start needs its own end",
       {"\x1b[200~a\x1b[200~b\x1b[201~", "c\r", "\x1b[201~", "e"},
       {"e"}},
      {"two pastes in one burst", {"\x1b[200~a\x1b[201~\x1b[200~b\x1b[201~", "c"}, {"c"}},
      // So that a paste never locks the keyboard, Ctrl+C still ends the program.
      {"Ctrl+C inside a paste", {"\x1b[200~ab\x03gh\x1b[201~", "e"}, {"\x03", "e"}},
      {"Ctrl+C nested in a paste and in the burst of its end",
       {"\x1b[200~\x1b[200~\x03\x1b[201~\x03\x1b[201~\x03\x1b[201~", "e"},
       {"\x03", "\x03", "\x03", "e"}},
      // A sequence split by a pause is no key, and neither are its pieces.
      {"Esc, then [ and a letter typed later", {"\x1b", "[", "A"}, {kKeyEsc, "[", "A"}},
      {"Alt+[, then a letter typed later", {"\x1b[", "A", "b"}, {"b"}},
      {"Alt+[, then Down", {"\x1b[", "\x1b[B"}, {kKeyDown}},
      {"Alt+[, then an accented letter", {"\x1b[", "\xc3\xa9"}, {"\x82"}},
      {"a sequence paused within its parameters", {"\x1b[1;", "5D", "x"}, {"x"}},
      {"a paused sequence cut by a line end", {"\x1b[1", "\r"}, {kKeyEnter}},
      {"the Linux console's F1 split by a pause", {"\x1b[[", "A", "x"}, {"x"}},
      {"a mouse report split after its CSI", {"\x1b[", "M !!", "x"}, {"x"}},
      {"a paste start split by a pause", {"\x1b[2", "00~hello \r", "a"}, {}},
      {"a paste start split at every byte, then its end",
       {"\x1b[", "2", "0", "0", "~ \r", "\x1b[201~", "x"},
       {"x"}},
      {"a paste start split before its final byte", {"\x1b[200", "~ \r\x1b[201~", "x"}, {"x"}},
      // The SS3 keys keep their timeout.
      {"Alt+O, then a letter typed later", {"\x1bO", "A"}, {Alt('o'), "A"}},
      {"an SS3 sequence cut short by the timeout", {"\x1bO5", "D"}, {"D"}},
  };
  return typed;
}

// The bursts, each read as read_burst says, with the quiet after each.
Keys TypeInBursts(const std::vector<std::string>& bursts,
                  const std::function<void(KeyDecoder&, size_t, std::string_view)>& read_burst) {
  KeyDecoder decoder;
  for (size_t i = 0; i < bursts.size(); ++i) {
    read_burst(decoder, i, bursts[i]);
    decoder.elapse(KeyDecoder::kEscapeTimeout);
  }
  return Drain(decoder);
}

TEST(KeyDecoder, KeysTypedInBurstsWithQuietBetween) {
  for (const Typed& t : TypedInBursts()) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(TypeInBursts(t.bursts, [](KeyDecoder& d, size_t, std::string_view b) { d.feed(b); }),
              Owned(t.keys));
    EXPECT_EQ(TypeInBursts(t.bursts,
                           [](KeyDecoder& d, size_t, std::string_view b) { FeedBytewise(d, b); }),
              Owned(t.keys))
        << "a byte a read";
    // One burst in two reads, cut at every byte.
    for (size_t cut_burst = 0; cut_burst < t.bursts.size(); ++cut_burst) {
      for (size_t cut = 1; cut < t.bursts[cut_burst].size(); ++cut) {
        SCOPED_TRACE("burst " + std::to_string(cut_burst) + " cut after byte " +
                     std::to_string(cut));
        const auto read_burst = [&](KeyDecoder& d, size_t i, std::string_view b) {
          if (i != cut_burst) {
            d.feed(b);
            return;
          }
          d.feed(b.substr(0, cut));
          d.feed(b.substr(cut));
        };
        EXPECT_EQ(TypeInBursts(t.bursts, read_burst), Owned(t.keys));
      }
    }
  }
}

// Every way a terminal with mouse reporting left on reports a click, a
// release, a move or the wheel. None of it is a key.
struct Report {
  const char* name;
  // A literal with a zero byte in it needs its length given, as in the report past the last
  // column.
  std::string bytes;
};

const std::vector<Report>& MouseReports() {
  // After ESC [ M come three fields, each a raw byte or a two-byte UTF-8 character, and the bytes
  // alone must tell which. In 20h CAh 2Ah the CAh looks like a lead byte, but 2Ah can't continue
  // it, so each is a field. In 20h C3h A8h 2Ah the middle two join, which again makes three. The
  // urxvt and SGR forms use decimal parameters and end at M or m.
  static const std::vector<Report> reports = {
      {"X10 left press at 1,1", "\x1b[M !!"},
      {"X10 release", "\x1b[M#(*"},
      {"X10 Ctrl+right press", "\x1b[M2P8"},
      {"X10 wheel up and down", "\x1b[M`!!\x1b[Ma!!"},
      {"X10 drag", "\x1b[M@\x7f\x7f"},
      {"X10 raw bytes above 7Fh", "\x1b[M \xe8\x84"},
      {"X10 raw continuation bytes alone", "\x1b[M\x80\xbf\xbf"},
      {"X10 raw lead byte before a plain byte", "\x1b[M \xca*"},
      {"X10 raw lead byte last", "\x1b[M !\xca"},
      {"X10 raw lead bytes in every field", "\x1b[M\xc2\xd0\xdf"},
      {"X10 past the last column", std::string("\x1b[M !\0", 6)},
      {"X10 largest raw coordinates", "\x1b[M \xff\xff"},
      {"UTF-8 form, large coordinates", "\x1b[M \xc3\xa8\xc5\x8c"},
      {"UTF-8 form, extra button", "\x1b[M\xc2\xa0!!"},
      {"UTF-8 form, largest coordinates", "\x1b[M \xdf\xbf\xdf\xbf"},
      {"UTF-8 form, raw field between", "\x1b[M \xc3\xa8*"},
      {"urxvt press", "\x1b[32;1;1M"},
      {"urxvt release", "\x1b[35;10;5M"},
      {"urxvt wheel", "\x1b[96;80;24M\x1b[97;80;24M"},
      {"urxvt large coordinates", "\x1b[32;2015;1000M"},
      {"urxvt coordinates longer than any key", "\x1b[32;123456;1234567M"},
      {"SGR press", "\x1b[<0;1;1M"},
      {"SGR release", "\x1b[<0;1;1m"},
      {"SGR wheel", "\x1b[<64;10;5M\x1b[<65;10;5M"},
      {"SGR drag with Shift", "\x1b[<36;10;5M"},
      {"SGR large coordinates", "\x1b[<2;2015;1000m"},
      {"SGR coordinates longer than any key", "\x1b[<0;123456;1234567M"},
  };
  return reports;
}

// The keys that come after a report, each of which must come through alone.
const std::vector<Sequence>& KeysAfterReports() {
  // None starts with a byte from 80h to BFh. Such a byte after a report whose last field is a lead
  // byte would be read as part of that field, and key and report could not be told apart.
  static const std::vector<Sequence> keys = {
      {"letter", "x", {"x"}},
      {"space", " ", {kKeySpace}},
      {"Up", "\x1b[A", {kKeyUp}},
      {"keypad Enter", "\x1bOM", {kKeyEnter}},
      {"accented letter", "\xc3\xa9", {"\x82"}},
  };
  return keys;
}

TEST(KeyDecoder, MouseReportsAreDroppedWhole) {
  for (const Report& report : MouseReports()) {
    for (const Sequence& key : KeysAfterReports()) {
      SCOPED_TRACE(std::string(report.name) + ", then " + key.name);
      // No pause between the two, so the decoder must find the report's end by itself. A byte too
      // few taken would leave a stray key in front, and a byte too many would eat the key or its
      // first byte.
      const std::string bytes = report.bytes + key.bytes;
      KeyDecoder whole;
      whole.feed(bytes);
      whole.elapse(KeyDecoder::kEscapeTimeout);
      EXPECT_EQ(Drain(whole), Owned(key.keys));
      EXPECT_FALSE(whole.time_left());

      // In two reads, cut at every byte.
      for (size_t cut = 1; cut < bytes.size(); ++cut) {
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        KeyDecoder split;
        split.feed(bytes.substr(0, cut));
        // No time passes between the reads, so even a lone ESC at the end of the first must be
        // held, not given out as Esc.
        split.feed(bytes.substr(cut));
        split.elapse(KeyDecoder::kEscapeTimeout);
        EXPECT_EQ(Drain(split), Owned(key.keys));
      }

      // A byte a read, with idle time short of the timeout between them.
      KeyDecoder bytewise;
      Keys keys;
      for (const char byte : bytes) {
        bytewise.feed(std::string(1, byte));
        bytewise.elapse(KeyDecoder::kEscapeTimeout - milliseconds{1});
        for (const auto& k : Drain(bytewise)) keys.push_back(k);
      }
      bytewise.elapse(KeyDecoder::kEscapeTimeout);
      for (const auto& k : Drain(bytewise)) keys.push_back(k);
      EXPECT_EQ(keys, Owned(key.keys));
    }
  }
}

TEST(KeyDecoder, EverySequenceSplitInTwoReads) {
  for (const Sequence& s : Sequences()) {
    SCOPED_TRACE(s.name);
    // Neither part is ever empty, and a sequence of one byte has no cut, so it is passed over
    // here.
    for (size_t cut = 1; cut < s.bytes.size(); ++cut) {
      SCOPED_TRACE("cut after byte " + std::to_string(cut));
      KeyDecoder decoder;
      decoder.feed(s.bytes.substr(0, cut));
      decoder.feed(s.bytes.substr(cut));
      decoder.elapse(KeyDecoder::kEscapeTimeout);
      EXPECT_EQ(Drain(decoder), Owned(s.keys));
    }
  }
}

TEST(KeyDecoder, MouseReportWaitsForItsPayload) {
  KeyDecoder decoder;
  // ESC [ M alone waits for its three bytes, and the bytes restart the wait.
  decoder.feed("\x1b[M");
  EXPECT_EQ(decoder.time_left(), KeyDecoder::kEscapeTimeout);
  decoder.elapse(KeyDecoder::kEscapeTimeout - milliseconds{1});
  // The first of the three fields. It comes within the limit and starts the count again, so
  // another pause of nearly the full timeout is still allowed.
  decoder.feed(" ");
  decoder.elapse(KeyDecoder::kEscapeTimeout - milliseconds{1});
  decoder.feed("!!x");
  EXPECT_EQ(Drain(decoder), Keys{"x"});
  EXPECT_FALSE(decoder.time_left());

  // A report cut short by the timeout is swallowed, and what follows is read afresh.
  decoder.feed("\x1b[M!");
  decoder.elapse(KeyDecoder::kEscapeTimeout);
  EXPECT_FALSE(decoder.time_left());
  // Too late for the open report, so the ! is a typed key and not its second field.
  decoder.feed("!x");
  EXPECT_EQ(Drain(decoder), (Keys{"!", "x"}));

  // A last field that may be the first of two UTF-8 bytes waits for the next byte.
  decoder.feed("\x1b[M !\xc3");
  EXPECT_EQ(decoder.time_left(), KeyDecoder::kEscapeTimeout);
  decoder.elapse(KeyDecoder::kEscapeTimeout);
  EXPECT_FALSE(decoder.time_left());
  decoder.feed("y");
  EXPECT_EQ(Drain(decoder), Keys{"y"});
}

TEST(KeyDecoder, EscapeIsSettledByTheTimeout) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_EQ(decoder.time_left(), KeyDecoder::kEscapeTimeout);
  decoder.elapse(milliseconds{30});
  EXPECT_EQ(decoder.time_left(), milliseconds{20});
  EXPECT_EQ(Drain(decoder), Keys{});
  decoder.elapse(milliseconds{20});
  EXPECT_EQ(Drain(decoder), Owned({kKeyEsc}));

  // Esc, then a letter typed after the timeout: two keys, not Alt+letter.
  decoder.feed("\x1b");
  decoder.elapse(milliseconds{60});
  decoder.feed("d");
  EXPECT_EQ(Drain(decoder), Owned({kKeyEsc, "d"}));

  // A CSI sequence paused past the timeout waits on no timer: its next
  // bytes settle it, as no key.
  decoder.feed("\x1b[1;");
  EXPECT_EQ(decoder.time_left(), KeyDecoder::kEscapeTimeout);
  decoder.elapse(milliseconds{60});
  EXPECT_FALSE(decoder.time_left());
  decoder.feed("5D");
  EXPECT_EQ(Drain(decoder), Keys{});

  // Every byte that arrives restarts the wait.
  decoder.feed("\x1b[");
  decoder.elapse(milliseconds{40});
  decoder.feed("1");
  decoder.elapse(milliseconds{40});
  decoder.feed("~");
  EXPECT_EQ(Drain(decoder), Owned({kKeyHome}));
}

// A long paste may come in pieces: it waits for its end while bytes keep
// coming, and gives up after five seconds of quiet, when the keys work again
// and the rest of the paste, should it come, is dropped up to its end.
TEST(KeyDecoder, APasteWaitsForItsEndUntilFiveSecondsOfQuiet) {
  KeyDecoder decoder;
  decoder.feed("\x1b[200~first part ");
  EXPECT_EQ(decoder.time_left(), KeyDecoder::kPasteStallTimeout);
  decoder.elapse(milliseconds{4'000});
  decoder.feed("second part\r\x1b[2");
  decoder.elapse(milliseconds{4'000});
  decoder.feed("01~");
  EXPECT_EQ(Drain(decoder), Keys{});
  EXPECT_EQ(decoder.time_left(), KeyDecoder::kEscapeTimeout) << "ended by the quiet after the end";
  decoder.elapse(KeyDecoder::kEscapeTimeout);
  decoder.feed("a");
  EXPECT_EQ(Drain(decoder), Keys{"a"});
  EXPECT_FALSE(decoder.time_left());

  decoder.feed("\x1b[200~stalled ");
  decoder.elapse(KeyDecoder::kPasteStallTimeout);
  EXPECT_FALSE(decoder.time_left()) << "given up on";
  decoder.feed("x");
  EXPECT_EQ(Drain(decoder), Keys{"x"}) << "the keyboard works again";
  // What comes in the burst of its end is the paste's, as at any paste's
  // end, up to a further end.
  decoder.feed("its rest \r\x1b[201~ y\r\x1b[201~");
  EXPECT_EQ(Drain(decoder), Keys{}) << "the rest of the paste dropped";
  decoder.elapse(KeyDecoder::kEscapeTimeout);
  decoder.feed("y");
  EXPECT_EQ(Drain(decoder), Keys{"y"});
  decoder.feed("\x1b[201~z");
  EXPECT_EQ(Drain(decoder), Keys{"z"}) << "once only";
}

// A paste that never ends, in each state it can be left in: keys hammered
// at it are dropped and keep it waiting, Ctrl+C still comes through, and
// five seconds of quiet give it up.
TEST(KeyDecoder, KeysHammeredAtAnEndlessPasteLeaveCtrlCAlive) {
  struct Opening {
    const char* name;
    std::vector<std::string> bursts;  // with the ESC timeout's quiet after each
  };
  const std::vector<Opening> openings = {
      {"a paste with no end", {"\x1b[200~no end "}},
      {"a nested paste with one end", {"\x1b[200~a\x1b[200~b\x1b[201~"}},
      {"a paste with bytes in the burst of its end", {"\x1b[200~a\x1b[201~b"}},
      {"a paste whose start was split by a pause", {"\x1b[2", "00~a"}},
  };
  for (const Opening& opening : openings) {
    SCOPED_TRACE(opening.name);
    KeyDecoder decoder;
    for (const std::string& burst : opening.bursts) {
      decoder.feed(burst);
      decoder.elapse(KeyDecoder::kEscapeTimeout);
    }
    for (int i = 0; i < 20; ++i) {
      decoder.feed(" \r\x1b[B");
      decoder.elapse(milliseconds{1'000});
    }
    EXPECT_EQ(Drain(decoder), Keys{});
    EXPECT_TRUE(decoder.time_left()) << "still waiting for its end";
    decoder.feed("x\x03");
    EXPECT_EQ(Drain(decoder), Keys{"\x03"});
    decoder.elapse(KeyDecoder::kPasteStallTimeout);
    EXPECT_FALSE(decoder.time_left()) << "given up on";
    decoder.feed("y");
    EXPECT_EQ(Drain(decoder), Keys{"y"});
  }
}

TEST(KeyDecoder, RandomBytesNeverCrashOrLeaveItStuck) {
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(1, 12);
  // Bytes that sequences are made of, so that most runs get deep into them.
  const std::string parts = "\x1b[O;0123456789~ABCDHFMPSabcdu$^@?<\xC3\xE2\x95\x80";
  std::uniform_int_distribution<size_t> part(0, parts.size() - 1);
  KeyDecoder decoder;
  for (int run = 0; run < 20000; ++run) {
    std::string bytes;
    for (int k = length(random); k > 0; --k) {
      bytes.push_back(run % 2 == 0 ? static_cast<char>(byte(random)) : parts[part(random)]);
    }
    decoder.feed(bytes);
    if (run % 3 == 0) decoder.elapse(KeyDecoder::kEscapeTimeout);
    for (const auto& key : Drain(decoder)) {
      const bool single = key.size() == 1;
      const bool extended = key.size() == 2 && key[0] == '\0';
      ASSERT_TRUE(single || extended) << testing::PrintToString(bytes);
    }
  }
  // Whatever came before, a plain key comes through as itself after the
  // quiet that gives up on any paste the random bytes may have opened, however
  // deep, and a line end that ends any sequence paused open.
  decoder.elapse(KeyDecoder::kPasteStallTimeout);
  decoder.feed("\r");
  decoder.feed("x");
  const Keys keys = Drain(decoder);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back(), "x");
  EXPECT_FALSE(decoder.time_left());
}

}  // namespace
}  // namespace mopkit
