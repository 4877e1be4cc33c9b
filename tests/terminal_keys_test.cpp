#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/terminal/key_parser.h"
#include "platform/keyboard.h"

namespace {

// Bytes as they arrive, then how long the input stays idle after them (0: no pause).
struct Step {
  std::string bytes;
  int64_t idle_ms = 0;
};

constexpr auto P = PlainKey;
constexpr auto S = SpecialKey;

constexpr int64_t kLong = KeyParser::kEscapeTimeout_ms + 10;
constexpr int64_t kShort = KeyParser::kEscapeTimeout_ms / 2;

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<Key> keys;
};

const Case kCases[] = {
    {"plain bytes", {{"aZ 1~"}}, {P('a'), P('Z'), P(' '), P('1'), P('~')}},
    {"enter, line feed, tab", {{"\r\n\t"}}, {P(13), P(13), P(9)}},
    {"both backspaces", {{"\x7f\x08"}}, {P(8), P(8)}},
    {"control keys", {{"\x01\x1a"}}, {P(1), P(26)}},
    {"NUL is Ctrl-2, not a prefix", {{std::string(1, '\0')}}, {S(3)}},
    {"escape alone after the timeout", {{"\x1b", kLong}}, {P(27)}},
    {"escape waits through a short pause", {{"\x1b", kShort}}, {}},
    {"sequence split by a short pause", {{"\x1b", kShort}, {"[", kShort}, {"A"}}, {S(kScanUp)}},
    {"sequence split by a long pause", {{"\x1b[", kLong}, {"A"}}, {P('A')}},
    {"escape twice", {{"\x1b\x1b", kLong}}, {P(27), P(27)}},
    {"escape then a sequence", {{"\x1b\x1b[B"}}, {P(27), S(kScanDown)}},
    {"escape then a digit",
     {{"\x1b"
       "1"}},
     {P(27), P('1')}},
    {"alt+letter", {{"\x1bx\x1bQ"}}, {S(45), S(16)}},
    {"alt+O after the timeout", {{"\x1bO", kLong}}, {S(24)}},
    {"CSI cursor keys",
     {{"\x1b[A\x1b[B\x1b[C\x1b[D"}},
     {S(kScanUp), S(kScanDown), S(kScanRight), S(kScanLeft)}},
    {"SS3 cursor keys",
     {{"\x1bOA\x1bOB\x1bOC\x1bOD"}},
     {S(kScanUp), S(kScanDown), S(kScanRight), S(kScanLeft)}},
    {"home and end, CSI and SS3",
     {{"\x1b[H\x1b[F\x1bOH\x1bOF"}},
     {S(kScanHome), S(kScanEnd), S(kScanHome), S(kScanEnd)}},
    {"VT220 and rxvt home and end",
     {{"\x1b[1~\x1b[7~\x1b[4~\x1b[8~"}},
     {S(kScanHome), S(kScanHome), S(kScanEnd), S(kScanEnd)}},
    {"page and edit keys",
     {{"\x1b[5~\x1b[6~\x1b[2~\x1b[3~"}},
     {S(kScanPgUp), S(kScanPgDn), S(kScanInsert), S(kScanDelete)}},
    {"modifier parameters",
     {{"\x1b[1;5A\x1b[1;2H\x1b[5;3~\x1bO5D"}},
     {S(kScanUp), S(kScanHome), S(kScanPgUp), S(kScanLeft)}},
    {"rxvt modified keys",
     {{"\x1b[a\x1bOd\x1b[7^\x1b[6$"}},
     {S(kScanUp), S(kScanLeft), S(kScanHome), S(kScanPgDn)}},
    {"function keys", {{"\x1bOP\x1b[15~\x1b[21~\x1b[[A"}}, {S(59), S(63), S(68), S(59)}},
    {"shift+tab", {{"\x1b[Z"}}, {S(15)}},
    {"unknown sequences are dropped whole",
     {{"\x1b[12;34Rx\x1b[?1;2cy\x1b[200~z\x1b[99~\x1b[1 q!"}},
     {P('x'), P('y'), P('z'), P('!')}},
    {"overlong parameters are dropped", {{"\x1b[11111111111111111111111111111A."}}, {P('.')}},
    {"a huge key number is no key", {{"\x1b[1111111111111~."}}, {P('.')}},
    {"a new escape ends a broken sequence", {{"\x1b[1;\x1b[B"}}, {S(kScanDown)}},
    {"keys around sequences", {{"ab\x1b[Bc"}}, {P('a'), P('b'), S(kScanDown), P('c')}},
    {"UTF-8 into code page 437", {{"\xc3\xa9\xc3\x84\xe2\x96\x91"}}, {P(0x82), P(0x8E), P(0xB0)}},
    {"UTF-8 split across reads", {{"\xc3", kShort}, {"\xa9"}}, {P(0x82)}},
    {"UTF-8 without a code page 437 glyph",
     {{"\xe2\x82\xac"
       "e"}},
     {P('e')}},
    // A late reply to the graphics query at start is no key, however it is split.
    {"a graphics reply between keys", {{"a\x1b_Gi=31;OK\x1b\\b"}}, {P('a'), P('b')}},
    {"a graphics reply split by pauses longer than an escape's",
     {{"\x1b_Gi=3", kLong}, {"1;ENOTSUPPORTED", kLong}, {"\x1b", kShort}, {"\\x"}},
     {P('x')}},
    {"a reply ended by BEL", {{"\x1b_Gi=31;OK\x07z"}}, {P('z')}},
    {"a status string (DCS) and a colour report (OSC) are no keys",
     {{"a\x1bP1$r0m\x1b\\b\x1b]11;rgb:0/0/0\x07"
       "c"}},
     {P('a'), P('b'), P('c')}},
    {"an escape inside a reply starts a sequence", {{"\x1b_Gi=31\x1b[A"}}, {S(kScanUp)}},
    {"a reply never finished is dropped after its timeout",
     {{"\x1b_Gi=31;O", KeyParser::kStringTimeout_ms + 1}, {"q"}},
     {P('q')}},
    {"broken UTF-8 is dropped",
     {{"\xa9"
       "a\xc3"
       "b"}},
     {P('a'), P('b')}},
};

TEST(TerminalKeys, BytesAndTimeoutsBecomeKeys) {
  for (const Case& tc : kCases) {
    KeyParser parser;
    std::vector<Key> keys;
    for (const Step& step : tc.steps) {
      for (char byte : step.bytes) parser.Feed(static_cast<uint8_t>(byte), &keys);
      if (step.idle_ms > 0) parser.Timeout(step.idle_ms, &keys);
    }
    EXPECT_EQ(keys, tc.keys) << tc.name;
  }
}

TEST(TerminalKeys, PendingUntilTheSequenceEndsOrTimesOut) {
  KeyParser parser;
  std::vector<Key> keys;
  EXPECT_FALSE(parser.Pending());
  parser.Feed(0x1b, &keys);
  EXPECT_TRUE(parser.Pending());
  parser.Feed('[', &keys);
  parser.Feed('5', &keys);
  EXPECT_TRUE(parser.Pending());
  parser.Feed('~', &keys);
  EXPECT_FALSE(parser.Pending());
  parser.Feed(0x1b, &keys);
  parser.Timeout(kLong, &keys);
  EXPECT_FALSE(parser.Pending());
  EXPECT_EQ(keys, (std::vector<Key>{S(kScanPgUp), P(27)}));
}

}  // namespace
