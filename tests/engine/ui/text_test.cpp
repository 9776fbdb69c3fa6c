#include <gtest/gtest.h>

#include <algorithm>

#include "ui_fixture.h"

namespace ui_test {
namespace {

class TextTest : public UiTest {};

TEST(RichText, ColourMarkupIsReadAndStripped) {
  const Color base(0, 0, 0, 0.5f);
  struct Case {
    const char* text;
    const char* plain;
    Color first;  // colour of the first visible character
  } cases[] = {
      {"<color=#FF0000>150</color>$", "150$", {1, 0, 0, 0.5f}},
      {"<color=red>LevelStart_3</color>", "LevelStart_3", {1, 0, 0, 0.5f}},
      {"<color=\"Yellow\">x</color>", "x", {1, 1, 0, 0.5f}},
      {"<color=#00FF0080>x</color>", "x", {0, 1, 0, 0.25f}},
      {"<color=#GG0000>x</color>", "<color=#GG0000>x</color>", base},  // bad colour: plain text
      {"<color=nosuch>x", "<color=nosuch>x", base},
      {"a</color>b", "a</color>b", base},  // nothing to close
      {"<b>x</b>", "<b>x</b>", base},      // other tags are text
      {"<color=blue>open", "open", {0, 0, 1, 0.5f}},
  };
  for (const auto& c : cases) {
    const auto chars = ParseRichText(c.text, base);
    std::string plain;
    for (const auto& ch : chars) plain += static_cast<char>(ch.codepoint);
    EXPECT_EQ(plain, c.plain) << c.text;
    EXPECT_EQ(StripRichText(c.text), c.plain) << c.text;
    ASSERT_FALSE(chars.empty());
    const Color d = glm::abs(chars.front().color - c.first);
    EXPECT_LT(std::max({d.r, d.g, d.b, d.a}), 0.01f) << c.text;
  }
  // Nested colours return to the outer one, then to the base.
  const auto nested = ParseRichText("<color=red>a<color=blue>b</color>c</color>d", base);
  ASSERT_EQ(nested.size(), 4u);
  EXPECT_EQ(nested[2].color, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(nested[3].color, base);
  // Markup off: the tags are shown.
  EXPECT_EQ(ParseRichText("<color=red>a</color>", base, false).size(), 20u);
}

TEST(TextLayout, MeasuresWithTheFontsAdvancesAndKerning) {
  const Font& font = Font::Default();
  const float scale = font.ScaleFor(40);
  const auto& a = font.GlyphFor('A');
  const auto& v = font.GlyphFor('V');
  const float expected = (static_cast<float>(a.advance + v.advance + font.Kerning(a.index, v.index))) * scale;
  EXPECT_NEAR(MeasureText("AV", 40), expected, 1e-3f);
  EXPECT_GT(MeasureText("AV", 40), 0);
  // Width grows in proportion to the size: layout is in canvas units, not pixels.
  EXPECT_NEAR(MeasureText("Breachline 150$", 80), 2 * MeasureText("Breachline 150$", 40), 1e-2f);
  // A malformed byte still takes a place.
  EXPECT_GT(MeasureText("\xff", 40), 0);
}

TEST(TextLayout, WrapsAtSpacesWithinTheWidth) {
  TextSettings s;
  s.fontSize = 40;
  s.width = MeasureText("HEALTH - 100", 40) + 1;
  s.height = 500;
  const TextLayout l = LayoutText("HEALTH - 100 DAMAGE - 25", s);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].end - l.lines[0].begin, 13u);  // the space stays at the end of the line
  EXPECT_NEAR(l.lines[0].width, MeasureText("HEALTH - 100", 40), 1e-3f);
  for (const auto& line : l.lines) EXPECT_LE(line.width, s.width);
  EXPECT_NEAR(l.lines[0].baseline - l.lines[1].baseline, l.lineHeight, 1e-4f);
  // Explicit line breaks, and an overlong word broken between characters.
  s.width = MeasureText("WWW", 40) + 0.5f;
  const TextLayout w = LayoutText("WWWWWWW\nab", s);
  ASSERT_EQ(w.lines.size(), 4u);
  EXPECT_EQ(w.lines[0].end - w.lines[0].begin, 3u);
  EXPECT_EQ(w.lines[2].end - w.lines[2].begin, 1u);
  // Overflow mode keeps one line.
  s.wrap = HorizontalWrapMode::Overflow;
  EXPECT_EQ(LayoutText("HEALTH - 100 DAMAGE - 25", s).lines.size(), 1u);
  // Empty text: one empty line, no glyphs.
  EXPECT_TRUE(LayoutText("", s).quads.empty());
}

TEST_F(TextTest, AlignmentPlacesTheTextInItsRectangle) {
  GameObject* go = Element<Text>(canvas, "Price", {0, 0}, {400, 200});
  auto* text = go->GetComponent<Text>();
  text->text = "15$";
  text->fontSize = 50;
  const float w = MeasureText("15$", 50);
  struct Case {
    TextAnchor anchor;
    float left;
  } cases[] = {{TextAnchor::UpperLeft, -200}, {TextAnchor::MiddleCenter, -w / 2}, {TextAnchor::LowerRight, 200 - w}};
  for (const auto& c : cases) {
    text->alignment = c.anchor;
    const auto& l = text->layout();
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_NEAR(l.quads.front().penX, c.left, 1e-3f);
    float top = -1e9f, bottom = 1e9f;
    for (const auto& q : l.quads) {
      top = std::max(top, q.y1);
      bottom = std::min(bottom, q.y0);
      EXPECT_GE(q.x1, q.x0);
    }
    EXPECT_LE(top, 100.01f);
    EXPECT_GE(bottom, -100.01f);
  }
  // Glyph quads carry the markup's colours; spaces make no quad.
  text->text = "<color=#00FF00>+</color> 5";
  const auto& l = text->layout();
  ASSERT_EQ(l.quads.size(), 2u);
  EXPECT_EQ(l.quads[0].color, Color(0, 1, 0, 1));
  EXPECT_EQ(l.quads[1].color, text->color);
}

TEST_F(TextTest, LayoutDoesNotDependOnTheScreen) {
  GameObject* go = Element<Text>(canvas, "Label", {0, 0}, {300, 300});
  auto* text = go->GetComponent<Text>();
  text->text = "LEVEL 12 and a caption long enough to wrap";
  text->fontSize = 48;
  const TextLayout small = text->layout();
  Canvas::SetScreenSize({1440, 2560});
  const TextLayout& big = text->layout();
  ASSERT_EQ(small.quads.size(), big.quads.size());
  for (std::size_t i = 0; i < small.quads.size(); ++i) EXPECT_EQ(small.quads[i].x0, big.quads[i].x0);
  EXPECT_GT(small.lines.size(), 1u);
  EXPECT_NEAR(text->preferredWidth(), MeasureText(text->text, 48), 1e-2f);
  EXPECT_NEAR(text->preferredHeight(), big.height, 1e-4f);
}

}  // namespace
}  // namespace ui_test
